#pragma once
// One running server per user: a lock file held for the life of the process, and a local socket
// on which a second start knocks so the running instance shows its console.

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace valdrix {

class VerrouInstance {
 public:
  VerrouInstance(int fd, std::filesystem::path socket);
  ~VerrouInstance();
  VerrouInstance(const VerrouInstance&) = delete;
  VerrouInstance& operator=(const VerrouInstance&) = delete;
  const std::filesystem::path& Socket() const { return socket_; }

 private:
  int fd_;
  std::filesystem::path socket_;
};

// Folder of the lock file and the socket: $XDG_RUNTIME_DIR, else the temporary folder;
// machine-wide: /run/lock when writable, else the temporary folder.
std::filesystem::path DossierExecution(bool bGlobal);

// The lock of `nom`, or none when another process holds it; then, unless `bTest`, the other
// instance is asked over its socket to show the window titled `titre`.
std::unique_ptr<VerrouInstance> InstanceUnique(const std::string& titre, const std::string& nom,
                                               bool bTest, bool bGlobal);

// Listens on the instance's socket and calls `montrer` (on `ioc`) for every knock.
class EcouteReveil {
 public:
  EcouteReveil(boost::asio::io_context& ioc, const std::filesystem::path& socket,
               std::function<void()> montrer);

 private:
  void Accepter();
  boost::asio::local::stream_protocol::acceptor accepteur_;
  std::function<void()> montrer_;
};

}  // namespace valdrix
