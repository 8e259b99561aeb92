/*
 * Drives the real console window together with the program core, which runs on its own thread, and
 * checks that each follows the other. Clicks travel from the window to the core, and the core
 * reports states, session counts and show or hide requests back through the face object. Because
 * those reports arrive later, the tests poll with AttendreQue, which keeps the window's events
 * running, and they read server state through SurCoeur, on the core's thread. The caption test
 * stands apart: it builds a window without starting a core thread.
 */
#include "console/main_window.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/single_instance.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "console/console_face.hpp"
#include "host/program.hpp"

#include <boost/asio/post.hpp>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

// Lets the window thread run until `condition` holds, for a few seconds at most.
bool AttendreQue(const std::function<bool()>& condition) {
  // 250 rounds of 20 ms give about 5 seconds. qWait handles window events while it waits; a plain
  // sleep would leave the core's updates undelivered and the condition would not change.
  for (int i = 0; i < 250 && !condition(); ++i) QTest::qWait(20);
  return condition();
}

template <class T>
T* Controle(QWidget& fenetre, const char* nom) {
  auto* controle = fenetre.findChild<T*>(QString::fromLatin1(nom));
  // EXPECT records the failure but does not stop the test, and the null pointer is still returned.
  // A caller that goes on using the control has to check it first.
  EXPECT_NE(controle, nullptr) << nom;
  return controle;
}

// The click is handled before this returns, so a click that opens a modal dialog comes back only
// once the dialog is answered. The ASSERT leaves this helper only; the calling test goes on.
void Cliquer(QWidget& fenetre, const char* nom) {
  auto* bouton = Controle<QAbstractButton>(fenetre, nom);
  ASSERT_NE(bouton, nullptr);
  QTest::mouseClick(bouton, Qt::LeftButton);
}

// The console over a real core: the life cycle on its own thread with the stand-in
// subsystems (a start fails the way an unreachable database does).
class Console : public ::testing::Test {
 protected:
  // Preparer has to finish before the thread starts, since ExecuterCoeur runs on the programme it
  // sets up.
  Console() {
    DelaisServeur delais;
    delais.demarrage = 1h;  // the operator's commands only
    programme_.Preparer(face_, delais);
    coeur_ = std::thread([this] { programme_.ExecuterCoeur(); });
  }
  // The join happens in the destructor body, before any member is destroyed, so the core thread
  // has ended by the time the face and the window go away. Quitter comes first because the join
  // waits for ExecuterCoeur to return.
  ~Console() override {
    programme_.Quitter();
    coeur_.join();
  }

  // Runs `f` on the core thread and returns its result.
  template <class F>
  auto SurCoeur(F f) {
    // The posted lambda refers to this local task, which works because get() blocks until the task
    // has run. An exception thrown by `f` comes out of get() in the test. Calling this from the
    // core thread would deadlock, and the window handles no events while it waits.
    std::packaged_task<decltype(f())()> tache(std::move(f));
    auto resultat = tache.get_future();
    boost::asio::post(programme_.Coeur(), [&tache] { tache(); });
    return resultat.get();
  }

  QString Log() { return Controle<QPlainTextEdit>(fenetre_, "mmoLog")->toPlainText(); }

  // The order of these members matters: the window is built from the programme and the face from
  // the window, and they are destroyed in reverse.
  Programme programme_;
  TfrmPrincipale fenetre_{programme_};
  TFaceConsole face_{fenetre_};
  SortieConsoleInstallee sortie_{fenetre_};
  std::thread coeur_;
};

