#include "video/video_players.hpp"

#include "base/paths.hpp"
#include "base/system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace valdrix {

TProcessusLecteur::~TProcessusLecteur() { Terminer(); }

bool TProcessusLecteur::Lancer(const std::filesystem::path& programme,
                               const std::vector<std::string>& args) {
  Terminer();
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
    // Its own process group, so that ending it also ends what it started itself.
    ::setpgid(0, 0);
    // The players chatter on their terminal at every frame: not in the server's own output.
    const int nul = ::open("/dev/null", O_RDWR);
    if (nul >= 0) {
      ::dup2(nul, STDIN_FILENO);
      ::dup2(nul, STDOUT_FILENO);
      ::dup2(nul, STDERR_FILENO);
    }
    RemplacerParProgramme(programme, args, tube[1]);
  }
  ::close(tube[1]);
  int erreur = 0;
  ssize_t lu;
  do {
    lu = ::read(tube[0], &erreur, sizeof erreur);
  } while (lu < 0 && errno == EINTR);
  ::close(tube[0]);
  if (lu > 0) {
    ::waitpid(pid, nullptr, 0);
    return false;
  }
  pid_ = pid;
  return true;
}

bool TProcessusLecteur::EnCours() {
  if (pid_ <= 0) return false;
  const pid_t r = ::waitpid(pid_, nullptr, WNOHANG);
  if (r == 0) return true;
  pid_ = -1;
  return false;
}

void TProcessusLecteur::Terminer(int delaiMs) {
  if (!EnCours()) return;
  ::kill(-pid_, SIGTERM);
  ::kill(pid_, SIGTERM);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
  while (std::chrono::steady_clock::now() < limite) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::filesystem::path CheminFfplay() {
  const auto local = DossierProgramme() / "ffplay";
  if (::access(local.c_str(), X_OK) == 0 && !std::filesystem::is_directory(local)) return local;
  return TrouverDansPath("ffplay");
}

bool EcrireFichierPrive(const std::filesystem::path& fichier, const std::string& contenu) {
  const int fd =
      ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A file that existed keeps its mode through open: narrow it before writing the password.
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t ecrit = 0;
  while (ok && ecrit < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) ecrit += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace valdrix
