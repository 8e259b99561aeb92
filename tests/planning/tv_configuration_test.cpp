// A planning TV screen finds its configuration (by its address, a substring of the row's list,
// else the row for every screen) and answers CONFIG with the club's colours, its panels, its
// live-feed switches and its logo, written only as "tvplanning" in the working folder.

#include "tv_fixture.hpp"

#include "base/value_helpers.hpp"
#include "db/transaction.hpp"

#include <fstream>
#include <regex>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;

// Binary mode keeps the bytes as they are on disk, which the logo comparisons need. A file that
// cannot be opened reads as an empty string, so a missing logo fails the comparison instead of
// throwing.
std::string Lire(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Blanks inside a tag go too, so "#un seul" becomes "#unseul". Empty or blank text gives an empty
// list, not a list holding one empty tag.
TEST(PlanningTVTexte, HashTagsLoseEveryBlankAndSplitAtCommas) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cas{
      {"#a , #b,#c", {"#a", "#b", "#c"}},
      {"  #oxygene, #fitness ", {"#oxygene", "#fitness"}},
      {"#un seul", {"#unseul"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(HashTagsTV(texte), attendu) << texte;
}

// The extension comes from a database column and ends up in a file name. Blanks around it are
// dropped; one that lacks the dot, has nothing after it, is too long (".abcdef") or contains a
// slash or an accented letter is replaced by ".jpg".
TEST(PlanningTVTexte, LogoFileNameKeepsOnlyAPlainExtension) {
  const std::vector<std::pair<std::string, std::string>> cas{
      {".png", "tvplanning.png"}, {" .gif ", "tvplanning.gif"}, {".jpeg", "tvplanning.jpeg"},
      {"", "tvplanning.jpg"},     {"png", "tvplanning.jpg"},    {".", "tvplanning.jpg"},
      {"/../../etc/x", "tvplanning.jpg"}, {"./../a", "tvplanning.jpg"}, {".abcdef", "tvplanning.jpg"},
      {".p/g", "tvplanning.jpg"}, {".é", "tvplanning.jpg"},
  };
  for (const auto& [extension, attendu] : cas) EXPECT_EQ(NomFichierLogoTV(extension), attendu) << extension;
}

class ConfigurationTV : public test::SuitePlanningTV {};

TEST_F(ConfigurationTV, DemoScreenAnswersEveryKeyInOrder) {
  // The command comes first because it creates the session that EcranDe then looks up.
  const ordered_json r = Commande(60000, "127.0.0.1");
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type", "logo", "socketPort", "pageTime",
                                               "advertising", "socialFeed", "panels", "theme", "safeMargins"}));
  auto ecran = EcranDe("127.0.0.1");
  ASSERT_TRUE(ecran);
  EXPECT_EQ(r["idSession"], "127.0.0.1");
  EXPECT_EQ(r["type"], 60000);
  EXPECT_EQ(r["socketPort"], ecran->PortWebSocket());
  EXPECT_GT(ecran->PortWebSocket(), 13000);
  EXPECT_TRUE(ecran->SocketActif());
  EXPECT_EQ(ecran->IdConfiguration(), 5050);
  EXPECT_TRUE(r["logo"].is_null());
  EXPECT_EQ(r["pageTime"], 20);
  EXPECT_EQ(r["advertising"], (ordered_json{{"enabled", false}, {"mode", 0}, {"ads", ordered_json::array()}}));
  // Comparing the dumped text checks key order, value types and values in one go.
  EXPECT_EQ(r["socialFeed"].dump(),
            R"({"liveReservations":{"enabled":true,"clientsPrivacy":{"photo":0,"name":0}},)"
            R"("trackTwitter":{"enabled":false,"hashTags":["#oxygene","#fitness"]}})");

  const ordered_json& panneaux = r["panels"];
  ASSERT_EQ(panneaux.size(), 3u);
  EXPECT_EQ(Cles(panneaux[0]), (std::vector<std::string>{"id", "title", "selectedActivities", "period", "taskInfo"}));
  EXPECT_EQ(panneaux[0]["id"], 5060);
  EXPECT_EQ(panneaux[0]["title"], "Aujourd'hui");
  EXPECT_EQ(panneaux[0]["selectedActivities"], ordered_json::array());
  EXPECT_EQ(panneaux[0]["period"], ordered_json::array({1, 0}));
  EXPECT_EQ(panneaux[1]["id"], 5061);
  // The pair is the number of days, then the offset in days: [7,1] matches NombreJour 7 and
  // DecalageJour 1 in the session's own list below.
  EXPECT_EQ(panneaux[1]["period"], ordered_json::array({7, 1}));
  EXPECT_EQ(panneaux[1]["taskInfo"].dump(),
            R"({"coach":false,"startHour":true,"endHour":false,"color":true,"places":true})");
  auto activites = panneaux[2]["selectedActivities"].get<std::vector<std::int64_t>>();
  // Sorted because the order of a panel's activities is not part of what is checked.
  std::sort(activites.begin(), activites.end());
  EXPECT_EQ(activites, (std::vector<std::int64_t>{5032, 5033}));

  const std::regex couleur("#[0-9a-fA-F]{6}");
  EXPECT_EQ(Cles(r["theme"]),
            (std::vector<std::string>{"primary", "secondary", "primaryContrast", "secondaryContrast", "logoBackground"}));
  for (const auto& [cle, valeur] : r["theme"].items()) {
    EXPECT_TRUE(std::regex_match(valeur.get<std::string>(), couleur)) << cle;
  }
  // 33023 is 0x0080FF stored blue-green-red: an orange.
  EXPECT_EQ(r["theme"]["secondary"], CouleurHTML(33023));
  // The lowest byte, FF, is red, then 80 is green and 00 is blue, hence #ff8000. Lower-casing
  // keeps the check independent of the case of the hex digits.
  EXPECT_EQ(Minuscules(r["theme"]["secondary"].get<std::string>()), "#ff8000");
  EXPECT_EQ(r["safeMargins"].dump(), R"({"top":0,"left":0,"right":0,"bottom":0})");

  // The session keeps the panels for the panel commands.
  const auto liste = ecran->ListePanneaux();
  ASSERT_EQ(liste->size(), 3u);
  EXPECT_EQ((*liste)[1].NombreJour, 7);
  EXPECT_EQ((*liste)[1].DecalageJour, 1);
  EXPECT_EQ((*liste)[2].lstTache.size(), 2u);
}

TEST_F(ConfigurationTV, AddressListMatchesBySubstringAndTheRowWithoutAddressServesTheOthers) {
  Base().Executer({"INSERT INTO TV_PLANNING (TPLA_ID, TPLA_ADRESSE, TPLA_LIBELLE, TPLA_TWITTER, TPLA_TWITTER_TAG, "
                   "TPLA_TEMPS_PAGE, TPLA_MARGE_HAUT, TPLA_RESERVATION_NOM) VALUES (9100, 'salle 10.0.0.21', 'Salle', "
                   "-1, '#a , #b,#c', 7, 12, 0)"});
  struct Cas {
    std::string adresse;
    std::int64_t idConfiguration;
  };
  for (const Cas& c : {Cas{"10.0.0.21", 9100}, Cas{"10.0.0.2", 9100}, Cas{"10.0.0.3", 5050}}) {
    TPlanningTV ecran(reseau_);
    // The session is built without the HTTP server, so the test gives it its address itself,
    // before the command that searches by it. No push port is given, and the answer shows 0.
    ecran.Placer(c.adresse, 0);
    const ordered_json r = ordered_json::parse(ecran.Executer({{"type", 60000}}));
    EXPECT_EQ(r["idErreur"], 0) << c.adresse;
    EXPECT_EQ(ecran.IdConfiguration(), c.idConfiguration) << c.adresse;
    if (c.idConfiguration == 9100) {
      EXPECT_EQ(r["pageTime"], 7);
      EXPECT_EQ(r["socketPort"], 0);
      EXPECT_EQ(r["socialFeed"]["trackTwitter"]["hashTags"], ordered_json::array({"#a", "#b", "#c"}));
      // The column holds 0 and the answer says 1, so the stored number is not passed on unchanged.
      EXPECT_EQ(r["socialFeed"]["liveReservations"]["clientsPrivacy"]["name"], 1);
      EXPECT_EQ(r["safeMargins"]["top"], 12);
      // Row 9100 has no panels: the answer gives an empty array, not null, and the session keeps
      // an empty list that can still be dereferenced.
      EXPECT_EQ(r["panels"], ordered_json::array());
      EXPECT_TRUE(ecran.ListePanneaux()->empty());
    }
  }
  // An address is a value, never a piece of the statement.
  TPlanningTV malin(reseau_);
  malin.Placer("x', TPLA_ADRESSE) > 0) OR (1 = 1) OR (POSITION('y", 0);
  const ordered_json r = ordered_json::parse(malin.Executer({{"type", 60000}}));
  EXPECT_EQ(r["idErreur"], 0) << r.dump();
  // Taken as plain text, this address occurs in no row's list, so the screen gets the row for
  // every screen although row 9100 still exists.
  EXPECT_EQ(malin.IdConfiguration(), 5050);
  Base().Executer({"DELETE FROM TV_PLANNING WHERE TPLA_ID = 9100"});
}

TEST_F(ConfigurationTV, WithoutAnyRowTheScreenStaysUnconfigured) {
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_ADRESSE = 'ailleurs' WHERE TPLA_ID = 5050"});
  const ordered_json r = Commande(60000, "127.0.0.1");
  // Put back as soon as the answer is in hand, before the checks, because other tests count on row
  // 5050 serving any address.
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_ADRESSE = NULL WHERE TPLA_ID = 5050"});
  // Having no row is not an error for CONFIG: it answers 0 with the three common keys and nothing
  // else. The panel commands answer 107 in the same state.
  EXPECT_EQ(r, (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 60000}}));
  EXPECT_EQ(EcranDe("127.0.0.1")->IdConfiguration(), -1);
}

