/*
 * Holds the live sessions of each application in numbered slots, and finds, creates, counts and
 * frees them. TListesSessions picks the lookup rule from the application's descriptor and
 * delegates to that application's ListeSessions, which creates a session at most once per key even
 * under concurrent requests. Slots are guarded by the list's lock, while factories, callbacks and
 * most destructions run outside it. A session handed out is a shared_ptr, so it outlives the
 * freeing of its slot for as long as a caller holds it. Requests to one session pass through its
 * own queue and run one at a time, in order of arrival.
 */
#include "http/session_lists.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/system.hpp"

#include <algorithm>
#include <optional>

namespace valdrix {

namespace {
// Sessions of the applications that purge them, without a command for this long, are freed.
constexpr double INACTIVITE_JOURS = 1800.0 / 86400.0;
}  // namespace

SessionTenue::SessionTenue(std::shared_ptr<ISessionApplication> objet, std::string idSession,
                           DateHeure maintenant)
    : objet_(std::move(objet)), idSession_(std::move(idSession)), derniereCommande_(maintenant.Jours()) {}

// While `enCours_` is true, exactly one job is submitted or running for this session, and that job
// takes whatever is queued. Only the call that turns the flag on submits a job, so two queued
// turns never run side by side.
void SessionTenue::Enfiler(std::function<void(ISessionApplication&)> tour, const Soumission& soumettre) {
  {
    std::lock_guard verrou(verrouFile_);
    file_.push_back(std::move(tour));
    if (enCours_) return;
    enCours_ = true;
  }
  TourSuivant(soumettre);
}

// Must be called with `enCours_` true and at least one turn queued, since the job takes the front
// without checking. The job keeps its own copy of `soumettre` and a shared_ptr to the session, as
// both must outlive the caller.
void SessionTenue::TourSuivant(const Soumission& soumettre) {
  // One turn per job: a session with many requests waiting takes one worker at a time and
  // gives it back between its turns.
  soumettre([self = shared_from_this(), soumettre] {
    std::function<void(ISessionApplication&)> tour;
    {
      std::lock_guard verrou(self->verrouFile_);
      tour = std::move(self->file_.front());
      self->file_.pop_front();
    }
    // Runs without the queue's lock, so that new turns can be queued during a long one.
    self->Appeler([&](ISessionApplication& objet) { tour(objet); });
    {
      // The empty check and the clearing of the flag share one lock: a turn pushed between them
      // would see `enCours_` still true, submit nothing and stay in the queue.
      std::lock_guard verrou(self->verrouFile_);
      if (self->file_.empty()) {
        self->enCours_ = false;
        return;
      }
    }
    self->TourSuivant(soumettre);
  });
}

// A connected push client keeps the session active whatever its age. Otherwise the later of the
// last command and the last push activity counts: with a command at 10:00 and a push at 10:10, the
// session becomes inactive just after 10:40.
bool SessionTenue::Inactive(DateHeure maintenant) const {
  const ActivitePoussee poussee = objet_->Poussee();
  if (poussee.bClientConnecte) return false;
  const double derniere = std::max(DerniereCommande().Jours(), poussee.derniere.Jours());
  return derniere + INACTIVITE_JOURS < maintenant.Jours();
}

ListeSessions::ListeSessions(std::function<void()> surChangement)
    : surChangement_(std::move(surChangement)) {}

// Gives null when the factory made no object. The creation time stands as the first command, so a
// new session is not idle at once.
std::shared_ptr<SessionTenue> ListeSessions::Tenir(SessionCreee session) const {
  if (!session.objet) return nullptr;
  return std::make_shared<SessionTenue>(std::move(session.objet), std::move(session.idSession),
                                        DateHeure::Maintenant());
}

// The caller holds `verrou_`. The scan goes up from slot 0, so the lowest slot wins if two
// sessions share an identifier.
int ListeSessions::ChercherVerrouille(std::string_view id) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] && slots_[i]->IdSession() == id) return static_cast<int>(i);
  }
  return -1;
}

int ListeSessions::Chercher(std::string_view idSession) const {
  std::lock_guard verrou(verrou_);
  return ChercherVerrouille(idSession);
}

// Null means either a slot out of range or an empty one. The copy keeps the session alive if the
// list frees it right afterwards.
std::shared_ptr<SessionTenue> ListeSessions::Obtenir(int slot) const {
  std::lock_guard verrou(verrou_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)];
}

