#pragma once
// The life cycle of the server: start two seconds after launch, stop, the general timer, the
// event watchdog and the optional daily restart at 3:00. Everything here runs on the core
// executor; the operator front and the signal handlers post their commands to it.

#include "host/interfaces.hpp"
#include "host/udp_discovery.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace valdrix {

struct DelaisServeur {
  std::chrono::milliseconds demarrage{2000};
  std::chrono::milliseconds general{1800000};
  std::chrono::milliseconds pauseArret{5000};       // daily restart: after the stop
  std::chrono::milliseconds pauseRedemarrage{10000};  // daily restart: after the start
  std::chrono::milliseconds pauseEvenements{1000};  // watchdog: between stop and start
  std::chrono::minutes evenementsAnciens{15};
  std::uint16_t portDecouverte = 8888;
};

// What the log adds when the HTTP port is below 1024 and the system refused it: how to get the
// right (the installed service) or to do without it.
std::string TexteRefusPortPrivilegie(int port);

// Seconds from `maintenant` (local time) to the next 3:00: today when before 3:00, else tomorrow.
long SecondesJusquaTroisHeures(std::time_t maintenant);

struct DependancesServeur {
  IParametres* parametres = nullptr;
  IServeurHttp* http = nullptr;
  IEvenements* evenements = nullptr;
  IFaceOperateur* face = nullptr;
  // Where the UDP discovery listener lives (the network I/O context).
  boost::asio::io_context* reseau = nullptr;
};

class TServeurValdrix {
 public:
  using Horloge = std::function<std::time_t()>;

  TServeurValdrix(boost::asio::io_context& coeur, DependancesServeur dependances,
                  DelaisServeur delais = {}, Horloge horloge = nullptr);
  ~TServeurValdrix();

  // Arms the start timer (the first start, two seconds after the console appears).
  void Lancer();
  void DemarrerInterface(bool manuel);
  void ArreterInterface();
  // Closing: stop, events off, database closed, errors ignored.
  void Fermer();

  // The two boxes of the console. Both re-arm the daily restart from the first one's state.
  void DefinirRedemarrage(bool coche);
  void DefinirUnEcran(bool coche);
  bool UnEcran() const { return unEcran_; }
  bool RedemarrageArme() const { return resetArme_; }
  std::chrono::seconds DelaiRedemarrage() const { return delaiReset_; }

  // Test buttons: open an application's page in the browser, normal or kiosk mode.
  void OuvrirTest(Application application, bool externe, bool kiosque);
  // "?" and the display switch: whether "Ecran 2" should be enabled now.
  void RafraichirEcrans();

  bool EstDemarre() const { return demarre_; }
  const EtatConsole& Etat() const { return etat_; }

  // The general timer's work, callable directly (tests, the console).
  void TickGeneral();

 private:
  void ArmerGeneral();
  void ArmerRedemarrage();
  void RedemarrageQuotidien();
  void MontrerEtat();
  void LancementAutomatiqueBorne();
  void OuvrirNavigateur(const std::string& adresse, bool kiosque);

  boost::asio::io_context& coeur_;
  DependancesServeur d_;
  DelaisServeur delais_;
  Horloge horloge_;

  boost::asio::steady_timer timDemarrage_;
  boost::asio::steady_timer timGeneral_;
  boost::asio::steady_timer timReset_;
  // The daily restart's pauses run on a timer of their own, so that ticking a box meanwhile,
  // which re-arms `timReset_`, never cancels the start that follows the stop.
  boost::asio::steady_timer timPauseReset_;
  boost::asio::steady_timer timPause_;
  std::unique_ptr<DecouverteUdp> udp_;

  EtatConsole etat_;
  bool demarre_ = false;
  bool redemarrer_ = false;
  bool unEcran_ = false;
  bool resetArme_ = false;
  std::chrono::seconds delaiReset_{0};
};

}  // namespace valdrix