TEST_F(ConfigurationTV, UnconfiguredPanelCommandsAnswer107) {
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_ADRESSE = 'ailleurs' WHERE TPLA_ID = 5050"});
  ordered_json planning{{"type", 60001}, {"idPanel", 5060}};
  ordered_json test{{"type", 69999}};
  const ordered_json r1 = Commande(planning, "127.0.0.1");
  const ordered_json r2 = Commande(test, "127.0.0.1");
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_ADRESSE = NULL WHERE TPLA_ID = 5050"});
  EXPECT_EQ(r1["idErreur"], 107);
  EXPECT_EQ(r2["idErreur"], 107);
  // Once the row serves it again, the panel command loads the configuration itself.
  EXPECT_EQ(Commande(planning, "127.0.0.1")["idErreur"], 0);
  // The session that was refused above is now configured, with no CONFIG command sent in between.
  EXPECT_EQ(EcranDe("127.0.0.1")->IdConfiguration(), 5050);
}

TEST_F(ConfigurationTV, LogoIsWrittenUnderItsFixedNameOnly) {
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_LOGO = X'FFD8FF01', TPLA_LOGO_EXTENSION = '../../evil' "
                   "WHERE TPLA_ID = 5050"});
  ordered_json r = Commande(60000, "127.0.0.1");
  // A refused extension does not cost the screen its logo: the image is still written, under the
  // ".jpg" name.
  EXPECT_EQ(r["logo"], "tvplanning.jpg") << JournalErreurs();
  EXPECT_EQ(Lire(Temp() / "tvplanning.jpg"), std::string("\xFF\xD8\xFF\x01", 4));
  // Taken from the working folder, "../../evil" would point two levels up, so that is where a
  // stray file is looked for.
  EXPECT_FALSE(std::filesystem::exists(Temp().parent_path().parent_path() / "evil"));

  Base().Executer({"UPDATE TV_PLANNING SET TPLA_LOGO = X'89504E47', TPLA_LOGO_EXTENSION = '.png' WHERE TPLA_ID = 5050"});
  r = Commande(60000, "127.0.0.1");
  EXPECT_EQ(r["logo"], "tvplanning.png");
  // The bytes 50 4E 47 stored in the row are the letters PNG, and the escape ends at the P, which
  // is not a hex digit.
  EXPECT_EQ(Lire(Temp() / "tvplanning.png"), "\x89PNG");

  // Without a logo, the centre's own, when the start wrote it.
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_LOGO = NULL, TPLA_LOGO_EXTENSION = '.png' WHERE TPLA_ID = 5050"});
  std::ofstream(Temp() / "centre1001.jpg") << "jpeg";
  r = Commande(60000, "127.0.0.1");
  Base().Executer({"UPDATE TV_PLANNING SET TPLA_LOGO_EXTENSION = NULL WHERE TPLA_ID = 5050"});
  EXPECT_EQ(r["logo"], "centre1001.jpg");
  // The file written for the earlier logo must be gone once the row no longer has one.
  EXPECT_FALSE(std::filesystem::exists(Temp() / "tvplanning.png"));
}

}  // namespace
}  // namespace valdrix
