/*
 * Opens, lends, takes back and closes the SOCI sessions behind the process's current pool. Prendre
 * hands out an idle session or reserves a slot and opens a new one; the lease's destructor passes
 * it to Rendre, which keeps or closes it. There is no cleaning thread: Expirees runs inside those
 * two calls. The mutex covers only the lists and counters, while the slow work of opening and
 * closing sessions is done after it is released.
 */
#include "db/pool.hpp"

#include "base/log.hpp"
#include "db/client_library.hpp"
#include "db/password.hpp"
#include "db/prepared_statement.hpp"

#include <algorithm>
#include <cctype>

namespace valdrix {
namespace {

// SOCI reads "key=value" pairs separated by spaces; a value may be put in double quotes to hold
// spaces, but nothing can hold both a space and a double quote.
std::string ValeurConnexion(const std::string& cle, const std::string& valeur) {
  // An ordinary value goes bare, even with a double quote inside it. One that is empty, holds a
  // space or starts with a quote needs quoting, which is impossible if it contains a quote: "my
  // base" becomes service="my base".
  const bool espace = std::any_of(valeur.begin(), valeur.end(),
                                  [](unsigned char c) { return std::isspace(c) != 0; });
  const bool guillemet = valeur.find('"') != std::string::npos;
  if (!espace && !valeur.empty() && valeur.front() != '"') return cle + "=" + valeur;
  if (guillemet) {
    throw ErreurBase("la valeur de " + cle + " contient à la fois un espace et un guillemet");
  }
  return cle + "=\"" + valeur + "\"";
}

// Guards the pointer returned by Definition() below, not the pool it points to, which has its own
// mutex.
std::mutex& VerrouDefinition() {
  static std::mutex m;
  return m;
}
std::shared_ptr<TPoolConnexions>& Definition() {
  static std::shared_ptr<TPoolConnexions> pool;
  return pool;
}

}  // namespace

// Without the minimum, every idle connection may expire. The maximum and the delays keep their
// defaults.
DefinitionConnexion DefinitionBrenkPooled(const TEnr_Interface& config, bool avecMinimum) {
  DefinitionConnexion d;
  d.sServeur = config.sIP_Base;
  d.sBase = config.Alias_Q57;
  d.sUtilisateur = "SYSDBA";
  d.sMotDePasse = MotDePasseBase(config.MDP_Q57);
  d.iMinimum = avecMinimum ? 1 : 0;
  return d;
}

std::string NomBaseFirebird(const DefinitionConnexion& d) {
  if (d.sServeur.empty()) return d.sBase;
  return d.sServeur + ":" + d.sBase;
}

// The result holds the password in clear, so it must stay out of logs and messages.
std::string ChaineConnexionSoci(const DefinitionConnexion& d) {
  return ValeurConnexion("service", NomBaseFirebird(d)) + " " +
         ValeurConnexion("user", d.sUtilisateur) + " " +
         ValeurConnexion("password", d.sMotDePasse) + " charset=UTF8";
}

std::unique_ptr<soci::session> OuvrirSession(const DefinitionConnexion& d) {
  try {
    const ClientFirebird& client = ChargerClientFirebird();
    return std::make_unique<soci::session>(*client.fabriqueSoci, ChaineConnexionSoci(d));
  } catch (const ErreurBase&) {
    // This handler has to come first: ErreurBase is itself a std::exception, and the next one
    // turns everything else into ErreurBase, so callers have one type to catch.
    throw;
  } catch (const std::exception& e) {
    throw ErreurBase(e.what());
  }
}

void FermerSession(std::unique_ptr<soci::session> session) noexcept {
  if (!session) return;
  try {
    session->rollback();
  } catch (const std::exception& e) {
    // The backend would commit, fail and throw from its destructor: keep the object instead.
    EcrireFichierLog(std::string("FermerSession: connexion abandonnée: ") + e.what());
    // Drops the cached statements without freeing them, since the connection can no longer answer.
    AbandonnerCacheRequetes(*session);
    static_cast<void>(session.release());
    return;
  }
  // Comes before the close, while the statements can still be freed on the server. It also removes
  // the cache entry, which is keyed by the session's address: a later session at the same address
  // would otherwise inherit it.
  ViderCacheRequetes(*session);
  try {
    session->close();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("FermerSession: ") + e.what());
  }
}

TConnexionPoolee::TConnexionPoolee(std::shared_ptr<TPoolConnexions> pool,
                                   std::unique_ptr<soci::session> session)
    : pool_(std::move(pool)), session_(std::move(session)) {}

// A moved-from lease has null pointers, so a session is given back once, by its last holder.
TConnexionPoolee::~TConnexionPoolee() {
  if (pool_ && session_) pool_->Rendre(std::move(session_), saine_);
}

// Prendre calls shared_from_this, which needs a pool already owned by a shared_ptr; the private
// constructor leaves this as the way to get one.
std::shared_ptr<TPoolConnexions> TPoolConnexions::Creer(DefinitionConnexion definition,
                                                        Horloge horloge) {
  return std::shared_ptr<TPoolConnexions>(
      new TPoolConnexions(std::move(definition), std::move(horloge)));
}

// dernierNettoyage_ calls horloge_, so horloge_ must stay declared before it in the class.
TPoolConnexions::TPoolConnexions(DefinitionConnexion definition, Horloge horloge)
    : definition_(std::move(definition)),
      horloge_(horloge ? std::move(horloge) : Horloge([] { return std::chrono::steady_clock::now(); })),
      dernierNettoyage_(horloge_()) {}

