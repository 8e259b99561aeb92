/*
 * Checks the two outputs of the log: console lines, which go to a replaceable sink, and the error
 * log, a dated file in the TEMP folder. Tests capture the first with InstallerSortieConsole and
 * read the second back from disk. Both the sink and the failure state of the error log are shared
 * by the whole process, so each sink is removed before its vector goes away.
 */
#include "base/log.hpp"

#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace valdrix {
namespace {

TEST(Journaux, TimeFormatsAndFileName) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  // Lets mktime work out daylight saving itself, so the hour stays 7 in whatever time zone the
  // test runs.
  t.tm_isdst = -1;
  const auto point = std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(42);
  EXPECT_EQ(HeureConsole(point), "07:08:09.042");
  EXPECT_EQ(HeureFichier(point), "07:08:09:042");
  EXPECT_EQ(NomFichierLog(point, "valdrix"), "Log - 260105- valdrix.txt");
}

TEST(Journaux, ConsoleLinesGoToTheInstalledSink) {
  std::vector<std::string> lignes;
  InstallerSortieConsole([&](const std::string& l) { lignes.push_back(l); });
  Log("Bonjour");
  InstallerSortieConsole(nullptr);
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_TRUE(std::regex_match(lignes[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d: Bonjour)"))) << lignes[0];
}

TEST(Journaux, ErrorLogLinesFromManyThreadsNeverInterleave) {
  test::DossierTest dossier;
  // Set before the threads start, so that none of them reads the environment while it changes.
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([i] {
      for (int k = 0; k < 200; ++k) EcrireFichierLog("Routine" + std::to_string(i) + ": " + std::string(100, 'a' + i));
    });
  }
  for (auto& t : threads) t.join();
  const auto contenu = test::DossierTest::Lire(
      dossier.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  std::size_t lignes = 0;
  // The letter and its 99 repeats must be unbroken, so a line mixed with another thread's fails.
  // Lines end in CR LF and getline removes only the LF, hence the final \r.
  const std::regex forme(R"(\d\d:\d\d:\d\d:\d\d\d>>Routine(\d): ([a-h])\2{99}\r)");
  std::istringstream in(contenu);
  for (std::string l; std::getline(in, l); ++lignes) {
    ASSERT_TRUE(std::regex_match(l, forme)) << l;
  }
  // 8 threads with 200 lines each.
  EXPECT_EQ(lignes, 1600u);
}

TEST(Journaux, AnUnwritableFolderLosesTheLineAndTheNextOneStillArrives) {
  // Callers may log from places where an exception must not escape, so this is checked when the
  // test is built.
  static_assert(noexcept(EcrireFichierLog("")));
  test::DossierTest dossier;
  const auto fichierSimple = dossier.Ecrire("pas-un-dossier", "x");
  {
    // TEMP names a plain file here, so no log can be created under it.
    test::VariableEnvironnement temp("TEMP", fichierSimple.string());
    EcrireFichierLog("ligne perdue");
  }
  test::VariableEnvironnement temp("TEMP", dossier.Chemin().string());
  EcrireFichierLog("ligne suivante");
  EXPECT_EQ(test::DossierTest::Lire(fichierSimple), "x");
  const auto contenu = test::DossierTest::Lire(
      dossier.Chemin() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  EXPECT_EQ(contenu.find("ligne perdue"), std::string::npos) << contenu;
  EXPECT_NE(contenu.find(">>ligne suivante\r\n"), std::string::npos) << contenu;
}

TEST(Journaux, AFailingErrorLogIsSaidOnceUntilItIsWrittenAgain) {
  test::DossierTest dossier;
  const auto fichierSimple = dossier.Ecrire("pas-un-dossier", "x");
  std::vector<std::string> dites;
  InstallerSortieConsole([&](const std::string& l) { dites.push_back(l); });
  const auto ecrire = [](const std::filesystem::path& temp, int fois) {
    test::VariableEnvironnement variable("TEMP", temp.string());
    for (int i = 0; i < fois; ++i) EcrireFichierLog("ligne " + std::to_string(i));
  };
  // Three failures in a row give one console message. The successful write that follows re-arms
  // it, so the next two failures add one more, 2 in all.
  ecrire(fichierSimple, 3);
  ASSERT_EQ(dites.size(), 1u);
  EXPECT_NE(dites[0].find("Journal d'erreurs: écriture impossible dans " + fichierSimple.string()), std::string::npos)
      << dites[0];
  ecrire(dossier.Chemin(), 1);
  ecrire(fichierSimple, 2);
  InstallerSortieConsole(nullptr);
  EXPECT_EQ(dites.size(), 2u);
}

}  // namespace
}  // namespace valdrix
