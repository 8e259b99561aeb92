/*
 * Checks how brenkKR4.conf in a given folder is turned into the interface settings. The first
 * tests let LireFichierConfigDepuis fill a local TEnr_Interface from a fresh test folder, then
 * compare its fields and, in places, the returned state and list of damaged lines. The last two
 * call LireFichierConfig, which fills the shared ConfigInterface() and reports damage in the log.
 * Those two point TEMP at the test folder first, because the log file is written there.
 */
#include "base/config.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace valdrix {
namespace {

using test::DossierTest;

// The port is set to 1 beforehand, so finding 83 afterwards proves that start values are assigned
// even without a file. Both paths come out as the test folder plus a final slash, as the folder
// argument and TEMP name the same place.
TEST(LireFichierConfig, StartValuesWhenTheFileIsMissing) {
  DossierTest dossier;
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  TEnr_Interface c;
  c.iPort = 1;
  const auto r = LireFichierConfigDepuis(dossier.Chemin(), c);
  EXPECT_EQ(r.etat, EtatFichierConfig::Absent);
  EXPECT_EQ(c.iPort, 83);
  EXPECT_EQ(c.sIP_Base, "127.0.0.1");
  EXPECT_EQ(c.Alias_Q57, "KR4_GESTION");
  EXPECT_EQ(c.MDP_Q57, MDP_Q57_PAR_DEFAUT);
  EXPECT_EQ(c.iCodeCentreForce, -1);
  EXPECT_EQ(c.idValdrix, -1);
  EXPECT_EQ(c.iNombreLigne, 10);
  EXPECT_TRUE(c.ptac_borne);
  EXPECT_EQ(c.idClientDemoPlanning, -1);
  EXPECT_EQ(c.idClientTestPlanningTV, -1);
  EXPECT_FALSE(c.EcranUnique);
  EXPECT_EQ(c.sCheminBrenk, dossier.Chemin().string() + "/");
  EXPECT_EQ(c.sCheminTemporaire, dossier.Chemin().string() + "/");
}

// Both ends of the range are tried from each side: 1000 and 9999 are kept, while 999 and 10000
// give -1, the same value as when no centre is set. Text that is not a number and a negative
// number end the same way.
TEST(LireFichierConfig, ForcedCentreIsKeptOnlyFrom1000To9999) {
  const std::pair<const char*, int> cas[] = {
      {"999", -1}, {"1000", 1000}, {"9999", 9999}, {"10000", -1}, {"abc", -1}, {"-5", -1}};
  for (const auto& [valeur, attendu] : cas) {
    DossierTest dossier;
    dossier.Ecrire("brenkKR4.conf", std::string("[Serveur0]\nCentre=") + valeur + "\n");
    TEnr_Interface c;
    LireFichierConfigDepuis(dossier.Chemin(), c);
    EXPECT_EQ(c.iCodeCentreForce, attendu) << "Centre=" << valeur;
  }
}

TEST(LireFichierConfig, ServerSectionChoice) {
  // Defaut outranks Serveur: with Defaut=2 and Serveur=1 the address comes from [Serveur2]. With
  // neither key, or without a [Configuration] section, [Serveur0] is read.
  const std::pair<const char*, const char*> cas[] = {
      {"[Configuration]\nDefaut=2\nServeur=1\n", "deux"},
      {"[Configuration]\nServeur=1\n", "un"},
      {"[Configuration]\n", "zero"},
      {"", "zero"},
  };
  for (const auto& [entete, attendu] : cas) {
    DossierTest dossier;
    dossier.Ecrire("brenkKR4.conf", std::string(entete) +
                                        "[Serveur0]\nIPServeur=zero\n[Serveur1]\nIPServeur=un\n"
                                        "[Serveur2]\nIPServeur=deux\n");
    TEnr_Interface c;
    LireFichierConfigDepuis(dossier.Chemin(), c);
    EXPECT_EQ(c.sIP_Base, attendu) << entete;
  }
}

// Section and key names are deliberately written in mixed case. Racine lacks its final slash and
// gets one, and both levels of the missing cache folder are created. The two planning ids come
// from [valdrix], not from the server section.
TEST(LireFichierConfig, ReadsEveryKeyIgnoringCase) {
  DossierTest dossier;
  const auto cache = dossier.Chemin() / "cache" / "deep";
  dossier.Ecrire("brenkKR4.conf",
                 "; club settings\n[serveur0]\nipserveur=10.0.0.5\nRacine=/opt/club\n"
                 "IPExterne=80.1.2.3\nCentre=1234\nValdrix=42\nAlias=/data/club.fdb\n"
                 "MotDePasse=secret\nNom=ACCUEIL\nws_dossiercache=" +
                     cache.string() + "\nws_EcranUnique=1\nws_ptacborne=0\n[Other]\nx=y\n"
                     "[valdrix]\nplanningclientdemo=1000\nPlanningTVClientTest=1002\n");
  TEnr_Interface c;
  const auto r = LireFichierConfigDepuis(dossier.Chemin(), c);
  EXPECT_EQ(r.etat, EtatFichierConfig::Lu);
  EXPECT_EQ(c.sIP_Base, "10.0.0.5");
  EXPECT_EQ(c.sCheminBrenk, "/opt/club/");
  EXPECT_EQ(c.sIP_Externe, "80.1.2.3");
  EXPECT_EQ(c.iCodeCentreForce, 1234);
  EXPECT_EQ(c.idValdrix, 42);
  EXPECT_EQ(c.Alias_Q57, "/data/club.fdb");
  EXPECT_EQ(c.MDP_Q57, "secret");
  EXPECT_EQ(c.Nom, "ACCUEIL");
  EXPECT_EQ(c.sCheminCache, cache.string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(cache));
  EXPECT_TRUE(c.EcranUnique);
  EXPECT_FALSE(c.ptac_borne);
  EXPECT_EQ(c.idClientDemoPlanning, 1000);
  EXPECT_EQ(c.idClientTestPlanningTV, 1002);
}

TEST(LireFichierConfig, OneStrayLineCostsThatLineOnly) {
  using namespace std::string_literals;
  struct Cas {
    const char* nom;
    std::string contenu;
    const char* ip;
    const char* alias;
    const char* motDePasse;  // nullptr: the built-in one
    // Numbers count from 1 and include comments and section lines. An empty list also means that
    // the expected state is Lu.
    std::vector<int> lignesEndommagees;
  };
  const Cas cas[] = {
      {"empty", "", "127.0.0.1", "KR4_GESTION", nullptr, {}},
      {"duplicate key, the last wins",
       "[Serveur0]\nIPServeur=1.2.3.4\nAlias=/data/club.fdb\nIPServeur=5.6.7.8\n", "5.6.7.8",
       "/data/club.fdb", nullptr, {}},
      {"duplicate section, merged",
       "[Serveur0]\nIPServeur=1.2.3.4\nAlias=A\n[Serveur1]\nIPServeur=x\n[SERVEUR0]\n"
       "IPServeur=5.6.7.8\n",
       "5.6.7.8", "A", nullptr, {}},
      {"line without equals sign",
       "[Serveur0]\nIPServeur=1.2.3.4\nbonjour\nAlias=/data/club.fdb\n=sans cle\n", "1.2.3.4",
       "/data/club.fdb", nullptr, {3, 5}},
      {"hash and semicolon comments",
       "# club\n[Serveur0]\n#IPServeur=9.9.9.9\n; Alias=B\nIPServeur=1.2.3.4\n", "1.2.3.4",
       "KR4_GESTION", nullptr, {}},
      {"byte-order mark and CR LF",
       "\xEF\xBB\xBF[Serveur0]\r\nIPServeur=1.2.3.4\r\nMotDePasse=secret\r\n", "1.2.3.4",
       "KR4_GESTION", "secret", {}},
      {"unclosed section: its keys go nowhere",
       "[Serveur0]\nAlias=A\n[Serveur0\nIPServeur=1.2.3.4\n[Serveur1]\nIPServeur=x\n",
       "127.0.0.1", "A", nullptr, {3}},
      {"binary line",
       "\x00\x01\xff\xfe[\x00]=\x02\n[Serveur0]\nIPServeur=1.2.3.4\n"s,
       "1.2.3.4", "KR4_GESTION", nullptr, {1}},
  };
  for (const Cas& c : cas) {
    DossierTest dossier;
    dossier.Ecrire("brenkKR4.conf", c.contenu);
    TEnr_Interface config;
    const auto r = LireFichierConfigDepuis(dossier.Chemin(), config);
    EXPECT_EQ(config.sIP_Base, c.ip) << c.nom;
    EXPECT_EQ(config.Alias_Q57, c.alias) << c.nom;
    EXPECT_EQ(config.MDP_Q57, c.motDePasse ? c.motDePasse : MDP_Q57_PAR_DEFAUT) << c.nom;
    // One damaged line is enough to turn the state into Erreur, although the good lines around it
    // have still been applied.
    EXPECT_EQ(r.etat, c.lignesEndommagees.empty() ? EtatFichierConfig::Lu : EtatFichierConfig::Erreur)
        << c.nom;
    // The sizes must match before the loop below indexes both lists, hence an assertion that ends
    // the test.
    ASSERT_EQ(r.lignesEndommagees.size(), c.lignesEndommagees.size()) << c.nom;
    for (std::size_t i = 0; i < c.lignesEndommagees.size(); ++i) {
      const std::string debut = "brenkKR4.conf line " + std::to_string(c.lignesEndommagees[i]) + ": ";
      // Searching backwards from position 0 can match only at the start, so 0 means that the
      // message begins with the file name and line number.
      EXPECT_EQ(r.lignesEndommagees[i].rfind(debut, 0), 0u) << c.nom << ": " << r.lignesEndommagees[i];
    }
  }
}

}  // namespace
}  // namespace valdrix

