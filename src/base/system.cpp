/*
 * Wraps the Linux process, PATH and network calls that the server host needs. Programs are started
 * through LancerProgramme, which forks twice and learns from a pipe whether RemplacerParProgramme
 * managed to exec; ExecuterAdministrateur and OuvrirAvecProgrammeParDefaut both end there. Lookup
 * of a program walks PATH, termination walks /proc, and the address functions combine name
 * resolution with the list of interfaces. Nothing is kept between calls.
 */
#include "base/system.hpp"

#include "base/build_info.hpp"
#include "base/paths.hpp"

#include <boost/algorithm/string/predicate.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace valdrix {

bool LancerProgramme(const std::filesystem::path& programme, const std::vector<std::string>& args) {
  // The pipe tells whether exec succeeded: it closes on exec and carries errno otherwise.
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(tube[0]);
    ::close(tube[1]);
    return false;
  }
  if (pid == 0) {
    // Double fork: the program is reparented to init and never becomes our zombie.
    ::setsid();
    const pid_t petit = ::fork();
    // The middle process exits at once, so the parent's waitpid is short and its status tells only
    // whether the second fork worked, not how the program fares.
    if (petit != 0) ::_exit(petit < 0 ? 1 : 0);
    RemplacerParProgramme(programme, args, tube[1]);
  }
  ::close(tube[1]);
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  int erreur = 0;
  // Blocks until every write end is closed: the parent's just above, the middle process's at its
  // exit, the grandchild's at a successful exec. Reading 0 bytes therefore means the program
  // started; a failed exec delivers the bytes of its errno instead. Keeping our own write end open
  // would make this wait for ever.
  const auto lu = ::read(tube[0], &erreur, sizeof erreur);
  ::close(tube[0]);
  return WIFEXITED(statut) && WEXITSTATUS(statut) == 0 && lu == 0;
}

void RemplacerParProgramme(const std::filesystem::path& programme, const std::vector<std::string>& args,
                           int tubeErreur) {
  std::vector<std::string> copie;
  copie.push_back(programme.string());
  copie.insert(copie.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `copie`, which must be complete before this loop and
  // must not grow after it.
  for (auto& a : copie) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(programme.c_str(), argv.data());
  // Saved first, because the write below may change errno.
  const int erreur = errno;
  [[maybe_unused]] const auto n = ::write(tubeErreur, &erreur, sizeof erreur);
  ::_exit(127);
}

bool EstProgrammeAbsoluExecutable(const std::filesystem::path& programme) {
  if (!programme.is_absolute()) return false;
  std::error_code ec;
  // The regular-file test matters because a directory also passes X_OK, where the bit means
  // permission to enter it.
  return std::filesystem::is_regular_file(programme, ec) && ::access(programme.c_str(), X_OK) == 0;
}

bool ExecuterAdministrateur(const std::filesystem::path& programme,
                            const std::vector<std::string>& args) {
  return LancerProgramme(programme, args);
}

bool OuvrirAvecProgrammeParDefaut(const std::string& adresse) {
  const std::string ouvreur = TrouverDansPath("xdg-open");
  if (ouvreur.empty()) return false;
  return LancerProgramme(ouvreur, {adresse});
}

void Attendre(std::chrono::milliseconds duree) { std::this_thread::sleep_for(duree); }

std::string TrouverDansPath(std::string_view programme) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view reste(path);
  while (!reste.empty()) {
    const auto fin = reste.find(':');
    // For the last entry `fin` is npos, so substr takes all that remains: "/usr/bin:/bin" gives
    // "/usr/bin", then "/bin".
    const std::string_view dossier = reste.substr(0, fin);
    reste = fin == std::string_view::npos ? std::string_view{} : reste.substr(fin + 1);
    // Shells read an empty entry as the current directory; here it is skipped.
    if (dossier.empty()) continue;
    const auto candidat = std::filesystem::path(dossier) / programme;
    if (::access(candidat.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidat))
      return candidat.string();
  }
  return {};
}

std::string CheminChrome() {
  // The order is the preference: the first name found on PATH wins.
  for (const char* nom : {"chromium", "google-chrome", "chrome"}) {
    if (auto chemin = TrouverDansPath(nom); !chemin.empty()) return chemin;
  }
  return {};
}

