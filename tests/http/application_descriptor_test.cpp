// Which application a command or a path belongs to, as the descriptors say.

#include "http/application_descriptor.hpp"
#include "http/session_lists.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace valdrix {
namespace {

// The type is looked at first, by ranges of ten thousand: 2xxxx is the web range, 3xxxx the kiosk,
// 5xxxx Acces and 6xxxx Planning, while the cases in 1xxxx, 4xxxx and 7xxxx belong to nobody. The
// path counts in the web range, where the ABONNEMENT prefix moves the command to that application,
// even after a leading "/X".
TEST(Descripteurs, CommandsGoToTheApplicationOfTheirRange) {
  const TListesSessions listes;
  struct Cas {
    int type;  // after raising
    const char* chemin;
    std::optional<Application> application;
  } cas[] = {
      {20005, "/json", Application::ServeurWeb},
      {29999, "/APPLICATION/SERVEURWEB/json", Application::ServeurWeb},
      {20005, "/APPLICATION/ABONNEMENT/json", Application::Abonnement},
      {21034, "/X/APPLICATION/ABONNEMENT/CORDOVA/JSON", Application::Abonnement},
      {30000, "/json", Application::Borne},
      {39999, "/APPLICATION/ABONNEMENT/json", Application::Borne},  // the prefix only splits the web range
      {50004, "/APPLICATION/BORNE/json", Application::Acces},       // the type decides, not the path
      {60001, "/json", Application::Planning},
      {69999, "/json", Application::Planning},
      {19999, "/json", std::nullopt},  // an unreadable type, raised
      {40000, "/json", std::nullopt},
      {49999, "/APPLICATION/BORNE/json", std::nullopt},
      {70000, "/json", std::nullopt},
      {-5, "/json", std::nullopt},
  };
  for (const Cas& c : cas) {
    // The path goes in as capitals, the form the prefixes are written in.
    const DescripteurApplication* d = listes.DescripteurCommande(c.type, Majuscules(c.chemin));
    // A command that belongs to nobody gives a null pointer, which is compared with the empty
    // optional before the descriptor is read.
    ASSERT_EQ(d != nullptr, c.application.has_value()) << c.type << " " << c.chemin;
    if (d) {
      EXPECT_EQ(d->application, *c.application) << c.type << " " << c.chemin;
    }
  }
}

// Nothing is registered here, so these are the base descriptors. A port base does not imply a
// channel: the kiosk has 10000 and opens none, whereas Acces and Planning have both.
TEST(Descripteurs, EveryApplicationHasItsPrefixPortsAndName) {
  const TListesSessions listes;
  struct Cas {
    Application application;
    const char* prefixe;
    int portBase;
    bool canal;
    RechercheSession recherche;
  } cas[] = {
      {Application::Borne, "/APPLICATION/BORNE", 10000, false, RechercheSession::ParAdresse},
      {Application::Acces, "/APPLICATION/ACCES", 11000, true, RechercheSession::ParAdresse},
      {Application::ServeurWeb, "/APPLICATION/SERVEURWEB", 0, false, RechercheSession::Propre},
      {Application::Planning, "/APPLICATION/PLANNING", 13000, true, RechercheSession::ParAdresse},
      {Application::Abonnement, "/APPLICATION/ABONNEMENT", 0, false, RechercheSession::ParIdentifiant},
  };
  for (const Cas& c : cas) {
    const DescripteurApplication& d = listes.Descripteur(c.application);
    EXPECT_EQ(d.sPrefixe, c.prefixe);
    EXPECT_EQ(d.iPortBase, c.portBase) << c.prefixe;
    EXPECT_EQ(d.bOuvrirCanal, c.canal) << c.prefixe;
    EXPECT_EQ(d.recherche, c.recherche) << c.prefixe;
    EXPECT_EQ(Majuscules(CheminApplication(c.application)), c.prefixe);
    EXPECT_FALSE(d.fabrique) << c.prefixe;  // nothing is made until an application registers
  }
}

TEST(Descripteurs, ARegisteredDescriptorReplacesTheBaseOne) {
  TListesSessions listes;
  // Starting from the base descriptor keeps its other fields; the added route is the one
  // difference the test then counts. Registration touches that application alone, so Acces keeps
  // its empty list.
  DescripteurApplication d = DescripteurDeBase(Application::Borne);
  d.routes.push_back(RouteApplication{MomentRoute::ParChemin, "/special", [](const ContexteRoute&) { return true; }});
  listes.Enregistrer(d);
  EXPECT_EQ(listes.Descripteur(Application::Borne).routes.size(), 1u);
  EXPECT_TRUE(listes.Descripteur(Application::Acces).routes.empty());
}

}  // namespace
}  // namespace valdrix
