// The card and event hub on its own, with a small pool of its own and subscribers that record
// what they are told: cards reach the kinds and destinations they name, a subscriber that left
// is told nothing and dropped, a slow subscriber holds up nobody else, and the planning TV's
// queue is read once for every screen (and not at all without one), the first screen clearing it.

#include "push/event_hub.hpp"

#include "base/log.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

// What every subscriber of a test was told, by name; it outlives the subscribers.
class Registre {
 public:
  void Noter(const std::string& nom, const std::string& quoi) {
    std::lock_guard verrou(verrou_);
    recus_[nom].push_back(quoi);
    cv_.notify_all();
  }
  std::vector<std::string> Recus(const std::string& nom) const {
    std::lock_guard verrou(verrou_);
    const auto it = recus_.find(nom);
    return it == recus_.end() ? std::vector<std::string>{} : it->second;
  }
  // Waits until `nom` was told `n` things.
  bool Attendre(const std::string& nom, std::size_t n) {
    std::unique_lock verrou(verrou_);
    return cv_.wait_for(verrou, 10s, [&] { return recus_[nom].size() >= n; });
  }

 private:
  mutable std::mutex verrou_;
  std::condition_variable cv_;
  std::map<std::string, std::vector<std::string>> recus_;
};

// A session as the hub sees it: it subscribes itself and leaves in its destructor.
class Abonne : public IAbonneEvenements {
 public:
  Abonne(Registre& registre, std::string nom) : registre_(registre), nom_(std::move(nom)) {}
  ~Abonne() override { abonnement_.Quitter(); }

  static std::shared_ptr<Abonne> Creer(THubEvenements& hub, Registre& registre, const std::string& nom,
                                       GenreEvenement genre, const std::string& idSession) {
    auto abonne = std::make_shared<Abonne>(registre, nom);
    abonne->abonnement_ = hub.Abonner(genre, idSession, abonne);
    return abonne;
  }

  void InsertionCarte(const std::string& sCommande) override {
    ++entrees_;
    if (porte_) porte_->wait();
    registre_.Noter(nom_, sCommande);
  }
  void ChangementsPlanning(const TLotChangementsPlanning& lot, bool bEffacer) override {
    registre_.Noter(nom_, std::to_string(lot.idMax) + ":" + std::to_string(lot.changements.size()) +
                              (bEffacer ? ":effacer" : ""));
  }

  // Every card waits for `porte` before it is noted.
  void Retenir(std::shared_future<void> porte) { porte_ = std::move(porte); }
  TAbonnement& Abonnement() { return abonnement_; }
  // Cards it started being told.
  int Entrees() const { return entrees_; }

 private:
  Registre& registre_;
  const std::string nom_;
  TAbonnement abonnement_;
  std::optional<std::shared_future<void>> porte_;
  std::atomic<int> entrees_{0};
};