TEST(ConsoleTextes, CaptionsComeFromTheTranslationTable) {
  QTemporaryDir racine;
  ASSERT_TRUE(racine.isValid());
  const std::filesystem::path dossier = racine.path().toStdString();
  std::filesystem::create_directories(dossier / "Langue");
  // The file has a header line, then one id=text pair per line. The temporary stream closes it
  // before it is loaded.
  std::ofstream(dossier / "Langue" / "ANG.LNG")
      << "header\n3237=Start\n200=Stop\n1818=Quit\n2801=Hide\n5109=Portable apps\n"
         "304=Kiosk\n5766=Turnstile\n4008=Web\n5793=TV\n5798=Contact\n2875=Run\n6355=Kiosk mode\n"
         "3111=Screen\n6573=Display settings\n6574=Display switch\n1138=About\n";
  ChargerTraduction(LANGUE_ANGLAIS, dossier);
  // The configuration is shared by the whole process, so its value is kept here and put back at
  // the end. It is set before the window is built, and the one-screen box is then expected to be
  // ticked.
  const bool ecranUnique = ConfigInterface().EcranUnique;
  ConfigInterface().EcranUnique = true;

  {
    Programme programme;
    TfrmPrincipale fenetre(programme);
    // Some captions are put together from several entries: "Run (Kiosk mode)" joins 2875 and 6355,
    // and "Screen 1" is 3111 with a number. The "?" and the two restart captions do not come from
    // the file written above.
    const std::pair<const char*, const char*> boutons[] = {
        {"btnDemarrer", "Start"},
        {"btnArreter", "Stop"},
        {"btnQuitter", "Quit"},
        {"btnFermer", "Hide"},
        {"btnNormalInterne", "Run"},
        {"btnNormalExterne", "Run"},
        {"btnKioskInterne", "Run (Kiosk mode)"},
        {"btnKioskExterne", "Run (Kiosk mode)"},
        {"btnEcran1", "Screen 1"},
        {"btnEcran2", "Screen 2"},
        {"btnRafraichir", "?"},
        {"btnConfigurationEcran", "Display settings"},
        {"btnCommuterAffichage", "Display switch"},
        {"cbxRedemarrer", "Redémarrer les connexions à 3:00 du matin"},
        {"cbxUnEcran", "Redémarrer la borne si le système ne comporte qu'un écran"},
        {"rgoApplicationItem0", "Kiosk (0)"},
        {"rgoApplicationItem1", "Turnstile (0)"},
        {"rgoApplicationItem2", "Web (0)"},
        {"rgoApplicationItem3", "TV (0)"},
        {"rgoApplicationItem4", "Contact (0)"},
    };
    for (const auto& [nom, texte] : boutons) {
      if (auto* bouton = Controle<QAbstractButton>(fenetre, nom)) {
        EXPECT_EQ(bouton->text().toStdString(), texte) << nom;
      }
    }
    EXPECT_EQ(Controle<QGroupBox>(fenetre, "rgoApplication")->title(), "Portable apps");
    EXPECT_EQ(Controle<QGroupBox>(fenetre, "grpInformations")->title(), "About");
    EXPECT_EQ(Controle<QLabel>(fenetre, "lblVersion")->text().toStdString(), VersionProgramme());
    EXPECT_TRUE(Controle<QPlainTextEdit>(fenetre, "mmoLog")->isReadOnly());
    EXPECT_TRUE(Controle<QCheckBox>(fenetre, "cbxUnEcran")->isChecked());
    EXPECT_FALSE(Controle<QCheckBox>(fenetre, "cbxRedemarrer")->isChecked());
    // Ids the language file leaves out stay empty, as the table has them.
    EXPECT_EQ(fenetre.findChild<QSystemTrayIcon*>()->toolTip(), QString());
    EXPECT_EQ(fenetre.windowTitle(), "Valdrix");
  }

  ConfigInterface().EcranUnique = ecranUnique;
  // The table is shared too. Later tests expect French captions such as "Borne Interactive (1)",
  // so the English texts must not outlive this test.
  Traductions().RemplirIntegres();
}

TEST_F(Console, StartAndStopButtonsFollowTheCoreState) {
  auto* demarrer = Controle<QPushButton>(fenetre_, "btnDemarrer");
  auto* arreter = Controle<QPushButton>(fenetre_, "btnArreter");
  const char* tests[] = {"btnNormalInterne", "btnNormalExterne", "btnKioskInterne",
                         "btnKioskExterne"};
  ASSERT_TRUE(demarrer && arreter);
  EXPECT_TRUE(demarrer->isEnabled());
  EXPECT_FALSE(arreter->isEnabled());

  // A started server, as the core reports it from its own thread.
  SurCoeur([this] {
    // Only the report is made up; no server is started, so the window's reaction is tested without
    // a database.
    face_.MontrerEtat(EtatConsole{false, true, true, false});
    return 0;
  });
  // One control is polled and the others are then read at once, so the window has to apply a
  // reported state in one go.
  ASSERT_TRUE(AttendreQue([&] { return arreter->isEnabled(); }));
  EXPECT_FALSE(demarrer->isEnabled());
  for (const char* nom : tests) EXPECT_TRUE(Controle<QPushButton>(fenetre_, nom)->isEnabled()) << nom;
  EXPECT_FALSE(Controle<QPushButton>(fenetre_, "btnEcran2")->isEnabled());
  EXPECT_TRUE(Controle<QPushButton>(fenetre_, "btnEcran1")->isEnabled());

  // The stop button goes through the core's stop, which reports the stopped state back.
  Cliquer(fenetre_, "btnArreter");
  ASSERT_TRUE(AttendreQue([&] { return demarrer->isEnabled(); }));
  EXPECT_FALSE(arreter->isEnabled());
  for (const char* nom : tests) EXPECT_FALSE(Controle<QPushButton>(fenetre_, nom)->isEnabled()) << nom;
}

