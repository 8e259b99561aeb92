/*
 * Drives the video screen through its whole cycle: advertising or clock, countdown, playback, then
 * back to the advertising. The fixture replaces the kiosk, picture and planning sources and the
 * clock with its own members, so a test changes what the window sees by assigning to them. Orders
 * enter either directly through LancerPourBorne, whose status can be read at once, or through
 * TAffichageVideo as a kiosk would send them, and then the result has to be awaited. The last test
 * covers the console's own screen, from its creation to its removal.
 */
#include "video/video_window.hpp"

#include "base/log.hpp"
#include "support/test_folder.hpp"
#include "video/video_timer.hpp"
#include "video_fixture.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QVideoWidget>
#include <gtest/gtest.h>

namespace valdrix {
namespace {

using test::AttendreQue;
using test::BorneTest;
using test::VideosTest;

// The date is fixed because the scheduler asks for its rows by weekday, and a test checks that
// number.
QDateTime Instant(int h, int m, int s) { return QDateTime(QDate(2026, 12, 16), QTime(h, m, s)); }

// A screen on sources of the test: the pictures and the planned row it is given, the clock it is
// set to. No database.
class EcranVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VideosTest::Instance().pretes) GTEST_SKIP() << "ffmpeg could not make the test videos";
    fenetre_.resize(640, 360);
    // The window is normally left hidden. That is why the tests ask isVisibleTo(&fenetre_), which
    // tells whether a child would show if the window did; isVisible would be false throughout.
    if (!qgetenv("VALDRIX_CAPTURES").isEmpty()) fenetre_.show();
    // Fixes the draw of the advertising pictures, so each run sees the same order.
    fenetre_.DefinirGraine(42);
    // Read again at each call, so assigning maintenant_ moves the window's time.
    fenetre_.DefinirHorloge([this] { return maintenant_; });
    // The active kiosk is 5. The planning source also notes the day and kiosk it was asked for,
    // which lets a test check the request as well as the answer.
    fenetre_.DefinirSources({[] { return std::int64_t{5}; }, [this] { return publicites_; },
                             [this](std::int32_t jour, std::int64_t borne, DateHeure) {
                               jourDemande_ = jour;
                               borneDemandee_ = borne;
                               return planifiee_;
                             }});
  }
  void TearDown() override {
    fenetre_.ArreterFilm();
    Captures("fin");
  }

  std::string Image(const std::string& nom, Qt::GlobalColor couleur) {
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(couleur);
    const auto chemin = dossier_.Chemin() / nom;
    image.save(QString::fromStdString(chemin.string()));
    return chemin.string();
  }
  // The labels are found by object name, so renaming them in the window breaks these tests.
  QLabel* Horloge() { return fenetre_.findChild<QLabel*>("lblHorloge"); }
  QLabel* Publicite() { return fenetre_.findChild<QLabel*>("imgPublicite"); }
  // Null as long as the window has no video widget, so callers test the pointer before using it.
  QVideoWidget* Video() { return fenetre_.findChild<QVideoWidget*>("vwVideo"); }
  // Pictures of the screen for whoever looks at them (VALDRIX_CAPTURES names the folder).
  void Captures(const std::string& etat, QWidget* widget = nullptr) {
    const QByteArray dossier = qgetenv("VALDRIX_CAPTURES");
    if (dossier.isEmpty()) return;
    const std::string nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QWidget* cible = widget ? widget : &fenetre_;
    const QString fichier =
        QString::fromStdString(dossier.toStdString() + "/" + nom + "-" + etat + ".png");
    // On a real display the video is drawn by a window of its own, which only the screen shows.
    if (cible->isVisible() && QGuiApplication::platformName() == "xcb") {
      AttendreQue([] { return false; }, 700);  // the X server paints what was asked
      // Window 0 is the whole screen; the frame's position and size cut this window out of it.
      const QRect cadre = cible->frameGeometry();
      cible->screen()
          ->grabWindow(0, cadre.x(), cadre.y(), cadre.width(), cadre.height())
          .save(fichier);
    } else {
      // Draws the widget itself, which also works while it is hidden.
      cible->grab().save(fichier);
    }
  }

  // Declared before the window and so destroyed after it: the pictures' folder object outlives the
  // window that shows them.
  test::DossierTest dossier_;
  TfrmVideoHDMI fenetre_;
  // The planned times in the scheduler test are counted from this 10:00:00.
  QDateTime maintenant_ = Instant(10, 0, 0);
  std::vector<TEnr_Publicite> publicites_;
  std::optional<TEnr_VideoPlanifiee> planifiee_;
  std::int32_t jourDemande_ = 0;
  std::int64_t borneDemandee_ = 0;
};

