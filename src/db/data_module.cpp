/*
 * Turns database events into calls on the publication and replaces the connection pool when a
 * periodic query fails. A card event makes the module read the latest command on its main
 * connection, pass it through the repeat filter, publish it, then note it in the filter. The main
 * connection, the event listener and the pool are separate links, so rebuilding the pool leaves
 * the other two as they are. Callbacks that may run late hold a weak pointer to `vivant_`, which
 * tells them whether the module still exists.
 */
#include "db/data_module.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/prepared_statement.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

#include <ctime>

namespace valdrix {
namespace {

// The clock must be set before the constructor reaches `filtre_`, which calls it at once: calling
// an empty std::function throws.
TdmInterface::Options AvecHorloge(TdmInterface::Options options) {
  if (!options.horloge) options.horloge = [] { return std::chrono::system_clock::now(); };
  return options;
}

// Forwards the life cycle's calls to the shared module.
class EvenementsPartages final : public IEvenements {
 public:
  explicit EvenementsPartages(std::shared_ptr<TdmInterface> dm) : dm_(std::move(dm)) {}
  bool ActiverEvent() override { return dm_->ActiverEvent(); }
  void DesactiverEvent() override { dm_->DesactiverEvent(); }
  DateHeure DernierEvent() const override { return dm_->DernierEvent(); }
  void DeconnecterBase() override { dm_->DeconnecterBase(); }

 private:
  std::shared_ptr<TdmInterface> dm_;
};

// Clears the busy flag on every way out of the card path.
class EnCours {
 public:
  explicit EnCours(bool& drapeau) : drapeau_(drapeau) { drapeau_ = true; }
  ~EnCours() { drapeau_ = false; }
  EnCours(const EnCours&) = delete;
  EnCours& operator=(const EnCours&) = delete;