// The caller holds `verrou_`. With `fin` false the lowest slot that is neither occupied nor
// reserved is reused, and a new one is added only when there is none. `slots_` and `reserves_`
// must grow together, as they share their indices.
int ListeSessions::SlotLibreVerrouille(bool fin) {
  if (!fin) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i] && !reserves_[i]) return static_cast<int>(i);
    }
  }
  slots_.emplace_back();
  reserves_.push_back(false);
  return static_cast<int>(slots_.size() - 1);
}

int ListeSessions::PlacerVerrouille(SessionCreee session, bool fin) {
  auto tenue = Tenir(std::move(session));
  if (!tenue) return -1;
  const int slot = SlotLibreVerrouille(fin);
  slots_[static_cast<std::size_t>(slot)] = std::move(tenue);
  return slot;
}

int ListeSessions::Placer(SessionCreee session) {
  int slot;
  {
    std::lock_guard verrou(verrou_);
    slot = PlacerVerrouille(std::move(session), false);
  }
  // Called after the lock is released: the callback recounts the sessions through NombreOccupes,
  // which takes the same lock.
  if (slot >= 0 && surChangement_) surChangement_();
  return slot;
}

// Adds a slot at the end even when earlier ones are free, unlike Placer.
int ListeSessions::Ajouter(SessionCreee session) {
  int slot;
  {
    std::lock_guard verrou(verrou_);
    slot = PlacerVerrouille(std::move(session), true);
  }
  if (slot >= 0 && surChangement_) surChangement_();
  return slot;
}

// Returns the slot of the session found or made, LISTE_PLEINE when `iMax` is reached, or -1 when
// `creer` gives no object. An empty `cle` skips the search and always makes a session; an `iMax`
// of 0 or less sets no limit. An exception from `creer` reaches the caller that ran it, while
// those waiting for the same key get -1.
int ListeSessions::ChercherOuCreer(std::string_view cle, const std::function<SessionCreee(int)>& creer,
                                   int iMax) {
  // Made only when a session is: a lookup that finds one allocates nothing.
  std::optional<std::promise<int>> fait;
  int cible = -1;
  {
    std::unique_lock verrou(verrou_);
    if (!cle.empty()) {
      const int slot = ChercherVerrouille(cle);
      if (slot >= 0) return slot;
      if (const auto it = enCreation_.find(cle); it != enCreation_.end()) {
        // The same browser's first request is making its session: its result is ours.
        const std::shared_future<int> attente = it->second;
        // The creating thread needs this lock to publish its session, so waiting with it held
        // would block both.
        verrou.unlock();
        return attente.get();
      }
    }
    if (iMax > 0) {
      // Reservations count as sessions, so parallel creations cannot pass the limit: with `iMax`
      // 3, two live sessions and one being made already fill the list.
      const auto vivantes = std::count_if(slots_.begin(), slots_.end(), [](const auto& t) { return t != nullptr; }) +
                            std::count(reserves_.begin(), reserves_.end(), true);
      if (vivantes >= iMax) return LISTE_PLEINE;
    }
    cible = SlotLibreVerrouille(false);
    // Keeps the slot from being given to another creation while the lock is released, so the
    // number passed to `creer` stays valid.
    reserves_[static_cast<std::size_t>(cible)] = true;
    fait.emplace();
    if (!cle.empty()) enCreation_.emplace(std::string(cle), fait->get_future().share());
  }

  // The session is made outside the list's lock: it may connect to the database or open a port.
  const auto liberer = [&] {
    // Must run with `verrou_` held, on success and on failure alike: a reservation left behind
    // would take up a place for good.
    reserves_[static_cast<std::size_t>(cible)] = false;
    if (!cle.empty()) enCreation_.erase(enCreation_.find(cle));
  };
  std::shared_ptr<SessionTenue> tenue;
  try {
    tenue = Tenir(creer(cible));
  } catch (...) {
    std::lock_guard verrou(verrou_);
    liberer();
    fait->set_value(-1);
    throw;
  }
  // Worked out now because `tenue` is moved into the slot below.
  const int slot = tenue ? cible : -1;
  {
    std::lock_guard verrou(verrou_);
    // The reservation ends and the session appears under one lock. In between, another request
    // could take the slot, or find neither the key nor its creation and make a second session.
    liberer();
    if (tenue) slots_[static_cast<std::size_t>(cible)] = std::move(tenue);
  }
  // Set once the slot is filled, so that a waiting request can use the number at once.
  fait->set_value(slot);
  if (slot >= 0 && surChangement_) surChangement_();
  return slot;
}