TEST_F(EcranVideo, PicturesNeverRepeatInARowOnePictureRepeatsNoneShowsTheClock) {
  // The same window is initialised again for each count, so each round also checks that the former
  // pictures are forgotten. Zero comes last because that round moves the clock.
  for (const int nombre : {3, 2, 1, 0}) {
    SCOPED_TRACE(nombre);
    publicites_.clear();
    const Qt::GlobalColor couleurs[] = {Qt::darkBlue, Qt::darkRed, Qt::darkGreen};
    // Each picture is given five seconds, written as a fraction of a day. The test does not wait
    // for them and turns the pictures by hand.
    for (int i = 0; i < nombre; ++i)
      publicites_.push_back(
          {Image("pub" + std::to_string(i) + ".png", couleurs[i]), DateHeure(5.0 / 86400.0)});
    fenetre_.InitialiserFenetre(1001);
    EXPECT_EQ(fenetre_.BorneActive(), 5);
    std::set<int> vues;
    // Initialising already chose a picture, so the first turn is compared with that one.
    int precedent = fenetre_.IndicePublicite();
    for (int i = 0; i < 60; ++i) {
      fenetre_.RotationPublicite();
      const int indice = fenetre_.IndicePublicite();
      // With one picture the index has to repeat, and with none it stays at -1.
      if (nombre > 1) {
        EXPECT_NE(indice, precedent) << "step " << i;
      }
      vues.insert(indice);
      precedent = indice;
    }
    if (nombre == 0) {
      EXPECT_EQ(precedent, -1);
      EXPECT_TRUE(Horloge()->isVisibleTo(&fenetre_));
      EXPECT_EQ(Horloge()->text(), "10:00:00");
      // The label is redrawn by the next turn and not by the change of time itself, hence the call
      // that follows.
      maintenant_ = Instant(10, 11, 12);
      fenetre_.RotationPublicite();
      EXPECT_EQ(Horloge()->text(), "10:11:12");
      Captures("horloge");
    } else {
      EXPECT_EQ(static_cast<int>(vues.size()), nombre);
      EXPECT_TRUE(Publicite()->isVisibleTo(&fenetre_));
      EXPECT_FALSE(Publicite()->pixmap().isNull());
      Captures("publicite");
    }
  }
}

TEST_F(EcranVideo, AKioskVideoCountsDownPlaysEndsAndGivesBackTheAdvertising) {
  publicites_.push_back({Image("pub.png", Qt::darkBlue), DateHeure(60.0 / 86400.0)});
  fenetre_.InitialiserFenetre(1001);
  TAffichageVideo affichage(&fenetre_);
  // The second argument is where the countdown starts: 1 here, 5 in the test that stops during it.
  BorneTest borne(3, 1);
  TEnr_VideoActive video;
  video.sFilm = VideosTest::Instance().claire.string();
  video.iFournisseur = VIDEO_LOCALE_DECOMPTE;
  affichage.Lancer(borne.lien, 0, video);
  ASSERT_TRUE(AttendreQue([&] { return borne.lien->Statut() == VIDEO_LANCEE; }));
  // The countdown borrows the clock's label, and the advertising makes way for it.
  ASSERT_TRUE(AttendreQue(
      [&] { return Horloge()->isVisibleTo(&fenetre_) && Horloge()->text() == "1"; }, 2000));
  EXPECT_FALSE(Publicite()->isVisibleTo(&fenetre_));
  Captures("decompte");
  // The widget may not exist before playback begins, so the pointer is tested on each try.
  ASSERT_TRUE(AttendreQue([&] { return Video() && Video()->isVisibleTo(&fenetre_); }, 3000));
  EXPECT_FALSE(Horloge()->isVisibleTo(&fenetre_));
  auto* rond = fenetre_.findChild<TfrmVideoTimer*>("frmVideoTimer");
  ASSERT_TRUE(AttendreQue([&] { return rond->isVisible(); }, 3000));
  // The round timer belongs to the last moments: when it first shows, two seconds at most remain.
  EXPECT_LE(rond->SecondesRestantes(), 2);
  EXPECT_EQ(rond->size(), QSize(100, 100));
  Captures("lecture");
  Captures("rond", rond);
  // The kiosk must not be told of a stop while the video still plays; the wait below then expects
  // exactly one notice.
  EXPECT_EQ(borne.arrets.load(), 0);
  ASSERT_TRUE(AttendreQue([&] { return borne.arrets.load() == 1; }, 8000))
      << "the end of the video";
  EXPECT_FALSE(fenetre_.VideoEnCours());
  EXPECT_FALSE(rond->isVisible());
  EXPECT_TRUE(Publicite()->isVisibleTo(&fenetre_));
  // The scheduler ran again and looks for the next planned video.
  EXPECT_EQ(fenetre_.DelaiPlanificateurMs(), 300000);
}

