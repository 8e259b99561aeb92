/*
 * Shows a modal message box and blocks its caller until the box closes. The OK button accepts the
 * dialog and the optional timer rejects it; either one ends the loop started by exec. That loop
 * still delivers the application's other events, so timers elsewhere keep firing while the caller
 * waits.
 */
#include "cardkiosk/message_window.hpp"

#include "base/translations.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace valdrix::cardkiosk {

TfrmMessage::TfrmMessage(const QString& titre, const QString& message, int duree, QWidget* parent)
    : QDialog(parent), lblMessage_(new QLabel(message, this)), timFermeture_(new QTimer(this)) {
  setObjectName("frmMessage");
  setWindowTitle(titre);
  setModal(true);
  setStyleSheet(
      "QDialog { background: #12355b; border: 3px solid #ffffff; }"
      "QLabel { color: #ffffff; font-size: 34px; font-weight: bold; }"
      "QPushButton { font-size: 30px; font-weight: bold; min-width: 180px; min-height: 70px; "
      "color: #12355b; background: #ffffff; border-radius: 10px; }");
  lblMessage_->setObjectName("lblMessage");
  // Database messages are shown as they come: never interpreted as markup.
  lblMessage_->setTextFormat(Qt::PlainText);
  lblMessage_->setWordWrap(true);
  lblMessage_->setAlignment(Qt::AlignCenter);
  auto* btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  auto* mise = new QVBoxLayout(this);
  mise->setContentsMargins(40, 40, 40, 30);
  mise->setSpacing(30);
  mise->addWidget(lblMessage_, 1);
  mise->addWidget(btnOk, 0, Qt::AlignHCenter);

  // Readable from a metre away, and never wider than the screen.
  const QScreen* ecran = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  // Leaves 80 pixels of the screen's width free: 900 on a screen 1920 wide, 720 on one 800 wide.
  // Without a screen the width is 900.
  const int largeur = ecran ? std::min(900, ecran->geometry().width() - 80) : 900;
  setFixedWidth(largeur);
  setMinimumHeight(320);

  timFermeture_->setObjectName("timFermeture");
  timFermeture_->setSingleShot(true);
  connect(timFermeture_, &QTimer::timeout, this, &QDialog::reject);
  // A duration of 3 closes the box after 3000 milliseconds; 0 or less never starts the timer.
  if (duree > 0) timFermeture_->start(duree * 1000);
}

QString TfrmMessage::Texte() const { return lblMessage_->text(); }

void AfficherMessage(QWidget* parent, const QString& message, int duree) {
  // The box lives on the stack, so it and its child widgets go when this returns. The result of
  // exec is dropped: callers cannot tell OK from a timeout.
  TfrmMessage fenetre(QString::fromStdString(Traductions()[1331]), message, duree, parent);
  fenetre.exec();
}

}  // namespace valdrix::cardkiosk
