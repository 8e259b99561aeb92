#pragma once
// The HTTP server on Boost.Beast. Connections live on the network threads, one strand each;
// a complete request goes to the request workers, which run the front (and with it the
// application sessions and their database calls) and post the answer back. A slow command of
// one browser never holds up another.

#include "http/applications.hpp"
#include "http/session_lists.hpp"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace valdrix {

// Every limit of the server, in one place.
struct LimitesHttp {
  std::uint64_t iTailleCorpsMax = 8 * 1024 * 1024;  // bigger bodies are refused with 413
  std::uint32_t iTailleEnteteMax = 16 * 1024;       // bigger headers are refused with 431
  // A request's header must be complete this long after the connection became idle: slow
  // clients and forgotten keep-alive connections are closed.
  std::chrono::milliseconds delaiEntete{20000};
  std::chrono::milliseconds delaiCorps{60000};     // then its body
  std::chrono::milliseconds delaiEcriture{30000};  // each piece of an answer must be taken
  std::size_t iConnexionsMax = 2000;               // beyond, new connections are closed at once
  std::size_t iTravailleurs = 16;                  // workers of a server that has its own
};

class PoolTravail;

class TServeurHttp final : public IServeurHttp {
 public:
  // Requests run on the program's workers.
  TServeurHttp(boost::asio::io_context& reseau, PoolTravail& travail, LimitesHttp limites = {});
  // A server with workers of its own (`limites.iTravailleurs`): tests and benchmarks.
  explicit TServeurHttp(boost::asio::io_context& reseau, LimitesHttp limites = {});
  ~TServeurHttp() override;

  // Listens on every local IPv4 address; port 0 takes a free port (see Port).
  void Activer(int port) override;
  void Desactiver() override;
  bool EstActif() const override;
  void LibererSessions() override;
  void PurgerSessionsInactives() override;
  CompteSessions ActualiserSessions() override;
  void AbonnerCompte(std::function<void(const CompteSessions&)> surCompte) override;

  // The session lists, where the applications register their factories and the database
  // events find the sessions to notify.
  TListesSessions& Sessions();
  // The port listened on; 0 when not listening.
  std::uint16_t Port() const;
  // Open connections (for the console and tests).
  std::size_t NombreConnexions() const;

  struct Etat;
  class Connexion;

 private:
  std::shared_ptr<Etat> etat_;
};

}  // namespace valdrix
