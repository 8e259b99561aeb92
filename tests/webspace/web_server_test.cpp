// The web space through the real HTTP server: sessions, their restore, the dispatch of the
// command numbers, the answer envelope and the configuration commands.

#include "webspace/web_server.hpp"

#include "webspace_fixture.hpp"

#include <fstream>
#include <future>
#include <regex>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

// These tests check how a web session is created, found again, restored, purged and emptied, and
// how the configuration commands answer. Requests go through Commande, and the lists behind
// Http().Sessions() show how many session objects are held in memory. Calling Arreter then
// Demarrer drops those objects, so what comes back afterwards comes from the VALDRIX_SESSION rows.
// Changes to the server's settings are made between those two calls, while changes to the
// configuration tables are made with the server running.
class SessionsWeb : public SuiteServeurWeb {};

// Upper-case hexadecimal only, without braces. The anchors reject anything before or after the
// identifier.
const std::regex GUID("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

TEST_F(SessionsWeb, ARequestWithoutSessionGetsANewOneAndNobody) {
  const auto r = Commande({{"type", 21024}});
  ASSERT_TRUE(r["idSession"].is_string());
  EXPECT_TRUE(std::regex_match(r["idSession"].get<std::string>(), GUID)) << r.dump();
  EXPECT_EQ(r["idClient"], -1);
  // The envelope's members, in order.
  std::vector<std::string> cles;
  for (const auto& [cle, valeur] : r.items()) cles.push_back(cle);
  // ordered_json keeps members in the order they were received, so this comparison fails on a
  // changed order as well as on a missing name.
  EXPECT_EQ(cles, (std::vector<std::string>{"status", "idErreur", "idSite", "idSession", "idClient", "type"}));
  EXPECT_EQ(r["status"], "ko");
  EXPECT_EQ(r["idErreur"], 1);  // 21024 needs a member
  EXPECT_TRUE(r["idSite"].is_null());
  // An unknown identifier is no failure either: a new session answers.
  const auto inconnue = Commande({{"type", 21010}, {"idSession", "NIMPORTE-QUOI"}});
  // 21010 needs no member, so the answer shows the session handling alone: the unknown identifier
  // is replaced and causes no error.
  EXPECT_EQ(inconnue["idErreur"], 0);
  EXPECT_NE(inconnue["idSession"], "NIMPORTE-QUOI");
  EXPECT_NE(inconnue["idSession"], r["idSession"]);
}

TEST_F(SessionsWeb, NumbersAreRaisedAndEchoedAsTheyCame) {
  // Anonymous: a member command answers 1 with the full number, whatever form came.
  for (int type : {5, 20005}) {
    const auto r = Commande({{"type", type}});
    EXPECT_EQ(r["idErreur"], 1);
    EXPECT_EQ(r["type"], 20005);
  }
  const auto anonyme = Commande({{"type", 20999}});
  // 20999 answers 6 below once a member is logged in, so for an anonymous caller the login check
  // comes before the check that the number exists.
  EXPECT_EQ(anonyme["idErreur"], 1);
  EXPECT_EQ(anonyme["type"], 20999);

  const std::string session = Connecter("lea.martin@example.org", "1234");
  struct Cas {
    ordered_json type;
    int idErreur;
    int typeRenvoye;
  };
  // With a member logged in, a number that no command serves answers 6 and comes back as sent: 5
  // stays 5 and 999 stays 999. A served one is raised by 20000, so 1024 becomes 21024, but 16 is
  // served under its short number. The text "20005" comes back as a number.
  for (const Cas& c : {Cas{5, 6, 5}, Cas{20005, 6, 20005}, Cas{"20005", 6, 20005}, Cas{20999, 6, 20999},
                       Cas{999, 6, 999}, Cas{1024, 0, 21024}, Cas{21024, 0, 21024}, Cas{1007, 0, 21007},
                       Cas{1009, 0, 21009}, Cas{21009, 0, 21009}, Cas{16, 0, 16}}) {
    const auto r = Commande({{"type", c.type}, {"idSession", session}});
    // The dump is cut to 200 characters because some of these answers are long.
    EXPECT_EQ(r["idErreur"], c.idErreur) << c.type << " " << r.dump().substr(0, 200);
    EXPECT_EQ(r["type"], c.typeRenvoye) << c.type;
    EXPECT_EQ(r["idSession"], session);
    EXPECT_EQ(r["idClient"], 1000);
  }
}

TEST_F(SessionsWeb, ValidationComparesTheIdentifierAsSent) {
  const std::string session = Connecter("lea.martin@example.org", "1234");
  std::string minuscules = session;
  // tolower is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (char& c : minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The front finds the session (it upper-cases), the validation does not.
  const auto r = Commande({{"type", 21009}, {"idSession", minuscules}});
  // Error 116 comes with the right session and member: the session was found, and only the exact
  // comparison of the identifier failed.
  EXPECT_EQ(r["idErreur"], 116);
  EXPECT_EQ(r["type"], 21009);
  EXPECT_EQ(r["idSession"], session);
  EXPECT_EQ(r["idClient"], 1000);
}

TEST_F(SessionsWeb, AMemberStaysLoggedInAfterARestartAndAfterTheIdlePurge) {
  const std::string session = Connecter("lea.martin@example.org", "1234");
  // Logging in has already stored which member the session belongs to. The restart below depends
  // on this row.
  EXPECT_EQ(Valeur<long long>("SELECT VLSE_IDCLI FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" + session + "'"), 1000);

  Arreter();
  Demarrer();
  auto r = Commande({{"type", 21009}, {"idSession", session}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idSession"], session);
  EXPECT_EQ(r["idClient"], 1000);
  r = Commande({{"type", 20016}, {"idSession", session}});
  // The member's record is loaded again as well, not just the identifier.
  EXPECT_EQ(r["fiche"]["nom"], "MARTIN");

  // Thirty idle minutes free the object; the next request brings the member back.
  auto& liste = Http().Sessions().Liste(Application::ServeurWeb);
  EXPECT_EQ(liste.NombreOccupes(), 1);
  // Dates count in days, so seconds are divided by 86400. 1790 seconds is ten short of the thirty
  // minutes and must keep the session; 1810 is ten past and must free it. The margin absorbs the
  // time the test itself takes, and no real waiting is needed.
  Http().Sessions().PurgerInactives(DateHeure(DateHeure::Maintenant().Jours() + 1790.0 / 86400.0));
  EXPECT_EQ(liste.NombreOccupes(), 1);
  Http().Sessions().PurgerInactives(DateHeure(DateHeure::Maintenant().Jours() + 1810.0 / 86400.0));
  EXPECT_EQ(liste.NombreOccupes(), 0);
  r = Commande({{"type", 21009}, {"idSession", session}});
  // Only the object in memory was freed, so the stored row is enough to find the member again
  // under the same identifier.
  EXPECT_EQ(r["idClient"], 1000);
  EXPECT_EQ(r["idSession"], session);
}

TEST_F(SessionsWeb, ALoggedOutSessionIsNotRestoredAsItsFormerMember) {
  const std::string session = Connecter("lea.martin@example.org", "1234");
  // The restart comes before the logout so that the logout acts on a session restored from its
  // row, not on the one that made the login.
  Arreter();
  Demarrer();
  auto r = Commande({{"type", 20402}, {"idSession", session}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idClient"], -1);
  // Validating the restored session does not bring the member back...
  r = Commande({{"type", 21009}, {"idSession", session}});
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["idClient"], -1);
  // ... and neither does another restart.
  Arreter();
  Demarrer();
  r = Commande({{"type", 21009}, {"idSession", session}});
  // The identifier survives the logout and the restart while the member does not: the row is kept,
  // with nobody attached.
  EXPECT_EQ(r["idSession"], session);
  EXPECT_EQ(r["idClient"], -1);
  EXPECT_EQ(Commande({{"type", 20016}, {"idSession", session}})["idErreur"], 1);
  // Logging in again on it follows the new member.
  r = Commande({{"type", 20001}, {"idSession", session}, {"email", "karim.dubois@example.org"}, {"code", "5678"}});
  // The session that belonged to member 1000 can take another one, and the restart below must
  // bring back 1001.
  EXPECT_EQ(r["idClient"], 1001);
  Arreter();
  Demarrer();
  EXPECT_EQ(Commande({{"type", 21009}, {"idSession", session}})["idClient"], 1001);
  // Logging out and in again has to update the stored row, not add a second one for the same
  // identifier.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM VALDRIX_SESSION WHERE VLSE_IDSESSION = '" + session + "'"), 1);
}

TEST_F(SessionsWeb, SimultaneousFirstRequestsOfAStoredSessionMakeOneObject) {
  const std::string session = Connecter("lea.martin@example.org", "1234");
  // After the restart no object exists for the session, so all the requests below find it absent
  // and compete to restore it.
  Arreter();
  Demarrer();
  std::vector<std::future<ordered_json>> reponses;
  for (int i = 0; i < 8; ++i) {
    // std::launch::async is needed for requests that overlap; a deferred call would run only at
    // get, one after the other. Capturing by reference holds because the futures are destroyed
    // before `session` and wait for their threads.
    reponses.push_back(std::async(std::launch::async, [&] {
      return ordered_json::parse(
          test::PostJSON(Port(), "/APPLICATION/SERVEURWEB/json",
                         EcrireJSON(ordered_json{{"type", 21009}, {"idSession", session}}))
              .body());
    }));
  }
  for (auto& f : reponses) {
    const auto r = f.get();
    EXPECT_EQ(r["idSession"], session);
    EXPECT_EQ(r["idClient"], 1000);
  }
  // Eight correct answers could also come from several copies of the session, so the count is what
  // proves that a single object was made.
  EXPECT_EQ(Http().Sessions().Liste(Application::ServeurWeb).NombreOccupes(), 1);
}

TEST_F(SessionsWeb, PageConfigurationFollowsThePagesAndTheMembersRights) {
  // Checks the envelope, then returns a copy of the configuration, since `r` ends with the lambda.
  // Number 13 is echoed as 13, without being raised.
  auto pages = [&](const std::string& session) {
    const auto r = Commande({{"type", 13}, {"idSession", session}});
    EXPECT_EQ(r["idErreur"], 0);
    EXPECT_EQ(r["type"], 13);
    return r["configuration"];
  };
  // Here the identifier is sent but empty, and the visitor still counts as nobody.
  const auto anonyme = pages("");
  std::vector<std::string> cles;
  for (const auto& [cle, valeur] : anonyme.items()) cles.push_back(cle);
  // Pages 8, 9 and 10 are never listed, even when the club has a row for them.
  EXPECT_EQ(cles, (std::vector<std::string>{"fiche", "creation", "ficheEntrainement", "bilan", "test",
                                            "cure", "reservation", "employePlanning", "employeTableau1",
                                            "employeFinancier", "employeSuivi", "achat", "paiement",
                                            "employeTableau2"}));
  std::vector<std::string> membres;
  for (const auto& [cle, valeur] : anonyme["fiche"].items()) membres.push_back(cle);
  EXPECT_EQ(membres, (std::vector<std::string>{"active", "option1", "option2", "option3", "option4",
                                               "option5", "option6", "option7", "option8", "option9",
                                               "option10", "publicite", "connecte"}));
  EXPECT_EQ(anonyme["fiche"]["active"], true);
  EXPECT_EQ(anonyme["fiche"]["option1"], true);
  EXPECT_EQ(anonyme["fiche"]["option3"], false);
  EXPECT_EQ(anonyme["creation"]["active"], true);
  EXPECT_EQ(anonyme["cure"]["active"], false);
  EXPECT_EQ(anonyme["reservation"]["publicite"], true);
  // The employee pages are inactive for an anonymous visitor and for a plain member, and active
  // for an employee, so their state depends on who asks and not only on the page rows.
  EXPECT_EQ(anonyme["employePlanning"]["active"], false);

  const auto membre = pages(Connecter("lea.martin@example.org", "1234"));
  EXPECT_EQ(membre["employePlanning"]["active"], false);
  EXPECT_EQ(membre["employeTableau1"]["active"], false);
  const auto employe = pages(Connecter("karim.dubois@example.org", "5678"));
  for (const char* page : {"employePlanning", "employeTableau1", "employeFinancier", "employeSuivi", "employeTableau2"}) {
    EXPECT_EQ(employe[page]["active"], true) << page;
  }
}

TEST_F(SessionsWeb, PageConfigurationWithoutPageRowsListsEveryPageInactive) {
  // Moving the rows to configuration 99 leaves configuration 20 without pages. They are moved back
  // straight after the answer, before the checks.
  Base().Executer({"UPDATE SERVEUR_WEB_PAGE SET SWPA_IDSWEB = 99"});
  const auto r = Commande({{"type", 20013}});
  Base().Executer({"UPDATE SERVEUR_WEB_PAGE SET SWPA_IDSWEB = 20"});
  // 14 is the number of pages in the full list of the previous test: a page without a row is still
  // listed, only inactive.
  EXPECT_EQ(r["configuration"].size(), 14u);
  for (const auto& [cle, page] : r["configuration"].items()) EXPECT_EQ(page["active"], false) << cle;
}

TEST_F(SessionsWeb, ApplicationConfiguration) {
  const auto r = Commande({{"type", 1010}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 21010);
  EXPECT_EQ(r["conditionVente"], "https://oxygene.example/conditions-generales-de-vente");
  EXPECT_EQ(r["multiEtablissement"], false);
  EXPECT_EQ(r["idCentre"], 1001);
  EXPECT_EQ(r["logo"], "sweb1001.jpg");
  EXPECT_EQ(r["nom"], "Oxygène Centre-Ville");
  EXPECT_EQ(r["tepParametre1"], "Temps");
  EXPECT_EQ(r["horaire"], ordered_json::array({7, 23}));
  EXPECT_EQ(r["modePaiement"], 47);
  // These flags are how the centre's duplicate setting reaches the browser. Both sides are
  // ordered_json, so the order of the members counts in the comparison.
  EXPECT_EQ(r["doublon"], (ordered_json{{"nom", true}, {"prenom", true}, {"secondPrenom", false},
                                        {"naissance", true}, {"identite", false}, {"email", true}}));
  EXPECT_EQ(r["obligatoire"]["nom"], true);
  EXPECT_EQ(r["obligatoire"]["telephone"], false);
  EXPECT_EQ(r["mobileTokenActivation"], true);
  EXPECT_EQ(r["brenkPass"], (ordered_json{{"enabled", true}, {"bluetooth", false}, {"qrCode", true}, {"doorNum", false}}));
  // The logo is a file of the working folder, served by the front.
  EXPECT_TRUE(std::filesystem::exists(Temp() / "sweb1001.jpg"));
  const auto image = test::Get(Port(), "/sweb1001.jpg");
  EXPECT_EQ(image.result_int(), 200);
  // FF D8 are the two bytes a JPEG begins with, so the picture itself is served and not a page
  // about it.
  EXPECT_EQ(image.body().substr(0, 2), "\xFF\xD8");
}

// Terms of sale kept as a file of the server: the browser gets a document name of its session,
// never the server's path, and reads the file under that name while the same person is there.
TEST_F(SessionsWeb, TermsOfSaleFileAreADocumentOfTheSession) {
  const std::filesystem::path fichier = Temp() / "contrats" / "CGV Oxygene.pdf";
  std::filesystem::create_directories(fichier.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the server reads it.
  std::ofstream(fichier, std::ios::binary) << "%PDF-1.4 conditions";
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_CONDITION_VENTE = '" + fichier.string() + "'"});

  const std::string s = Connecter("lea.martin@example.org", "1234");
  const auto r = Commande({{"type", 21010}, {"idSession", s}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  ASSERT_TRUE(r["conditionVente"].is_string()) << r.dump();
  const std::string nom = r["conditionVente"].get<std::string>();
  // The middle number is the identifier of the member the document was made for, here 1000, and
  // nothing of the server's folder or file name appears.
  EXPECT_TRUE(std::regex_match(nom, std::regex("^documentServeurWeb_[0-9]+_1000_[0-9]+$"))) << nom;
  // Asked again, the same document.
  EXPECT_EQ(Commande({{"type", 21010}, {"idSession", s}})["conditionVente"], nom);

  const auto document = test::Get(Port(), "/" + nom);
  ASSERT_EQ(document.result_int(), 200);
  EXPECT_EQ(document[http::field::content_type], "application/pdf");
  // The browser is given a fixed file name, not the "CGV Oxygene.pdf" of the disk.
  EXPECT_EQ(document[http::field::content_disposition], "inline; filename=\"conditionVente.pdf\"");
  EXPECT_EQ(document.body(), "%PDF-1.4 conditions");
  // Names not registered, or made for somebody else, find nothing.
  for (const std::string& autre : {nom + "1", nom.substr(0, nom.rfind('_')) + "_0",
                                   std::regex_replace(nom, std::regex("_1000_"), "_1001_")}) {
    // The three names differ from the real one by an added digit, by 0 as the last number, and by
    // member 1001 instead of 1000.
    EXPECT_EQ(test::Get(Port(), "/" + autre).result_int(), 404) << autre;
  }
  // Once the member has left the session the name is stale.
  EXPECT_EQ(Commande({{"type", 20402}, {"idSession", s}})["idErreur"], 0);
  EXPECT_EQ(test::Get(Port(), "/" + nom).result_int(), 404);

  // A file that is not there gives no terms of sale.
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_CONDITION_VENTE = '" + (Temp() / "absent.pdf").string() + "'"});
  const auto sansFichier = Commande({{"type", 21010}});
  // The absent file is not an error for the command: the rest of the configuration is still
  // answered, with null for the terms.
  EXPECT_EQ(sansFichier["idErreur"], 0);
  EXPECT_TRUE(sansFichier["conditionVente"].is_null()) << sansFichier.dump();
}

TEST_F(SessionsWeb, CentreWithoutOpeningHoursAndALogoAlreadyExported) {
  // The running server takes the centre from this setting at the next request, which is why the
  // logo file below carries 1002 in its name.
  ConfigInterface().iCodeCentre = 1002;
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_LOGO_FORMAT = 7"});
  // Written beforehand with a content no export would produce, so that the last check can tell
  // whether the file was replaced.
  std::ofstream(Temp() / "sweb1002.bmp") << "ancien";
  const auto r = Commande({{"type", 21010}});
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_LOGO_FORMAT = 0"});
  // A centre without hours still gets two numbers, so the browser can read the array in the same
  // way.
  EXPECT_EQ(r["horaire"], ordered_json::array({0, 0}));
  EXPECT_EQ(r["logo"], "sweb1002.bmp");
  // Not written again, even though the stored picture differs.
  EXPECT_EQ(test::DossierTest::Lire(Temp() / "sweb1002.bmp"), "ancien");
}

TEST_F(SessionsWeb, NoWebConfigurationAnswersDatabaseError) {
  // Both the address and the centre are changed, so that the configuration matches neither. They
  // are put back right after the two requests, before any check.
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_ADRESSE_IP = 'AILLEURS', SWEB_CREATION_IDCTR = 1002"});
  const auto pages = Commande({{"type", 20013}});
  const auto application = Commande({{"type", 21010}});
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_ADRESSE_IP = '127.0.0.1', SWEB_CREATION_IDCTR = 1001"});
  EXPECT_EQ(pages["idErreur"], 5);
  EXPECT_EQ(application["idErreur"], 5);
  EXPECT_EQ(application["type"], 21010);
  const std::string journal = JournalErreurs();
  // The same error 5 is returned for both commands, and the two log messages tell which search
  // failed.
  EXPECT_NE(journal.find("Configuration WEB non trouvée: 1001/"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Aucun serveur WEB Disponible. IDStation: 10"), std::string::npos) << journal;
}

TEST_F(SessionsWeb, ContactFormSessionsAreTheirOwn) {
  const auto r = Commande({{"type", 21010}}, "/APPLICATION/ABONNEMENT/json");
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_TRUE(std::regex_match(r["idSession"].get<std::string>(), GUID));
  // Each application keeps its own list: the contact form's session counts here and leaves the
  // list of the other path at 0.
  EXPECT_EQ(Http().Sessions().Liste(Application::Abonnement).NombreOccupes(), 1);
  EXPECT_EQ(Http().Sessions().Liste(Application::ServeurWeb).NombreOccupes(), 0);
  // Found again by its identifier.
  const auto encore = Commande({{"type", 21010}, {"idSession", r["idSession"]}}, "/APPLICATION/ABONNEMENT/json");
  EXPECT_EQ(encore["idSession"], r["idSession"]);
  EXPECT_EQ(Http().Sessions().Liste(Application::Abonnement).NombreOccupes(), 1);
}

// Anyone may make a session with one request; a crowded list lets go of those that hold nobody,
// least recently used first, and keeps the members'.
TEST_F(SessionsWeb, PastTheLimitSessionsWithoutAMemberGoLeastRecentlyUsedFirst) {
  Arreter();
  // Set while the server is stopped, so that the new limit is there when it starts.
  reglages_->iSessionsSansMembreMax = 10;
  Demarrer();
  auto& liste = Http().Sessions().Liste(Application::ServeurWeb);
  // Chercher gives a position in the list, or a negative number when the identifier is not in
  // memory.
  const auto present = [&](const std::string& id) { return liste.Chercher(id) >= 0; };

  const std::string membre = Connecter("lea.martin@example.org", "1234");
  const std::string sortie = Connecter("karim.dubois@example.org", "5678");
  // After the logout this session holds nobody, so it may be let go like an anonymous one, and it
  // is the oldest of them.
  ASSERT_EQ(Commande({{"type", 20402}, {"idSession", sortie}})["idErreur"], 0);
  std::vector<std::string> anonymes;
  for (int i = 0; i < 8; ++i) anonymes.push_back(Commande({{"type", 21024}})["idSession"].get<std::string>());
  // One member, one logged-out session and eight anonymous ones reach the limit of 10 exactly, so
  // the member counts towards it and nothing has been let go yet.
  EXPECT_EQ(liste.NombreOccupes(), 10);
  // Used again: no longer among the oldest.
  Commande({{"type", 21024}, {"idSession", anonymes[0]}});

  // Two more: each time the list is full, one goes.
  for (int i = 0; i < 2; ++i) anonymes.push_back(Commande({{"type", 21024}})["idSession"].get<std::string>());
  EXPECT_EQ(liste.NombreOccupes(), 10);
  EXPECT_FALSE(present(sortie));
  // The first to go is the logged-out session. The next would have been anonymes[0], but its
  // recent use puts anonymes[1] ahead of it.
  EXPECT_FALSE(present(anonymes[1]));
  EXPECT_TRUE(present(membre));
  for (std::size_t i : {0u, 2u, 7u, 8u, 9u}) EXPECT_TRUE(present(anonymes[i])) << i;

  // The member is still logged in; the logged-out session comes back from its row as nobody's;
  // the one that never had a member is unknown and its browser gets a new one.
  EXPECT_EQ(Commande({{"type", 21009}, {"idSession", membre}})["idClient"], 1000);
  auto r = Commande({{"type", 21009}, {"idSession", sortie}});
  EXPECT_EQ(r["idSession"], sortie);
  EXPECT_EQ(r["idClient"], -1);
  EXPECT_NE(Commande({{"type", 21010}, {"idSession", anonymes[1]}})["idSession"], anonymes[1]);
  EXPECT_LE(liste.NombreOccupes(), 10);

  // A list of members alone is never cut.
  Arreter();
  // A limit of 2 is already reached by the two members, so the anonymous request that follows
  // makes the list go past it.
  reglages_->iSessionsSansMembreMax = 2;
  Demarrer();
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  Commande({{"type", 21024}});
  // The count of three matters here: a member cut from the list would be restored from its row,
  // and the two requests below would not show the difference.
  EXPECT_EQ(Http().Sessions().Liste(Application::ServeurWeb).NombreOccupes(), 3);
  EXPECT_EQ(Commande({{"type", 21009}, {"idSession", lea}})["idClient"], 1000);
  EXPECT_EQ(Commande({{"type", 21009}, {"idSession", karim}})["idClient"], 1001);
}

TEST_F(SessionsWeb, ContactFormSessionsAreCappedAlike) {
  Arreter();
  reglages_->iSessionsSansMembreMax = 5;
  Demarrer();
  std::vector<std::string> ids;
  // Twelve requests without an identifier, each opening a session of its own, against a limit of
  // five.
  for (int i = 0; i < 12; ++i) {
    ids.push_back(Commande({{"type", 21010}}, "/APPLICATION/ABONNEMENT/json")["idSession"].get<std::string>());
  }
  auto& liste = Http().Sessions().Liste(Application::Abonnement);
  EXPECT_LE(liste.NombreOccupes(), 5);
  // The session just created must be in the list, as making room for it may not remove it, while
  // the first one is long gone.
  EXPECT_GE(liste.Chercher(ids.back()), 0);
  EXPECT_LT(liste.Chercher(ids.front()), 0);
}

}  // namespace
}  // namespace valdrix
