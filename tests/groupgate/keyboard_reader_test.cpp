// The keyboard-wedge reader: typed hexadecimal digits and Enter give one serial, read once.

#include "cardkiosk/keyboard_reader.hpp"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace valdrix {
namespace {

TEST(LecteurClavier, SerieTapeePuisEntreeLueUneFois) {
  QWidget cible;
  cardkiosk::TLecteurClavier lecteur;
  cible.installEventFilter(&lecteur);

  QTest::keyClicks(&cible, "0a0012f3");
  EXPECT_FALSE(lecteur.LireSerie()) << "nothing before Enter";
  QTest::keyClick(&cible, Qt::Key_Return);
  QTest::keyClicks(&cible, "186A1");
  QTest::keyClick(&cible, Qt::Key_Enter);
  EXPECT_EQ(lecteur.LireSerie(), "0A0012F3");
  EXPECT_EQ(lecteur.LireSerie(), "186A1");
  EXPECT_FALSE(lecteur.LireSerie()) << "a typed card is read once";

  // Another key breaks a serial being typed; Enter alone gives nothing.
  QTest::keyClicks(&cible, "12 34");
  QTest::keyClick(&cible, Qt::Key_Return);
  EXPECT_EQ(lecteur.LireSerie(), "34");
  QTest::keyClick(&cible, Qt::Key_Return);
  EXPECT_FALSE(lecteur.LireSerie());
}

}  // namespace
}  // namespace valdrix
