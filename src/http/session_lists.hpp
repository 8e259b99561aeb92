#pragma once
// The session lists of the browser applications (one object per browser) and their lookups,
// driven by the applications' descriptors. An application whose descriptor has no factory finds
// no session, and the front answers 116.
//
// Locking policy of sessions:
// - A list is guarded by its own mutex, held only to look up, reserve or fill a slot: a session
//   is made (database connection, push port) outside it, in a slot reserved for it, and a second
//   request of the same browser waits for that making instead of making another.
// - The front runs one request of a session at a time: requests queue on the holder
//   (`SessionTenue::Enfiler`) and each takes a worker only when its turn comes, so a slow
//   session never holds workers that other browsers need. The turn runs under the holder's lock
//   (`SessionTenue::Appeler`), which routes take as well; sessions of other browsers run in
//   parallel.
// - Nothing else takes that lock: database events reach a session through the event hub, on the
//   session's own serial queue. Fields a session shares between its requests and its events are
//   guarded by the session's own mutex.
// Objects are shared: freeing a slot while a request still runs in it only ends the object when
// that request is done.

#include "base/date_time.hpp"
#include "http/application_descriptor.hpp"
#include "http/applications.hpp"
#include "http/http_message.hpp"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace valdrix {

class TCommandeRecue;

// What the front asks of an application session.
class ISessionApplication {
 public:
  virtual ~ISessionApplication() = default;

  // One JSON command, its "type" and "idSession" already read by the front. The response is
  // preset to status 200, JSON in UTF-8 and the cross-origin headers; the command belongs to the
  // front and lives only for the call.
  virtual void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                              const TCommandeRecue& commande) = 0;

  // Opens the push channel, once, right after creation (descriptors with `bOuvrirCanal`).
  virtual void InitialiserSocket() {}

  // What the session's push channel last saw; sessions without one have none.
  virtual ActivitePoussee Poussee() const { return {}; }

  // Nobody is logged in here: the session may go when its list holds too many (`Alleger`).
  virtual bool SansMembre() const { return false; }
};

// A session in its slot: the object, the identifier it is found by (fixed when it is placed),
// the time of its last command and the lock that lets one request in at a time.
class SessionTenue : public std::enable_shared_from_this<SessionTenue> {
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
  // As `Appeler` while no request runs in the session; false, without calling, otherwise.
  template <class F>
  bool EssayerAppeler(F&& f) {
    std::unique_lock verrou(verrou_, std::try_to_lock);
    if (!verrou.owns_lock()) return false;
    f(*objet_);
    return true;
  }

  // The object, for the application that made it (its routes know its class).
  const std::shared_ptr<ISessionApplication>& Objet() const { return objet_; }

  // Queues `tour` behind the session's earlier requests. When the session is free, `soumettre`
  // gets the job that runs the next turn under the session's lock; a request waiting its turn
  // holds no thread.
  using Soumission = std::function<void(std::function<void()>)>;
  void Enfiler(std::function<void(ISessionApplication&)> tour, const Soumission& soumettre);

  // No command and no push client for 30 minutes before `maintenant`.
  bool Inactive(DateHeure maintenant) const;

 private:
  void TourSuivant(const Soumission& soumettre);