// Leases share ownership of the pool, so none is outstanding here and only idle sessions remain to
// close.
TPoolConnexions::~TPoolConnexions() { Fermer(); }

TConnexionPoolee TPoolConnexions::Prendre() {
  std::vector<std::unique_ptr<soci::session>> aFermer;
  std::unique_ptr<soci::session> session;
  {
    std::unique_lock lock(verrou_);
    const auto maintenant = horloge_();
    aFermer = Expirees(maintenant);
    // Uses the real clock, because wait_until does; horloge_ only decides idle times and cleaning.
    // The limit is set once, so repeated wake-ups do not lengthen the wait.
    const auto limite = std::chrono::steady_clock::now() + definition_.delaiAttente;
    for (;;) {
      if (ferme_) throw ErreurBase("Brenk_Pooled: la définition de connexion est fermée");
      if (!libres_.empty()) {
        // Taking the most recently returned session lets the others age at the front, where
        // Expirees removes them.
        session = std::move(libres_.back().session);
        libres_.pop_back();
        ++enService_;
        break;
      }
      // The slot is counted before the session is opened outside the lock, so other threads cannot
      // pass the maximum meanwhile. A null session tells the code below to open one.
      if (enService_ < definition_.iMaximum) {
        ++enService_;
        break;
      }
      // A timeout alone is not a failure: if a session or slot came free at the last moment, the
      // loop goes round and takes it.
      if (rendue_.wait_until(lock, limite) == std::cv_status::timeout &&
          libres_.empty() && enService_ >= definition_.iMaximum) {
        throw ErreurBase("Brenk_Pooled: aucune connexion libre après " +
                         std::to_string(definition_.delaiAttente.count()) + " ms");
      }
    }
  }
  for (auto& s : aFermer) FermerSession(std::move(s));
  if (!session) {
    try {
      session = OuvrirSession(definition_);
      // New sessions only: a reused one still has its statement cache.
      InscrireCacheRequetes(*session);
    } catch (...) {
      // Opening failed, so the reserved slot is returned and one waiter is woken to try it.
      std::lock_guard lock(verrou_);
      --enService_;
      rendue_.notify_one();
      throw;
    }
  }
  return TConnexionPoolee(shared_from_this(), std::move(session));
}

void TPoolConnexions::Rendre(std::unique_ptr<soci::session> session, bool saine) {
  // A connection whose server went away answers nothing any more: it is not kept for the next
  // operation.
  if (saine && !session->is_connected()) saine = false;
  std::vector<std::unique_ptr<soci::session>> aFermer;
  {
    std::lock_guard lock(verrou_);
    --enService_;
    const auto maintenant = horloge_();
    if (saine && !ferme_) {
      // Appending keeps libres_ ordered by return time, as Expirees requires. The move leaves
      // session null, so the test after the lock closes only a session that was not kept.
      libres_.push_back({std::move(session), maintenant});
    }
    aFermer = Expirees(maintenant);
    rendue_.notify_one();
  }
  if (session) FermerSession(std::move(session));
  for (auto& s : aFermer) FermerSession(std::move(s));
}

std::vector<std::unique_ptr<soci::session>> TPoolConnexions::Expirees(
    std::chrono::steady_clock::time_point maintenant) {
  std::vector<std::unique_ptr<soci::session>> expirees;
  // At most one pass per delaiNettoyage. In a pool nobody uses, expired sessions stay open until
  // the next Prendre or Rendre.
  if (maintenant - dernierNettoyage_ < definition_.delaiNettoyage) return expirees;
  dernierNettoyage_ = maintenant;
  // The oldest idle connections are at the front; the minimum keeps the most recent ones.
  std::size_t n = 0;
  // With a minimum of 1, a 60 s expiry and sessions idle for 80, 70 and 65 s, the first two go and
  // the third stays, although it has expired too.
  while (n < libres_.size() && libres_.size() - n > definition_.iMinimum &&
         maintenant - libres_[n].depuis >= definition_.delaiExpiration) {
    expirees.push_back(std::move(libres_[n].session));
    ++n;
  }
  libres_.erase(libres_.begin(), libres_.begin() + static_cast<std::ptrdiff_t>(n));
  return expirees;
}

// Wakes every waiter in Prendre, which then throws because ferme_ is set. A second call finds no
// idle session and does no harm.
void TPoolConnexions::Fermer() {
  std::vector<Libre> libres;
  {
    std::lock_guard lock(verrou_);
    ferme_ = true;
    libres.swap(libres_);
    rendue_.notify_all();
  }
  for (auto& l : libres) FermerSession(std::move(l.session));
}

std::size_t TPoolConnexions::NombreLibres() const {
  std::lock_guard lock(verrou_);
  return libres_.size();
}

// A snapshot: the number may change as soon as the lock is released.
std::size_t TPoolConnexions::NombreEnService() const {
  std::lock_guard lock(verrou_);
  return enService_;
}

// The returned pointer keeps its pool alive even if another is registered meanwhile.
std::shared_ptr<TPoolConnexions> DefinitionBrenk() {
  std::lock_guard lock(VerrouDefinition());
  return Definition();
}

std::shared_ptr<TPoolConnexions> DefinirDefinitionBrenk(std::shared_ptr<TPoolConnexions> pool) {
  std::lock_guard lock(VerrouDefinition());
  // After the swap, pool holds the former definition, null at the first registration.
  std::swap(Definition(), pool);
  return pool;
}

}  // namespace valdrix
