#include "http/session_lists.hpp"

#include "base/log.hpp"

namespace valdrix {

namespace {
// Web-space and contact sessions without a command for this long are freed.
constexpr double INACTIVITE_JOURS = 1800.0 / 86400.0;
}  // namespace

SessionTenue::SessionTenue(std::shared_ptr<ISessionApplication> objet, std::string idSession,
                           DateHeure maintenant)
    : objet_(std::move(objet)), idSession_(std::move(idSession)), derniereCommande_(maintenant.Jours()) {}

ListeSessions::ListeSessions(std::function<void()> surChangement)
    : surChangement_(std::move(surChangement)) {}

std::shared_ptr<SessionTenue> ListeSessions::Tenir(SessionCreee session) const {
  if (!session.objet) return nullptr;
  return std::make_shared<SessionTenue>(std::move(session.objet), std::move(session.idSession),
                                        DateHeure::Maintenant());
}

int ListeSessions::Chercher(std::string_view idSession) const {
  std::lock_guard verrou(verrou_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i] && slots_[i]->IdSession() == idSession) return static_cast<int>(i);
  }
  return -1;
}

std::shared_ptr<SessionTenue> ListeSessions::Obtenir(int slot) const {
  std::lock_guard verrou(verrou_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)];
}

int ListeSessions::PlacerVerrouille(SessionCreee session, bool fin) {
  auto tenue = Tenir(std::move(session));
  if (!tenue) return -1;
  if (!fin) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i] = std::move(tenue);
        return static_cast<int>(i);
      }
    }
  }
  slots_.push_back(std::move(tenue));
  return static_cast<int>(slots_.size() - 1);
}

int ListeSessions::Placer(SessionCreee session) {
  int slot;
  {
    std::lock_guard verrou(verrou_);
    slot = PlacerVerrouille(std::move(session), false);
  }
  if (slot >= 0 && surChangement_) surChangement_();
  return slot;
}

int ListeSessions::Ajouter(SessionCreee session) {
  int slot;
  {
    std::lock_guard verrou(verrou_);
    slot = PlacerVerrouille(std::move(session), true);
  }
  if (slot >= 0 && surChangement_) surChangement_();
  return slot;
}

int ListeSessions::ChercherOuCreer(std::string_view idSession, std::string_view adresse,
                                   const std::function<SessionCreee(int, int)>& creer) {
  int slot = -1;
  {
    std::lock_guard verrou(verrou_);
    auto chercher = [this](std::string_view id) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] && slots_[i]->IdSession() == id) return static_cast<int>(i);
      }
      return -1;
    };
    if (!idSession.empty()) slot = chercher(idSession);
    if (slot < 0 && !adresse.empty()) slot = chercher(adresse);
    if (slot >= 0) return slot;

    int libre = -1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        libre = static_cast<int>(i);
        break;
      }
    }
    const int nombre = libre >= 0 ? static_cast<int>(slots_.size()) : static_cast<int>(slots_.size()) + 1;
    const int cible = libre >= 0 ? libre : static_cast<int>(slots_.size());
    auto tenue = Tenir(creer(cible, nombre));
    if (!tenue) return -1;
    if (libre >= 0) {
      slots_[static_cast<std::size_t>(libre)] = std::move(tenue);
    } else {
      slots_.push_back(std::move(tenue));
    }
    slot = cible;
  }
  if (surChangement_) surChangement_();
  return slot;
}

int ListeSessions::NombreSlots() const {
  std::lock_guard verrou(verrou_);
  return static_cast<int>(slots_.size());
}

