/*
 * Keeps one instance running per lock name through a file lock, and lets a later start wake the
 * first. A start tries the lock without waiting; the winner keeps the descriptor open, and a
 * refused start sends one line to the winner's socket. The listener must be created after the lock
 * is won, because it deletes the socket file it finds. The kernel drops the lock when the process
 * ends, so a leftover lock file blocks nobody.
 */
#include "base/single_instance.hpp"

#include "base/paths.hpp"

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace valdrix {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

VerrouInstance::VerrouInstance(int fd, std::filesystem::path socket)
    : fd_(fd), socket_(std::move(socket)) {}

VerrouInstance::~VerrouInstance() {
  // The socket file goes first, while the lock is still held: after the release, another start may
  // have put its own socket there.
  std::error_code ec;
  std::filesystem::remove(socket_, ec);
  ::close(fd_);
}

std::filesystem::path DossierExecution(bool bGlobal) {
  if (bGlobal) {
    if (::access("/run/lock", W_OK) == 0) return "/run/lock";
    return DossierTempSysteme();
  }
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return xdg;
  return DossierTempSysteme();
}

namespace {

void Frapper(const std::filesystem::path& socket, const std::string& titre) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, socket.c_str(), sizeof adresse.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0) {
    const std::string message = "SHOW " + titre + "\n";
    // With MSG_NOSIGNAL, a peer that has already closed makes send fail instead of raising
    // SIGPIPE.
    [[maybe_unused]] const auto n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
  }
  ::close(fd);
}

}  // namespace

std::unique_ptr<VerrouInstance> InstanceUnique(const std::string& titre, const std::string& nom,
                                               bool bTest, bool bGlobal) {
  const auto dossier = DossierExecution(bGlobal);
  // The user id keeps users apart when the folder is the shared temporary one.
  const std::string base = bGlobal ? nom : nom + "-" + std::to_string(::getuid());
  const auto fichier = dossier / (base + ".lock");
  const auto socket = dossier / (base + ".sock");

  const int fd = ::open(fichier.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (!bTest) Frapper(socket, titre);
    return nullptr;
  }
  if (bTest) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<VerrouInstance>(fd, socket);
}

EcouteReveil::EcouteReveil(asio::io_context& ioc, const std::filesystem::path& socket,
                           std::function<void()> montrer)
    : accepteur_(ioc), montrer_(std::move(montrer)) {
  // We hold the lock, so a socket file left there is a dead instance's.
  std::error_code ec;
  std::filesystem::remove(socket, ec);
  accepteur_.open(local());
  accepteur_.bind(local::endpoint(socket.string()));
  accepteur_.listen();
  Accepter();
}

void EcouteReveil::Accepter() {
  accepteur_.async_accept([this](boost::system::error_code ec, local::socket client) {
    if (ec) return;
    auto flux = std::make_shared<local::socket>(std::move(client));
    // The callback's copies of both pointers keep socket and buffer alive until the read ends; 256
    // bytes without a line feed end it with an error and no call.
    auto tampon = std::make_shared<asio::streambuf>(256);
    asio::async_read_until(*flux, *tampon, '\n',
                           [this, flux, tampon](boost::system::error_code ec2, std::size_t) {
                             if (!ec2) montrer_();
                           });
    // Accepting again at once, so a client that sends nothing does not hold up the next.
    Accepter();
  });
}

}  // namespace valdrix