  std::shared_ptr<ISessionApplication> objet_;
  const std::string idSession_;
  std::atomic<double> derniereCommande_;
  std::mutex verrou_;
  std::mutex verrouFile_;  // guards file_ and enCours_
  std::deque<std::function<void(ISessionApplication&)>> file_;
  bool enCours_ = false;
};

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
  // Looks `cle` up (empty: a new session at each call); when it is not found, `creer` gets the
  // slot the new session will take, and its result is placed there. `creer` runs outside the
  // list's lock; requests for the same key that come meanwhile wait for it and get its slot, so
  // two first requests of one browser make one session. With `iMax` sessions live or being made
  // (0: no limit), nothing is made: LISTE_PLEINE. -1 when `creer` made nothing.
  static constexpr int LISTE_PLEINE = -2;
  int ChercherOuCreer(std::string_view cle, const std::function<SessionCreee(int slot)>& creer, int iMax = 0);

  int NombreSlots() const;
  int NombreOccupes() const;
  // Empties every slot, or (`inactivesSeulement`) those `Inactive` at `maintenant`; each freed
  // session is shown to `surLiberee` first. The number of sessions freed.
  int Liberer(bool inactivesSeulement, DateHeure maintenant = DateHeure::Maintenant(),
              const std::function<void(int slot, const SessionTenue&)>& surLiberee = nullptr);
  // With `iMax` sessions live or more (0: no limit), frees sessions that hold nobody
  // (`SansMembre`), least recently used first, down to nine tenths of `iMax`, so that the next
  // tenth is made without another round; sessions answering a request stay. One console line
  // under `sLibelle` says how many went. The number freed.
  int Alleger(int iMax, std::string_view sLibelle);
  // Calls `f(slot, session)` for every live session, outside the list's lock.
  void PourChaque(const std::function<void(int, SessionTenue&)>& f) const;

 private:
  int ChercherVerrouille(std::string_view id) const;
  int SlotLibreVerrouille(bool fin);
  int PlacerVerrouille(SessionCreee session, bool fin);
  std::shared_ptr<SessionTenue> Tenir(SessionCreee session) const;

  mutable std::mutex verrou_;
  std::vector<std::shared_ptr<SessionTenue>> slots_;
  std::vector<bool> reserves_;  // slots held for a session being made
  // Sessions being made, by the identifier and the address they were looked up with.
  std::map<std::string, std::shared_future<int>, std::less<>> enCreation_;
  std::function<void()> surChangement_;
};

// The applications' descriptors and session lists.
class TListesSessions {
 public:
  // Every application with its base descriptor: bundles served, no sessions.
  TListesSessions();

  // Registered while the program is assembled, before the server listens; read-only afterwards.
  void Enregistrer(DescripteurApplication descripteur);
  // Shorthands on a registered descriptor.
  void DefinirFabrique(Application application, FabriqueSession fabrique);
  void DefinirRecherchePropre(Application application, RecherchePropre recherche);
  void AjouterRoute(Application application, RouteApplication route);

  const DescripteurApplication& Descripteur(Application application) const;
  // Every descriptor, in the order the front tries their prefixes.
  const std::array<DescripteurApplication, NOMBRE_APPLICATIONS>& Descripteurs() const {
    return descripteurs_;
  }
  // The application of a command: `type` after raising, `documentMaj` the upper-cased path.
  // Null for a type no application takes.
  const DescripteurApplication* DescripteurCommande(int type, std::string_view documentMaj) const;

  // Which callers are the club's network, for the applications whose descriptor says so;
  // `EstAdresseDuClub` unless set (tests of callers from outside, which loopback cannot give).
  void DefinirReseauClub(std::function<bool(std::string_view adresse)> reseauClub);
  bool DuReseauClub(std::string_view adresse) const { return reseauClub_(adresse); }

  // Called with the new counts whenever a session is created (from request threads).
  void AbonnerCompte(std::function<void(const CompteSessions&)> surCompte);

  ListeSessions& Liste(Application application);
  // The slot of the browser's session as the application's descriptor says to find it, made
  // when needed; -1 when there is none.
  int Trouver(Application application, const std::string& idSession, const std::string& adresse);

  // Frees the sessions of one list: all of them, or the idle ones.
  void LibererSessions(Application application, bool inactivesSeulement);
  // Every session of every list (the interfaces stop).
  void LibererToutes();
  // The idle sessions of the applications whose descriptor says so (every 30 minutes).
  void PurgerInactives(DateHeure maintenant = DateHeure::Maintenant());
  CompteSessions ActualiserSessions() const;

 private:
  int TrouverParAdresse(const DescripteurApplication& d, const std::string& adresse);
  void LibererInactives(const DescripteurApplication& d, DateHeure maintenant);
  int TrouverParIdentifiant(const DescripteurApplication& d, const std::string& idSession,
                            const std::string& adresse);
  void Signaler();

  std::array<DescripteurApplication, NOMBRE_APPLICATIONS> descripteurs_;
  std::array<std::unique_ptr<ListeSessions>, NOMBRE_APPLICATIONS> listes_;
  std::mutex verrouAbonne_;
  std::function<void(const CompteSessions&)> surCompte_;
  std::function<bool(std::string_view)> reseauClub_;
};

}  // namespace valdrix
