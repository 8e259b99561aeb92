/*
 * Runs outside players as real child processes through TfrmVideoHDMI and judges them from the
 * outside, by their PIDs, their command lines in /proc and the record a stub player writes. The
 * fixture gives the window empty sources, so what starts is what a test launches. A launch yields
 * a PID, the window's periodic watch notices when that process ends, and a stop ordered by the
 * kiosk must end the process itself. The waits between these steps go through AttendreQue, since
 * the players run on their own time.
 */
#include "base/config.hpp"
#include "support/test_folder.hpp"
#include "video/video_window.hpp"
#include "video_fixture.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace valdrix {
namespace {

using test::AttendreQue;
using test::BorneTest;
using test::VariableEnvironnement;
using test::VideosTest;

// Signal 0 delivers nothing and only tests that the PID exists. The pid > 0 guard matters because
// kill gives 0 and -1 a group meaning. A child that ended but was not waited for still counts as
// alive, so expecting false also demands that it was reaped.
bool ProcessusVivant(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// The kernel separates the arguments with NUL bytes; turning them into spaces lets a test search
// for several arguments in one string. A process already gone gives an empty string.
std::string LigneCommande(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string texte(std::istreambuf_iterator<char>(f), {});
  std::replace(texte.begin(), texte.end(), '\0', ' ');
  return texte;
}

// A virtual X server of its own for the players' windows, on the first free display number.
class ServeurX {
 public:
  ServeurX() {
    // pid_ stays negative until a server is up, so the loop ends at the first success or after
    // display 139.
    for (int n = 90; n < 140 && pid_ < 0; ++n) {
      const std::string verrou = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string prise = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(verrou) || std::filesystem::exists(prise)) continue;
      const pid_t pid = ::fork();
      if (pid == 0) {
        const std::string ecran = ":" + std::to_string(n);
        ::execlp("Xvfb", "Xvfb", ecran.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // The socket shows that the server is ready for clients, which a successful fork alone would
      // not. A child that never creates it is ended and reaped before the next number is tried.
      if (AttendreQue([&] { return std::filesystem::exists(prise); }, 5000)) {
        pid_ = pid;
        affichage_ = ":" + std::to_string(n);
      } else {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }
  ~ServeurX() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Empty when no server could be started, which the test checks before using it.
  const std::string& Affichage() const { return affichage_; }

 private:
  pid_t pid_ = -1;
  std::string affichage_;
};

class LecteursExternes : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here prevents the test body but not TearDown, so ArreterFilm also runs on a window
    // that was never initialised.
    if (!VideosTest::Instance().pretes) GTEST_SKIP() << "ffmpeg could not make the test videos";
    fenetre_.setGeometry(0, 0, 640, 360);
    // No active kiosk (-1), no pictures and no planned row: the scheduler has nothing to start
    // between the steps of a test.
    fenetre_.DefinirSources({[] { return std::int64_t{-1}; },
                             [] { return std::vector<TEnr_Publicite>{}; },
                             [](std::int32_t, std::int64_t, DateHeure) {
                               return std::optional<TEnr_VideoPlanifiee>{};
                             }});
    fenetre_.DefinirSurveillance(200);
    fenetre_.InitialiserFenetre(1001);
  }
  void TearDown() override { fenetre_.ArreterFilm(); }

  test::DossierTest dossier_;
  TfrmVideoHDMI fenetre_;
};

TEST_F(LecteursExternes, TheClassPlayerGetsItsPrivateConfigurationAndIsEndedByItsPid) {
  const auto configuration = dossier_.Chemin() / "player.ini";
  const auto releve = dossier_.Chemin() / "releve.txt";
  // A configuration left readable by everyone is narrowed before the password goes in.
  dossier_.Ecrire("player.ini", "ancien");
  ::chmod(configuration.c_str(), 0644);
  // The stub inherits its environment from this process, so both variables must be in place before
  // the launch.
  VariableEnvironnement config("STUB_PLAYER_CONFIG", configuration.string());
  VariableEnvironnement record("STUB_PLAYER_RECORD", releve.string());

  BorneTest borne(1);
  ReglagesVideoBorne r;
  r.mills_Login = "salle1";
  r.mills_Pwd = "mot de passe";
  r.mills_Fichier = VALDRIX_LECTEUR_TEST;
  r.mills_Configuration = configuration.string();
  borne.lien->DefinirReglages(r);
  TEnr_VideoActive video;
  video.sFilm = VideosTest::Instance().claire.string();
  video.iFournisseur = VIDEO_LECTEUR_CLUB;
  fenetre_.LancerPourBorne(borne.lien, video);
  EXPECT_EQ(borne.lien->Statut(), VIDEO_LANCEE);
  ASSERT_TRUE(AttendreQue([&] { return std::filesystem::exists(releve); }, 5000));
  // argc=0 shows that the login and password travel in the file and not on the command line.
  // mode=600 shows that the 0644 set above was narrowed, and instantplay carries the file name
  // without its folder.
  EXPECT_EQ(test::DossierTest::Lire(releve),
            "argc=0\nmode=600\n--\nlogin=salle1\npass=mot de passe\ninstantplay=cours.mp4\n"
            "enable_update=0\nexit_on_end_play=1\nenabledSecondScreen=0\n\n");

  // Watched: still running, so still playing.
  const pid_t pid = fenetre_.PidLecteurExterne();
  ASSERT_TRUE(ProcessusVivant(pid));
  // A condition that never holds makes AttendreQue use up its whole time, here three times the 200
  // given to the watch.
  AttendreQue([] { return false; }, 600);
  EXPECT_TRUE(fenetre_.VideoEnCours());
  // A process of the same name that this screen did not start is left alone.
  const pid_t etranger = ::fork();
  // The new record path is set in the child alone, so this second stub does not overwrite the
  // record of the first.
  if (etranger == 0) {
    ::setenv("STUB_PLAYER_RECORD", (dossier_.Chemin() / "autre.txt").c_str(), 1);
    ::execl(VALDRIX_LECTEUR_TEST, VALDRIX_LECTEUR_TEST, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  fenetre_.ArreterPourBorne(1);
  // Checked with no wait: the player must be ended and reaped by the time ArreterPourBorne
  // returns.
  EXPECT_FALSE(ProcessusVivant(pid));
  EXPECT_TRUE(ProcessusVivant(etranger));
  EXPECT_EQ(borne.arrets.load(), 1);
  ::kill(etranger, SIGKILL);
  ::waitpid(etranger, nullptr, 0);

  // The player's own end is seen by the watch.
  BorneTest suivante(1);
  suivante.lien->DefinirReglages(r);
  // Without this the old record would satisfy the next wait before the second player had started.
  std::filesystem::remove(releve);
  fenetre_.LancerPourBorne(suivante.lien, video);
  ASSERT_TRUE(AttendreQue([&] { return std::filesystem::exists(releve); }, 5000));
  ::kill(fenetre_.PidLecteurExterne(), SIGTERM);
  ASSERT_TRUE(AttendreQue([&] { return suivante.arrets.load() == 1; }, 3000));
  EXPECT_FALSE(fenetre_.VideoEnCours());
}

TEST_F(LecteursExternes, TheClassPlayerMustBeAnAbsoluteExecutable) {
  const auto script = dossier_.Ecrire("lecteur.sh", "#!/bin/sh\nexit 0\n");
  // A relative name, a script given no execute permission here, an empty name and a folder: each
  // must be refused.
  const std::string refuses[] = {"stub_class_player.sh", script.string(), "",
                                 dossier_.Chemin().string()};
  for (const auto& programme : refuses) {
    SCOPED_TRACE(programme);
    BorneTest borne(1);
    ReglagesVideoBorne r;
    r.mills_Fichier = programme;
    r.mills_Configuration = (dossier_.Chemin() / "player.ini").string();
    borne.lien->DefinirReglages(r);
    TEnr_VideoActive video;
    video.sFilm = VideosTest::Instance().claire.string();
    video.iFournisseur = VIDEO_LECTEUR_CLUB;
    fenetre_.LancerPourBorne(borne.lien, video);
    ASSERT_TRUE(AttendreQue([&] { return borne.arrets.load() == 1; }, 2000));
    EXPECT_FALSE(fenetre_.VideoEnCours());
    // The refusal must come before the configuration is written, so that no password is left on
    // disk for a player that never runs.
    EXPECT_FALSE(std::filesystem::exists(dossier_.Chemin() / "player.ini"));
  }
}

TEST_F(LecteursExternes, TheEncryptedVideoPlaysInFfplayUnderX) {
  ServeurX x;
  ASSERT_FALSE(x.Affichage().empty()) << "no Xvfb";
  // Meant for the ffplay child, which inherits it. The variable is declared after the server and
  // so is destroyed before it.
  VariableEnvironnement display("DISPLAY", x.Affichage());
  ConfigInterface().sCleVideo = test::CLE_TEST;
  const QString fichier = QString::fromStdString(VideosTest::Instance().chiffree.string());

  // Played to its end: the watch sees the player leave and gives back the advertising.
  ASSERT_TRUE(fenetre_.LancerFilm(fichier, VIDEO_CHIFFREE, -1));
  // LancerFilm can return before the process exists, so the PID is awaited rather than read at
  // once.
  ASSERT_TRUE(AttendreQue([&] { return fenetre_.PidLecteurExterne() > 0; }, 2000));
  const pid_t pid = fenetre_.PidLecteurExterne();
  const std::string commande = LigneCommande(pid);
  // The size comes from the 640 by 360 geometry given in SetUp.
  EXPECT_NE(commande.find("-decryption_key " + test::CLE_TEST + " -autoexit -x 640 -y 360"),
            std::string::npos)
      << commande;
  // A wrong key would end it at once; the right one plays the four seconds.
  AttendreQue([] { return false; }, 2000);
  EXPECT_TRUE(ProcessusVivant(pid));
  EXPECT_TRUE(fenetre_.VideoEnCours());
  ASSERT_TRUE(AttendreQue([&] { return !fenetre_.VideoEnCours(); }, 10000));
  EXPECT_FALSE(ProcessusVivant(pid));

  // Stopped by the kiosk: the player started is ended.
  BorneTest borne(1);
  TEnr_VideoActive video;
  video.sFilm = fichier.toStdString();
  video.iFournisseur = VIDEO_CHIFFREE;
  fenetre_.LancerPourBorne(borne.lien, video);
  ASSERT_TRUE(AttendreQue([&] { return fenetre_.PidLecteurExterne() > 0; }, 2000));
  const pid_t second = fenetre_.PidLecteurExterne();
  // Lets the player get going, so that the stop meets a running process and not one still
  // starting.
  AttendreQue([] { return false; }, 500);
  fenetre_.ArreterPourBorne(1);
  EXPECT_FALSE(ProcessusVivant(second));
  EXPECT_EQ(borne.arrets.load(), 1);
  ConfigInterface().sCleVideo.clear();
}

}  // namespace
}  // namespace valdrix