TEST_F(EcranVideo, StartStatusesBusyMissingAndStreamedAddress) {
  fenetre_.InitialiserFenetre(1001);
  struct Cas {
    const char* nom;
    std::string film;
    int fournisseur;
    int statut;
  };
  const std::string claire = VideosTest::Instance().claire.string();
  // Both local and encrypted films must exist on disk before the launch is accepted. A streamed
  // address is accepted unchecked, so its missing path still gives VIDEO_LANCEE.
  const Cas cas[] = {
      {"missing local file", "/nulle/part/cours.mp4", VIDEO_LOCALE, VIDEO_ECHEC},
      {"missing encrypted file", "/nulle/part/cours.mp4", VIDEO_CHIFFREE, VIDEO_ECHEC},
      {"a streamed address need not exist here", "/nulle/part/flux.mp4", VIDEO_DIFFUSEE,
       VIDEO_LANCEE},
      {"a local file", claire, VIDEO_LOCALE, VIDEO_LANCEE},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    BorneTest borne(1);
    TEnr_VideoActive video;
    video.sFilm = c.film;
    video.iFournisseur = c.fournisseur;
    fenetre_.LancerPourBorne(borne.lien, video);
    EXPECT_EQ(borne.lien->Statut(), c.statut);
    // A refused launch must leave the screen free, or the next case would find it busy.
    EXPECT_EQ(fenetre_.VideoEnCours(), c.statut == VIDEO_LANCEE);
    if (c.statut == VIDEO_LANCEE) {
      // Another kiosk asking meanwhile is refused; the running video keeps its kiosk.
      BorneTest autre(2);
      fenetre_.LancerPourBorne(autre.lien, video);
      EXPECT_EQ(autre.lien->Statut(), VIDEO_OCCUPEE);
      // The stop comes from kiosk 2 and still ends the video. The notice goes to kiosk 1, which
      // started it, and the refused kiosk receives none.
      fenetre_.ArreterPourBorne(2);
      EXPECT_EQ(borne.arrets.load(), 1);
      EXPECT_EQ(autre.arrets.load(), 0);
      EXPECT_FALSE(fenetre_.VideoEnCours());
    }
  }
}