int ListeSessions::NombreOccupes() const {
  std::lock_guard verrou(verrou_);
  int n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

int ListeSessions::Liberer(bool inactivesSeulement, DateHeure maintenant) {
  // Objects end outside the lock: a session's destructor may take its time (push channel,
  // websocket threads) and must not hold up lookups.
  std::vector<std::shared_ptr<SessionTenue>> liberees;
  {
    std::lock_guard verrou(verrou_);
    for (auto& s : slots_) {
      if (!s) continue;
      if (inactivesSeulement &&
          s->DerniereCommande().Jours() + INACTIVITE_JOURS >= maintenant.Jours()) {
        continue;
      }
      liberees.push_back(std::move(s));
      s.reset();
    }
  }
  return static_cast<int>(liberees.size());
}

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

TListesSessions::TListesSessions() {
  for (auto& l : listes_) l = std::make_unique<ListeSessions>([this] { Signaler(); });
}

void TListesSessions::DefinirFabriques(FabriquesSessions fabriques) { fabriques_ = std::move(fabriques); }

void TListesSessions::DefinirFabrique(Application application, FabriqueSession fabrique) {
  switch (application) {
    case Application::Borne: fabriques_.borne = std::move(fabrique); break;
    case Application::Acces: fabriques_.planningAcces = std::move(fabrique); break;
    case Application::Planning: fabriques_.planningTV = std::move(fabrique); break;
    case Application::Abonnement: fabriques_.ficheContact = std::move(fabrique); break;
    case Application::ServeurWeb: break;  // the web space finds its sessions itself
  }
}

void TListesSessions::DefinirRechercheServeurWeb(RechercheServeurWeb recherche) {
  fabriques_.serveurWeb = std::move(recherche);
}

void TListesSessions::AbonnerCompte(std::function<void(const CompteSessions&)> surCompte) {
  std::lock_guard verrou(verrouAbonne_);
  surCompte_ = std::move(surCompte);
}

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

int TListesSessions::SessionAvecPort(Application application, const FabriqueSession& fabrique,
                                     int portBase, const char* libelle,
                                     const std::string& idSession, const std::string& adresse,
                                     bool initialiserSocket) {
  ListeSessions& liste = Liste(application);
  if (!fabrique) {
    // Nothing to create, but a session placed by other means is still found.
    int slot = idSession.empty() ? -1 : liste.Chercher(idSession);
    if (slot < 0 && !adresse.empty()) slot = liste.Chercher(adresse);
    return slot;
  }
  return liste.ChercherOuCreer(idSession, adresse, [&](int slot, int nombreSlots) {
    ContexteSession ctx;
    ctx.iSlot = slot;
    ctx.idSession = adresse;
    ctx.iPortWebSocket = portBase + nombreSlots;
    ctx.sAdresseClient = adresse;
    SessionCreee creee = fabrique(ctx);
    if (!creee.objet) return creee;
    if (creee.idSession.empty()) creee.idSession = ctx.idSession;
    if (initialiserSocket) creee.objet->InitialiserSocket();
    Log(std::string(libelle) + " (" + std::to_string(slot) + ") - IP: " + adresse +
        " - Port Socket: " + std::to_string(ctx.iPortWebSocket) + " - Session: " + creee.idSession);
    return creee;
  });
}

int TListesSessions::GetIndiceSessionBorne(const std::string& idSession, const std::string& adresse) {
  return SessionAvecPort(Application::Borne, fabriques_.borne, 10000, "Borne intéractive",
                         idSession, adresse, false);
}

int TListesSessions::GetIndiceSessionPlanningAcces(const std::string& idSession,
                                                   const std::string& adresse) {
  return SessionAvecPort(Application::Acces, fabriques_.planningAcces, 11000, "Borne d'accès",
                         idSession, adresse, true);
}

int TListesSessions::GetIndiceSessionPlanningTV(const std::string& idSession,
                                                const std::string& adresse) {
  return SessionAvecPort(Application::Planning, fabriques_.planningTV, 13000, "Planning TV",
                         idSession, adresse, true);
}

int TListesSessions::GetIndiceSessionFicheContact(const std::string& idSession,
                                                  const std::string& adresse) {
  ListeSessions& liste = lstSessionFicheContact();
  if (!idSession.empty()) {
    const int slot = liste.Chercher(idSession);
    if (slot >= 0) return slot;
  }
  if (!fabriques_.ficheContact) return -1;
  // No search by address: a new browser tab of the form is a new registration.
  return liste.ChercherOuCreer("", "", [&](int slot, int /*nombreSlots*/) {
    ContexteSession ctx;
    ctx.iSlot = slot;
    ctx.sAdresseClient = adresse;
    SessionCreee creee = fabriques_.ficheContact(ctx);
    if (creee.objet) {
      Log("Fiche contact (" + std::to_string(slot) + ") - IP: " + adresse +
          " - Session: " + creee.idSession);
    }
    return creee;
  });
}

int TListesSessions::GetIndiceSessionServeurWEB(const std::string& idSession,
                                                const std::string& adresse) {
  if (!fabriques_.serveurWeb) return -1;
  return fabriques_.serveurWeb(lstSessionServeurWEB(), idSession, adresse);
}

void TListesSessions::LibererSessions(Application application, bool inactivesSeulement) {
  Liste(application).Liberer(inactivesSeulement);
}

void TListesSessions::LibererToutes() {
  for (auto& l : listes_) l->Liberer(false);
}

void TListesSessions::PurgerInactives(DateHeure maintenant) {
  lstSessionServeurWEB().Liberer(true, maintenant);
  lstSessionFicheContact().Liberer(true, maintenant);
}

CompteSessions TListesSessions::ActualiserSessions() const {
  CompteSessions compte{};
  for (std::size_t i = 0; i < listes_.size(); ++i) compte[i] = listes_[i]->NombreOccupes();
  return compte;
}

}  // namespace valdrix
