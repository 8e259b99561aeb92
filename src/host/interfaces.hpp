#pragma once
// What the start-up sequence needs of the subsystems it starts: the database parameters, the
// HTTP front with its session lists, the database events, and the operator front that shows it
// all. Each is filled in by its own subsystem; the start-up only orders them.

#include "base/date_time.hpp"
#include "http/applications.hpp"

#include <array>
#include <functional>
#include <string>

namespace valdrix {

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
