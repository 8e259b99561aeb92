// The kiosk through the real HTTP server on the demo club: configuration, log-in and log-out,
// language, styles, the machine commands, unknown commands, the usage log.

#include "db/hardware.hpp"
#include "base/system.hpp"
#include "base/value_helpers.hpp"
#include "db/personal_code.hpp"
#include "db/typed_text.hpp"
#include "http/http_message.hpp"
#include "kiosk_fixture.hpp"
#include "support/exported_picture.hpp"
#include "support/test_folder.hpp"

#include <sys/stat.h>

#include <fstream>
#include <future>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;
using test::ClientWS;
using test::JournalConsole;

// Sends the kiosk's general commands and checks three things: the JSON answer, the state of the
// TBorneInteractive that BorneDe finds by browser address, and the traces left in the log, the
// database and the exported files. Configuration (30000) comes first in many tests, as it ties the
// kiosk to its row, language and port; log-in, language and style commands then change that state.
// Kiosks differ by the loopback address a request comes from. The last suite replaces the program
// launcher, so remote help can be checked without starting anything.
ordered_json Connexion(const std::string& email, const std::string& code) {
  return ordered_json{{"type", 30001}, {"email", email}, {"code", code}};
}

class Borne : public test::SuiteBorne {};
// Suites that change the kiosk rows or stop the database get a database of their own.
class BorneAdresses : public test::SuiteBorne {};
class BorneSansConfiguration : public test::SuiteBorne {};
class BornePanneBase : public test::SuiteBorne {};

// The keys are compared as a list, so a key added, removed or moved in the answer fails here.
TEST_F(Borne, ConfigurationAnswersTheDefaultRowInItsKeyOrder) {
  const ordered_json r = Commande(30000);
  EXPECT_EQ(Cles(r), (std::vector<std::string>{
                         "idSession", "idErreur", "type", "langue", "style", "impressionFiche", "planning",
                         "video", "fiche", "rechercheMuscle", "rechercheNumero", "delaiVideo", "delaiPublicite",
                         "portWebSocket", "logo", "fond", "coach", "gestionVideo", "login", "test", "inbody"}))
      << r.dump();
  // The session id is the browser's address, which is also the key that finds the kiosk below.
  EXPECT_EQ(r["idSession"], "127.0.0.1");
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["type"], 30000);
  EXPECT_EQ(r["langue"], "fra");
  EXPECT_TRUE(r["style"].is_null());
  EXPECT_EQ(r["impressionFiche"], false);
  EXPECT_EQ(r["planning"], true);
  EXPECT_EQ(r["delaiVideo"], 10);
  EXPECT_EQ(r["delaiPublicite"], 60);
  EXPECT_TRUE(test::CheminImageAleatoire(r["logo"], "logo"));
  EXPECT_TRUE(test::CheminImageAleatoire(r["fond"], "fond"));
  EXPECT_EQ(r["coach"], true);
  EXPECT_EQ(r["gestionVideo"], 0);
  EXPECT_EQ(r["login"], true);
  EXPECT_EQ(r["test"], true);
  EXPECT_EQ(r["inbody"], false);

  auto borne = BorneDe("127.0.0.1");
  ASSERT_TRUE(borne);
  EXPECT_EQ(borne->IdBorne(), 4000);
  EXPECT_EQ(borne->JourPlanning(), 7);  // 0 in the row means a week
  EXPECT_EQ(r["portWebSocket"], borne->PortWebSocket());
  EXPECT_TRUE(borne->SocketActif());
  // The browser fetches the pictures by their path and connects to its port.
  EXPECT_GT(TailleFichier(Temp() / r["logo"].get<std::string>().substr(1)), 0);
  // Connecting to the announced port proves that it is the one being listened on. The count is
  // waited for because the connection is accepted on another thread.
  ClientWS navigateur(r["portWebSocket"].get<int>());
  EXPECT_TRUE(AttendreQue([&] { return borne->NombreClientsSocket() == 1; }));

  // A second configuration keeps the open port; a station with an InBody says so.
  TEnr_ConfigMaterielle inbody;
  // The hardware list is read again at each configuration, so adding a device of this type changes
  // the next answer without a restart.
  inbody.iTypeMateriel = 16384;
  ListeMateriel().push_back(inbody);
  const ordered_json encore = Commande(30000);
  EXPECT_EQ(encore["portWebSocket"], r["portWebSocket"]);
  EXPECT_EQ(encore["inbody"], true);
}

