// The card kiosks' pure rules: configuration file, log, texts, card decisions, keypad.

#include "cardkiosk/card_decision.hpp"
#include "cardkiosk/kiosk_config.hpp"
#include "cardkiosk/kiosk_log.hpp"
#include "cardkiosk/kiosk_texts.hpp"
#include "groupgate/group_recording.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace valdrix {
namespace {

using cardkiosk::TEnr_ConfigServeur;
using test::DossierTest;

// Each case writes its own file and reads it back. The limits are tried on both sides: 999 and
// 10000 give -1 while 1000 and 9999 are kept, and a negative number or a word ends at the same -1.
TEST(ConfigKiosque, CentreHorsDesQuatreChiffresDevientMoinsUn) {
  struct Cas {
    const char* centre;
    int attendu;
  };
  for (const Cas& cas : {Cas{"999", -1}, Cas{"10000", -1}, Cas{"1000", 1000}, Cas{"9999", 9999},
                         Cas{"1001", 1001}, Cas{"-5", -1}, Cas{"abc", -1}}) {
    DossierTest dossier;
    dossier.Ecrire("brenkKR4.conf", std::string("[Serveur0]\nCentre=") + cas.centre + "\n");
    TEnr_ConfigServeur c;
    // False is success: the function gives back a reason when it cannot read the file and nothing
    // otherwise. An unusable centre is therefore not a read failure.
    EXPECT_FALSE(cardkiosk::LireFichierConfig(dossier.Chemin(), c));
    EXPECT_EQ(c.CodeCentre, cas.attendu) << cas.centre;
  }
}

// When both keys are present, "Defaut" wins over "Serveur": the file says 2 and 1, and the address
// comes from [Serveur2]. The sensor is read from [PassageGroupe], outside the server sections.
TEST(ConfigKiosque, LitLaSectionDuServeurChoisi) {
  DossierTest dossier;
  dossier.Ecrire("brenkKR4.conf",
                 "[Configuration]\nDefaut=2\nServeur=1\n"
                 "[Serveur1]\nIPServeur=10.0.0.1\n"
                 "[Serveur2]\nIPServeur=10.0.0.2\nAlias=/data/club.fdb\nRacine=/opt/brenk\n"
                 "MotDePasse=abc\n"
                 "[PassageGroupe]\nCapteur=4242\n");
  TEnr_ConfigServeur c;
  ASSERT_FALSE(cardkiosk::LireFichierConfig(dossier.Chemin(), c));
  EXPECT_EQ(c.Base_Adresse_IP, "10.0.0.2");
  EXPECT_EQ(c.Base_Alias, "/data/club.fdb");
  // The file gives no closing slash; the read adds it.
  EXPECT_EQ(c.CheminBrenk, "/opt/brenk/");
  EXPECT_EQ(c.sMotDePasse, "abc");
  EXPECT_EQ(c.idCapteur, 4242);
  // [Serveur2] has no "Centre" key, which gives the same -1 as an invalid one.
  EXPECT_EQ(c.CodeCentre, -1);

  // Without "Defaut", the "Serveur" key names the section.
  dossier.Ecrire("brenkKR4.conf",
                 "[Configuration]\nServeur=1\n[Serveur1]\nIPServeur=10.0.0.1\n"
                 "[PassageGroupe]\nCapteur=pas un nombre\n");
  // `c` still holds the first read's values. The second must therefore put defaults back where the
  // new file has nothing usable: the alias returns from /data/club.fdb to KR4_GESTION and the
  // sensor from 4242 to -1.
  ASSERT_FALSE(cardkiosk::LireFichierConfig(dossier.Chemin(), c));
  EXPECT_EQ(c.Base_Adresse_IP, "10.0.0.1");
  EXPECT_EQ(c.Base_Alias, "KR4_GESTION");
  EXPECT_EQ(c.idCapteur, -1);
}

// Three states of one folder, in an order that matters: no file, then brenkQ57.conf alone, then
// both. Each step adds a file and removes none, so the last read proves that brenkKR4.conf is
// preferred.
TEST(ConfigKiosque, Kr4AvantQ57EtDefautsSansFichier) {
  DossierTest dossier;
  TEnr_ConfigServeur c;
  const auto raison = cardkiosk::LireFichierConfig(dossier.Chemin(), c);
  ASSERT_TRUE(raison);
  EXPECT_EQ(c.Base_Adresse_IP, "127.0.0.1");
  EXPECT_EQ(c.CodeCentre, -1);
  EXPECT_EQ(c.idCapteur, -1);
  EXPECT_EQ(c.CheminBrenk.back(), '/');
  EXPECT_EQ(cardkiosk::FichierConfigKiosque(dossier.Chemin()).filename(), "brenkQ57.conf");

  dossier.Ecrire("brenkQ57.conf", "[Serveur0]\nIPServeur=10.0.0.57\n");
  ASSERT_FALSE(cardkiosk::LireFichierConfig(dossier.Chemin(), c));
  EXPECT_EQ(c.Base_Adresse_IP, "10.0.0.57");

  dossier.Ecrire("brenkKR4.conf", "[Serveur0]\nIPServeur=10.0.0.4\n");
  ASSERT_FALSE(cardkiosk::LireFichierConfig(dossier.Chemin(), c));
  EXPECT_EQ(c.Base_Adresse_IP, "10.0.0.4");
  EXPECT_EQ(cardkiosk::FichierConfigKiosque(dossier.Chemin()).filename(), "brenkKR4.conf");
}

TEST(ConfigKiosque, EcrireUneCleGardeLeResteDuFichier) {
  struct Cas {
    const char* avant;
    const char* apres;
  };
  // The whole text is compared, so line ends, blank lines and comments count. The first case keeps
  // its \r\n and the spelling of [passagegroupe], but the key takes the caller's spelling. An
  // empty file gets the section without the blank line that goes before it in the third case.
  for (const Cas& cas : {
           // The key replaced where it stands, case of names ignored.
           Cas{"; club\r\n[Serveur0]\r\nCentre=1001\r\n[passagegroupe]\r\ncapteur=12\r\nX=1\r\n",
               "; club\r\n[Serveur0]\r\nCentre=1001\r\n[passagegroupe]\r\nCapteur=77\r\nX=1\r\n"},
           // Added at the end of its section, before the next one.
           Cas{"[PassageGroupe]\nX=1\n\n[Serveur0]\nCentre=1001\n",
               "[PassageGroupe]\nX=1\nCapteur=77\n\n[Serveur0]\nCentre=1001\n"},
           // A new section at the end.
           Cas{"[Serveur0]\nCentre=1001\n", "[Serveur0]\nCentre=1001\n\n[PassageGroupe]\nCapteur=77\n"},
           Cas{"", "[PassageGroupe]\nCapteur=77\n"},
       }) {
    DossierTest dossier;
    const auto fichier = dossier.Ecrire("brenkKR4.conf", cas.avant);
    cardkiosk::EcrireCleIni(fichier, "PassageGroupe", "Capteur", "77");
    EXPECT_EQ(DossierTest::Lire(fichier), cas.apres) << cas.avant;
  }
}

TEST(JournalKiosque, FichierDuJourAuNomDuProgramme) {
  DossierTest temp;
  test::VariableEnvironnement env("TEMP", temp.Chemin().string());
  std::tm tm{};
  // tm counts years from 1900 and months from 0: 126 and 11 are December 2026, hence "261214".
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 14;
  tm.tm_hour = 12;
  const auto jour = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(cardkiosk::NomFichierLogKiosque(jour, "crowdgate"), "Log - 261214 - crowdgate.txt");

  cardkiosk::DefinirProgrammeLog("crowdgate");
  cardkiosk::EcrireLog("ConnecterBase: refus");
  cardkiosk::EcrireLog("");
  cardkiosk::EcrireLog("deuxième");
  const std::string texte = DossierTest::Lire(
      temp.Chemin() / cardkiosk::NomFichierLogKiosque(std::chrono::system_clock::now(), "crowdgate"));
  // "hh:nn:ss:zzz <text>", one line per entry, nothing for an empty text.
  ASSERT_EQ(std::count(texte.begin(), texte.end(), '\n'), 2) << texte;
  // The time stamp takes characters 0 to 11, so the text starts at 12 with its space; the 22
  // characters run up to and include the line end.
  EXPECT_EQ(texte.substr(12, 22), " ConnecterBase: refus\n");
  EXPECT_EQ(texte[2], ':');
  EXPECT_EQ(texte[8], ':');
}

// The last argument is the highest entry kept: 7002 stays empty with 7000 even when the file names
// it, and is read with 7500. Lines without "=" do not disturb the load.
TEST(TextesKiosque, FichierDeLangueSinonTextesFrancaisIntegres) {
  DossierTest dossier;
  TTraductions table;
  // No language file: the server's French texts, never blank messages.
  cardkiosk::ChargerTextesKiosque(table, LANGUE_FRANCAIS, dossier.Chemin(), 7000);
  EXPECT_EQ(table[5001], "Carte non reconnue");
  EXPECT_FALSE(table[6988].empty());
  EXPECT_EQ(table[7002], "") << "entries above the program's last one stay empty";

  dossier.Ecrire("Langue/ANG.LNG", "header\n5001=Unknown card\n7002=Too far\nno equal sign\n");
  cardkiosk::ChargerTextesKiosque(table, LANGUE_ANGLAIS, dossier.Chemin(), 7000);
  EXPECT_EQ(table[5001], "Unknown card");
  EXPECT_EQ(table[7002], "");
  EXPECT_EQ(table[1331], "") << "the file replaces the whole table";
  cardkiosk::ChargerTextesKiosque(table, LANGUE_ANGLAIS, dossier.Chemin(), 7500);
  EXPECT_EQ(table[7002], "Too far");
}

TEST(DecisionCarte, DebutDuTraitementDUneCarte) {
  using cardkiosk::SuiteCarte;
  struct Cas {
    bool occupe;
    std::int64_t aEcran;
    const char* serie;
    SuiteCarte suite;
    std::int64_t numero;
  };
  // Being busy comes first: the card is ignored even when its serial is "pas hexa". Otherwise the
  // serial is read as hexadecimal, 0A0012F3 being 167777011, and compared with the number on
  // screen.
  for (const Cas& cas : {
           Cas{false, 0, "0A0012F3", SuiteCarte::Nouvelle, 167777011},
           Cas{false, 167777011, "0A0012F3", SuiteCarte::AEcran, 167777011},
           Cas{false, 100001, "0A0012F3", SuiteCarte::Nouvelle, 167777011},
           Cas{false, 0, "04A1B2C3D4E5F6", SuiteCarte::Nouvelle, 0x04A1B2C3D4E5F6},
           Cas{false, 0, "0A00Z2F3", SuiteCarte::Illisible, 0},
           Cas{true, 0, "0A0012F3", SuiteCarte::Ignoree, 0},
           Cas{true, 0, "pas hexa", SuiteCarte::Ignoree, 0},
       }) {
    const auto d = cardkiosk::DeciderCarte(cas.occupe, cas.aEcran, cas.serie);
    EXPECT_EQ(d.suite, cas.suite) << cas.serie;
    EXPECT_EQ(d.numero, cas.numero) << cas.serie;
  }
}

TEST(Clavier, ChiffresPlafonnesA999EtEffacement) {
  struct Cas {
    std::vector<int> touches;  // -1: erase
    int attendu;
    const char* compteur;
  };
  // Typing appends a digit and caps the result: 123 then 4 would make 1234 and becomes 999.
  // Erasing drops the last digit, so 999 then gives 99, and 0 stays 0.
  for (const Cas& cas : {
           Cas{{1, 2, 3, 4}, 999, "999"},
           Cas{{1, 2, 3, 4, -1}, 99, "099"},
           Cas{{0, 0, 7}, 7, "007"},
           Cas{{9, 9, 9, 0}, 999, "999"},
           Cas{{-1}, 0, "000"},
           Cas{{5, -1, -1, 3}, 3, "003"},
       }) {
    int n = 0;
    for (int t : cas.touches) n = t < 0 ? groupgate::EffacerChiffre(n) : groupgate::AjouterChiffre(n, t);
    EXPECT_EQ(n, cas.attendu);
    EXPECT_EQ(groupgate::TexteCompteur(n), cas.compteur);
  }
}

}  // namespace
}  // namespace valdrix
