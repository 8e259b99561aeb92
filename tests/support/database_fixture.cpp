/*
 * Gives each test suite its own Firebird database and each test a clean process state. A BaseTest
 * starts the server if needed, finds or builds a template named after its content and the day, and
 * copies it; the destructor drops that copy. SuiteBase holds one BaseTest for the running suite,
 * and its SetUp points the configuration at it before each test. Templates are shared between
 * processes, so building one is guarded by a file lock, whereas a copy belongs to a single
 * process. All outside tools go through ExecuterProgramme, with the password passed in the
 * environment rather than among the arguments.
 */
#include "support/database_fixture.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/hardware.hpp"
#include "db/password.hpp"

#include <soci/soci.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace valdrix::test {
namespace {

const std::filesystem::path DOSSIER_BASES = "/var/tmp/valdrix-tests";
const std::filesystem::path RACINE = VALDRIX_RACINE_SOURCES;

// A file that cannot be opened reads as an empty string, with no error; JournalErreurs relies on
// this when a test has logged nothing.
std::string LireFichier(const std::filesystem::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::ostringstream texte;
  texte << in.rdbuf();
  return texte.str();
}

// Only tells whether something accepts TCP connections on port 3050; nothing is exchanged with it.
bool ServeurRepond() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(3050);
  ::inet_pton(AF_INET, "127.0.0.1", &adresse.sin_addr);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(s);
  return ok;
}

// The server runs as `firebird`: the files it opens must be its own, or at least open to it.
void DonnerAuServeur(const std::filesystem::path& chemin) {
  // Only root may give a file away. Any other user, or a machine without a `firebird` account,
  // falls through to opening the file for reading and writing to everybody.
  if (::geteuid() == 0) {
    if (const passwd* fb = ::getpwnam("firebird")) {
      if (::chown(chemin.c_str(), fb->pw_uid, fb->pw_gid) == 0) return;
    }
  }
  std::error_code ec;
  std::filesystem::permissions(chemin, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_write, ec);
}

void PreparerDossier() {
  std::error_code ec;
  std::filesystem::create_directories(DOSSIER_BASES, ec);
  // Same mode as /tmp: every user can create files here, but the sticky bit keeps users from
  // deleting each other's. A failure is ignored, since the folder may already exist and belong to
  // another user.
  std::filesystem::permissions(DOSSIER_BASES, std::filesystem::perms::all |
                                                  std::filesystem::perms::sticky_bit, ec);
}

std::vector<std::filesystem::path> FichiersSql(const std::filesystem::path& dossier) {
  std::vector<std::filesystem::path> fichiers;
  std::error_code ec;
  for (const auto& entree : std::filesystem::directory_iterator(dossier, ec)) {
    if (entree.path().extension() == ".sql") fichiers.push_back(entree.path());
  }
  // Directory order is unspecified; without the sort the same files could be joined in another
  // order and give another template name in Modele. A folder that cannot be read yields an empty
  // list.
  std::sort(fichiers.begin(), fichiers.end());
  return fichiers;
}

std::string Station(const OptionsBase& options) {
  if (!options.sStation.empty()) return options.sStation;
  // The buffer starts zeroed and its last byte is never offered to gethostname, so the name is
  // terminated even when it is cut.
  char nom[256] = {};
  ::gethostname(nom, sizeof nom - 1);
  return nom;
}

// The demo dates its rows from the day it is created (sales of the day, periods starting next
// week...), and the folder outlives the run: a template is good for the day it was made only.
std::string JourDuServeur() {
  const std::time_t maintenant = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&maintenant, &local);
  char jour[16] = {};
  std::strftime(jour, sizeof jour, "%Y%m%d", &local);
  return jour;
}