TEST_F(BorneAdresses, ConfigurationRowChosenByKioskAddressNameOrServerAddress) {
  struct Cas {
    const char* adresses;  // BINT_ADRESSE_IP of the English row
    const char* kiosque;   // the browser's address
    const char* langue;    // "eng": the English row was chosen
  };
  // Kept in named strings because the table below stores only pointers to their text, which must
  // live as long as it does.
  const std::string nom = Majuscules(NomOrdinateur());
  const std::string serveur = AdresseIPLocale("");
  // Each case uses a browser address of its own, hence a kiosk not configured before. The row
  // matches on the browser's address, the computer's name in upper case or the server's address;
  // when none of them fits, the French default row answers.
  const std::vector<Cas> cas{
      {"192.168.1.60;127.0.0.21", "127.0.0.21", "eng"},
      // A substring test, as the back office's free text needs: .5 matches .50.
      {"127.0.0.50", "127.0.0.5", "eng"},
      {"127.0.0.99", "127.0.0.22", "fra"},
      {nom.c_str(), "127.0.0.23", "eng"},
      {serveur.c_str(), "127.0.0.24", "eng"},
  };
  for (const Cas& c : cas) {
    auto sql = Base().Ouvrir();
    sql->begin();
    // Copied to a string because soci::use refers to its argument, which has to exist until the
    // statement has run.
    const std::string adresses = c.adresses;
    *sql << "UPDATE BORNE_INTERACTIVE SET BINT_ADRESSE_IP = :a WHERE BINT_ID = 4001", soci::use(adresses, "a");
    // Committed before the request, which reads the row through another session.
    sql->commit();
    FermerSession(std::move(sql));
    const ordered_json r = Commande(30000, c.kiosque);
    EXPECT_EQ(r["idErreur"], 0) << c.adresses;
    EXPECT_EQ(r["langue"], c.langue) << c.adresses << " / " << c.kiosque;
    EXPECT_EQ(r["idSession"], c.kiosque);
  }
}

TEST_F(BorneSansConfiguration, NoConfigurationRowAnswers104AndLeavesTheKioskUnconfigured) {
  Base().Executer({"DELETE FROM BORNE_INTERACTIVE"});
  const ordered_json r = Commande(30000);
  // An error answer holds these three keys only.
  EXPECT_EQ(r, (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 104}, {"type", 30000}}));
  // -1 stands for a kiosk tied to no row.
  EXPECT_EQ(BorneDe("127.0.0.1")->IdBorne(), -1);
}

TEST_F(BornePanneBase, DatabaseErrorAnswers102AndChangesNothing) {
  // The kiosk is configured and a member logged in first, so that there is a state which the
  // failures could damage.
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  ASSERT_EQ(Commande(Connexion("1000", "1234"))["idErreur"], 0);
  Base().Arreter();
  EXPECT_EQ(Commande(30000)["idErreur"], 102);
  EXPECT_EQ(Commande(Connexion("1000", "1234"))["idErreur"], 102);
  Base().Relancer();
  EXPECT_NE(JournalErreurs().find("Borne.Configuration: "), std::string::npos) << JournalErreurs();
  EXPECT_NE(JournalErreurs().find("Borne.ConnexionClient: "), std::string::npos);
  // The row and language set before the stop are still there: a failed configuration does not
  // clear the earlier one.
  EXPECT_EQ(BorneDe("127.0.0.1")->IdBorne(), 4000);
  EXPECT_EQ(BorneDe("127.0.0.1")->Langue(), "fra");
}

