#pragma once
// What the front knows of a browser application: its URL prefix and bundle, the range of its
// command types, how its sessions are found and made, its push ports, its name in the log, and
// the paths it serves beyond its bundle (payment notification, documents, videos). The front
// reads descriptors only; each application fills its own in its folder, and the program's
// assembly registers them. An application that registered nothing keeps its base descriptor:
// its bundle is served, its commands are answered 116.

#include "http/applications.hpp"
#include "http/http_message.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

class ISessionApplication;
class ListeSessions;
class SessionsCookies;

// How a request finds its session.
enum class RechercheSession {
  // Kiosk, instant planning, planning TV: by the browser's address only, never by a value the
  // caller sends; a new session is known by that address and gets a push port.
  ParAdresse,
  // Contact form: by the request's identifier only; a request without a known one is a new
  // registration.
  ParIdentifiant,
  // Web space: the application finds its sessions itself (identifier, stored row, new one).
  Propre,
};

// What a factory gets: the slot the session will take, the identifier the front gives it
// (the client's address for kiosk, instant planning and planning TV; "" for the contact form),
// the port of its push channel (base + slot + 1, so a reused slot never takes a living session's
// port; 0 where there is none) and the client's address.
struct ContexteSession {
  int iSlot = -1;
  std::string idSession;
  int iPortWebSocket = 0;
  std::string sAdresseClient;
};

// A factory's result: the object (null: nothing is created) and the identifier it is found by
// (empty: the one of the context).
struct SessionCreee {
  std::shared_ptr<ISessionApplication> objet;
  std::string idSession;
};

using FabriqueSession = std::function<SessionCreee(const ContexteSession&)>;

// The slot of a request's session in the application's list (-1: none), for applications that
// find their sessions themselves.
using RecherchePropre =
    std::function<int(ListeSessions& liste, const std::string& idSession, const std::string& adresse)>;

// When the front tries a path of an application beyond its bundle.
enum class MomentRoute {
  // Before anything else, for every method, when the path contains `sMarque` (exact case).
  AvantTout,
  // GET and HEAD under the application's prefix, when its bundle has no such file: the route
  // gets the path after the prefix.
  ApresBundle,
  // GET and HEAD, after the working-folder files, when the path contains `sMarque`.
  ParChemin,
};

// What a route gets: the path (whole, or after the prefix for ApresBundle), the request, the
// answer to fill, and the application's sessions. True when the request is answered.
struct ContexteRoute {
  std::string_view chemin;
  const TRequeteHttp& requete;
  TReponseHttp& reponse;
  ListeSessions& sessions;
  // Finds the browser's session as the application's commands do, creating it when needed.
  std::function<int(const std::string& idSession, const std::string& adresse)> trouverSession;
};

struct RouteApplication {
  MomentRoute moment = MomentRoute::ParChemin;
  std::string sMarque;
  std::function<bool(const ContexteRoute&)> traiter;
};

// How the application's bundle is served.
struct EnvoiBundle {
  const char* sNom = "";               // the sender's name in the error log
  bool bRedirectionRelative = false;   // relative location, start page in the body
  bool bConditionnel = false;          // 304 to every conditional request
  bool bCookieBuild = false;           // keeps the program's build in the cookie session
  bool bModeleSiteEtTheme = false;     // "config.js" also gets the site and the theme
};

struct DescripteurApplication {
  Application application = Application::Borne;
  std::string sPrefixe;              // upper case, searched anywhere in the path: "/APPLICATION/BORNE"
  int iTypePremier = 0;              // its commands, after a type below 20000 was raised
  int iTypeDernier = -1;
  bool bCommandesSousPrefixe = false;  // its commands come only under its prefix (contact form)
  RechercheSession recherche = RechercheSession::ParAdresse;
  int iPortBase = 0;                 // push ports: base + number of slots; 0 for none
  bool bOuvrirCanal = false;         // `InitialiserSocket` right after creation
  bool bPurgerInactives = false;     // sessions idle for 30 minutes are freed
  // Anyone may make a session of a list found by identifier, one per request; past this many
  // the least recently used of those holding nobody go first (`ListeSessions::Alleger`). 0: no
  // limit.
  int iSessionsSansMembreMax = 0;
  // The devices of the club's own network only (kiosk, turnstile, TV): their commands, the files
  // that make their sessions and their push ports refuse every other caller, and their lists are
  // capped (`iSessionsMax` of the configuration).
  bool bReseauLocal = false;
  std::string sLibelle;              // the console's log of a new session
  EnvoiBundle envoi;
  FabriqueSession fabrique;          // empty: no session is ever made
  RecherchePropre recherchePropre;   // with RechercheSession::Propre
  std::vector<RouteApplication> routes;

  bool PrendType(int type) const { return type >= iTypePremier && type <= iTypeDernier; }
};

// The application's descriptor without factory nor routes: prefix, commands, lookup, push
// ports, name and bundle. The applications start from it.
DescripteurApplication DescripteurDeBase(Application application);

}  // namespace valdrix
