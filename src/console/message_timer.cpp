/*
 * Shows a modal notice whose event loop also runs the two timers it needs: one places it, the
 * other closes it. Both are started before exec() but can fire only inside it, and the notice
 * lives on the stack until then.
 */
#include "console/message_timer.hpp"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace valdrix {

TMessageTimer::TMessageTimer(QWidget& frmMsg, std::chrono::milliseconds delai)
    : frmMsg_(frmMsg), timArret_(std::make_unique<QTimer>()) {
  timArret_->setSingleShot(true);
  timArret_->setInterval(delai);
  QObject::connect(timArret_.get(), &QTimer::timeout, timArret_.get(), [this] { timArretTimer(); });
  timArret_->start();
}

TMessageTimer::~TMessageTimer() { timArret_->stop(); }

void TMessageTimer::timArretTimer() {
  timArret_->stop();
  frmMsg_.close();
}

std::chrono::milliseconds DelaiMessageTemporaire(int secondes) {
  // For example 5 gives 5000 ms, while 0 and -3 both give 1000 ms.
  return std::chrono::milliseconds(secondes <= 0 ? 1000 : secondes * 1000);
}

QPoint PositionMessageTemporaire(const QRect& moniteur, const QRect& parDefaut) {
  int gauche = parDefaut.left();
  if (gauche + parDefaut.width() > moniteur.left() + moniteur.width()) {
    // On a monitor at 0 with width 1920, a notice 300 wide at 1800 would end at 2100. It moves to
    // 960 - 300 = 660 and ends at 960.
    gauche = moniteur.left() + moniteur.width() / 2 - parDefaut.width();
  }
  if (gauche < moniteur.left()) gauche = moniteur.left();
  return {gauche, moniteur.top() + 50};
}

namespace {

QScreen* Moniteur(int moniteur) {
  const auto ecrans = QGuiApplication::screens();
  // Covers a negative number and a monitor unplugged since.
  if (moniteur >= 0 && moniteur < ecrans.size()) return ecrans[moniteur];
  return QGuiApplication::primaryScreen();
}

}  // namespace

void AfficherMessageTemporaire(const QString& texte, int secondes, int moniteur) {
  QMessageBox frmMsg(QMessageBox::Information, QStringLiteral("Information"), texte,
                     QMessageBox::Ok);
  frmMsg.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  // The message box resets its window flags when its modality changes: modality first.
  frmMsg.setWindowModality(Qt::ApplicationModal);
  frmMsg.setWindowFlag(Qt::WindowStaysOnTopHint, true);

  // The notice knows its size and default place only once shown: it is placed right after.
  QTimer::singleShot(0, &frmMsg, [&frmMsg, moniteur] {
    if (QScreen* ecran = Moniteur(moniteur)) {
      frmMsg.move(PositionMessageTemporaire(ecran->geometry(), frmMsg.frameGeometry()));
    }
  });
  // Declared after the notice, so it is destroyed first and its timer cannot reach a dead window.
  TMessageTimer minuterie(frmMsg, DelaiMessageTemporaire(secondes));
  frmMsg.exec();
}

}  // namespace valdrix