TEST_F(Borne, ContextOfAnUnknownCentreIsLoggedAndTheConfigurationGoesOn) {
  // With no centre in the list the context cannot be activated. That is only logged, and the
  // answer is still 0.
  ListeCentre().clear();
  EXPECT_EQ(Commande(30000)["idErreur"], 0);
  EXPECT_NE(JournalErreurs().find("Activation contexte - Erreur centre 0"), std::string::npos);
}

TEST_F(Borne, LogInByEmailOrClientNumberAndCode) {
  const DateHeure naissance = *DateHeure::Composer({1990, 4, 12});
  // The e-mail is found whatever its letter case.
  const ordered_json r = Commande(Connexion("Lea.Martin@Example.org", "1234"));
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type", "id", "nom", "prenom", "admin",
                                               "photo", "taille", "sexe", "dateNaissance", "age"}));
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["id"], 1000);
  EXPECT_EQ(r["nom"], "MARTIN");
  EXPECT_EQ(r["prenom"], "Léa");
  EXPECT_EQ(r["admin"], false);
  EXPECT_TRUE(test::CheminImageAleatoire(r["photo"], "client"));
  EXPECT_EQ(r["taille"], 168);
  EXPECT_EQ(r["sexe"], 1);
  EXPECT_EQ(r["dateNaissance"], "12-04-1990");
  // Computed, because the age changes with the date of the run.
  EXPECT_EQ(r["age"], CalculerAge(naissance));
  EXPECT_GT(TailleFichier(Temp() / r["photo"].get<std::string>().substr(1)), 0);
  // The picture is exported only under a name with a random part, not one that the member number
  // would give away.
  EXPECT_FALSE(std::filesystem::exists(Temp() / "client1000.jpg"));
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, 1000);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().Prenom, "Léa");

  // Karim logs in without Léa logging out first: the new member simply takes the place of the old
  // one.
  const ordered_json karim = Commande(Connexion("1001", "5678"));
  EXPECT_EQ(karim["id"], 1001);
  EXPECT_EQ(karim["admin"], true);
  EXPECT_TRUE(test::CheminImageAleatoire(karim["photo"], "client"));
  EXPECT_NE(karim["photo"], r["photo"]);
  EXPECT_EQ(karim["taille"], 0);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().Employe, true);

  EXPECT_EQ(Commande(30002), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 0}, {"type", 30002}}));
  // -1 means that nobody is logged in.
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, -1);
}

TEST_F(Borne, AnUnchangedPhotoIsNotWrittenAgainAtEachLogIn) {
  const ordered_json premiere = Commande(Connexion("1000", "1234"));
  ASSERT_EQ(premiere["idErreur"], 0);
  const std::filesystem::path photo = Temp() / premiere["photo"].get<std::string>().substr(1);
  // A second name for the file exported: a rewrite (new file renamed over the name, or the
  // name removed first) leaves the served name with a link of its own, whatever the clock says.
  const std::filesystem::path gardee = Temp() / "photo-gardee";
  std::filesystem::create_hard_link(photo, gardee);
  // Gives -1 when the file cannot be read, which fails the comparison instead of passing for a
  // count.
  auto liens = [](const std::filesystem::path& f) {
    struct stat s {};
    return ::stat(f.c_str(), &s) == 0 ? static_cast<int>(s.st_nlink) : -1;
  };
  const std::string avant = test::DossierTest::Lire(photo);
  ASSERT_FALSE(avant.empty());

  // The whole answer is compared, so the photo keeps its name from one log-in to the next.
  ASSERT_EQ(Commande(Connexion("1000", "1234")), premiere);
  // Two links mean that the served name and the kept one are still the same file on disk.
  EXPECT_EQ(liens(photo), 2);
  EXPECT_EQ(test::DossierTest::Lire(photo), avant);

  // A changed picture is exported again under the same name, as a whole new file: the old bytes
  // stay with whoever still reads them. Same size first, so that the size alone cannot decide.
  auto hexadecimal = [](const std::string& octets) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string h;
    // The bytes are taken as unsigned so that the shift gives 0 to 15: byte 0xE9 becomes "E9". A
    // signed value could be negative and index outside the table.
    for (const unsigned char o : octets) h += {HEX[o >> 4], HEX[o & 0x0F]};
    return h;
  };
  std::string memeTaille = avant;
  // Flipping the bits of one middle byte changes the content and leaves the length alone.
  memeTaille[avant.size() / 2] = static_cast<char>(~memeTaille[avant.size() / 2]);
  // The first round keeps the size and the second adds a byte.
  for (const std::string& nouvelle : {memeTaille, memeTaille + "y"}) {
    Base().Executer({"UPDATE CLIENTS_PHOTO SET CPHO_PHOTO = x'" + hexadecimal(nouvelle) +
                     "' WHERE CPHO_IDCLI = 1000 AND CPHO_TYPE = 0"});
    ASSERT_EQ(Commande(Connexion("1000", "1234"))["photo"], premiere["photo"]) << nouvelle.size();
    EXPECT_EQ(test::DossierTest::Lire(photo), nouvelle) << nouvelle.size();
    // One link only: the served name now leads to a new file, no longer shared with the kept one.
    EXPECT_EQ(liens(photo), 1) << nouvelle.size();
  }
  EXPECT_EQ(test::DossierTest::Lire(gardee), avant);
  EXPECT_EQ(liens(gardee), 1);
}

