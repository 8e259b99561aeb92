/*
 * Checks the helpers that deal with the machine: addresses, finding a browser, starting and
 * stopping programs, and version data. Programs and scripts are created in a test folder, so the
 * results do not depend on what is installed. Started processes run on their own, so the tests
 * poll for their effect with a time limit.
 */
#include "base/system.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace valdrix {
namespace {

TEST(EstAdresseLocale, PrivateAndLoopbackAddresses) {
  const std::pair<const char*, bool> cas[] = {
      {"127.0.0.1", true},   {"10.1.2.3", true}, {"192.168.0.9", true}, {"172.200.0.1", true},
      {"172.31.0.5", true},  {"8.8.8.8", false}, {"127.0.0.2", false},  {"80.12.1.1", false},
      {"", false}};
  for (const auto& [adresse, attendu] : cas) EXPECT_EQ(EstAdresseLocale(adresse), attendu) << adresse;
}

TEST(EstAdresseDuClub, LocalAddressesAndThisMachinesOwn) {
  EXPECT_TRUE(EstAdresseDuClub("127.0.0.1"));
  EXPECT_TRUE(EstAdresseDuClub("10.1.2.3"));
  EXPECT_TRUE(EstAdresseDuClub("127.0.0.2"));  // loopback is this machine, whatever the address
  EXPECT_FALSE(EstAdresseDuClub("8.8.8.8"));
  EXPECT_FALSE(EstAdresseDuClub("128.0.0.1"));
  // A screen on the server itself, reaching it by its interface address, is at home.
  const std::string propre = AdresseIPLocale("");
  EXPECT_TRUE(EstAdresseDuClub(propre)) << propre;
}

TEST(AdresseIPLocale, ResolvesNamesAndFallsBack) {
  EXPECT_EQ(AdresseIPLocale("localhost"), "127.0.0.1");
  // The .invalid ending is reserved and never resolves, so this reaches the fallback.
  EXPECT_EQ(AdresseIPLocale("no-such-host.invalid"), "127.0.0.1");
  const std::string moi = AdresseIPLocale("");
  EXPECT_EQ(std::count(moi.begin(), moi.end(), '.'), 3) << moi;
  EXPECT_FALSE(NomOrdinateur().empty());
}

void EcrireExecutable(const test::DossierTest& dossier, const std::string& nom,
                      const std::string& script = "#!/bin/sh\nexit 0\n") {
  const auto f = dossier.Ecrire(nom, script);
  ::chmod(f.c_str(), 0755);
}

// The candidates are added from the least to the most preferred: chrome, then google-chrome, then
// chromium, each one displacing the one before although all are in the same folder.
TEST(CheminChrome, SearchesThePathInOrder) {
  test::DossierTest dossier;
  test::VariableEnvironnement path("PATH", (dossier.Chemin() / "a").string() + ":" +
                                               (dossier.Chemin() / "b").string());
  // A folder, or a file without execute permission, is not a browser.
  std::filesystem::create_directories(dossier.Chemin() / "a/chromium");
  dossier.Ecrire("a/google-chrome", "x");
  EXPECT_EQ(CheminChrome(), "");
  EcrireExecutable(dossier, "b/chrome");
  EXPECT_EQ(CheminChrome(), (dossier.Chemin() / "b/chrome").string());
  EcrireExecutable(dossier, "b/google-chrome");
  EXPECT_EQ(CheminChrome(), (dossier.Chemin() / "b/google-chrome").string());
  EcrireExecutable(dossier, "b/chromium");
  EXPECT_EQ(CheminChrome(), (dossier.Chemin() / "b/chromium").string());
}

TEST(LancerProgramme, StartsDetachedWithArgumentsAndReportsFailure) {
  test::DossierTest dossier;
  const auto sortie = dossier.Chemin() / "out.txt";
  EcrireExecutable(dossier, "writer", "#!/bin/sh\necho \"$1|$2\" > '" + sortie.string() + "'\n");
  // The second argument contains a space and must arrive as a single $2, not split by a shell.
  EXPECT_TRUE(LancerProgramme(dossier.Chemin() / "writer", {"--kiosk", "http://x/a b"}));
  // The shell creates the output file before echo writes to it, so the file's existence is not
  // enough and a short pause follows.
  for (int i = 0; i < 200 && !std::filesystem::exists(sortie); ++i) ::usleep(10000);
  ::usleep(50000);
  EXPECT_EQ(test::DossierTest::Lire(sortie), "--kiosk|http://x/a b\n");
  EXPECT_FALSE(LancerProgramme(dossier.Chemin() / "missing", {}));
}

TEST(ArreterProcessus, TerminatesByNameOrPathIgnoringCase) {
  test::DossierTest dossier;
  // A copy of sleep under a name of our own, so nothing else on the machine matches.
  const auto programme = dossier.Chemin() / "ValdrixSleeper";
  std::filesystem::copy_file("/bin/sleep", programme);
  ::chmod(programme.c_str(), 0755);
  // The name is tried in lower case and then as a full path, with a new process for each.
  for (const std::string& nom : {std::string("valdrixsleeper"), programme.string()}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(programme.c_str(), "ValdrixSleeper", "30", nullptr);
      ::_exit(127);
    }
    // Wait for the exec to have replaced the forked image.
    for (int i = 0; i < 200; ++i) {
      std::error_code ec;
      // Until the exec, the child still runs the test program's image and would not match the
      // name. The link in /proc changes once the copy of sleep has taken over.
      if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == programme) break;
      ::usleep(5000);
    }
    EXPECT_TRUE(ArreterProcessus(nom)) << nom;
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    // Ended by a signal, not by sleep running out after 30 seconds. The wait above also reaps the
    // child.
    EXPECT_TRUE(WIFSIGNALED(statut)) << nom;
  }
  EXPECT_FALSE(ArreterProcessus("no-such-program-valdrix"));
}

TEST(VersionFichier, OwnVersionAndBuildTime) {
  const std::string version = VersionProgramme();
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
  EXPECT_EQ(VersionFichier("/proc/self/exe"), version);
  // A program without version data gives zeros, not an error.
  EXPECT_EQ(VersionFichier("/bin/sh"), "0.0.0.0");
  // Seconds since 1970 become days, and 25569 days lie between the 1899 origin and 1970.
  EXPECT_EQ(DateCompilation().Jours(), SecondesCompilation() / 86400.0 + 25569.0);
  EXPECT_GT(DateCompilation().Jours(), 46000.0);  // built after 2025
}

}  // namespace
}  // namespace valdrix
