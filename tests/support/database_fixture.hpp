#pragma once
// A fresh club database for a test suite, made from database/schema (and database/demo) on the
// Firebird server of this machine (127.0.0.1, SYSDBA with the system's password), in a folder
// the server may write. The server is started when nothing answers. The first suite of a given
// schema builds a template with scripts/db-create; the others copy it, so a suite's database
// costs a file copy.
//
//   class MaSuite : public valdrix::test::SuiteBase {};   // demo club, configured before each test
//   TEST_F(MaSuite, Quelquechose) { TOperation op(ModeTransaction::Lecture); ... }

#include "base/config.hpp"
#include "db/pool.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace valdrix::test {

// The SYSDBA password of this machine's server: ISC_PASSWORD, else the package's
// /etc/firebird/3.0/SYSDBA.password.
std::string MotDePasseSysdba();

// Starts the local server (scripts/firebird-start) when 127.0.0.1:3050 does not answer.
void DemarrerServeurFirebird();

// Runs a program with extra environment variables and waits for it; its exit code.
int ExecuterProgramme(const std::string& programme, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environnement = {});

struct OptionsBase {
  bool bDemo = true;     // the demo club, else the schema alone
  std::string sStation;  // name of the demo station; the machine's name when empty
};

class BaseTest {
 public:
  // `nom` goes into the file name, with the process id.
  explicit BaseTest(const std::string& nom, OptionsBase options = {});
  // Drops the database; attachments left open are cut first.
  ~BaseTest();
  BaseTest(const BaseTest&) = delete;
  BaseTest& operator=(const BaseTest&) = delete;

  const std::filesystem::path& Chemin() const { return chemin_; }
  // "127.0.0.1:<file>", as Firebird names it.
  std::string NomFirebird() const;
  DefinitionConnexion Definition() const;
  // Points the configuration at this database: server, alias, enciphered password.
  void Configurer(TEnr_Interface& config) const;

  // Another connection, independent of the code under test.
  std::unique_ptr<soci::session> Ouvrir() const;
  // Runs test statements in one committed transaction of their own.
  void Executer(const std::vector<std::string>& instructions) const;

  // Shuts the database down, cutting every attachment, as a stopped database would.
  void Arreter() const;
  // Brings it back online.
  void Relancer() const;

 private:
  std::filesystem::path chemin_;
};

// A GoogleTest suite with one database for all its tests. Before each test: a fresh TEMP folder
// (error log, working folder), built-in translations, the configuration's start values pointed
// at the database with sIP_Interne "127.0.0.1", empty centre and device lists.
class SuiteBase : public ::testing::Test {
 public:
  static void SetUpTestSuite() { CreerBase({}); }
  static void TearDownTestSuite();

 protected:
  // For a suite that wants other options: call it from its own SetUpTestSuite.
  static void CreerBase(OptionsBase options);
  static BaseTest& Base() { return *base_; }

  void SetUp() override;
  void TearDown() override;

  // The folder TEMP names during the test.
  const std::filesystem::path& Temp() const { return temp_; }
  // Today's error log of the test ("" when nothing was written).
  std::string JournalErreurs() const;

 private:
  static std::unique_ptr<BaseTest> base_;
  std::filesystem::path temp_;
  std::string tempAvant_;
  bool avaitTemp_ = false;
};

// The same on the schema alone, without the demo: each test writes the rows it is about.
class SuiteSchema : public SuiteBase {
 public:
  static void SetUpTestSuite() {
    OptionsBase options;
    options.bDemo = false;
    CreerBase(options);
  }
};

}  // namespace valdrix::test