int ListeSessions::NombreSlots() const {
  std::lock_guard verrou(verrou_);
  return static_cast<int>(slots_.size());
}

// Slots reserved for a session still being made are not counted.
int ListeSessions::NombreOccupes() const {
  std::lock_guard verrou(verrou_);
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; }));
}

// With `inactivesSeulement` false every session leaves the list. Another holder of the shared_ptr,
// such as a queued turn, can still delay the end of an object.
int ListeSessions::Liberer(bool inactivesSeulement, DateHeure maintenant,
                           const std::function<void(int, const SessionTenue&)>& surLiberee) {
  // Objects end outside the lock: a session's destructor may take its time (push channel,
  // websocket threads) and must not hold up lookups.
  std::vector<std::pair<int, std::shared_ptr<SessionTenue>>> liberees;
  {
    std::lock_guard verrou(verrou_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      auto& s = slots_[i];
      if (!s || (inactivesSeulement && !s->Inactive(maintenant))) continue;
      liberees.emplace_back(static_cast<int>(i), std::move(s));
      s.reset();
    }
  }
  // The sessions are still alive here but already out of the list, so a slot number reported may
  // have been taken again.
  if (surLiberee) {
    for (const auto& [slot, session] : liberees) surLiberee(slot, *session);
  }
  return static_cast<int>(liberees.size());
}

// Does nothing until the list holds `iMax` sessions, then makes room for about a tenth of them, so
// that it need not run at each creation. Only sessions without a member are freed, so fewer than
// wanted may go, or none.
int ListeSessions::Alleger(int iMax, std::string_view sLibelle) {
  if (iMax <= 0) return 0;
  std::vector<std::pair<int, std::shared_ptr<SessionTenue>>> candidates;
  std::size_t vivantes = 0;
  {
    std::lock_guard verrou(verrou_);
    vivantes = static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s != nullptr; }));
    if (vivantes < static_cast<std::size_t>(iMax)) return 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]) candidates.emplace_back(static_cast<int>(i), slots_[i]);
    }
  }
  // With `iMax` 100 and 100 sessions live, 90 are to be kept and 10 are in excess. With `iMax` 5
  // the tenth rounds down to 0, so the minimum of 1 applies and 4 are kept.
  const std::size_t garder = static_cast<std::size_t>(iMax - std::max(1, iMax / 10));
  const std::size_t enTrop = vivantes > garder ? vivantes - garder : 0;
  // Asked outside the list's lock, as it calls into the application. A session that EssayerAppeler
  // could not call is kept.
  std::erase_if(candidates, [](const auto& c) {
    bool sansMembre = false;
    const bool libre = c.second->EssayerAppeler([&](ISessionApplication& objet) { sansMembre = objet.SansMembre(); });
    return !libre || !sansMembre;
  });
  // Oldest command first; the slot number settles ties so that the order is always defined.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    const double da = a.second->DerniereCommande().Jours();
    const double db = b.second->DerniereCommande().Jours();
    return da != db ? da < db : a.first < b.first;
  });
  if (candidates.size() > enTrop) candidates.resize(enTrop);
  int liberees = 0;
  {
    std::lock_guard verrou(verrou_);
    for (const auto& [slot, session] : candidates) {
      auto& s = slots_[static_cast<std::size_t>(slot)];
      // The lock was released since the copy: the slot may have been emptied or given to another
      // session, which must stay.
      if (s != session) continue;
      s.reset();
      ++liberees;
    }
  }
  // The objects end here, outside the lock, with `candidates`.
  if (liberees > 0) {
    Log(std::string(sLibelle) + ": " + std::to_string(liberees) + " sessions sans membre libérées, les moins récentes (" +
        std::to_string(vivantes) + " ouvertes)");
  }
  return liberees;
}

// Works on a copy taken under the lock, so `f` may itself call the list. A session freed during
// the loop is still passed to `f`, and one added meanwhile is not.
void ListeSessions::PourChaque(const std::function<void(int, SessionTenue&)>& f) const {
  std::vector<std::pair<int, std::shared_ptr<SessionTenue>>> vivantes;
  {
    std::lock_guard verrou(verrou_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i]) vivantes.emplace_back(static_cast<int>(i), slots_[i]);
    }
  }
  for (auto& [slot, session] : vivantes) f(slot, *session);
}

