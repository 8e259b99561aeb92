// The web space's own settings in the configuration file.

#include "webspace/web_settings.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using test::DossierTest;

TEST(ReglagesServeurWeb, ReadFromTheValdrixSectionWithDefaults) {
  DossierTest dossier;
  // No page unless the club names one: recovery mails are refused then.
  EXPECT_EQ(LireReglagesServeurWeb(dossier.Chemin()).sPageCode, "");
  dossier.Ecrire("brenkKR4.conf",
                 "[Serveur0]\nAlias=x\n[valdrix]\nServeurWebPageCode = https://motdepasse.club.example\n"
                 "ServeurWebCodeClient=4242\n");
  const auto r = LireReglagesServeurWeb(dossier.Chemin());
  EXPECT_EQ(r.sPageCode, "https://motdepasse.club.example/");
  EXPECT_EQ(r.sCodeClient, "4242");
}

TEST(ReglagesServeurWeb, UnreadableFileKeepsTheDefaults) {
  DossierTest dossier;
  dossier.Ecrire("brenkKR4.conf", "[Valdrix\nServeurWebCodeClient=1\n");
  const auto r = LireReglagesServeurWeb(dossier.Chemin());
  EXPECT_EQ(r.sCodeClient, "0");
}

}  // namespace
}  // namespace valdrix