namespace valdrix {
namespace {

TEST(LireFichierConfig, AnUnreadableFileIsLoggedAndTheServerGoesOn) {
  test::DossierTest dossier;
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  dossier.Ecrire("brenkKR4.conf", "[Serveur0\nIPServeur=1.2.3.4\n");
  LireFichierConfig(dossier.Chemin());
  EXPECT_EQ(ConfigInterface().sIP_Base, "127.0.0.1");
  EXPECT_FALSE(ConfigInterface().sIP_Interne.empty());

  std::string journal;
  // The log name contains the date, so the file is found by its fixed beginning instead.
  for (const auto& f : std::filesystem::directory_iterator(dossier.Chemin())) {
    if (f.path().filename().string().rfind("Log - ", 0) == 0) journal += test::DossierTest::Lire(f.path());
  }
  EXPECT_NE(journal.find(">>LireFichierConfig: brenkKR4.conf line"), std::string::npos) << journal;
}

TEST(LireFichierConfig, DamagedLinesAreLoggedByLineAndTheRestIsRead) {
  test::DossierTest dossier;
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  dossier.Ecrire("brenkKR4.conf",
                 "[Serveur0]\nIPServeur=10.1.1.1\nbonjour\nAlias=/data/club.fdb\n=orphelin\n");
  std::vector<std::string> console;
  // The sink holds a reference to the local vector, so it has to be removed before this test
  // returns.
  InstallerSortieConsole([&](const std::string& l) { console.push_back(l); });
  LireFichierConfig(dossier.Chemin());
  InstallerSortieConsole(nullptr);
  EXPECT_EQ(ConfigInterface().sIP_Base, "10.1.1.1");
  EXPECT_EQ(ConfigInterface().Alias_Q57, "/data/club.fdb");
  // Two lines are damaged, yet the console shows text 1226 once; the details of each line go to
  // the log file.
  EXPECT_EQ(std::count_if(console.begin(), console.end(),
                          [](const std::string& l) { return l.find(TexteIntegre(1226)) != std::string::npos; }),
            1);

  const auto journal = test::DossierTest::Lire(
      dossier.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  EXPECT_NE(journal.find(">>LireFichierConfig: brenkKR4.conf line 3: "), std::string::npos) << journal;
  EXPECT_NE(journal.find(">>LireFichierConfig: brenkKR4.conf line 5: "), std::string::npos) << journal;
  EXPECT_EQ(journal.find("line 2"), std::string::npos) << journal;
}

}  // namespace
}  // namespace valdrix
