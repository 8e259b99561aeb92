#pragma once
// What the card kiosks' screenshot tools share: a configuration beside the kiosk that points at
// the test database, and pictures of the whole screen named after the program and the screen's
// size.

#include "base/config.hpp"
#include "support/test_folder.hpp"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

#include <string>

namespace valdrix::test {

inline void EcrireConfigurationKiosque(DossierTest& dossier, const TEnr_Interface& config) {
  dossier.Ecrire("brenkKR4.conf", "[Serveur0]\nIPServeur=" + config.sIP_Base + "\nAlias=" +
                                      config.Alias_Q57 + "\nMotDePasse=" + config.MDP_Q57 +
                                      "\nCentre=1001\n");
}

class PhotosEcran {
 public:
  PhotosEcran(const char* dossier, const std::string& programme)
      : prefixe_(QString::fromLocal8Bit(dossier) + "/" + QString::fromStdString(programme) + "-") {
    const QSize taille = QGuiApplication::primaryScreen()->geometry().size();
    suffixe_ = QString("-%1x%2.png").arg(taille.width()).arg(taille.height());
  }
  // Once the window has settled.
  void operator()(const char* nom) const {
    QTest::qWait(800);
    QGuiApplication::primaryScreen()->grabWindow(0).save(prefixe_ + nom + suffixe_);
  }

 private:
  QString prefixe_;
  QString suffixe_;
};

}  // namespace valdrix::test
