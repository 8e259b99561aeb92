#pragma once
// The five browser applications the server carries: who they are (for the session counts, the
// console's list and its test buttons), and what the life cycle asks of the HTTP front that
// serves them. How each one is routed and served is its descriptor's business
// (http/application_descriptor.hpp).

#include "base/date_time.hpp"

#include <array>
#include <functional>

namespace valdrix {

// The five browser applications, in the order the console lists them.
enum class Application : int { Borne = 0, Acces = 1, ServeurWeb = 2, Planning = 3, Abonnement = 4 };
constexpr int NOMBRE_APPLICATIONS = 5;
// Lower-case path of an application ("/application/borne"...).
const char* CheminApplication(Application a);

using CompteSessions = std::array<int, NOMBRE_APPLICATIONS>;
// Translated names of the applications, by application.
inline constexpr std::array<int, NOMBRE_APPLICATIONS> TEXTE_APPLICATION = {304, 5766, 4008, 5793, 5798};

// What a session's push channel last saw, for the idle purge: a session with a listening
// browser is never idle.
struct ActivitePoussee {
  bool bClientConnecte = false;
  DateHeure derniere;  // the last arrival or departure of a client; zero when none came
};

// What the life cycle asks of the HTTP front.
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

}  // namespace valdrix