TEST_F(Borne, LogInRefusals) {
  // A client without an e-mail logs in by number; codes are digests of the code as typed or in
  // upper case.
  Base().Executer({"INSERT INTO CLIENTS (CLI_ID, CLI_NOM, CLI_PRENOM, CLI_IDCIV, CLI_RESERVATION) "
                   "VALUES (1234, 'SANS', 'Courriel', 3001, '" + MD5Texte("abcd") + "')",
                   // An accented code chosen in the web space, stored from its upper case.
                   "INSERT INTO CLIENTS (CLI_ID, CLI_NOM, CLI_PRENOM, CLI_IDCIV, CLI_RESERVATION) "
                   "VALUES (1235, 'ACCENT', 'Code', 3001, '" + MD5Texte(MajusculesUtf8("été1")) + "')",
                   "UPDATE CLIENTS SET CLI_RESERVATION = '" + MD5Texte("WXYZ") + "' WHERE CLI_ID = 1003"});
  struct Cas {
    ordered_json commande;
    int idErreur;
  };
  // The code is compared as typed and then in upper case. "wxyz" therefore matches a digest made
  // from "WXYZ", whereas "ABCD" cannot match one made from "abcd", since nothing is turned to
  // lower case. Numbers are read as text and outer spaces dropped, which makes a blank code a
  // missing one, 107. The failures for one member stay below five in a row, where even the right
  // code would be refused.
  const std::vector<Cas> cas{
      {Connexion("1234", "abcd"), 0},
      {Connexion("1234", "ABCD"), 101},  // stored from lower case: only as typed
      {Connexion("thomas.nguyen@example.org", "wxyz"), 0},
      {Connexion("1235", "été1"), 0},  // upper-cased as the web space does: "ÉTÉ1"
      {Connexion("1235", "ÉTÉ1"), 0},
      {Connexion("thomas.nguyen@example.org", "WXYZ"), 0},
      {Connexion("1000", "9999"), 101},
      {Connexion("sophie.leroy@example.org", "abc"), 101},  // a code kept in clear is no digest
      {Connexion("9999999", "1234"), 101},
      {Connexion("' OR 1=1 --", "' OR '1'='1"), 101},
      {Connexion(std::string(20000, 'a') + "@example.org", "1234"), 101},
      {Connexion(" 1000 ", " 1234 "), 0},
      {ordered_json{{"type", 30001}, {"email", 1000}, {"code", 1234}}, 0},
      {ordered_json{{"type", 30001}, {"email", "1000"}}, 107},
      {ordered_json{{"type", 30001}, {"code", "1234"}}, 107},
      {Connexion("", "1234"), 107},
      {Connexion("1000", "  "), 107},
  };
  for (const Cas& c : cas) {
    // The command is cut in the message because one case has an identifier of more than 20000
    // characters.
    EXPECT_EQ(Commande(c.commande)["idErreur"], c.idErreur) << c.commande.dump().substr(0, 200);
  }
  // A failed log-in logs the member out; a refused request changes nothing.
  ASSERT_EQ(Commande(Connexion("1000", "1234"))["idErreur"], 0);
  // 107 comes before the log-in is attempted, so Léa stays connected; the wrong code just after
  // does log her out.
  EXPECT_EQ(Commande(Connexion("1000", ""))["idErreur"], 107);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, 1000);
  EXPECT_EQ(Commande(Connexion("1000", "0000"))["idErreur"], 101);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, -1);
  EXPECT_EQ(JournalErreurs().find("1234"), std::string::npos) << "codes are never logged";
}