bool ArreterProcessus(const std::string& nom) {
  bool resultat = false;
  const pid_t moi = ::getpid();
  std::error_code ec;
  for (const auto& entree : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pidTexte = entree.path().filename().string();
    // Only the all-digit entries of /proc are processes.
    if (pidTexte.empty() || pidTexte.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidTexte));
    if (pid == moi) continue;
    std::error_code ecExe;
    const auto exe = std::filesystem::read_symlink(entree.path() / "exe", ecExe);
    // The link cannot be read for kernel threads, nor for processes we lack the rights to inspect
    // or that have just ended; they are passed over.
    if (ecExe) continue;
    if (boost::iequals(exe.filename().string(), nom) || boost::iequals(exe.string(), nom)) {
      resultat = ::kill(pid, SIGTERM) == 0;
    }
  }
  return resultat;
}

std::string VersionProgramme() { return VALDRIX_VERSION_COMPLETE; }
int NumeroBuild() { return VALDRIX_NUMERO_BUILD; }
std::int64_t SecondesCompilation() { return VALDRIX_SECONDES_COMPILATION; }
DateHeure DateCompilation() { return DateHeure::DepuisSecondesUnix(SecondesCompilation()); }

std::string VersionFichier(const std::filesystem::path& fichier) {
  std::error_code ec;
  const auto moi = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Compares the files themselves, not their paths, so a link to our executable matches too. A
  // missing file sets `ec` and gets the zero version.
  if (!ec && std::filesystem::equivalent(fichier, moi, ec) && !ec) return VersionProgramme();
  return "0.0.0.0";
}

std::string NomOrdinateur() {
  // The last byte stays out of gethostname's reach, so the name is terminated even when it is
  // truncated.
  char nom[257] = {};
  if (::gethostname(nom, sizeof nom - 1) != 0) return {};
  return nom;
}

namespace {

// The IPv4 addresses of this machine's interfaces, loopback included.
std::vector<std::string> AdressesInterfaces() {
  std::vector<std::string> adresses;
  ifaddrs* liste = nullptr;
  if (::getifaddrs(&liste) != 0) return adresses;
  for (auto* i = liste; i; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    char texte[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a->sin_addr, texte, sizeof texte);
    adresses.emplace_back(texte);
  }
  ::freeifaddrs(liste);
  return adresses;
}

std::string PremiereAdresseInterface() {
  for (const std::string& a : AdressesInterfaces()) {
    if (!boost::starts_with(a, "127.")) return a;
  }
  return {};
}

}  // namespace

std::string AdresseIPLocale(const std::string& nom) {
  const std::string hote = nom.empty() ? NomOrdinateur() : nom;
  addrinfo indices{};
  // Restricting the answer to IPv4 is what makes the cast to sockaddr_in below valid.
  indices.ai_family = AF_INET;
  addrinfo* reponse = nullptr;
  std::string adresse;
  if (::getaddrinfo(hote.c_str(), nullptr, &indices, &reponse) == 0 && reponse) {
    char texte[INET_ADDRSTRLEN] = {};
    const auto* a = reinterpret_cast<const sockaddr_in*>(reponse->ai_addr);
    ::inet_ntop(AF_INET, &a->sin_addr, texte, sizeof texte);
    adresse = texte;
    ::freeaddrinfo(reponse);
  }
  if (nom.empty() && (adresse.empty() || boost::starts_with(adresse, "127."))) {
    if (auto interface = PremiereAdresseInterface(); !interface.empty()) adresse = interface;
  }
  return adresse.empty() ? "127.0.0.1" : adresse;
}

bool EstAdresseLocale(std::string_view adresse) {
  return adresse == "127.0.0.1" || boost::starts_with(adresse, "10.") ||
         boost::starts_with(adresse, "192.168") || boost::starts_with(adresse, "172.");
}

bool EstAdresseDuClub(std::string_view adresse) {
  if (EstAdresseLocale(adresse) || boost::starts_with(adresse, "127.")) return true;
  // Interfaces come and go (a lease renewed): asked again at each call, which only callers
  // outside the private ranges pay.
  const auto propres = AdressesInterfaces();
  return std::find(propres.begin(), propres.end(), adresse) != propres.end();
}

}  // namespace valdrix
