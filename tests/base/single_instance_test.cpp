/*
 * Checks that one instance holds a name at a time and that a later start knocks on the holder's
 * socket instead of running. The first test does this inside one process with an io_context, the
 * second with two real server processes. Both point XDG_RUNTIME_DIR at a test folder, so an
 * instance already running on the machine does not interfere.
 */
#include "base/single_instance.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace valdrix {
namespace {

using namespace std::chrono_literals;

TEST(InstanceUnique, OneHolderAtATimeAndTheSecondKnocks) {
  test::DossierTest dossier;
  test::VariableEnvironnement run("XDG_RUNTIME_DIR", dossier.Chemin().string());
  auto premier = InstanceUnique("Valdrix", "TEST_SEM", false, false);
  ASSERT_TRUE(premier);

  boost::asio::io_context ioc;
  int frappes = 0;
  EcouteReveil reveil(ioc, premier->Socket(), [&] { ++frappes; });

  EXPECT_FALSE(InstanceUnique("Valdrix", "TEST_SEM", true, false));  // test only: no knock
  EXPECT_FALSE(InstanceUnique("Valdrix", "TEST_SEM", false, false));
  // The knock arrives through the io_context, so it is run in 5 ms slices until the callback
  // fires, for about one second at most.
  for (int i = 0; i < 200 && frappes == 0; ++i) ioc.run_for(5ms);
  EXPECT_EQ(frappes, 1);
  EXPECT_TRUE(InstanceUnique("Other", "OTHER_SEM", false, false));

  // Giving up the holder frees the name, so the same request succeeds again.
  premier.reset();
  EXPECT_TRUE(InstanceUnique("Valdrix", "TEST_SEM", false, false));
}

// Starts the real program with its output in a file; returns its pid.
pid_t Lancer(const std::filesystem::path& sortie) {
  // The child must leave through _exit if the exec fails; returning would run the rest of the
  // tests a second time. The caller has to wait for the pid.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execl(VALDRIX_BINAIRE, "valdrix", nullptr);
    ::_exit(127);
  }
  return pid;
}

// Reads the whole file again every 10 ms and gives up after about 5 seconds.
bool AttendreTexte(const std::filesystem::path& fichier, const std::string& texte) {
  for (int i = 0; i < 500; ++i) {
    if (test::DossierTest::Lire(fichier).find(texte) != std::string::npos) return true;
    ::usleep(10000);
  }
  return false;
}

TEST(InstanceUnique, ASecondServerProcessEndsAtOnceAndTheFirstIsTold) {
  test::DossierTest dossier;
  test::VariableEnvironnement run("XDG_RUNTIME_DIR", dossier.Chemin().string());
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  const auto sortie1 = dossier.Chemin() / "first.txt";
  const auto sortie2 = dossier.Chemin() / "second.txt";

  const pid_t premier = Lancer(sortie1);
  // The first server must be up before the second is launched, or it would be open which of them
  // wins.
  ASSERT_TRUE(AttendreTexte(sortie1, "Adresse IP (Interne)")) << test::DossierTest::Lire(sortie1);

  const pid_t second = Lancer(sortie2);
  int statut = -1;
  ::waitpid(second, &statut, 0);
  // Being second is no error: the process ends by itself with code 0 and prints nothing.
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
  EXPECT_EQ(test::DossierTest::Lire(sortie2), "");
  EXPECT_TRUE(AttendreTexte(sortie1, "another start was asked for")) << test::DossierTest::Lire(sortie1);

  // SIGTERM stops the first one cleanly.
  ::kill(premier, SIGTERM);
  ::waitpid(premier, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
}

}  // namespace
}  // namespace valdrix