TEST_F(Borne, LanguageSwitchReloadsTheTexts) {
  // Collects the console lines, where an unchanged language is reported.
  JournalConsole console;
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  auto borne = BorneDe("127.0.0.1");
  // No language file exists yet, so this is the built-in text.
  EXPECT_EQ(borne->Texte(3088), "Toutes");
  // Early enough, because English is first loaded by the switch below.
  std::ofstream(Temp() / "racine" / "Langue" / "ANG.LNG") << "[English]\n3088=All\n664=Tomorrow\n";

  // A null argument leaves the key out, so that an absent language and an empty one can both be
  // tried.
  auto changer = [&](ordered_json langue) {
    ordered_json c{{"type", 30003}};
    if (!langue.is_null()) c["langue"] = langue;
    return Commande(c)["idErreur"].get<int>();
  };
  // Spaces and capitals are removed before the lookup, which matches codes exactly.
  EXPECT_EQ(changer(" ENG "), 0);
  EXPECT_EQ(borne->Langue(), "eng");
  EXPECT_EQ(borne->LangueID(), 9);
  EXPECT_EQ(borne->Texte(3088), "All");
  EXPECT_EQ(borne->Texte(664), "Tomorrow");

  // Asking for the current language succeeds without reloading the table.
  EXPECT_EQ(changer("eng"), 0);
  EXPECT_EQ(console.Compter("Fonction 30003: Pas de changement de langue"), 1);

  // Catalan kiosks speak Catalan to their browser but read the French texts.
  EXPECT_EQ(changer("cat"), 0);
  EXPECT_EQ(borne->Langue(), "cat");
  EXPECT_EQ(borne->Texte(3088), "Toutes");
  // An unknown code is not an error: the kiosk goes back to French. Only an absent or empty one
  // gives 107, and that leaves the language alone.
  EXPECT_EQ(changer("xyz"), 0);
  EXPECT_EQ(borne->Langue(), "fra");
  EXPECT_EQ(borne->LangueID(), 12);

  EXPECT_EQ(changer(nullptr), 107);
  EXPECT_EQ(changer(""), 107);
  EXPECT_EQ(borne->Langue(), "fra");

  // The configuration sets the row's language again.
  ASSERT_EQ(changer("deu"), 0);
  EXPECT_EQ(Commande(30000)["langue"], "fra");
  EXPECT_EQ(borne->Langue(), "fra");
}