TEST_F(Console, AFailedStartIsLoggedAndTheStartButtonStaysEnabled) {
  Cliquer(fenetre_, "btnDemarrer");
  const QString base = QString::fromStdString(Traductions()[2779]);
  const QString raison = QString::fromStdString(Traductions()[2754]);
  // Waits for the reason, the later of the two texts, because the start fails on the core thread
  // some time after the click returns.
  ASSERT_TRUE(AttendreQue([&] { return Log().contains(raison); })) << Log().toStdString();
  EXPECT_LT(Log().indexOf(base), Log().indexOf(raison));
  EXPECT_TRUE(SurCoeur([this] { return !programme_.Serveur().EstDemarre(); }));
  EXPECT_TRUE(Controle<QPushButton>(fenetre_, "btnDemarrer")->isEnabled());
}

TEST_F(Console, LogLinesFromOtherThreadsAppearAndEffacerLogEmptiesTheLog) {
  std::thread autre([] {
    // The qualified name is needed: inside a test of this fixture, plain Log would find the member
    // that reads the window's log.
    for (int i = 0; i < 3; ++i) valdrix::Log("requête " + std::to_string(i));
  });
  autre.join();
  // The join above only proves that the lines were sent. They show once the window thread has
  // handled its events, so the last one is awaited.
  ASSERT_TRUE(AttendreQue([&] { return Log().contains(QStringLiteral("requête 2")); }));
  const QStringList lignes = Log().split('\n');
  // Anchored at both ends, so the line must be exactly a time with milliseconds, a colon and the
  // message, as in "08:15:30.123: requête 0".
  const QRegularExpression format(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: requête 0$"));
  EXPECT_TRUE(lignes.filter(format).size() == 1) << Log().toStdString();
  EXPECT_LT(Log().indexOf(QStringLiteral("requête 0")), Log().indexOf(QStringLiteral("requête 2")));

  // The log's context menu has one entry, and it empties the log.
  auto* menu = Controle<QMenu>(fenetre_, "mnuLog");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Effacer log"));
  menu->actions()[0]->trigger();
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Console, SessionCountsShowInTheApplicationItems) {
  SurCoeur([this] {
    // The counts go to items 0 to 4 by position, so the 12 lands on item 2, "Serveur WEB (12)".
    face_.MontrerSessions(CompteSessions{1, 0, 12, 3, 4});
    return 0;
  });
  auto* item4 = Controle<QRadioButton>(fenetre_, "rgoApplicationItem4");
  ASSERT_TRUE(AttendreQue([&] { return item4->text().endsWith(QStringLiteral("(4)")); }));
  const std::pair<const char*, const char*> attendus[] = {
      {"rgoApplicationItem0", "Borne Interactive (1)"}, {"rgoApplicationItem1", "Instant Planning (0)"},
      {"rgoApplicationItem2", "Serveur WEB (12)"},      {"rgoApplicationItem3", "Planning TV (3)"},
      {"rgoApplicationItem4", "Fiche contact (4)"},
  };
  for (const auto& [nom, texte] : attendus) {
    EXPECT_EQ(Controle<QRadioButton>(fenetre_, nom)->text().toStdString(), texte);
  }
  // The item chooses the application the test buttons open.
  EXPECT_EQ(fenetre_.ApplicationChoisie(), Application::Borne);
  Cliquer(fenetre_, "rgoApplicationItem3");
  EXPECT_EQ(fenetre_.ApplicationChoisie(), Application::Planning);
}

TEST_F(Console, TickingTheDailyRestartArmsTheCoreTimer) {
  EXPECT_FALSE(SurCoeur([this] { return programme_.Serveur().RedemarrageArme(); }));
  Cliquer(fenetre_, "cbxRedemarrer");
  // The click only sends a request to the core, so the timer's state is asked for again on the
  // core thread until it changes.
  ASSERT_TRUE(AttendreQue([this] { return SurCoeur([this] { return programme_.Serveur().RedemarrageArme(); }); }));
  const auto delai = SurCoeur([this] { return programme_.Serveur().DelaiRedemarrage(); });
  EXPECT_GE(delai.count(), 0);
  // The next 3:00 is at most 24 hours away, or 25 when the clocks go back in between, hence a
  // limit of 90000 seconds.
  EXPECT_LE(delai.count(), 25 * 3600);

  // The one-screen box keeps the restart armed and tells the core about the screen.
  Cliquer(fenetre_, "cbxUnEcran");
  // The box's starting state depends on the configuration, so the state after the click is read
  // and compared instead of assumed.
  const bool unEcran = Controle<QCheckBox>(fenetre_, "cbxUnEcran")->isChecked();
  ASSERT_TRUE(AttendreQue([&] { return SurCoeur([&] { return programme_.Serveur().UnEcran() == unEcran; }); }));
  EXPECT_TRUE(SurCoeur([this] { return programme_.Serveur().RedemarrageArme(); }));

  Cliquer(fenetre_, "cbxRedemarrer");
  EXPECT_TRUE(AttendreQue([this] { return !SurCoeur([this] { return programme_.Serveur().RedemarrageArme(); }); }));
}

TEST_F(Console, HiddenConsoleComesBackOnASecondStartAndOnTheIcon) {
  EXPECT_EQ(face_.NombreEcrans(), static_cast<int>(QGuiApplication::screens().size()));
  fenetre_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre_));
  // Hidden and minimised both count as not visible, so either way of putting the console away
  // satisfies the waits below.
  const auto visible = [this] { return fenetre_.isVisible() && !fenetre_.isMinimized(); };

  Cliquer(fenetre_, "btnFermer");
  ASSERT_TRUE(AttendreQue([&] { return !visible(); }));

  // A second start of the program knocks on the running instance's socket.
  const std::string nom = "BRK_TEST_CONSOLE_" + std::to_string(::getpid());
  auto verrou = InstanceUnique("Valdrix", nom, false, false);
  ASSERT_NE(verrou, nullptr);
  // The listener works on the core's context, so it is created on the core thread, and destroyed
  // there below while the lock that owns the socket still exists.
  auto reveil = SurCoeur([&] {
    return std::make_shared<EcouteReveil>(programme_.Coeur(), verrou->Socket(),
                                          [this] { face_.Montrer(); });
  });
  // The lock is still held, so this second request gets null, and the attempt itself must wake the
  // first instance.
  EXPECT_EQ(InstanceUnique("Valdrix", nom, false, false), nullptr);
  EXPECT_TRUE(AttendreQue(visible));
  SurCoeur([&reveil] {
    reveil.reset();
    return 0;
  });

  // Hidden by the core (the automatic start), back by a double click on the icon.
  SurCoeur([this] {
    face_.Minimiser();
    return 0;
  });
  ASSERT_TRUE(AttendreQue([&] { return !visible(); }));
  auto* icone = fenetre_.findChild<QSystemTrayIcon*>();
  ASSERT_NE(icone, nullptr);
  // The signal is emitted directly, so the test needs no desktop with a real tray.
  emit icone->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(AttendreQue(visible));
}

