// Screenshots of entrylog on a real display, to look at: home, Thomas's account with his
// presence, the detail of a time credit and of ten visits, on a fresh demo database. Run under
// Xvfb at the screen size to check:
//   xvfb-run -s "-screen 0 1920x1080x24" entrylog_screens <folder>

#include "accessview/entrylog_window.hpp"
#include "base/config.hpp"
#include "cardkiosk/card_reader.hpp"
#include "support/card_kiosk_options.hpp"
#include "support/card_kiosk_screens.hpp"
#include "support/database_fixture.hpp"
#include "support/test_folder.hpp"

#include <QApplication>
#include <QTest>

#include <iostream>

int main(int argc, char** argv) {
  using namespace valdrix;
  if (argc < 2) {
    std::cerr << "usage: entrylog_screens <folder>\n";
    return 2;
  }
  QApplication application(argc, argv);
  test::BaseTest base("ecrans-acces", {});
  base.Executer({"UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = NULL, "
                 "CPA_ENTREE = MAXVALUE(DATEADD(-3725 SECOND TO CURRENT_TIMESTAMP), "
                 "CAST(CURRENT_DATE AS TIMESTAMP)) WHERE CPA_ID = 5725"});
  TEnr_Interface config;
  base.Configurer(config);
  test::DossierTest dossier;
  test::EcrireConfigurationKiosque(dossier, config);
  auto lecteur = std::make_unique<cardkiosk::LecteurTest>();
  auto* carte = lecteur.get();
  cardkiosk::TOptionsKiosque options = test::OptionsKiosqueTest("entrylog", 7500, dossier.Chemin());
  options.bPleinEcran = true;  // the pictures show the kiosk as it stands
  accessview::TfrmPrincipale fenetre(std::move(options), std::move(lecteur));
  fenetre.show();
  fenetre.Demarrer();

  const test::PhotosEcran photo(argv[1], "entrylog");
  auto toucher = [&](const char* nom) {
    if (auto* zone = fenetre.findChild<QWidget*>(nom)) QTest::mouseClick(zone, Qt::LeftButton);
  };
  photo("accueil");
  carte->Poser("000186A4");  // Thomas NGUYEN, 100004
  QTest::qWait(700);
  photo("compte");
  toucher("btnClick_5");
  photo("credit-temps");
  toucher("btnClick_3");
  photo("seances");
  fenetre.close();
  return 0;
}