// Every application starts with a base descriptor and a list, so later lookups by index need no
// null check. The lists' callbacks capture `this`, so the object must stay at its address.
TListesSessions::TListesSessions() {
  for (int a = 0; a < NOMBRE_APPLICATIONS; ++a) {
    descripteurs_[static_cast<std::size_t>(a)] = DescripteurDeBase(static_cast<Application>(a));
  }
  for (auto& l : listes_) l = std::make_unique<ListeSessions>([this] { Signaler(); });
  reseauClub_ = [](std::string_view adresse) { return EstAdresseDuClub(adresse); };
}

void TListesSessions::DefinirReseauClub(std::function<bool(std::string_view)> reseauClub) {
  reseauClub_ = std::move(reseauClub);
}

// Replaces the whole descriptor, so a factory, search or route set earlier for this application is
// lost: register first, then complete. Like the setters around it, it takes no lock and must not
// run while requests read the descriptors.
void TListesSessions::Enregistrer(DescripteurApplication descripteur) {
  const auto indice = static_cast<std::size_t>(descripteur.application);
  descripteurs_[indice] = std::move(descripteur);
}

void TListesSessions::DefinirFabrique(Application application, FabriqueSession fabrique) {
  descripteurs_[static_cast<std::size_t>(application)].fabrique = std::move(fabrique);
}

void TListesSessions::DefinirRecherchePropre(Application application, RecherchePropre recherche) {
  descripteurs_[static_cast<std::size_t>(application)].recherchePropre = std::move(recherche);
}

void TListesSessions::AjouterRoute(Application application, RouteApplication route) {
  descripteurs_[static_cast<std::size_t>(application)].routes.push_back(std::move(route));
}

const DescripteurApplication& TListesSessions::Descripteur(Application application) const {
  return descripteurs_[static_cast<std::size_t>(application)];
}

// Two passes make the result independent of the descriptors' order. The prefix is searched
// anywhere in `documentMaj` and compared exactly, case included. Null means that no application
// takes the command.
const DescripteurApplication* TListesSessions::DescripteurCommande(int type,
                                                                   std::string_view documentMaj) const {
  // An application whose commands come under its own prefix is asked first: the contact form
  // shares its range with the web space.
  for (const auto& d : descripteurs_) {
    if (d.bCommandesSousPrefixe && d.PrendType(type) && documentMaj.find(d.sPrefixe) != std::string_view::npos) {
      return &d;
    }
  }
  for (const auto& d : descripteurs_) {
    if (!d.bCommandesSousPrefixe && d.PrendType(type)) return &d;
  }
  return nullptr;
}

void TListesSessions::AbonnerCompte(std::function<void(const CompteSessions&)> surCompte) {
  std::lock_guard verrou(verrouAbonne_);
  surCompte_ = std::move(surCompte);
}

// The subscriber is copied under the lock and called outside it, so it may call AbonnerCompte
// itself.
void TListesSessions::Signaler() {
  std::function<void(const CompteSessions&)> f;
  {
    std::lock_guard verrou(verrouAbonne_);
    f = surCompte_;
  }
  if (f) f(ActualiserSessions());
}

ListeSessions& TListesSessions::Liste(Application application) {
  return *listes_[static_cast<std::size_t>(application)];
}

// Gives a slot, or -1 when there is no session to use. The network check comes before any search,
// so a known identifier does not help a caller outside the club's network.
int TListesSessions::Trouver(Application application, const std::string& idSession,
                             const std::string& adresse) {
  const DescripteurApplication& d = Descripteur(application);
  if (d.bReseauLocal && !DuReseauClub(adresse)) {
    EcrireFichierLog(d.sLibelle + ": session refusée à " + adresse + ", hors du réseau du club");
    return -1;
  }
  switch (d.recherche) {
    case RechercheSession::ParAdresse: return TrouverParAdresse(d, adresse);
    case RechercheSession::ParIdentifiant: return TrouverParIdentifiant(d, idSession, adresse);
    case RechercheSession::Propre:
      return d.recherchePropre ? d.recherchePropre(Liste(application), idSession, adresse) : -1;
  }
  return -1;
}

