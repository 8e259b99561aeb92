#pragma once
// The server process assembled: the core executor, the network threads, the subsystems and the
// life cycle. The headless main and the Qt console drive it the same way.

#include "base/single_instance.hpp"
#include "base/worker_pool.hpp"
#include "host/interfaces.hpp"
#include "host/server.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace valdrix {

// The start steps of the program entry that come before any window: configuration, then
// translations and the console log lines that follow them.
void PreparerProgramme();

// The subsystems the life cycle starts and stops. Missing ones are replaced by stand-ins that
// make a start fail the way an unreachable database does.
struct SousSystemes {
  std::unique_ptr<IParametres> parametres;
  std::unique_ptr<IServeurHttp> http;
  std::unique_ptr<IEvenements> evenements;
};

// What the subsystems are built with: the core executor, the network threads and the workers
// that requests, database events and long jobs share.
struct ContexteProgramme {
  boost::asio::io_context& coeur;
  boost::asio::io_context& reseau;
  PoolTravail& travail;
};

class Programme {
 public:
  // Workers of the program: sixteen blocking jobs at once (requests, events, documents).
  static constexpr std::size_t NOMBRE_TRAVAILLEURS = 16;

  // `fabrique` builds the subsystems once the executors exist (they may need them).
  using Fabrique = std::function<SousSystemes(const ContexteProgramme& contexte)>;
  explicit Programme(const Fabrique& fabrique = nullptr);
  ~Programme();

  boost::asio::io_context& Coeur() { return coeur_; }
  boost::asio::io_context& Reseau() { return reseau_; }
  PoolTravail& Travail() { return travail_; }
  TServeurValdrix& Serveur() { return *serveur_; }

  // Wires the operator front and arms the first start. Call once, before ExecuterCoeur.
  void Preparer(IFaceOperateur& face, DelaisServeur delais = {});
  // Runs the core executor on the calling thread until Quitter.
  void ExecuterCoeur();
  // Closes the server (stop, events, database) on the core thread, then ends ExecuterCoeur.
  void Quitter();

 private:
  boost::asio::io_context coeur_;
  boost::asio::io_context reseau_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> travailCoeur_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> travailReseau_;
  std::vector<std::thread> threadsReseau_;
  PoolTravail travail_{NOMBRE_TRAVAILLEURS};

  std::unique_ptr<IParametres> parametres_;
  std::unique_ptr<IServeurHttp> http_;
  std::unique_ptr<IEvenements> evenements_;
  std::unique_ptr<TServeurValdrix> serveur_;
};

}  // namespace valdrix