TEST_F(EcranVideo, StopDuringTheCountdownAndVolumeOfTheScreensOwnPlaybackOnly) {
  fenetre_.InitialiserFenetre(1001);
  TAffichageVideo affichage(&fenetre_);
  BorneTest borne(1, 5);
  TEnr_VideoActive video;
  video.sFilm = VideosTest::Instance().claire.string();
  video.iFournisseur = VIDEO_LOCALE;
  affichage.Lancer(borne.lien, 0, video);
  // Waiting for the first figure makes sure that the stop falls inside the countdown and not
  // before it.
  ASSERT_TRUE(AttendreQue([&] { return Horloge()->text() == "5"; }, 2000));
  affichage.Arreter(1, 0);
  // The kiosk is told of the stop even though no picture of the video was ever shown.
  ASSERT_TRUE(AttendreQue([&] { return borne.arrets.load() == 1; }, 2000));
  EXPECT_FALSE(fenetre_.VideoEnCours());
  // The countdown is over with it: nothing plays later.
  AttendreQue([] { return false; }, 1500);
  EXPECT_TRUE(Video() == nullptr || !Video()->isVisibleTo(&fenetre_));
  EXPECT_FALSE(fenetre_.VideoEnCours());

  // Volume: the local playback follows the kiosk; a streamed one keeps its own. Where there is
  // no sound device the screen plays silent and there is nothing to set.
  for (const int fournisseur : {VIDEO_LOCALE, VIDEO_DIFFUSEE}) {
    SCOPED_TRACE(fournisseur);
    BorneTest autre(1);
    video.iFournisseur = fournisseur;
    fenetre_.LancerPourBorne(autre.lien, video);
    ASSERT_TRUE(fenetre_.VideoEnCours());
    // A negative volume means that there is no sound output, and it must then stay negative after
    // the order.
    const float avant = fenetre_.VolumeLecture();
    // 30 percent becomes 0.3 on local playback. The order passes through the display, so the
    // window is given a moment to receive it.
    affichage.Volume(1, 30);
    AttendreQue([] { return false; }, 200);
    if (avant < 0) {
      EXPECT_LT(fenetre_.VolumeLecture(), 0);
    } else {
      EXPECT_FLOAT_EQ(fenetre_.VolumeLecture(), fournisseur == VIDEO_LOCALE ? 0.3f : avant);
    }
    // Frees the screen for the next provider, whose launch would otherwise be refused as busy.
    fenetre_.ArreterFilm();
  }
}

TEST_F(EcranVideo, TheSchedulerQueuesWithinFiveMinutesAndStartsOnTime) {
  fenetre_.InitialiserFenetre(1001);
  struct Cas {
    const char* nom;
    QTime depart;
    std::string fichier;
    bool enFile;
    int delaiMs;
  };
  const std::string claire = VideosTest::Instance().claire.string();
  // The order matters: the first two cases must leave the queue empty, and the last leaves its
  // video there for the steps after the loop. A missing file planned for 10:01:00 is looked for
  // again after 60000 ms, when it is due.
  const Cas cas[] = {
      {"301 s away", QTime(10, 5, 1), claire, false, 300000},
      {"file nowhere", QTime(10, 1, 0), "absent.mp4", false, 60000},
      {"300 s away", QTime(10, 5, 0), claire, true, 300000},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    TEnr_VideoPlanifiee p;
    p.video.idVideo = 9;
    // Milliseconds since midnight over those of a day: 10:05:00 is 36300000 / 86400000.
    p.video.dtHeure = DateHeure(c.depart.msecsSinceStartOfDay() / 86400000.0);
    p.video.sFichier = c.fichier;
    p.video.iFournisseur = VIDEO_LOCALE;
    p.sDossierFilms = dossier_.Chemin().string();
    planifiee_ = p;
    // Runs the scheduler by hand, so no test waits five minutes for its timer.
    fenetre_.TimerPlayer();
    EXPECT_EQ(fenetre_.ProchaineVideo().idVideo, c.enFile ? 9 : -1);
    EXPECT_EQ(fenetre_.DelaiPlanificateurMs(), c.delaiMs);
    EXPECT_FALSE(fenetre_.VideoEnCours());
  }
  // Days count from Sunday as 1, so Wednesday is 4.
  EXPECT_EQ(jourDemande_, 4);  // a Wednesday
  EXPECT_EQ(borneDemandee_, 5);
  // The queued video starts at the scheduler's next run, without asking the database.
  planifiee_.reset();
  fenetre_.TimerPlayer();
  EXPECT_TRUE(fenetre_.VideoEnCours());
  // Starting the video also empties the queue, so it cannot start twice.
  EXPECT_EQ(fenetre_.ProchaineVideo().idVideo, -1);
  fenetre_.ArreterFilm();
  planifiee_ = TEnr_VideoPlanifiee{};
  planifiee_->video.idVideo = 9;
  planifiee_->video.iFournisseur = VIDEO_LOCALE;

  // Due within the second: the scheduler fires at once and the video starts.
  planifiee_->video.dtHeure = DateHeure(QTime(10, 0, 0).msecsSinceStartOfDay() / 86400000.0);
  planifiee_->video.sFichier = claire;
  fenetre_.TimerPlayer();
  EXPECT_EQ(fenetre_.DelaiPlanificateurMs(), 0);
  ASSERT_TRUE(AttendreQue([&] { return fenetre_.VideoEnCours(); }, 1000));
  EXPECT_EQ(fenetre_.ProchaineVideo().idVideo, -1);
}