TEST_F(Borne, KiosksOfOneLanguageShareOneTableUntilTheNextStart) {
  std::ofstream(Temp() / "racine" / "Langue" / "ANG.LNG") << "[English]\n3088=All\n";
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  ASSERT_EQ(Commande(30000, "127.0.0.2")["idErreur"], 0);
  const auto borne = BorneDe("127.0.0.1");
  const auto autre = BorneDe("127.0.0.2");
  const auto francaise = borne->TableTraductions();
  ASSERT_TRUE(francaise);
  // The pointers are compared, not the texts: both kiosks hold the very same table.
  EXPECT_EQ(autre->TableTraductions(), francaise);
  // Configuring again in the same language must not build a second table.
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  EXPECT_EQ(borne->TableTraductions(), francaise);

  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "eng"}})["idErreur"], 0);
  // This pointer keeps the first English table alive, so its content can be checked after the
  // reload at the end.
  const auto anglaise = borne->TableTraductions();
  EXPECT_NE(anglaise, francaise);
  EXPECT_EQ(borne->Texte(3088), "All");
  // A switch gives the kiosk another table rather than changing the shared one, so the other kiosk
  // stays in French.
  EXPECT_EQ(autre->TableTraductions(), francaise);
  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "eng"}}, "127.0.0.2")["idErreur"], 0);
  EXPECT_EQ(autre->TableTraductions(), anglaise);

  // A file changed on disk is read at the next start of the interfaces, not before.
  std::ofstream(Temp() / "racine" / "Langue" / "ANG.LNG") << "[English]\n3088=Everything\n";
  // Going through French and back is needed, since asking for the current language would do
  // nothing. The old text that follows shows that the table came from memory.
  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "fra"}})["idErreur"], 0);
  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "eng"}})["idErreur"], 0);
  EXPECT_EQ(borne->Texte(3088), "All");
  // Drops the remembered tables, as a new start does. The kiosks keep theirs until their next
  // configuration or switch.
  OublierTraductionsBorne();
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  // francaise is still held, so a new table cannot have the same address by chance.
  EXPECT_NE(borne->TableTraductions(), francaise);
  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "eng"}})["idErreur"], 0);
  EXPECT_EQ(borne->Texte(3088), "Everything");
  EXPECT_EQ(anglaise->operator[](3088), "All");  // a table in use is never changed under its readers
}

TEST_F(Borne, AMissingLanguageFileIsLoggedOnceWhateverTheRequests) {
  // The demo row speaks French and the fixture's folder has no language file at all.
  const std::string francais =
      "Fichier langue non trouvé: " + (Temp() / "racine" / "Langue" / "FRA.LNG").string();
  const std::string allemand =
      "Fichier langue non trouvé: " + (Temp() / "racine" / "Langue" / "ALL.LNG").string();
  // Counts the occurrences in the whole log, so a repeated report shows up whichever request wrote
  // it.
  auto compter = [this](const std::string& ligne) {
    const std::string journal = JournalErreurs();
    int n = 0;
    for (auto i = journal.find(ligne); i != std::string::npos; i = journal.find(ligne, i + 1)) ++n;
    return n;
  };
  // The row's language is loaded by the first configuration; the nineteen others must not report
  // the absent file again.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Commande(30000)["idErreur"], 0) << i;
  EXPECT_EQ(compter(francais), 1);
  // Another missing file is a fault of its own; Catalan reads the French file already reported.
  for (const char* langue : {"deu", "fra", "cat", "deu"}) {
    ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", langue}})["idErreur"], 0) << langue;
  }
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  EXPECT_EQ(compter(francais), 1);
  EXPECT_EQ(compter(allemand), 1);
}

TEST_F(Borne, StylesAreSavedOnTheKioskRow) {
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  // Holds quotes, a line break and an accent, the characters likely to suffer on the way through
  // SQL and JSON.
  const std::string style = "{\"couleur\":\"#00796b\"}\nligne \"deux\" é";
  EXPECT_EQ(Commande(ordered_json{{"type", 30004}, {"style", style}})["idErreur"], 0);
  // The style comes back with its line break as <br/> and its quotes intact.
  EXPECT_EQ(Commande(30000)["style"], "{\"couleur\":\"#00796b\"}<br/>ligne \"deux\" é");

  // A blank style clears the saved one, whereas a command with no style at all is refused.
  EXPECT_EQ(Commande(ordered_json{{"type", 30004}, {"style", "  "}})["idErreur"], 0);
  EXPECT_TRUE(Commande(30000)["style"].is_null());
  EXPECT_EQ(Commande(30004)["idErreur"], 107);
}

TEST_F(Borne, CloseBrowserEndsTheKioskBrowsers) {
  EXPECT_EQ(Commande(30005)["idErreur"], 0);
  // Both process names are stopped, in this order.
  EXPECT_EQ(ProcessusArretes(), (std::vector<std::string>{"chromium", "chrome"}));
}

