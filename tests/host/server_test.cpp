/*
 * Exercises the life of TServeurValdrix: first start, manual start, refused ports, stop, periodic
 * work and nightly restart. The fixture hands the server fakes for parameters, HTTP, events and
 * operator display, with delays of milliseconds, and the tests read the fakes' counters and the
 * captured console lines. The io_context runs only inside Attendre, on the test's own thread,
 * whereas DemarrerInterface and ArreterInterface have done their work when they return. The
 * configuration and the console output are shared by the process, so SetUp sets both again for
 * each test.
 */
#include "host/server.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/translations.hpp"
#include "http/http_server.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

struct FauxParametres : IParametres {
  ResultatParametres resultat{true, {}};
  int codeCentre = 1001;
  int appels = 0;
  int vidages = 0;
  ResultatParametres InitialiserParametre() override {
    ++appels;
    // The server takes the code from the shared configuration, not from the result, so the fake
    // has to put it there. The test of start failures sets it to 0.
    ConfigInterface().iCodeCentre = codeCentre;
    return resultat;
  }
  void ViderListes() override { ++vidages; }
};

struct FauxHttp : IServeurHttp {
  bool actif = false;
  int port = -1;
  bool echec = false;
  int liberations = 0;
  int purges = 0;
  std::string raison = "Could not bind socket. Address already in use.";
  void Activer(int p) override {
    if (echec) throw std::runtime_error(raison);
    port = p;
    actif = true;
  }
  void Desactiver() override { actif = false; }
  bool EstActif() const override { return actif; }
  void LibererSessions() override { ++liberations; }
  void PurgerSessionsInactives() override { ++purges; }
  // Fixed figures, which the general timer's test expects to find again on the operator's display.
  CompteSessions ActualiserSessions() override { return {1, 0, 2, 0, 0}; }
};

struct FauxEvenements : IEvenements {
  int activations = 0;
  int desactivations = 0;
  // Recent by default, so the general timer leaves the events alone until a test moves this date
  // back.
  DateHeure dernier = DateHeure::Maintenant();
  bool ActiverEvent() override { return ++activations, true; }
  void DesactiverEvent() override { ++desactivations; }
  DateHeure DernierEvent() const override { return dernier; }
  void DeconnecterBase() override {}
};

struct FausseFace : IFaceOperateur {
  EtatConsole etat;
  CompteSessions compte{};
  int ecrans = 0;
  int minimisations = 0;
  void MontrerEtat(const EtatConsole& e) override { etat = e; }
  void MontrerSessions(const CompteSessions& c) override { compte = c; }
  int NombreEcrans() const override { return ecrans; }
  void Minimiser() override { ++minimisations; }
  void Montrer() override {}
  void AfficherEcranVideo() override {}
  void LibererEcranVideo() override {}
};

// Takes the right to open ports below 1024 away from this thread for the life of the object
// (capabilities belong to threads), as for a normal user or a service without that capability.
class SansPortsPrivilegies {
 public:
  // Reads the thread's capabilities, keeps them in avant_, and applies a copy without the port
  // right. If either call fails, pris_ stays false and the destructor restores nothing.
  SansPortsPrivilegies() {
    if (::syscall(SYS_capget, &entete_, avant_) != 0) return;
    __user_cap_data_struct apres[2] = {avant_[0], avant_[1]};
    // Taken from the effective set alone. The permitted set keeps the bit, which is what lets the
    // destructor raise it again.
    apres[CAP_TO_INDEX(CAP_NET_BIND_SERVICE)].effective &= ~CAP_TO_MASK(CAP_NET_BIND_SERVICE);
    pris_ = ::syscall(SYS_capset, &entete_, apres) == 0;
  }
  ~SansPortsPrivilegies() {
    if (pris_) ::syscall(SYS_capset, &entete_, avant_);
  }
  SansPortsPrivilegies(const SansPortsPrivilegies&) = delete;
  SansPortsPrivilegies& operator=(const SansPortsPrivilegies&) = delete;

 private:
  // Process id 0 means the calling thread, so the object must be destroyed on the thread that made
  // it.
  __user_cap_header_struct entete_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct avant_[2]{};
  bool pris_ = false;
};