// One template per content of the database folder, station name and day.
std::filesystem::path Modele(const OptionsBase& options) {
  // Everything that shapes the result goes into the hash: the creation script, the station name
  // and the SQL files. Editing one of them changes the name, so a stale template is not picked up
  // and nothing has to be invalidated by hand.
  std::string contenu = LireFichier(RACINE / "scripts/db-create") + Station(options);
  for (const auto& f : FichiersSql(RACINE / "database/schema")) contenu += LireFichier(f);
  if (options.bDemo) {
    for (const auto& f : FichiersSql(RACINE / "database/demo")) contenu += LireFichier(f);
  }
  std::ostringstream nom;
  nom << "modele-" << std::hex << std::hash<std::string>{}(contenu) << "-" << JourDuServeur()
      << (options.bDemo ? "-demo" : "") << ".fdb";
  return DOSSIER_BASES / nom.str();
}

// Templates of earlier days serve nobody any more; a run that crosses midnight may still be
// copying yesterday's, hence the two days of grace.
void OublierAnciensModeles() {
  std::error_code ec;
  const auto limite = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  for (const auto& entree : std::filesystem::directory_iterator(DOSSIER_BASES, ec)) {
    const std::string nom = entree.path().filename().string();
    // The prefix also matches the ".lock" and ".tmp-" files made beside the templates, so these
    // are cleared by the same rule. The suites' own copies are left alone unless their name starts
    // the same way.
    if (nom.rfind("modele-", 0) != 0) continue;
    // A separate error code per entry: a file that another process has just removed is skipped and
    // the sweep goes on.
    std::error_code ec_date;
    const auto date = entree.last_write_time(ec_date);
    if (!ec_date && date < limite) std::filesystem::remove(entree.path(), ec_date);
  }
}