TEST_F(Console, ClosingAsksFirstAndOnlyYesEndsTheProgram) {
  fenetre_.show();
  QSignalSpy fermeture(&fenetre_, &TfrmPrincipale::FermetureConfirmee);
  QString question;
  // Answers the confirmation once it is on screen.
  const auto repondre = [this, &question](QMessageBox::StandardButton reponse) {
    auto* minuterie = new QTimer(&fenetre_);
    minuterie->setInterval(20);
    QObject::connect(minuterie, &QTimer::timeout, [minuterie, reponse, &question] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!boite) return;
      question = boite->text();
      // The timer is stopped before the click, so one call answers one dialog and cannot catch a
      // later one.
      minuterie->deleteLater();
      minuterie->stop();
      boite->button(reponse)->click();
    });
    minuterie->start();
  };

  repondre(QMessageBox::No);
  Cliquer(fenetre_, "btnQuitter");
  EXPECT_EQ(question.toStdString(), Traductions()[2333]);
  EXPECT_TRUE(fenetre_.isVisible());
  EXPECT_EQ(fermeture.count(), 0);

  // Cleared so that the second check cannot pass on the text left by the first dialog.
  question.clear();
  repondre(QMessageBox::Yes);
  // Closing the window must ask the same question as the quit button; close() returns true only
  // when the window accepts it.
  EXPECT_TRUE(fenetre_.close());
  EXPECT_EQ(question.toStdString(), Traductions()[2333]);
  EXPECT_FALSE(fenetre_.isVisible());
  EXPECT_EQ(fermeture.count(), 1);
}

}  // namespace
}  // namespace valdrix
