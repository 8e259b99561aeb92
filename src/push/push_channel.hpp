#pragma once
// The push channel of a kiosk, instant-planning or planning-TV session: a websocket server of
// its own, on a port of its own, that sends text messages to every browser connected to it.
// Browsers are told of events they did not ask for (a card at the reader, a booking made
// elsewhere); what they send back is read only to keep the connection alive, then dropped.
// Only the club's network is served: a connection from any other address is closed at once.
//
// Threads: the listener and every client live on the network io_context, each on its own strand.
// Activer, Desactiver, EnvoyerATous and the counts may be called from any thread. A message is
// shared by all clients; each client queues it and keeps one write in flight, so a slow browser
// never holds up the others.

#include "base/system.hpp"
#include "http/applications.hpp"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace valdrix {

// Every limit of the channel, in one place.
struct LimitesWebSocket {
  // A client with more unsent messages than this has stopped reading: it is cut. Bursts (a
  // planning TV fed many changes at once) stay well below it.
  std::size_t iMessagesEnAttenteMax = 1000;
  // Browsers have nothing to say here; a bigger message ends the connection.
  std::size_t iTailleMessageRecuMax = 4096;
  std::chrono::milliseconds delaiPoignee{10000};     // the opening handshake
  // A silent client is pinged after half of this and cut after all of it without an answer, so
  // a kiosk unplugged from the network does not stay counted as listening.
  std::chrono::milliseconds delaiInactivite{30000};
  // Who may listen: the club's network (tests of callers from outside narrow it, since loopback
  // cannot give an outside address).
  std::function<bool(std::string_view adresse)> reseauClub = [](std::string_view a) { return EstAdresseDuClub(a); };
};

// What a failed bind says first. The planning TV skips these in its log: with a hundred ports to
// try, taken ones are expected.
inline constexpr const char* MESSAGE_PORT_PRIS = "Impossible de lier le socket.";

class TServeurWebSocket {
 public:
  explicit TServeurWebSocket(boost::asio::io_context& reseau, LimitesWebSocket limites = {});
  // Deactivates: the port is free again when the destructor returns.
  ~TServeurWebSocket();
  TServeurWebSocket(const TServeurWebSocket&) = delete;
  TServeurWebSocket& operator=(const TServeurWebSocket&) = delete;

  // Listens on `port` on every local IPv4 address (an active server is deactivated first).
  // Throws std::runtime_error with the reason when the port cannot be opened; a port in use
  // gives a message starting with MESSAGE_PORT_PRIS.
  void Activer(int port);
  // Closes the port and the connections of every client.
  void Desactiver();
  bool Actif() const;
  // The port listened on; 0 when inactive.
  int Port() const;
  // Clients whose handshake is done, counted under the client list's lock.
  std::size_t NombreClients() const;
  ActivitePoussee Activite() const;
  // Queues one text message for every connected client. Returns how many it was queued for.
  std::size_t EnvoyerATous(std::string message);

  struct Etat;

 private:
  std::shared_ptr<Etat> etat_;
};

// The port search of a session: the server is opened on `iPort`, and on each failure (written to
// `journaliser` with its reason) on the next port, up to `iPort + limite`. Returns the port
// opened; 0 when none could be, or when `iPort` is 0 (a session that found no port keeps none).
int OuvrirPortWebSocket(TServeurWebSocket& serveur, int iPort, int limite,
                        const std::function<void(const std::string& message)>& journaliser);

}  // namespace valdrix
