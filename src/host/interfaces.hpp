#pragma once
// What the start-up sequence needs of the subsystems it starts: the database parameters, the
// HTTP front with its session lists, the database events, and the operator front that shows it
// all. Each is filled in by its own subsystem; the start-up only orders them.

#include "host/date_time.hpp"

#include <array>
#include <functional>
#include <string>

namespace valdrix {

// The five browser applications, in the order the console lists them.
enum class Application : int { Borne = 0, Acces = 1, ServeurWeb = 2, Planning = 3, Abonnement = 4 };
constexpr int NOMBRE_APPLICATIONS = 5;
// Lower-case path of an application ("/application/borne"...).
const char* CheminApplication(Application a);

using CompteSessions = std::array<int, NOMBRE_APPLICATIONS>;
// Translated names of the applications, by application.
inline constexpr std::array<int, NOMBRE_APPLICATIONS> TEXTE_APPLICATION = {304, 5766, 4008, 5793, 5798};

struct ResultatParametres {
  bool bSucces = false;
  std::string sRaison;  // the reason shown after "Impossible d'ouvrir la base de données."
};

class IParametres {
 public:
  virtual ~IParametres() = default;
  // Identifies centre, station and server row, loads the process-wide lists.
  virtual ResultatParametres InitialiserParametre() = 0;
  // Empties the process-wide lists that a start filled (kiosk catalogue).
  virtual void ViderListes() = 0;
};

class IServeurHttp {
 public:
  virtual ~IServeurHttp() = default;
  // Drops every binding and listens on `port`; throws std::exception with the reason on failure.
  virtual void Activer(int port) = 0;
  virtual void Desactiver() = 0;
  virtual bool EstActif() const = 0;
  virtual void LibererSessions() = 0;
  virtual void PurgerSessionsInactives() = 0;
  virtual CompteSessions ActualiserSessions() = 0;
  // Called from any thread whenever the number of live sessions changes.
  virtual void AbonnerCompte(std::function<void(const CompteSessions&)> /*surCompte*/) {}
};

class IEvenements {
 public:
  virtual ~IEvenements() = default;
  virtual bool ActiverEvent() = 0;
  virtual void DesactiverEvent() = 0;
  virtual DateHeure DernierEvent() const = 0;
  virtual void DeconnecterBase() = 0;
};

struct EtatConsole {
  bool bDemarrer = true;   // start button enabled
  bool bArreter = false;   // stop button enabled
  bool bTests = false;     // the four test buttons enabled
  bool bEcran2 = false;    // "Ecran 2" enabled
};

// The operator front: the Qt console, or the terminal when headless. The core calls it from the
// core thread; an implementation that owns another thread posts to it.
class IFaceOperateur {
 public:
  virtual ~IFaceOperateur() = default;
  virtual void MontrerEtat(const EtatConsole& etat) = 0;
  virtual void MontrerSessions(const CompteSessions& compte) = 0;
  // Number of monitors of the machine; 0 when headless. Safe from any thread.
  virtual int NombreEcrans() const = 0;
  virtual void Minimiser() = 0;
  // Brings the console to the front (a second start of the program knocked).
  virtual void Montrer() = 0;
  // The video display on the second monitor.
  virtual void AfficherEcranVideo() = 0;
  virtual void LibererEcranVideo() = 0;
};

}  // namespace valdrix