TEST_F(EcranVideo, APlannedClassPlayerVideoWithoutKioskReturnsToTheAdvertising) {
  fenetre_.InitialiserFenetre(1001);
  // Checked first because the test depends on it: a kiosk left over from another test could supply
  // settings for the player.
  ASSERT_EQ(PosteVideoProcessus().PremiereBorne(), nullptr);
  // The launch itself is accepted. The missing player shows only afterwards, when the window
  // returns to its idle state.
  ASSERT_TRUE(fenetre_.LancerFilm(QString::fromStdString(VideosTest::Instance().claire.string()),
                                  VIDEO_LECTEUR_CLUB, -1));
  ASSERT_TRUE(AttendreQue([&] { return !fenetre_.VideoEnCours(); }, 2000));
  EXPECT_EQ(fenetre_.PidLecteurExterne(), -1);
  EXPECT_TRUE(Horloge()->isVisibleTo(&fenetre_));
  // The scheduler is due again after one second here, not after the 300 it waits when nothing is
  // planned.
  EXPECT_EQ(fenetre_.DelaiPlanificateurMs(), 1000);
}

}  // namespace
}  // namespace valdrix

namespace valdrix {
namespace {

TEST(EcranVideoConsole, MadeOnceInstalledForTheKiosksAndRemovedOnRequest) {
  test::DossierTest temp;
  // The log read at the end is looked for in this folder, so the variable is set before the screen
  // can write anything.
  test::VariableEnvironnement variable("TEMP", temp.Chemin().string());
  ASSERT_EQ(PosteVideoProcessus().Affichage(), nullptr);
  {
    // The inner block destroys the screen before its log is read.
    TEcranVideoConsole ecran;
    // No database here: the screen logs it and shows its clock all the same.
    ecran.Afficher(nullptr, 1001);
    TfrmVideoHDMI* premiere = ecran.Fenetre();
    ASSERT_NE(premiere, nullptr);
    // Unlike the fixture's window, this one is really shown, so isVisible applies.
    EXPECT_TRUE(premiere->isVisible());
    // With no database there is no kiosk to follow, hence -1.
    EXPECT_EQ(premiere->BorneActive(), -1);
    EXPECT_NE(PosteVideoProcessus().Affichage(), nullptr);
    // A second request must bring back the same window and not build another.
    ecran.Afficher(nullptr, 1001);
    EXPECT_EQ(ecran.Fenetre(), premiere);

    // An order from a kiosk reaches the window through the installed display.
    BorneTest borne(1);
    TEnr_VideoActive video;
    video.sFilm = "/nulle/part.mp4";
    video.iFournisseur = VIDEO_LOCALE;
    // The missing file gives an answer that can be told apart from the waiting status, which
    // proves that the order reached the window.
    PosteVideoProcessus().Affichage()->Lancer(borne.lien, 0, video);
    ASSERT_TRUE(AttendreQue([&] { return borne.lien->Statut() == VIDEO_ECHEC; }, 2000));

    // A kiosk still holding the display after it went gets no answer, and nothing breaks.
    const auto gardee = PosteVideoProcessus().Affichage();
    ecran.Liberer();
    EXPECT_EQ(ecran.Fenetre(), nullptr);
    EXPECT_EQ(PosteVideoProcessus().Affichage(), nullptr);
    BorneTest tardive(2);
    gardee->Lancer(tardive.lien, 0, video);
    AttendreQue([] { return false; }, 200);
    // Still the status of an order nobody answered: neither started nor failed.
    EXPECT_EQ(tardive.lien->Statut(), VIDEO_EN_ATTENTE);
  }
  const std::string journal = test::DossierTest::Lire(
      temp.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  // The failed initialisation has to leave its trace in the log, since the screen itself carried
  // on.
  EXPECT_NE(journal.find("InitialiserFenetre: "), std::string::npos) << journal;
}

}  // namespace
}  // namespace valdrix