TEST_F(Borne, UnknownCommandsAnswer106WithTheCodeReceived) {
  struct Cas {
    ordered_json commande;
    int type;
  };
  const std::vector<Cas> cas{
      {ordered_json{{"type", 30007}}, 30007},
      {ordered_json{{"type", 30010}}, 30010},  // exercises: not here yet
      {ordered_json{{"type", 38888}}, 38888},  // the browser's CENTER_STYLES
      {ordered_json{{"type", 30070}, {"idCarte", 100001}}, 30070},  // pushed only
  };
  for (const Cas& c : cas) {
    const ordered_json r = Commande(c.commande);
    EXPECT_EQ(r, (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 106}, {"type", c.type}})) << r.dump();
  }
  // A card log-in by HTTP logs nobody in.
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, -1);
  // "type" reads as the front reads it for every application: -1 when it is not a number, 0
  // when absent (the front routes such requests elsewhere).
  auto borne = BorneDe("127.0.0.1");
  // These are given straight to the kiosk object, since over HTTP the front would send them
  // elsewhere. A number with decimals, a null and an array are as unreadable as text.
  struct Illisible {
    ordered_json commande;
    int type;
  } illisibles[] = {{ordered_json::object(), 0},
                    {ordered_json{{"type", "30abc"}}, -1},
                    {ordered_json{{"type", nullptr}}, -1},
                    {ordered_json{{"type", 30000.5}}, -1},
                    {ordered_json{{"type", ordered_json::array({30000})}}, -1}};
  for (const Illisible& c : illisibles) {
    // Compared as text, which also fixes the key order and the absence of spaces.
    EXPECT_EQ(*borne->Executer(c.commande),
              R"({"idSession":"127.0.0.1","idErreur":106,"type":)" + std::to_string(c.type) + "}")
        << c.commande.dump();
  }
  // A code sent as text with spaces around it is still understood.
  EXPECT_EQ(Commande(ordered_json{{"type", " 30002 "}})["idErreur"], 0);
}

TEST_F(Borne, AMemberThatDoesNotReadAnswers107AndIsLogged) {
  // The e-mail is an object where a text is expected. It is treated as unreadable, not as absent,
  // so the log names the parameter.
  ordered_json commande{{"type", 30001}, {"email", {{"adresse", "lea.martin@example.org"}}}, {"code", "1234"}};
  EXPECT_EQ(Commande(commande), (ordered_json{{"idSession", "127.0.0.1"}, {"idErreur", 107}, {"type", 30001}}));
  EXPECT_NE(JournalErreurs().find("TBorneInteractive (30001): paramètre illisible: email"), std::string::npos);
  EXPECT_EQ(BorneDe("127.0.0.1")->ClientConnecte().ID, -1);
}

TEST_F(Borne, UsageRowsCarryTheKioskNameTheCommandAndItsDetail) {
  ASSERT_EQ(Commande(30000)["idErreur"], 0);
  auto borne = BorneDe("127.0.0.1");
  // Without a detail the column is NULL, not an empty text.
  borne->LogUtilisation(30010);
  borne->LogUtilisation(30022, "cours-yoga.mp4");
  auto sql = Base().Ouvrir();
  std::vector<std::string> vues;
  {
    // Read in a block of its own so that the rowset is gone before the session is closed.
    soci::rowset<soci::row> lignes = (sql->prepare << "SELECT BUTI_ID, BUTI_BORNE, BUTI_FONCTION, BUTI_DETAIL "
                                                       "FROM BORNE_UTILISATION ORDER BY BUTI_ID");
    for (const soci::row& l : lignes) {
      vues.push_back(l.get<std::string>("BUTI_BORNE") + "|" + std::to_string(l.get<int>("BUTI_FONCTION")) + "|" +
                     (l.get_indicator("BUTI_DETAIL") == soci::i_null ? "NULL" : l.get<std::string>("BUTI_DETAIL")));
    }
  }
  FermerSession(std::move(sql));
  // Only the two direct calls left a row: the configuration command above is not part of the usage
  // log.
  EXPECT_EQ(vues, (std::vector<std::string>{"Borne accueil|30010|NULL", "Borne accueil|30022|cours-yoga.mp4"}));
  // Decides by command code what is logged: 30080 is, a log-in is not.
  EXPECT_TRUE(CommandeJournalisee(30080));
  EXPECT_FALSE(CommandeJournalisee(30001));
}