// Builds the template once for every process of the run: the first one takes the lock.
void CreerModele(const std::filesystem::path& modele, const OptionsBase& options) {
  const auto verrou = modele.string() + ".lock";
  // The lock sits on a file beside the template, because the template itself does not exist yet.
  // The kernel releases a flock when its holder dies, so a killed run does not block the next one.
  const int fd = ::open(verrou.c_str(), O_CREAT | O_RDWR, 0666);
  if (fd < 0) throw std::runtime_error("verrou impossible: " + verrou);
  ::flock(fd, LOCK_EX);
  std::error_code ec;
  // Checked only once the lock is held: a process that waited here finds the template its
  // predecessor made and skips the build.
  if (!std::filesystem::exists(modele, ec)) {
    OublierAnciensModeles();
    // Built under a name with the process id and renamed only on success, so the final name never
    // shows a half-made database. Both names are in the same folder, which makes the rename
    // atomic.
    const auto provisoire = modele.string() + ".tmp-" + std::to_string(::getpid()) + ".fdb";
    std::vector<std::string> args{"--force"};
    if (!options.bDemo) args.push_back("--no-demo");
    args.push_back("--station");
    args.push_back(Station(options));
    args.push_back("127.0.0.1:" + provisoire);
    const int code = ExecuterProgramme((RACINE / "scripts/db-create").string(), args,
                                       {"ISC_PASSWORD=" + MotDePasseSysdba()});
    if (code == 0) std::filesystem::rename(provisoire, modele, ec);
    // Covers a failed script and a failed rename. The lock is released before throwing, and as no
    // template exists under the final name, the next caller tries the build again.
    if (code != 0 || ec) {
      ::flock(fd, LOCK_UN);
      ::close(fd);
      throw std::runtime_error("scripts/db-create a échoué (" + std::to_string(code) + ")");
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

std::vector<std::string> EnvironnementSysdba() {
  return {"ISC_USER=SYSDBA", "ISC_PASSWORD=" + MotDePasseSysdba()};
}

}  // namespace

std::string MotDePasseSysdba() {
  // An ISC_PASSWORD that is set but empty counts as absent, and the file is read instead.
  if (const char* p = std::getenv("ISC_PASSWORD"); p && *p) return p;
  std::ifstream in("/etc/firebird/3.0/SYSDBA.password");
  std::string ligne;
  std::string mdp;
  while (std::getline(in, ligne)) {
    if (ligne.rfind("ISC_PASSWORD=", 0) != 0) continue;
    // 13 is the length of "ISC_PASSWORD=". One surrounding pair of double quotes is removed; the
    // size test keeps a lone quote from being taken for a pair. If several lines match, the last
    // one wins.
    mdp = ligne.substr(13);
    if (mdp.size() >= 2 && mdp.front() == '"' && mdp.back() == '"') mdp = mdp.substr(1, mdp.size() - 2);
  }
  if (mdp.empty()) throw std::runtime_error("mot de passe SYSDBA introuvable");
  return mdp;
}

void DemarrerServeurFirebird() {
  if (ServeurRepond()) return;
  const int code = ExecuterProgramme((RACINE / "scripts/firebird-start").string(), {});
  if (code != 0) throw std::runtime_error("scripts/firebird-start a échoué");
}

// Returns -1 both when the program could not be started and when a signal ended it, so callers
// need only compare with 0.
int ExecuterProgramme(const std::string& programme, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environnement) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& ajout : environnement) {
    // The key keeps its "=", so replacing "ISC_USER=" leaves a variable such as "ISC_USER_X="
    // alone. Inherited values are erased first, otherwise the child would see the name twice. Each
    // addition must have the form NAME=value.
    const auto cle = ajout.substr(0, ajout.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.rfind(cle, 0) == 0; });
    env.push_back(ajout);
  }
  std::vector<char*> argv{const_cast<char*>(programme.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The pointers are taken only once `env` is complete: a later push_back could move the strings
  // and leave them dangling.
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is silenced; the tools' error messages still reach the test's standard
  // error.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The "p" form looks up bare names such as "gfix" and "isql-fb" in PATH; a name with a slash is
  // used as a path.
  const int erreur = ::posix_spawnp(&pid, programme.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (erreur != 0) return -1;
  int statut = 0;
  // A signal handled by the test process can interrupt the wait; without the retry the status
  // would be read before the child had ended.
  while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

BaseTest::BaseTest(const std::string& nom, OptionsBase options) {
  // Shared by all instances, so two databases of the same name in one process still differ:
  // "X-4312-0.fdb", then "X-4312-1.fdb".
  static std::atomic<int> compteur{0};
  // The order matters: building the template needs a running server and an existing folder, and
  // the copy needs the finished template.
  DemarrerServeurFirebird();
  PreparerDossier();
  const auto modele = Modele(options);
  CreerModele(modele, options);
  chemin_ = DOSSIER_BASES / (nom + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(compteur++) + ".fdb");
  // Process ids come round again, so a file left by a killed run may already bear this name; it is
  // overwritten.
  std::filesystem::copy_file(modele, chemin_, std::filesystem::copy_options::overwrite_existing);
  DonnerAuServeur(chemin_);
}

BaseTest::~BaseTest() {
  const auto script = chemin_.string() + ".drop.sql";
  {
    // The inner block closes the stream, so the whole script is on disk before isql-fb reads it.
    // The login comes from the environment and is not written to the script.
    std::ofstream out(script);
    out << "CONNECT '" << NomFirebird() << "';\nDROP DATABASE;\n";
  }
  if (ExecuterProgramme("isql-fb", {"-q", "-i", script}, EnvironnementSysdba()) != 0) {
    // Connections the test left open keep the database in use: cut them, then drop.
    Arreter();
    // A full shutdown refuses new connections too, so the database must be online again before the
    // second attempt can connect to it.
    Relancer();
    ExecuterProgramme("isql-fb", {"-q", "-i", script}, EnvironnementSysdba());
  }
  std::error_code ec;
  std::filesystem::remove(script, ec);
  // Normally the server has already deleted the file; this clears what a failed drop leaves
  // behind, and a missing file is no error.
  std::filesystem::remove(chemin_, ec);
}

std::string BaseTest::NomFirebird() const { return "127.0.0.1:" + chemin_.string(); }

DefinitionConnexion BaseTest::Definition() const {
  DefinitionConnexion d;
  d.sServeur = "127.0.0.1";
  d.sBase = chemin_.string();
  d.sMotDePasse = MotDePasseSysdba();
  return d;
}

void BaseTest::Configurer(TEnr_Interface& c) const {
  c.sIP_Base = "127.0.0.1";
  c.Alias_Q57 = chemin_.string();
  const auto cle = CleChiffrement();
  // Without an encryption key the password is stored in clear.
  c.MDP_Q57 = cle ? ChiffrerMotDePasse(MotDePasseSysdba(), *cle) : MotDePasseSysdba();
}

std::unique_ptr<soci::session> BaseTest::Ouvrir() const { return OuvrirSession(Definition()); }

void BaseTest::Executer(const std::vector<std::string>& instructions) const {
  auto sql = Ouvrir();
  // A statement that fails throws before the commit, so the list is not committed in part.
  sql->begin();
  for (const auto& i : instructions) *sql << i;
  sql->commit();
  FermerSession(std::move(sql));
}

void BaseTest::Arreter() const {
  // "-force 0" waits zero seconds before cutting the connections.
  const int code = ExecuterProgramme("gfix", {"-shut", "full", "-force", "0", NomFirebird()},
                                     EnvironnementSysdba());
  if (code != 0) throw std::runtime_error("gfix -shut a échoué");
}

void BaseTest::Relancer() const {
  const int code =
      ExecuterProgramme("gfix", {"-online", "normal", NomFirebird()}, EnvironnementSysdba());
  if (code != 0) throw std::runtime_error("gfix -online a échoué");
}

// One slot for every suite derived from SuiteBase. GoogleTest runs suites one after another, and
// TearDownTestSuite drops the database before the next suite makes its own.
std::unique_ptr<BaseTest> SuiteBase::base_;

void SuiteBase::CreerBase(OptionsBase options) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_suite();
  base_ = std::make_unique<BaseTest>(info ? info->name() : "suite", std::move(options));
}

void SuiteBase::TearDownTestSuite() { base_.reset(); }

void SuiteBase::SetUp() {
  ASSERT_TRUE(base_) << "la base de la suite n'a pas été créée";
  // The former TEMP is kept, along with whether it existed at all, so that TearDown can tell
  // restoring a value from unsetting the variable.
  if (const char* t = std::getenv("TEMP")) {
    avaitTemp_ = true;
    tempAvant_ = t;
  }
  std::string modele = (std::filesystem::temp_directory_path() / "valdrix-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in the string's own buffer, hence the modifiable
  // string.
  ASSERT_NE(::mkdtemp(modele.data()), nullptr);
  temp_ = modele;
  ::setenv("TEMP", temp_.c_str(), 1);

  Traductions().RemplirIntegres();
  TEnr_Interface& c = ConfigInterface();
  // The configuration outlives the test, so it is reset first. Configurer must come after, or the
  // reset would wipe the server, alias and password it sets.
  c = TEnr_Interface{};
  c.MDP_Q57 = MDP_Q57_PAR_DEFAUT;
  c.sIP_Interne = "127.0.0.1";
  c.sCheminTemporaire = temp_.string() + "/";
  base_->Configurer(c);
  ListeCentre().clear();
  ListeMateriel().clear();
}

void SuiteBase::TearDown() {
  ListeCentre().clear();
  ListeMateriel().clear();
  if (avaitTemp_) {
    ::setenv("TEMP", tempAvant_.c_str(), 1);
  } else {
    ::unsetenv("TEMP");
  }
  std::error_code ec;
  // temp_ stays empty when SetUp stopped before making the folder; GoogleTest still calls TearDown
  // then, and there is nothing to delete.
  if (!temp_.empty()) std::filesystem::remove_all(temp_, ec);
}

std::string SuiteBase::JournalErreurs() const {
  // The file name is worked out from the current time at the call, so this reads the log of the
  // moment it is called.
  return LireFichier(temp_ / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
}

}  // namespace valdrix::test