template <class Condition>
bool AttendreQue(Condition condition) {
  const auto fin = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEnr_CommandeCarte Carte(const std::string& commande, int drapeaux, const std::string& destination = "") {
  return TEnr_CommandeCarte{commande, drapeaux, "127.0.0.1", destination};
}

TEST(HubEvenements, ACardReachesTheKindsItsFlagsNameAndTheSessionItsDestinationNames) {
  struct Cas {
    int drapeaux;
    const char* destination;
    std::vector<std::string> recoivent;
  };
  const Cas cas[] = {
      {0, "", {}},
      {1, "", {}},
      {2, "", {"borne5", "borne6"}},
      {4, "", {"acces6"}},
      {6, "", {"borne5", "borne6", "acces6"}},
      {7, "", {"borne5", "borne6", "acces6"}},
      {8, "", {}},
      {6, "10.0.0.6", {"borne6", "acces6"}},
      {2, "10.0.0.5", {"borne5"}},
      {6, "10.0.0.50", {}},  // a destination is a whole identifier, not a prefix
  };
  for (const Cas& c : cas) {
    Registre registre;
    PoolTravail travail(2);
    THubEvenements hub(travail);
    const auto borne5 = Abonne::Creer(hub, registre, "borne5", GenreEvenement::CarteBorne, "10.0.0.5");
    const auto borne6 = Abonne::Creer(hub, registre, "borne6", GenreEvenement::CarteBorne, "10.0.0.6");
    const auto acces6 = Abonne::Creer(hub, registre, "acces6", GenreEvenement::CarteAcces, "10.0.0.6");
    const auto tv6 = Abonne::Creer(hub, registre, "tv6", GenreEvenement::ChangementPlanning, "10.0.0.6");
    hub.CartePresentee(Carte(R"({"idCarte":1})", c.drapeaux, c.destination));
    travail.Arreter();  // every delivery done
    for (const char* nom : {"borne5", "borne6", "acces6", "tv6"}) {
      const bool attendu = std::find(c.recoivent.begin(), c.recoivent.end(), nom) != c.recoivent.end();
      EXPECT_EQ(registre.Recus(nom), attendu ? std::vector<std::string>{R"({"idCarte":1})"} : std::vector<std::string>{})
          << nom << ", flags " << c.drapeaux << ", destination \"" << c.destination << "\"";
    }
  }
}

TEST(HubEvenements, ASubscriberThatLeftIsToldNothingAndIsDropped) {
  Registre registre;
  PoolTravail travail(2);
  THubEvenements hub(travail);
  auto reste = Abonne::Creer(hub, registre, "reste", GenreEvenement::CarteBorne, "10.0.0.1");
  auto detruit = Abonne::Creer(hub, registre, "detruit", GenreEvenement::CarteBorne, "10.0.0.2");
  auto parti = Abonne::Creer(hub, registre, "parti", GenreEvenement::CarteBorne, "10.0.0.3");
  EXPECT_EQ(hub.NombreAbonnes(GenreEvenement::CarteBorne), 3u);

  detruit.reset();  // leaves in its destructor
  parti->Abonnement().Quitter();
  EXPECT_EQ(hub.NombreAbonnes(GenreEvenement::CarteBorne), 1u);
  EXPECT_FALSE(parti->Abonnement().Actif());

  hub.CartePresentee(Carte("A", APPLICATION_BORNES));
  travail.Arreter();
  EXPECT_EQ(registre.Recus("reste"), std::vector<std::string>{"A"});
  EXPECT_TRUE(registre.Recus("detruit").empty());
  EXPECT_TRUE(registre.Recus("parti").empty());
}

TEST(HubEvenements, ASubscriberGoneWithoutLeavingIsDroppedAtTheNextEvent) {
  Registre registre;
  PoolTravail travail(2);
  THubEvenements hub(travail);
  auto reste = Abonne::Creer(hub, registre, "reste", GenreEvenement::CarteAcces, "10.0.0.1");
  {
    // An object that never left: the hub holds it weakly and forgets it.
    auto oublie = std::make_shared<Abonne>(registre, "oublie");
    TAbonnement garde = hub.Abonner(GenreEvenement::CarteAcces, "10.0.0.2", oublie);
    oublie.reset();
    EXPECT_EQ(hub.NombreAbonnes(GenreEvenement::CarteAcces), 1u);
    hub.CartePresentee(Carte("A", APPLICATION_PLANNING));
    garde.Quitter();  // harmless: already dropped
  }
  travail.Arreter();
  EXPECT_EQ(registre.Recus("reste"), std::vector<std::string>{"A"});
  EXPECT_TRUE(registre.Recus("oublie").empty());
}

TEST(HubEvenements, ASlowSubscriberHoldsUpOnlyItsOwnQueue) {
  Registre registre;
  PoolTravail travail(2);
  THubEvenements hub(travail);
  std::promise<void> ouverture;
  auto lent = Abonne::Creer(hub, registre, "lent", GenreEvenement::CarteBorne, "10.0.0.1");
  lent->Retenir(ouverture.get_future().share());
  auto vif = Abonne::Creer(hub, registre, "vif", GenreEvenement::CarteBorne, "10.0.0.2");
  auto acces = Abonne::Creer(hub, registre, "acces", GenreEvenement::CarteAcces, "10.0.0.3");

  for (const char* carte : {"A", "B", "C"}) hub.CartePresentee(Carte(carte, 6));
  // The others are told everything while the slow one still sits on its first card.
  ASSERT_TRUE(registre.Attendre("vif", 3));
  ASSERT_TRUE(registre.Attendre("acces", 3));
  EXPECT_TRUE(registre.Recus("lent").empty());

  // Released, it is told everything, in order.
  ouverture.set_value();
  ASSERT_TRUE(registre.Attendre("lent", 3));
  EXPECT_EQ(registre.Recus("lent"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(registre.Recus("vif"), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(HubEvenements, AFullQueueDropsTheNewEventsOfThatSubscriberOnly) {
  test::DossierTest temp;
  test::VariableEnvironnement variableTemp{"TEMP", temp.Chemin().string()};
  Registre registre;
  PoolTravail travail(2);
  LimitesHub limites;
  limites.iEvenementsEnAttenteMax = 2;
  THubEvenements hub(travail, nullptr, limites);
  std::promise<void> ouverture;
  auto lent = Abonne::Creer(hub, registre, "lent", GenreEvenement::CarteBorne, "10.0.0.1");
  lent->Retenir(ouverture.get_future().share());
  auto vif = Abonne::Creer(hub, registre, "vif", GenreEvenement::CarteBorne, "10.0.0.2");

  hub.CartePresentee(Carte("A", APPLICATION_BORNES));
  // "A" is being told to the slow one: it no longer waits in its queue.
  ASSERT_TRUE(AttendreQue([&] { return lent->Entrees() == 1; }));
  // One at a time, each told to the other subscriber before the next: only the slow one's
  // queue fills.
  std::size_t n = 1;
  for (const char* carte : {"B", "C", "D", "E"}) {
    hub.CartePresentee(Carte(carte, APPLICATION_BORNES));
    ASSERT_TRUE(registre.Attendre("vif", ++n));
  }
  ouverture.set_value();
  travail.Arreter();
  EXPECT_EQ(registre.Recus("lent"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(registre.Recus("vif"), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  const std::string journal =
      test::DossierTest::Lire(temp.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  EXPECT_NE(journal.find("Evenements (10.0.0.1): file pleine"), std::string::npos) << journal;
}

// The planning TV's queue as a test sees it: its newest change is `idMax`, one change per
// number; each reading is noted once done, with where it started.
class LectureNotee {
 public:
  void DefinirIdMax(std::int64_t id) { etat_->idMax = id; }
  std::vector<std::int64_t> Lectures() const {
    std::lock_guard verrou(etat_->verrou);
    return etat_->lectures;
  }

  LectureChangementsPlanning Fonction() const {
    return [etat = etat_](std::int64_t idApres) -> std::optional<TLotChangementsPlanning> {
      std::optional<TLotChangementsPlanning> lot;
      if (const std::int64_t idMax = etat->idMax; idMax > idApres) {
        lot.emplace();
        lot->idMax = idMax;
        lot->changements.resize(static_cast<std::size_t>(idMax - idApres));
      }
      std::lock_guard verrou(etat->verrou);
      etat->lectures.push_back(idApres);
      return lot;
    };
  }

 private:
  struct Etat {
    std::atomic<std::int64_t> idMax{0};
    mutable std::mutex verrou;
    std::vector<std::int64_t> lectures;
  };
  std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

// A hub that reads a planning TV queue whose newest change is 7.
class HubPlanning : public ::testing::Test {
 protected:
  HubPlanning() { lecture.DefinirIdMax(7); }

  Registre registre;
  PoolTravail travail{2};
  LectureNotee lecture;
  THubEvenements hub{travail, lecture.Fonction()};
};

TEST_F(HubPlanning, ThePlanningIsReadOnceForEveryScreenAndClearedByTheFirst) {
  auto disparu = Abonne::Creer(hub, registre, "disparu", GenreEvenement::ChangementPlanning, "10.0.0.1");
  auto premier = Abonne::Creer(hub, registre, "premier", GenreEvenement::ChangementPlanning, "10.0.0.2");
  auto second = Abonne::Creer(hub, registre, "second", GenreEvenement::ChangementPlanning, "10.0.0.3");
  auto borne = Abonne::Creer(hub, registre, "borne", GenreEvenement::CarteBorne, "10.0.0.2");
  disparu.reset();  // the first screen of the list left: the next one clears

  hub.PlanningModifie();
  ASSERT_TRUE(registre.Attendre("second", 1));
  ASSERT_TRUE(registre.Attendre("premier", 1));
  EXPECT_EQ(registre.Recus("premier"), std::vector<std::string>{"7:7:effacer"});
  EXPECT_EQ(registre.Recus("second"), std::vector<std::string>{"7:7"});
  EXPECT_TRUE(registre.Recus("borne").empty());

  // Nothing newer: nothing told. Then only what came after the last reading.
  hub.PlanningModifie();
  ASSERT_TRUE(AttendreQue([&] { return lecture.Lectures().size() == 2; }));
  lecture.DefinirIdMax(9);
  hub.PlanningModifie();
  ASSERT_TRUE(registre.Attendre("second", 2));
  travail.Arreter();
  EXPECT_EQ(registre.Recus("premier"), (std::vector<std::string>{"7:7:effacer", "9:2:effacer"}));
  EXPECT_EQ(registre.Recus("second"), (std::vector<std::string>{"7:7", "9:2"}));
  EXPECT_EQ(lecture.Lectures(), (std::vector<std::int64_t>{0, 7, 7}));
}

TEST_F(HubPlanning, WithoutAScreenThePlanningIsNotRead) {
  auto borne = Abonne::Creer(hub, registre, "borne", GenreEvenement::CarteBorne, "10.0.0.2");
  auto ecran = Abonne::Creer(hub, registre, "ecran", GenreEvenement::ChangementPlanning, "10.0.0.3");
  ecran.reset();
  hub.PlanningModifie();
  travail.Arreter();
  EXPECT_TRUE(lecture.Lectures().empty());
  EXPECT_TRUE(registre.Recus("borne").empty());
}

TEST(HubEvenements, ASubscriptionOutlivingTheHubLeavesHarmlessly) {
  Registre registre;
  PoolTravail travail(1);
  std::shared_ptr<Abonne> abonne;
  {
    THubEvenements hub(travail);
    abonne = Abonne::Creer(hub, registre, "abonne", GenreEvenement::CarteBorne, "10.0.0.1");
  }
  EXPECT_TRUE(abonne->Abonnement().Actif());
  abonne.reset();
}

}  // namespace
}  // namespace valdrix