int TListesSessions::TrouverParAdresse(const DescripteurApplication& d, const std::string& adresse) {
  ListeSessions& liste = Liste(d.application);
  // The caller's address is the only key: an identifier in the request would let any machine
  // act in another device's session.
  if (!d.fabrique) return adresse.empty() ? -1 : liste.Chercher(adresse);
  const auto creer = [&](int slot) {
    ContexteSession ctx;
    ctx.iSlot = slot;
    ctx.idSession = adresse;
    // Each slot has a port of its own: with a base of 10000, slot 0 gets 10001 and slot 2 gets
    // 10003. A base of 0 means no port.
    ctx.iPortWebSocket = d.iPortBase > 0 ? d.iPortBase + slot + 1 : 0;
    ctx.sAdresseClient = adresse;
    SessionCreee creee = d.fabrique(ctx);
    if (!creee.objet) return creee;
    // The list searches by the session's identifier, so without this the next request from the
    // address would not find the session.
    if (creee.idSession.empty()) creee.idSession = ctx.idSession;
    // Done before the session enters its slot, so no request can find it with its channel not yet
    // initialised.
    if (d.bOuvrirCanal) creee.objet->InitialiserSocket();
    Log(d.sLibelle + " (" + std::to_string(slot) + ") - IP: " + adresse +
        " - Port Socket: " + std::to_string(ctx.iPortWebSocket) + " - Session: " + creee.idSession);
    return creee;
  };
  // At least 1, because ChercherOuCreer reads 0 as no limit.
  const int iMax = std::max(1, ConfigInterface().iSessionsMax);
  int slot = liste.ChercherOuCreer(adresse, creer, iMax);
  if (slot == ListeSessions::LISTE_PLEINE) {
    // A full list first lets its idle devices go, then refuses.
    LibererInactives(d, DateHeure::Maintenant());
    // Tried only once more: if no device was idle, the list is still full and the request is
    // refused below.
    slot = liste.ChercherOuCreer(adresse, creer, iMax);
  }
  if (slot == ListeSessions::LISTE_PLEINE) {
    EcrireFichierLog(d.sLibelle + ": " + std::to_string(iMax) + " sessions ouvertes, aucune pour " + adresse);
    return -1;
  }
  return slot;
}

// An unknown or expired identifier is not an error: it leads to a new session, whose identifier
// comes from the factory. Room is made first, so that the new session does not compete with those
// being freed.
int TListesSessions::TrouverParIdentifiant(const DescripteurApplication& d, const std::string& idSession,
                                           const std::string& adresse) {
  ListeSessions& liste = Liste(d.application);
  if (!idSession.empty()) {
    const int slot = liste.Chercher(idSession);
    if (slot >= 0) return slot;
  }
  if (!d.fabrique) return -1;
  liste.Alleger(d.iSessionsSansMembreMax, d.sLibelle);
  // No search by address: a new browser tab of the form is a new registration.
  return liste.ChercherOuCreer("", [&](int slot) {
    ContexteSession ctx;
    ctx.iSlot = slot;
    ctx.sAdresseClient = adresse;
    SessionCreee creee = d.fabrique(ctx);
    if (creee.objet) {
      Log(d.sLibelle + " (" + std::to_string(slot) + ") - IP: " + adresse + " - Session: " + creee.idSession);
    }
    return creee;
  });
}

void TListesSessions::LibererSessions(Application application, bool inactivesSeulement) {
  Liste(application).Liberer(inactivesSeulement);
}

void TListesSessions::LibererToutes() {
  for (auto& l : listes_) l->Liberer(false);
}

// Only the applications whose descriptor asks for it are purged; idle sessions of the others stay.
void TListesSessions::PurgerInactives(DateHeure maintenant) {
  for (const auto& d : descripteurs_) {
    if (d.bPurgerInactives) LibererInactives(d, maintenant);
  }
}

void TListesSessions::LibererInactives(const DescripteurApplication& d, DateHeure maintenant) {
  Liste(d.application).Liberer(true, maintenant, [&d](int slot, const SessionTenue& session) {
    Log(d.sLibelle + " (" + std::to_string(slot) + ") - Session: " + session.IdSession() +
        " libérée après 30 minutes sans requête ni client");
  });
}

// Each list is locked in its turn, so the counts are not a snapshot of a single instant.
CompteSessions TListesSessions::ActualiserSessions() const {
  CompteSessions compte{};
  for (std::size_t i = 0; i < listes_.size(); ++i) compte[i] = listes_[i]->NombreOccupes();
  return compte;
}

}  // namespace valdrix