class CycleDeVie : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigInterface() = TEnr_Interface{};
    ConfigInterface().sCheminTemporaire = dossier_.Chemin().string() + "/";
    Traductions().RemplirIntegres();
    InstallerSortieConsole([this](const std::string& ligne) {
      std::lock_guard lock(m_);
      // Keeps what follows the first ": ", so that AEcrit and Rang can compare whole messages
      // without the prefix.
      lignes_.push_back(ligne.substr(ligne.find(": ") + 2));
    });
  }
  // The installed function holds `this`; it has to go before the fixture does.
  void TearDown() override { InstallerSortieConsole(nullptr); }

  // Builds a server on the fakes with short delays. A test that needs a fixed hour passes its own
  // clock, and one that must act between stop and start lengthens pauseArret.
  TServeurValdrix& Serveur(TServeurValdrix::Horloge horloge = nullptr,
                           std::chrono::milliseconds pauseArret = 5ms) {
    DependancesServeur d{&parametres_, &http_, &evenements_, &face_, nullptr};
    DelaisServeur delais;
    delais.demarrage = 5ms;
    delais.general = 20ms;
    delais.pauseArret = pauseArret;
    delais.pauseRedemarrage = 5ms;
    delais.pauseEvenements = 5ms;
    serveur_ = std::make_unique<TServeurValdrix>(coeur_, d, delais, std::move(horloge));
    return *serveur_;
  }
  // Runs the io_context in slices of 2 ms until the condition holds or the limit passes. The
  // condition is evaluated one last time at the end, so the result is its state on return.
  template <class Predicat>
  bool Attendre(Predicat p, std::chrono::milliseconds limite = 3000ms) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!p() && std::chrono::steady_clock::now() < fin) coeur_.run_for(2ms);
    return p();
  }
  bool AEcrit(const std::string& texte) {
    std::lock_guard lock(m_);
    return std::find(lignes_.begin(), lignes_.end(), texte) != lignes_.end();
  }
  // Where `texte` is in the console log; -1 when it is not.
  long Rang(const std::string& texte) {
    std::lock_guard lock(m_);
    const auto i = std::find(lignes_.begin(), lignes_.end(), texte);
    return i == lignes_.end() ? -1 : static_cast<long>(std::distance(lignes_.begin(), i));
  }

  test::DossierTest dossier_;
  test::VariableEnvironnement temp_{"TEMP", dossier_.Chemin().string()};
  boost::asio::io_context coeur_;
  FauxParametres parametres_;
  FauxHttp http_;
  FauxEvenements evenements_;
  FausseFace face_;
  // Declared after the io_context and the fakes it points to, so it is destroyed before them.
  std::unique_ptr<TServeurValdrix> serveur_;
  std::mutex m_;
  std::vector<std::string> lignes_;
};

TEST_F(CycleDeVie, TheFirstStartComesByItselfAndMinimisesTheConsole) {
  auto& s = Serveur();
  // 0 stands for the default port, 83 below.
  ConfigInterface().iPort = 0;
  s.Lancer();
  ASSERT_TRUE(Attendre([&] { return s.EstDemarre(); }));
  EXPECT_EQ(http_.port, 83);
  EXPECT_EQ(evenements_.activations, 1);
  EXPECT_EQ(face_.minimisations, 1);
  EXPECT_FALSE(face_.etat.bDemarrer);
  EXPECT_TRUE(face_.etat.bArreter);
  EXPECT_TRUE(face_.etat.bTests);
  EXPECT_FALSE(face_.etat.bEcran2);
  EXPECT_TRUE(AEcrit("Serveur VALDRIX démarré sur le port 83"));
  EXPECT_TRUE(AEcrit("Port secondaire 0"));
  EXPECT_TRUE(AEcrit("Code établissement: 1001"));
  EXPECT_TRUE(AEcrit(
      "Interface WEB: le code site n'est pas configuré, l'interface Web n'est pas utilisable."));
}

TEST_F(CycleDeVie, AManualStartKeepsTheConsoleAndEnablesScreenTwoWithTwoMonitors) {
  face_.ecrans = 2;
  auto& s = Serveur();
  s.DemarrerInterface(true);
  EXPECT_TRUE(s.EstDemarre());
  EXPECT_EQ(face_.minimisations, 0);
  EXPECT_TRUE(face_.etat.bEcran2);
}