// The remote help runs only a program installed on this machine, named by the configuration.
class AssistanceBorne : public test::SuiteBorne {
 protected:
  TBorneInteractive::Dependances Dependances() override {
    // Starts from the usual dependencies and replaces the launcher alone. It records the path and
    // reports success, so nothing is really started.
    auto d = SuiteBorne::Dependances();
    d.lancerProgramme = [this](const std::filesystem::path& p, const std::vector<std::string>&) {
      lances_.push_back(p.string());
      return true;
    };
    return d;
  }
  std::vector<std::string> lances_;
};

TEST_F(AssistanceBorne, OnlyAnInstalledExecutableRuns) {
  const auto programme = Temp() / "assistance";
  std::ofstream(programme) << "#!/bin/sh\nexit 0\n";
  const auto texte = Temp() / "texte";
  std::ofstream(texte) << "pas un programme";
  ::chmod(programme.c_str(), 0755);
  struct Cas {
    std::string reglage;
    int idErreur;
  };
  // A directory usually has its execute bits set, so that bit alone does not make a program: the
  // path must also be a file. The relative name is refused even though a program called so exists
  // in the test folder.
  const std::vector<Cas> cas{
      {"", 128},
      {"assistance", 128},  // relative: not a path the club chose
      {(Temp() / "absent").string(), 128},
      {texte.string(), 128},  // not executable
      {Temp().string(), 128},
      {programme.string(), 0},
  };
  for (const Cas& c : cas) {
    // The setting is read at each request, so the cases can share one kiosk.
    ConfigInterface().sProgrammeAssistance = c.reglage;
    EXPECT_EQ(Commande(30006)["idErreur"], c.idErreur) << c.reglage;
  }
  // Six requests and one launch: the refused settings did not reach the launcher.
  EXPECT_EQ(lances_, (std::vector<std::string>{programme.string()}));
  EXPECT_NE(JournalErreurs().find("PriseDeControle: aucun programme"), std::string::npos);
}

TEST_F(AssistanceBorne, OneRemoteHelpAtATime) {
  const auto programme = Temp() / "assistance";
  std::ofstream(programme) << "#!/bin/sh\nexit 0\n";
  ::chmod(programme.c_str(), 0755);
  ConfigInterface().sProgrammeAssistance = programme.string();

  // demarre tells the test that the launcher has been entered, and liberer keeps it there. The
  // second request is then sure to arrive while the first is running, without relying on delays.
  std::promise<void> demarre;
  std::promise<void> liberer;
  auto libere = liberer.get_future().share();
  TBorneInteractive::Dependances d;
  d.lancerProgramme = [&](const std::filesystem::path&, const std::vector<std::string>&) {
    // A promise can be set once only, so a second call of the launcher would throw here.
    demarre.set_value();
    libere.wait();
    return true;
  };
  // Built directly, with its own launcher, so that two threads can call Executer on the same
  // object.
  TBorneInteractive borne(reseau_, d);
  borne.Placer("127.0.0.9", 0, 0);
  // The async policy is required: a deferred call would start only at get, and the wait on the
  // next line would never end.
  auto premier = std::async(std::launch::async, [&] { return *borne.Executer(ordered_json{{"type", 30006}}); });
  demarre.get_future().wait();
  // This must not be an ASSERT: leaving the test here would destroy premier, whose destructor
  // waits for a launcher that nobody releases any more.
  EXPECT_EQ(ordered_json::parse(*borne.Executer(ordered_json{{"type", 30006}}))["idErreur"], 129);
  // Has to come before get, as the first request ends only once the launcher returns.
  liberer.set_value();
  EXPECT_EQ(ordered_json::parse(premier.get())["idErreur"], 0);
}

}  // namespace
}  // namespace valdrix
