/*
 * Checks a notice that closes by itself: its delay, its place on the chosen monitor, and the
 * message box really shown. Showing the notice blocks until it closes, so the last two tests start
 * their timers first and look at the box from inside its modal event loop.
 */
#include "console/message_timer.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// Anything below one second is raised to one: 0 and -3 both give 1000 ms.
TEST(AfficherMessageTemporaire, DelayIsInSecondsWithOneSecondAtLeast) {
  const std::pair<int, int> cas[] = {{5, 5000}, {1, 1000}, {0, 1000}, {-3, 1000}};
  for (const auto& [secondes, ms] : cas) {
    EXPECT_EQ(DelaiMessageTemporaire(secondes).count(), ms) << secondes;
  }
}

// The notice keeps its default x where that fits and sits 50 pixels below the monitor's top, so a
// top of 100 gives 150. On the left monitor, which spans -1280 to 0, the default 760 is too far
// right: the centre line at -640 less the width of 400 gives -1040.
TEST(AfficherMessageTemporaire, PlacementOnTheChosenMonitor) {
  const QRect principal(0, 0, 1920, 1080);
  const QRect aDroite(1920, 0, 1280, 1024);
  const QRect aGauche(-1280, 100, 1280, 1024);
  const QRect parDefaut(760, 400, 400, 150);  // centred on the primary monitor
  struct Cas {
    QRect moniteur;
    QPoint attendu;
  };
  const Cas cas[] = {
      {principal, {760, 50}},
      // Starts left of the monitor: moved to its left edge.
      {aDroite, {1920, 50}},
      // Sticks out past its right edge: ends on its centre line.
      {aGauche, {-1280 + 640 - 400, 150}},
      // Wider than half the monitor: the left edge wins.
      {QRect(2000, 0, 600, 800), {2000, 50}},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(PositionMessageTemporaire(c.moniteur, parDefaut), c.attendu)
        << c.moniteur.x() << "," << c.moniteur.y();
  }
}

TEST(AfficherMessageTemporaire, ZeroSecondsClosesAfterAboutOneSecond) {
  // A notice that never closed would hang the test: this one presses its "OK" after 5 s.
  bool secours = false;
  QMessageBox* vue = nullptr;
  QTimer observateur;
  observateur.setInterval(20);
  QObject::connect(&observateur, &QTimer::timeout, [&] {
    // Keeps the first box seen. The pointer is only compared with null afterwards, since the box
    // may be gone once the call returns.
    if (!vue) vue = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  });
  observateur.start();
  QTimer secoursTardif;
  secoursTardif.setSingleShot(true);
  QObject::connect(&secoursTardif, &QTimer::timeout, [&] {
    if (auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      secours = true;
      boite->button(QMessageBox::Ok)->click();
    }
  });
  secoursTardif.start(5000);

  QElapsedTimer chrono;
  chrono.start();
  AfficherMessageTemporaire(QStringLiteral("Ecran 1"), 0, 0);
  const auto duree = chrono.elapsed();

  EXPECT_FALSE(secours) << "the notice did not close by itself";
  // The limit is below 1000 ms because Qt's default timers may fire slightly early.
  EXPECT_GE(duree, 900);
  ASSERT_NE(vue, nullptr);
}

// The box is read 100 ms after the timer starts, well before the delay of at least one second can
// close it. If no box is active then, the variables keep their initial values and the checks fail.
TEST(AfficherMessageTemporaire, TheNoticeIsAnInformationWithOneOkButtonOnTop) {
  QString titre, texte, bouton;
  int boutons = 0;
  bool dessus = false;
  bool modal = false;
  QTimer lecture;
  lecture.setSingleShot(true);
  QObject::connect(&lecture, &QTimer::timeout, [&] {
    auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!boite) return;
    titre = boite->windowTitle();
    texte = boite->text();
    boutons = static_cast<int>(boite->buttons().size());
    bouton = boite->buttons().value(0)->text();
    dessus = boite->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    modal = boite->isModal();
    // Pressed last, because it ends the modal loop and lets the blocked call below return;
    // everything needed has been copied by then.
    boite->buttons().value(0)->click();
  });
  lecture.start(100);
  AfficherMessageTemporaire(QStringLiteral("Ecran 2"), 5, 7);
  EXPECT_EQ(titre, QStringLiteral("Information"));
  EXPECT_EQ(texte, QStringLiteral("Ecran 2"));
  EXPECT_EQ(boutons, 1);
  EXPECT_EQ(bouton, QStringLiteral("OK"));
  EXPECT_TRUE(dessus);
  EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace valdrix