TEST_F(CycleDeVie, StartFailuresLeaveTheServerStopped) {
  auto& s = Serveur();
  parametres_.resultat = {false, "Impossible de se connecter au serveur."};
  s.DemarrerInterface(true);
  EXPECT_FALSE(s.EstDemarre());
  EXPECT_EQ(http_.port, -1);
  EXPECT_TRUE(AEcrit("Impossible d'ouvrir la base de données."));
  EXPECT_TRUE(AEcrit("Impossible de se connecter au serveur."));

  parametres_.resultat = {true, {}};
  // The database answers this time, but a centre code of 0 stops the start before the events are
  // activated.
  parametres_.codeCentre = 0;
  s.DemarrerInterface(true);
  EXPECT_FALSE(s.EstDemarre());
  EXPECT_EQ(evenements_.activations, 0);
  EXPECT_TRUE(AEcrit("Impossible de déterminer votre code établissement."));
}

// A failed HTTP start does not end the sequence: the events are still activated, and the reason
// goes both to the console and to the log file.
TEST_F(CycleDeVie, ABusyPortIsLoggedAndTheRestGoesOn) {
  auto& s = Serveur();
  http_.echec = true;
  s.DemarrerInterface(true);
  EXPECT_FALSE(s.EstDemarre());
  EXPECT_TRUE(AEcrit("Could not bind socket. Address already in use."));
  EXPECT_TRUE(AEcrit("Erreur lors du démarrage du serveur VALDRIX"));
  EXPECT_EQ(evenements_.activations, 1);
  const auto journal = test::DossierTest::Lire(
      dossier_.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  EXPECT_NE(journal.find(">>DemarrerInterface: Could not bind socket."), std::string::npos);
}

TEST_F(CycleDeVie, APortBelow1024RefusedToTheUserSaysHowToRunIt) {
  // The real HTTP server, on the default port, without the right a normal user lacks.
  boost::asio::io_context reseau;
  TServeurHttp http(reseau);
  DependancesServeur d{&parametres_, &http, &evenements_, &face_, nullptr};
  TServeurValdrix s(coeur_, d, DelaisServeur{});
  ConfigInterface().iPort = 0;
  {
    // In its own block, so the right is gone during the start alone and is back before the checks.
    SansPortsPrivilegies sansDroit;
    s.DemarrerInterface(true);
  }
  // The system's limit for unprivileged ports can be lowered; the bind then succeeds and there is
  // no refusal to check.
  if (s.EstDemarre()) GTEST_SKIP() << "this machine lets anyone open port 83";
  const std::string conseil = TexteRefusPortPrivilegie(83);
  EXPECT_NE(conseil.find("systemctl start valdrix"), std::string::npos);
  EXPECT_NE(conseil.find("1024 ou plus"), std::string::npos);
  const long echec = Rang("Erreur lors du démarrage du serveur VALDRIX");
  ASSERT_GE(echec, 0);
  EXPECT_EQ(Rang(conseil), echec + 1);
}

TEST_F(CycleDeVie, OnlyARefusedPortBelow1024GetsTheAdvice) {
  auto& s = Serveur();
  http_.echec = true;
  // The fake gives the server nothing but the exception's text, so a refusal can be recognised
  // only by the message. Two near misses are tried: a refusal on 8083, and port 83 already in use.
  http_.raison = "HTTP: port 8083: " + std::make_error_code(std::errc::permission_denied).message();
  ConfigInterface().iPort = 8083;
  s.DemarrerInterface(true);
  EXPECT_TRUE(AEcrit("Erreur lors du démarrage du serveur VALDRIX"));
  EXPECT_FALSE(AEcrit(TexteRefusPortPrivilegie(8083)));

  http_.raison = "HTTP: port 83: " + std::make_error_code(std::errc::address_in_use).message();
  ConfigInterface().iPort = 83;
  s.DemarrerInterface(true);
  EXPECT_FALSE(AEcrit(TexteRefusPortPrivilegie(83)));
}

TEST_F(CycleDeVie, StopFreesEverythingAndRemovesOnlyItsOwnWorkingFolder) {
  auto& s = Serveur();
  s.DemarrerInterface(true);
  const auto travail = dossier_.Chemin() / "brenk7";
  dossier_.Ecrire("brenk7/picture.jpg", "x");
  // The folder to remove is read from the configuration at the stop, so changing it after the
  // start is enough.
  ConfigInterface().sCheminTemporaire = travail.string() + "/";
  s.ArreterInterface();
  EXPECT_FALSE(s.EstDemarre());
  EXPECT_FALSE(http_.actif);
  EXPECT_EQ(http_.liberations, 1);
  EXPECT_EQ(evenements_.desactivations, 1);
  EXPECT_EQ(parametres_.vidages, 1);
  EXPECT_TRUE(face_.etat.bDemarrer);
  EXPECT_FALSE(face_.etat.bArreter);
  EXPECT_FALSE(std::filesystem::exists(travail));

  // A working folder that is not one of ours inside the temporary folder is never removed.
  const auto ailleurs = dossier_.Ecrire("elsewhere/keep/file.txt", "x").parent_path();
  // This folder is inside TEMP too, but its name is not like "brenk7". The server is already
  // stopped, and a further stop must still leave the folder alone. The third call below tries the
  // temporary folder itself.
  ConfigInterface().sCheminTemporaire = ailleurs.string() + "/";
  s.ArreterInterface();
  EXPECT_TRUE(std::filesystem::exists(ailleurs / "file.txt"));
  ConfigInterface().sCheminTemporaire = dossier_.Chemin().string() + "/";
  s.ArreterInterface();
  EXPECT_TRUE(std::filesystem::exists(dossier_.Chemin()));
}

TEST_F(CycleDeVie, GeneralTimerPurgesCountsAndRestartsStaleEvents) {
  auto& s = Serveur();
  s.DemarrerInterface(true);
  ASSERT_TRUE(Attendre([&] { return http_.purges >= 1; }));
  EXPECT_EQ((face_.compte), (CompteSessions{1, 0, 2, 0, 0}));
  EXPECT_EQ(evenements_.desactivations, 0);

  // DateHeure counts in days: 16.0 / (24 * 60) is sixteen minutes, old enough for the timer to
  // stop and start the events again.
  evenements_.dernier = DateHeure(DateHeure::Maintenant().Jours() - 16.0 / (24 * 60));
  const int avant = evenements_.activations;
  ASSERT_TRUE(Attendre([&] { return evenements_.activations > avant; }));
  EXPECT_GE(evenements_.desactivations, 1);
}

std::time_t Heure(int h, int m, int sec) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 13;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// At exactly 3:00:00 the answer is a whole day, 86400, and not 0, so a restart done at that second
// is not due again at once. Fifteen seconds later it is 86385.
TEST(RedemarrageQuotidien, NextThreeOClock) {
  EXPECT_EQ(SecondesJusquaTroisHeures(Heure(2, 59, 30)), 30);
  EXPECT_EQ(SecondesJusquaTroisHeures(Heure(3, 0, 15)), 24 * 3600 - 15);
  EXPECT_EQ(SecondesJusquaTroisHeures(Heure(3, 0, 0)), 24 * 3600);
  EXPECT_EQ(SecondesJusquaTroisHeures(Heure(0, 0, 0)), 3 * 3600);
}

TEST_F(CycleDeVie, DailyRestartStopsStartsAndArmsAgain) {
  // A clock frozen at 2:59:59 puts three o'clock one second away, at the first arming and again
  // after the restart.
  auto& s = Serveur([] { return Heure(2, 59, 59); });
  s.DemarrerInterface(true);
  s.DefinirRedemarrage(true);
  EXPECT_TRUE(s.RedemarrageArme());
  EXPECT_EQ(s.DelaiRedemarrage(), 1s);
  ASSERT_TRUE(Attendre([&] { return http_.liberations == 1; }));
  ASSERT_TRUE(Attendre([&] { return s.EstDemarre() && s.RedemarrageArme(); }));
  EXPECT_EQ(parametres_.appels, 2);

  s.DefinirRedemarrage(false);
  EXPECT_FALSE(s.RedemarrageArme());
  // The one-screen box only re-arms from the restart box's state.
  s.DefinirUnEcran(true);
  EXPECT_FALSE(s.RedemarrageArme());
  EXPECT_TRUE(s.UnEcran());
}

// Ticking a box during the restart's pauses arms the next night's restart and never cancels the
// start that follows the stop.
TEST_F(CycleDeVie, ABoxTickedDuringTheRestartPausesKeepsTheStart) {
  // The stop pause is stretched to 300 ms to leave the test time to tick the box between stop and
  // start.
  auto& s = Serveur([] { return Heure(2, 59, 59); }, 300ms);
  s.DemarrerInterface(true);
  s.DefinirRedemarrage(true);
  ASSERT_TRUE(Attendre([&] { return http_.liberations == 1; }));
  // The interfaces are stopped, the start is pending: the operator ticks the one-screen box.
  ASSERT_FALSE(s.EstDemarre());
  s.DefinirUnEcran(true);
  ASSERT_TRUE(Attendre([&] { return s.EstDemarre(); }));
  EXPECT_EQ(parametres_.appels, 2);
  EXPECT_TRUE(s.RedemarrageArme());
}

}  // namespace
}  // namespace valdrix
