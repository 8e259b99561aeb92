/*
 * Counts down the seconds left of a video in a small round window that never takes the focus.
 * InitialiserFenetre sets the time and starts a one-second timer; each tick lowers the time,
 * advances the ring and repaints, and reaching zero stops the timer and hides the window. The text
 * and the ring are both drawn from the two counters.
 */
#include "video/video_timer.hpp"

#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace valdrix {

namespace {
constexpr int COTE = 100;
constexpr int SEGMENTS = 12;
}  // namespace

TfrmVideoTimer::TfrmVideoTimer(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      lblTemps_(new QLabel(this)) {
  setObjectName("frmVideoTimer");
  setFixedSize(COTE, COTE);
  setMask(QRegion(0, 0, COTE, COTE, QRegion::Ellipse));
  setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  setAutoFillBackground(true);
  lblTemps_->setObjectName("lblTemps");
  lblTemps_->setAlignment(Qt::AlignCenter);
  QFont police = lblTemps_->font();
  police.setPixelSize(22);
  police.setBold(true);
  lblTemps_->setFont(police);
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(lblTemps_);
  timSeconde_.setInterval(1000);
  connect(&timSeconde_, &QTimer::timeout, this, [this] { Seconde(); });
}

// A negative time counts as zero. Zero still shows "00:00" until the first tick hides the window.
// Calling it again restarts the countdown and the ring.
void TfrmVideoTimer::InitialiserFenetre(int iTemps) {
  iTempsRestant_ = iTemps < 0 ? 0 : iTemps;
  iEtape_ = 0;
  Afficher();
  show();
  timSeconde_.start();
}

void TfrmVideoTimer::ArreterTimer() {
  timSeconde_.stop();
  hide();
}

QString TfrmVideoTimer::Texte() const { return lblTemps_->text(); }

void TfrmVideoTimer::Seconde() {
  if (iTempsRestant_ > 0) --iTempsRestant_;
  // The ring goes from 11 back to 0, so it fills once in twelve seconds whatever the length of the
  // video.
  iEtape_ = (iEtape_ + 1) % SEGMENTS;
  Afficher();
  if (iTempsRestant_ == 0) ArreterTimer();
}

void TfrmVideoTimer::Afficher() {
  // 125 seconds read "02:05".
  lblTemps_->setText(QString("%1:%2")
                         .arg(iTempsRestant_ / 60, 2, 10, QChar('0'))
                         .arg(iTempsRestant_ % 60, 2, 10, QChar('0')));
  update();
}

void TfrmVideoTimer::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  const QRectF anneau(8, 8, COTE - 16, COTE - 16);
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock; the ring starts
  // at twelve and runs clockwise, each segment leaving a small gap.
  constexpr int PAS = 360 * 16 / SEGMENTS;
  constexpr int ECART = 4 * 16;
  for (int i = 0; i < SEGMENTS; ++i) {
    // Step 0 already lights one segment, and step 11 lights the whole ring.
    const bool allume = i <= iEtape_;
    peintre.setPen(
        QPen(allume ? QColor(0, 170, 255) : QColor(60, 60, 60), 7, Qt::SolidLine, Qt::FlatCap));
    // A step is 480 units and the gap 64. Segment 0 starts at 1440 - 32 = 1408 and sweeps -416,
    // down to 992; segment 1 starts at 928, which leaves 64 units, or 4 degrees, dark.
    peintre.drawArc(anneau, 90 * 16 - i * PAS - ECART / 2, -(PAS - ECART));
  }
}

}  // namespace valdrix
