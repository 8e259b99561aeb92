#pragma once
// The link to a body-composition analyser on a serial port: one worker per measurement opens the
// port, tells the analyser who stands on it, follows its status until the measurement is done,
// asks for the results, stores them for the member, then locks the analyser again.
//
// Threads: each worker runs on a thread of its own with its own io_context; the received bytes
// and both timers are handled only inside the dialogue's pauses, on that thread. The registry
// below is shared by every thread and guarded by its mutex. A port is held by one worker at a
// time: the open is exclusive (TIOCEXCL) and guarded in this process too, since the exclusive
// mode does not hold against a privileged process.

#include "fitness/inbody_frames.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace valdrix {

// Every wait of the dialogue, in one place: tests shorten them.
struct TDelaisInBody {
  std::chrono::milliseconds attente{500};     // after a status request, a lock release, the client data
  std::chrono::milliseconds mesure{250};      // between status requests while measuring
  std::chrono::milliseconds resultats{1000};  // between checks while the results are awaited
  std::chrono::milliseconds analyse{500};     // from a frame's end to its analysis
  std::chrono::milliseconds general{300000};  // from the results request to giving up on them
};
// Status requests before the analyser is given up (about a minute at the usual delays).
constexpr int APPELS_INBODY_MAX = 120;

// How a measurement ended, as the kiosk is told.
enum class FinTestInBody {
  Enregistree,      // the results are stored
  NonEnregistree,   // results came but were not stored (database error, model without mapping)
  Annulee,          // the analyser reported "4" while measuring
  DelaiDepasse,     // the analyser never asked for the client's data
  SansResultats,    // the results never came
  Verrouillee,      // the analyser locked itself after the results request
  ErreurPort,       // the port could not be opened, or the line failed
  Arretee,          // the server stopped
};
const char* TexteFinTestInBody(FinTestInBody fin);

// The device path of a port number: [Valdrix] PortSerie<N>, else /dev/ttyS<N-1>.
std::filesystem::path CheminPortSerie(std::int32_t iNumeroPort);

class TThread_MachineINBODY {
 public:
  TThread_MachineINBODY(TEnr_MachineINBODY uneMachine, TDelaisInBody delais, std::filesystem::path port);
  ~TThread_MachineINBODY();
  TThread_MachineINBODY(const TThread_MachineINBODY&) = delete;
  TThread_MachineINBODY& operator=(const TThread_MachineINBODY&) = delete;

  // The whole dialogue, on the calling thread; `arret` ends it at the next pause.
  FinTestInBody Execute(std::stop_token arret);

 private:
  bool OuvrirPort();
  FinTestInBody Dialoguer();
  void EnvoyerTrame(std::string_view contenu);
  void EnvoyerOctets(const std::string& octets);
  // Runs the received bytes and the timers for `duree`, or less when the worker must stop.
  void Pause(std::chrono::milliseconds duree);
  void Lire();
  void comINBODYTriggerAvail(std::size_t nombre);
  void timAnalyseSTXTimer();
  void timGeneralTimer();
  void AnalyserTrame();
  void TraiterTrame(const std::string& trame);
  bool Arreter() const { return arret_.stop_requested(); }

  TEnr_MachineINBODY FMachineLocale;
  const TDelaisInBody delais_;
  const std::filesystem::path chemin_;
  boost::asio::io_context ioc_;
  boost::asio::serial_port comINBODY;
  boost::asio::steady_timer timAnalyseSTX;
  boost::asio::steady_timer timGeneral;
  bool bAnalyseArmee_ = false;
  std::array<char, 512> lecture_{};
  TReceptionInBody reception_;
  char sStatusBalance = 0;
  bool bFinDemandee_ = false;  // the thread's own end request (decoding, general timer)
  std::optional<FinTestInBody> finResultats_;
  std::optional<std::string> ligneFermee_;  // why the line stopped delivering bytes
  std::stop_token arret_;
  std::string sPortTenu_;  // the path this worker holds in the process's guard
};

// The measurements under way, each on its own worker thread.
class TTestsInBody {
 public:
  using SurFin = std::function<void(FinTestInBody)>;
  explicit TTestsInBody(TDelaisInBody delais = {});
  // Ends the running workers and waits for them.
  ~TTestsInBody();
  TTestsInBody(const TTestsInBody&) = delete;
  TTestsInBody& operator=(const TTestsInBody&) = delete;

  // Starts a worker for `machine`; false, with nothing started, while a measurement of this
  // registry runs on the same port. `surFin` runs on the worker's thread when it ends.
  bool Lancer(const TEnr_MachineINBODY& machine, SurFin surFin = nullptr);
  // Ends every running worker and waits for them; later starts work again.
  void ArreterTout();
  std::size_t NombreEnCours() const;

 private:
  struct Travail {
    std::int32_t iNumeroPort = 0;
    std::atomic<bool> fini{false};
    std::jthread thread;
  };
  // Joins the workers that ended; under the lock.
  void Nettoyer();

  const TDelaisInBody delais_;
  mutable std::mutex verrou_;  // guards travaux_
  std::list<std::unique_ptr<Travail>> travaux_;
};

// The process's measurements; the server ends them when its interfaces stop.
TTestsInBody& TestsInBody();

}  // namespace valdrix
