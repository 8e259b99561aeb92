#pragma once
// The five lists of application sessions (one object per browser) and their lookups. The
// application subsystems plug in by registering how their objects are made; a list whose
// application has registered nothing finds no session, and the front answers 116.
//
// Threads: a list is guarded by its own mutex. Every call into a session object goes through
// its holder's lock, so an object runs one request at a time while other sessions run in
// parallel. Objects are shared: freeing a slot while a request still runs in it only ends the
// object when that request is done.

#include "base/date_time.hpp"
#include "http/applications.hpp"
#include "http/http_message.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace valdrix {

// What the front asks of an application session. Operations an application does not have
// keep their default.
class ISessionApplication {
 public:
  virtual ~ISessionApplication() = default;

  // One JSON command. The response is preset to status 200, JSON in UTF-8 and the
  // cross-origin headers; `ParametreJSON` belongs to the front and lives only for the call.
  virtual void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                              const nlohmann::ordered_json& ParametreJSON) = 0;

  // Instant planning and planning TV: opens the push channel, once, right after creation.
  virtual void InitialiserSocket() {}
  // Kiosk: full path of one of its video files, "" when unknown.
  virtual std::string Video_RechercherChemin(const std::string& /*sFichier*/) { return {}; }
  // Web space: answers a document download.
  virtual void ImprimerDocument(const std::string& /*sNomDocument*/,
                                const TRequeteHttp& /*ARequestInfo*/,
                                TReponseHttp& /*AResponseInfo*/) {}
  // Web space: true when the payment notification belongs to this session and was recorded.
  virtual bool TraiterValidationCommande(const std::vector<std::string>& /*sValeur*/) {
    return false;
  }
};

// A session in its slot: the object, the identifier it is found by (fixed when it is placed),
// the time of its last command and the lock that lets one call in at a time.
class SessionTenue {
 public:
  SessionTenue(std::shared_ptr<ISessionApplication> objet, std::string idSession, DateHeure maintenant);

  const std::string& IdSession() const { return idSession_; }
  DateHeure DerniereCommande() const { return DateHeure(derniereCommande_.load()); }
  void Toucher(DateHeure maintenant) { derniereCommande_.store(maintenant.Jours()); }

  // Runs `f(objet)` under the session's lock and returns its result.
  template <class F>
  decltype(auto) Appeler(F&& f) {
    std::lock_guard verrou(verrou_);
    return f(*objet_);
  }

 private:
  std::shared_ptr<ISessionApplication> objet_;
  const std::string idSession_;
  std::atomic<double> derniereCommande_;
  std::mutex verrou_;
};

// What a factory gets: the slot the session will take, the identifier the front gives it
// (the client's address for kiosk, instant planning and planning TV; "" for the contact form),
// the port of its push channel (0 where there is none) and the client's address.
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

// One application's growable list of slots. Slots are never removed; freeing a session empties
// its slot.
class ListeSessions {
 public:
  explicit ListeSessions(std::function<void()> surChangement = nullptr);

  // Index of the first slot whose session's identifier equals `idSession`; -1 when none.
  int Chercher(std::string_view idSession) const;
  std::shared_ptr<SessionTenue> Obtenir(int slot) const;
  // Places a session in the first empty slot, or in a new one at the end; its slot.
  int Placer(SessionCreee session);
  // Places a session in a new slot at the end; its slot.
  int Ajouter(SessionCreee session);
  // Looks `idSession` up, then `adresse`; when neither is found, `creer` gets the slot the new
  // session will take and the number of slots once it is taken, and its result is placed there.
  // All in one step: two first requests of one browser make one session. `creer` must not call
  // back into this list.
  int ChercherOuCreer(std::string_view idSession, std::string_view adresse,
                      const std::function<SessionCreee(int slot, int nombreSlots)>& creer);

  int NombreSlots() const;
  int NombreOccupes() const;
  // Empties every slot, or (`inactivesSeulement`) those whose last command is more than
  // 30 minutes before `maintenant`. The number of sessions freed.
  int Liberer(bool inactivesSeulement, DateHeure maintenant = DateHeure::Maintenant());
  // Calls `f(slot, session)` for every live session, outside the list's lock.
  void PourChaque(const std::function<void(int, SessionTenue&)>& f) const;

 private:
  int PlacerVerrouille(SessionCreee session, bool fin);
  std::shared_ptr<SessionTenue> Tenir(SessionCreee session) const;

  mutable std::mutex verrou_;
  std::vector<std::shared_ptr<SessionTenue>> slots_;
  std::function<void()> surChangement_;
};

// The web space finds its sessions itself (by identifier, then in the database, else a new
// one), on the list the front keeps for it.
using RechercheServeurWeb =
    std::function<int(ListeSessions& liste, const std::string& idSession, const std::string& adresse)>;

// How each application makes its sessions. Registered while the program is assembled, before
// the server listens; an empty member means the application is not part of this program.
struct FabriquesSessions {
  FabriqueSession borne;          // TBorneInteractive
  FabriqueSession planningAcces;  // TPlanningAcces
  FabriqueSession planningTV;     // TPlanningTV
  FabriqueSession ficheContact;   // TServeurWeb for the contact form
  RechercheServeurWeb serveurWeb; // GetIndiceSessionServeurWEB of the web space
};

class TListesSessions {
 public:
  TListesSessions();

  void DefinirFabriques(FabriquesSessions fabriques);
  // One application's factory, leaving the others' as they are (kiosk, instant planning,
  // planning TV, contact form); the web space registers its lookup.
  void DefinirFabrique(Application application, FabriqueSession fabrique);
  void DefinirRechercheServeurWeb(RechercheServeurWeb recherche);
  // Called with the new counts whenever a session is created (from request threads).
  void AbonnerCompte(std::function<void(const CompteSessions&)> surCompte);

  ListeSessions& Liste(Application application);
  ListeSessions& lstSessionBorne() { return Liste(Application::Borne); }
  ListeSessions& lstSessionPlanningAcces() { return Liste(Application::Acces); }
  ListeSessions& lstSessionServeurWEB() { return Liste(Application::ServeurWeb); }
  ListeSessions& lstSessionPlanningTV() { return Liste(Application::Planning); }
  ListeSessions& lstSessionFicheContact() { return Liste(Application::Abonnement); }

  int GetIndiceSessionBorne(const std::string& idSession, const std::string& adresse);
  int GetIndiceSessionPlanningAcces(const std::string& idSession, const std::string& adresse);
  int GetIndiceSessionPlanningTV(const std::string& idSession, const std::string& adresse);
  int GetIndiceSessionFicheContact(const std::string& idSession, const std::string& adresse);
  int GetIndiceSessionServeurWEB(const std::string& idSession, const std::string& adresse);

  // Frees the sessions of one list: all of them, or the idle ones.
  void LibererSessions(Application application, bool inactivesSeulement);
  // Every session of every list (the interfaces stop).
  void LibererToutes();
  // The idle web-space and contact-form sessions (every 30 minutes).
  void PurgerInactives(DateHeure maintenant = DateHeure::Maintenant());
  CompteSessions ActualiserSessions() const;

 private:
  int SessionAvecPort(Application application, const FabriqueSession& fabrique, int portBase,
                      const char* libelle, const std::string& idSession, const std::string& adresse,
                      bool initialiserSocket);
  void Signaler();

  std::array<std::unique_ptr<ListeSessions>, NOMBRE_APPLICATIONS> listes_;
  FabriquesSessions fabriques_;
  std::mutex verrouAbonne_;
  std::function<void(const CompteSessions&)> surCompte_;
};

}  // namespace valdrix