 private:
  bool& drapeau_;
};

}  // namespace

TdmInterface::TdmInterface(boost::asio::io_context& coeur) : TdmInterface(coeur, Options{}) {}

TdmInterface::TdmInterface(boost::asio::io_context& coeur, Options options)
    : coeur_(coeur),
      options_(AvecHorloge(std::move(options))),
      pool_(TPoolConnexions::Creer(DefinitionBrenkPooled(ConfigInterface()))),
      timControleConnexion_(coeur),
      filtre_(options_.horloge()) {
  // The definition replaced here is no longer registered, so it is closed by the one who replaced
  // it.
  if (auto ancien = DefinirDefinitionBrenk(pool_)) ancien->Fermer();
  ArmerControle();
}

// The flag falls before the timer is cancelled: a handler already queued can still arrive without
// an error code, and then only the flag or the expired weak pointer keeps it away from the
// destroyed module.
TdmInterface::~TdmInterface() {
  *vivant_ = false;
  timControleConnexion_.cancel();
  ListeCentre().clear();
  evtControle_.reset();
  DeconnecterBase();
  // Another definition may have been registered since; it is left in place, and only this module's
  // own pool is closed.
  if (DefinitionBrenk() == pool_) DefinirDefinitionBrenk(nullptr);
  pool_->Fermer();
}

// The registered definition comes first, so a new main connection or listener follows a definition
// replaced elsewhere; `pool_` serves when none is registered.
DefinitionConnexion TdmInterface::DefinitionCourante() const {
  if (const auto pool = DefinitionBrenk()) return pool->Definition();
  return pool_->Definition();
}

// A failure here is not final: dbBrenk() tries to open the connection again at its next use.
bool TdmInterface::ConnecterBase() {
  DeconnecterBase();
  try {
    dbBrenk_ = OuvrirConnexionPrincipale();
    return true;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ConnecterBase: ") + e.what());
    return false;
  }
}

void TdmInterface::DeconnecterBase() { FermerSession(std::move(dbBrenk_)); }

soci::session& TdmInterface::dbBrenk() {
  if (!dbBrenk_) dbBrenk_ = OuvrirConnexionPrincipale();
  return *dbBrenk_;
}

// The card read runs at every card: its statement stays prepared, like those of the pooled
// connections, and goes when the connection closes.
std::unique_ptr<soci::session> TdmInterface::OuvrirConnexionPrincipale() const {
  auto session = OuvrirSession(DefinitionCourante());
  InscrireCacheRequetes(*session);
  return session;
}

bool TdmInterface::ActiverEvent() {
  DesactiverEvent();
  try {
    // evtControleAlert builds the same card event name from the configuration and ignores a name
    // that differs, so the two must be changed together.
    std::vector<std::string> noms{"ACCES_3_" + ConfigInterface().sIP_Interne, "PLANNING_TV"};
    std::weak_ptr<bool> vivant = vivant_;
    evtControle_ = std::make_unique<TEcouteFirebird>(
        coeur_, DefinitionCourante(), std::move(noms),
        [this, vivant](const std::string& nom) {
          if (!vivant.expired()) evtControleAlert(nom);
        },
        [](const std::string& message) { EcrireFichierLog("Enregistrement event: " + message); });
    return true;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Enregistrement event: ") + e.what());
    evtControle_.reset();
    return false;
  }
}

void TdmInterface::DesactiverEvent() { evtControle_.reset(); }

DateHeure TdmInterface::DernierEvent() const {
  return DateHeure::DepuisHeureSysteme(filtre_.Dernier());
}

void TdmInterface::DefinirPublication(std::shared_ptr<IPublicationEvenements> publication) {
  publication_ = std::move(publication);
}

std::optional<TEnr_CommandeCarte> TdmInterface::LireCommande(const std::string& adresse) {
  // Noted before dbBrenk(), which may open the connection itself. When the failure comes from a
  // connection opened in this very call, a second attempt is not made and the error goes to the
  // caller.
  const bool dejaConnectee = EstConnectee();
  try {
    soci::session& sql = dbBrenk();
    TTransaction transaction(sql, ModeTransaction::Lecture);
    return LireDerniereCommande(sql, adresse);
  } catch (const std::exception&) {
    // The main connection reconnects by itself: one lost while the database restarted is
    // replaced once, and the command read again.
    if (!dejaConnectee) throw;
    // The failed transaction has already ended with the try block. Without this close, dbBrenk()
    // would hand back the same lost session; a second failure goes up to evtControleAlert, which
    // logs it.
    DeconnecterBase();
    soci::session& sql = dbBrenk();
    TTransaction transaction(sql, ModeTransaction::Lecture);
    return LireDerniereCommande(sql, adresse);
  }
}

void TdmInterface::evtControleAlert(const std::string& nom) {
  // Kept for the whole event, should it be replaced meanwhile.
  const std::shared_ptr<IPublicationEvenements> publication = publication_;
  // Planning changes are handed on before the busy test, as they do not use the main connection.
  if (nom == "PLANNING_TV") {
    if (publication) publication->PlanningModifie();
    return;
  }
  const TEnr_Interface& c = ConfigInterface();
  if (nom != "ACCES_3_" + c.sIP_Interne) return;
  // The main connection serves one card at a time.
  if (bEventEnCours_) return;
  EnCours enCours(bEventEnCours_);
  try {
    const std::string adresse =
        nom.find("127.0.0.1") != std::string::npos ? std::string("127.0.0.1") : c.sIP_Interne;
    const auto commande = LireCommande(adresse);
    if (!commande || commande->sCommande.empty()) return;
    // The filter learns of a command only after its publication: if CartePresentee throws, the
    // command is not noted, so its next event is not taken for a repeat of it.
    if (!filtre_.Accepter(commande->sCommande, options_.horloge())) return;
    if (publication) publication->CartePresentee(*commande);
    filtre_.Noter(commande->sCommande, options_.horloge());
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("evtControleAlert: ") + e.what());
  }
}

// The timer fires once and is armed again after the round, so rounds never overlap and the delay
// counts from the end of one. With 900000 ms and a round of 5 s, rounds start about 905 s apart.
void TdmInterface::ArmerControle() {
  if (options_.controleConnexion.count() <= 0) return;
  timControleConnexion_.expires_after(options_.controleConnexion);
  std::weak_ptr<bool> vivant = vivant_;
  timControleConnexion_.async_wait([this, vivant](boost::system::error_code ec) {
    if (ec || vivant.expired() || !*vivant.lock()) return;
    timControleConnexionTimer();
    ArmerControle();
  });
}

void TdmInterface::timControleConnexionTimer() {
  try {
    TOperation operation(ModeTransaction::Lecture);
    std::tm maintenant{};
    operation.sql() << "SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE", soci::into(maintenant);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("timControleConnexionTimer: ") + e.what());
    // A definition made again from the configuration, without the minimum of idle connections.
    pool_ = TPoolConnexions::Creer(DefinitionBrenkPooled(ConfigInterface(), false));
    // The new pool is registered before the old one is closed, so a usable definition is in place
    // throughout; `pool_` already holds it, which lets the destructor recognise it as its own.
    if (auto ancien = DefinirDefinitionBrenk(pool_)) ancien->Fermer();
  }
}

std::unique_ptr<IEvenements> EvenementsDe(std::shared_ptr<TdmInterface> dm) {
  return std::make_unique<EvenementsPartages>(std::move(dm));
}

}  // namespace valdrix
