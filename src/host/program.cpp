/*
 * Prepares the configuration and runs the program on two Asio contexts: the network one on a pool
 * of threads, the core one in whichever thread calls ExecuterCoeur. Preparer builds the server and
 * posts its launch, which waits until the core runs. Quitter posts the closing to the core too,
 * and that ends ExecuterCoeur.
 */
#include "host/program.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/translations.hpp"
#include "host/external_ip.hpp"
#include "host/unavailable.hpp"

#include <boost/asio/post.hpp>

namespace valdrix {

namespace asio = boost::asio;

void PreparerProgramme() {
  LireFichierConfig();
  TEnr_Interface& c = ConfigInterface();
  if (c.sIP_Externe.empty()) c.sIP_Externe = TrouverIPExterne(c);
  // Loaded before the log lines below, whose labels come from it.
  ChargerTraduction(LangueUtilisateur(), c.sCheminBrenk);
  const TTraductions& T = Traductions();
  Log(T[4105] + " (" + T[289] + "): " + c.sIP_Base);
  Log(T[4105] + " (" + T[5332] + "): " + c.sIP_Externe);
  Log(T[4105] + " (" + T[4450] + "): " + c.sIP_Interne);
  if (c.iCodeCentreForce != -1) Log(T[1570] + ": " + std::to_string(c.iCodeCentreForce));
}

Programme::Programme(const Fabrique& fabrique)
    : travailCoeur_(coeur_.get_executor()), travailReseau_(reseau_.get_executor()) {
  SousSystemes s;
  if (fabrique) s = fabrique(ContexteProgramme{coeur_, reseau_, travail_});
  // A subsystem that was not supplied gets its unavailable version, so Preparer has no null
  // pointer to hand to the server.
  parametres_ = s.parametres ? std::move(s.parametres) : std::make_unique<ParametresIndisponibles>();
  http_ = s.http ? std::move(s.http) : std::make_unique<HttpIndisponible>();
  evenements_ = s.evenements ? std::move(s.evenements) : std::make_unique<EvenementsIndisponibles>();
  // hardware_concurrency may return 0, hence the minimum of two.
  const unsigned n = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < n; ++i) threadsReseau_.emplace_back([this] { reseau_.run(); });
}

Programme::~Programme() {
  // The server goes first, as it was given plain pointers to the subsystems released after it.
  serveur_.reset();
  // Jobs still queued finish before the subsystems they may call into go.
  travail_.Arreter();
  http_.reset();
  evenements_.reset();
  travailReseau_.reset();
  reseau_.stop();
  for (auto& t : threadsReseau_) t.join();
}

void Programme::Preparer(IFaceOperateur& face, DelaisServeur delais) {
  DependancesServeur d;
  d.parametres = parametres_.get();
  d.http = http_.get();
  d.evenements = evenements_.get();
  d.face = &face;
  d.reseau = &reseau_;
  serveur_ = std::make_unique<TServeurValdrix>(coeur_, d, delais);
  // Session counts change on request threads; the front shows them from the core thread.
  http_->AbonnerCompte([this, &face](const CompteSessions& compte) {
    // compte is copied because the posted call may run after this callback has returned; face is
    // held by reference and must outlive the core's work.
    asio::post(coeur_, [&face, compte] { face.MontrerSessions(compte); });
  });
  asio::post(coeur_, [this] { serveur_->Lancer(); });
}

void Programme::ExecuterCoeur() { coeur_.run(); }

void Programme::Quitter() {
  asio::post(coeur_, [this] {
    if (serveur_) serveur_->Fermer();
    travailCoeur_.reset();
    coeur_.stop();
  });
}

}  // namespace valdrix
