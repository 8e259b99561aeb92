// Screenshots of crowdgate on a real display, to look at: home, a member's account, a staff
// account, on a fresh demo database. Run under Xvfb at the screen size to check:
//   xvfb-run -s "-screen 0 1920x1080x24" crowdgate_screens <folder>

#include "base/config.hpp"
#include "cardkiosk/card_reader.hpp"
#include "groupgate/groupgate_window.hpp"
#include "support/card_kiosk_options.hpp"
#include "support/card_kiosk_screens.hpp"
#include "support/database_fixture.hpp"
#include "support/test_folder.hpp"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <iostream>

int main(int argc, char** argv) {
  using namespace valdrix;
  if (argc < 2) {
    std::cerr << "usage: crowdgate_screens <folder>\n";
    return 2;
  }
  QApplication application(argc, argv);
  test::BaseTest base("ecrans", {});
  TEnr_Interface config;
  base.Configurer(config);
  test::DossierTest dossier;
  test::EcrireConfigurationKiosque(dossier, config);
  auto lecteur = std::make_unique<cardkiosk::LecteurTest>();
  auto* carte = lecteur.get();
  cardkiosk::TOptionsKiosque options = test::OptionsKiosqueTest("crowdgate", 7000, dossier.Chemin());
  options.bPleinEcran = true;  // the pictures show the kiosk as it stands
  groupgate::TfrmPrincipale fenetre(std::move(options), std::move(lecteur));
  fenetre.show();
  fenetre.Demarrer();

  const test::PhotosEcran photo(argv[1], "crowdgate");
  photo("accueil");
  carte->Poser("000186A1");  // Léa MARTIN, 100001
  QTest::qWait(700);
  for (const char* touche : {"btn01", "btn02"}) fenetre.findChild<QPushButton*>(touche)->click();
  photo("compte");
  carte->Poser("000186AA");  // the reception's staff card, 100010
  QTest::qWait(700);
  photo("personnel");
  fenetre.close();
  return 0;
}
