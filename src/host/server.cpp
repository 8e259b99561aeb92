/*
 * Runs the server's life cycle on the core executor: a start reads the parameters, opens the HTTP
 * port, turns events on and opens UDP discovery, and a stop takes these down and empties the
 * lists. Lancer arms the first start; a successful start arms the general timer, whose tick purges
 * sessions and revives quiet events. The daily restart chains a stop, a pause, a start and a
 * second pause before arming the next. Timer handlers and public commands share etat_ and the
 * flags without a lock, so they must run on that one executor.
 */
#include "host/server.hpp"

#include "base/config.hpp"
#include "base/local_address.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "http/listener.hpp"

#include <boost/asio/post.hpp>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace valdrix {

namespace asio = boost::asio;

std::string TexteRefusPortPrivilegie(int port) {
  return "Le port " + std::to_string(port) +
         " est en dessous de 1024: seul un programme qui en a le droit peut l'ouvrir. Lancez "
         "valdrix par son service installé (systemctl start valdrix), qui a ce droit "
         "(CAP_NET_BIND_SERVICE), ou choisissez un port de 1024 ou plus dans sa ligne VALDRIX.";
}

// Sets the hour of the local date to 3 and lets mktime turn it back into a time. At 2:59:30 the
// result is 30; at 3:00:00 exactly the day moves on, so a restart firing on the hour gets a full
// day, normally 86400, not 0.
long SecondesJusquaTroisHeures(std::time_t maintenant) {
  std::tm cible{};
  localtime_r(&maintenant, &cible);
  const bool avant = cible.tm_hour < 3;
  cible.tm_hour = 3;
  cible.tm_min = 0;
  cible.tm_sec = 0;
  if (!avant) cible.tm_mday += 1;
  // -1 makes mktime work out daylight saving for the target date, which may differ from now; a
  // tm_mday past the month's end is carried into the next month.
  cible.tm_isdst = -1;
  return static_cast<long>(std::difftime(std::mktime(&cible), maintenant));
}

namespace {

// Whether the HTTP port's opening failed for want of the right to take a port below 1024. The
// listener's code may come wrapped in a plain message: it is then recognised by the system's own
// text for that error, in whatever language the system gives it.
bool RefusPortPrivilegie(const std::exception& e, int port) {
  if (port <= 0 || port >= 1024) return false;
  if (const auto* echec = dynamic_cast<const EchecOuverturePort*>(&e)) {
    return echec->code == boost::system::errc::permission_denied;
  }
  const std::string refus = std::make_error_code(std::errc::permission_denied).message();
  return std::string_view(e.what()).find(refus) != std::string_view::npos;
}

}  // namespace

TServeurValdrix::TServeurValdrix(asio::io_context& coeur, DependancesServeur d,
                                 DelaisServeur delais, Horloge horloge)
    : coeur_(coeur),
      d_(d),
      delais_(delais),
      horloge_(horloge ? std::move(horloge) : Horloge([] { return std::time(nullptr); })),
      timDemarrage_(coeur),
      timGeneral_(coeur),
      timReset_(coeur),
      timPauseReset_(coeur),
      timPause_(coeur) {
  unEcran_ = ConfigInterface().EcranUnique;
}

TServeurValdrix::~TServeurValdrix() = default;

void TServeurValdrix::Lancer() {
  MontrerEtat();
  timDemarrage_.expires_after(delais_.demarrage);
  // A cancelled wait comes back with an error, so a start made by hand in the meantime is not
  // repeated.
  timDemarrage_.async_wait([this](boost::system::error_code ec) {
    if (!ec) DemarrerInterface(false);
  });
}

void TServeurValdrix::MontrerEtat() {
  if (d_.face) d_.face->MontrerEtat(etat_);
}

// A start ends early, before touching the HTTP port, when the parameters fail or the centre code
// is 0. Past that, an HTTP failure only decides which branch runs: events and UDP discovery are
// still attempted.
void TServeurValdrix::DemarrerInterface(bool manuel) {
  timDemarrage_.cancel();
  OublierAdresseIPLocale();
  TEnr_Interface& c = ConfigInterface();
  const TTraductions& T = Traductions();

  const ResultatParametres parametres = d_.parametres->InitialiserParametre();
  if (!parametres.bSucces) {
    Log(T[2779]);
    Log(parametres.sRaison);
    return;
  }
  if (c.iPort == 0) c.iPort = 83;
  if (c.InterfaceWeb_IdSite.empty()) {
    Log("Interface WEB: le code site n'est pas configuré, l'interface Web n'est pas utilisable.");
  }
  if (c.iCodeCentre == 0) {
    Log(T[1082]);
    return;
  }
  Log(T[458] + ": " + std::to_string(c.iCodeCentre));
  Log(T[289] + ": " + c.sVersionBase);

  bool refusPrivilegie = false;
  try {
    d_.http->Desactiver();
    d_.http->Activer(c.iPort);
  } catch (const std::exception& e) {
    Log(e.what());
    EcrireFichierLog(std::string("DemarrerInterface: ") + e.what());
    refusPrivilegie = RefusPortPrivilegie(e, c.iPort);
  }

  d_.evenements->ActiverEvent();
  if (d_.face) d_.face->LibererEcranVideo();

  if (d_.http->EstActif()) {
    demarre_ = true;
    Log(T[6341] + " " + std::to_string(c.iPort));
    Log(T[6342] + " " + std::to_string(c.iPort2));
    ArmerGeneral();
    etat_ = EtatConsole{false, true, true, d_.face && d_.face->NombreEcrans() > 1};
    MontrerEtat();
    LancementAutomatiqueBorne();
    // Lancer's timed start passes false and the daily restart true, so the restart does not
    // minimise the window.
    if (!manuel && d_.face) d_.face->Minimiser();
  } else {
    Log(T[6343]);
    if (refusPrivilegie) Log(TexteRefusPortPrivilegie(c.iPort));
  }

  try {
    // Destroyed before the new one is built: assignment alone would construct the new socket while
    // the old one still held the port, and the bind would fail.
    udp_.reset();
    if (d_.reseau) {
      udp_ = std::make_unique<DecouverteUdp>(*d_.reseau, delais_.portDecouverte, c.iPort);
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("DemarrerInterface: UDP ") +
                     std::to_string(delais_.portDecouverte) + ": " + e.what());
  }
  const auto relais = DossierProgramme() / "msgrelay";
  std::error_code ec;
  if (std::filesystem::exists(relais, ec)) ExecuterAdministrateur(relais, {});
}

void TServeurValdrix::LancementAutomatiqueBorne() {
  const TEnr_Interface& c = ConfigInterface();
  if (!c.Borne_LancementAutomatique || !d_.face) return;
  if (d_.face->NombreEcrans() <= 1 && !unEcran_) return;
  etat_.bEcran2 = true;
  MontrerEtat();
  d_.face->AfficherEcranVideo();
  OuvrirNavigateur("http://" + c.sIP_Interne + ":" + std::to_string(c.iPort) +
                       "/application/borne",
                   true);
}

void TServeurValdrix::OuvrirNavigateur(const std::string& adresse, bool kiosque) {
  const std::string chrome = CheminChrome();
  if (chrome.empty()) {
    OuvrirAvecProgrammeParDefaut(adresse);
    return;
  }
  std::vector<std::string> args;
  if (kiosque) {
    args = {"--kiosk", "--Disable-Infobars"};
  }
  args.push_back(adresse);
  LancerProgramme(chrome, args);
}

void TServeurValdrix::OuvrirTest(Application application, bool externe, bool kiosque) {
  const TEnr_Interface& c = ConfigInterface();
  if (application == Application::Borne && d_.face) {
    const bool plusieurs = d_.face->NombreEcrans() > 1;
    // On a single screen, the video screen shows only for an internal, non-kiosk test with the
    // one-screen box ticked.
    if (plusieurs || (!externe && !kiosque && unEcran_)) d_.face->AfficherEcranVideo();
  }
  OuvrirNavigateur("http://" + (externe ? c.sIP_Externe : c.sIP_Interne) + ":" +
                       std::to_string(c.iPort) + CheminApplication(application),
                   kiosque);
}

void TServeurValdrix::RafraichirEcrans() {
  if (d_.face && d_.face->NombreEcrans() > 1) {
    etat_.bEcran2 = true;
    MontrerEtat();
  }
}

void TServeurValdrix::ArreterInterface() {
  timGeneral_.cancel();
  demarre_ = false;
  d_.http->LibererSessions();
  d_.evenements->DesactiverEvent();
  try {
    // A close that throws must not keep the rest of the stop from running.
    d_.http->Desactiver();
  } catch (const std::exception&) {
  }
  // Waits up to two seconds for a network thread to close the socket, which frees the port for the
  // next start.
  udp_.reset();
  if (d_.face) d_.face->LibererEcranVideo();
  etat_ = EtatConsole{};
  MontrerEtat();

  // The working folder holds only what the server exported; it is removed with its content,
  // but never when it is anything else than a folder of its own inside the temporary folder.
  const std::filesystem::path travail = ConfigInterface().sCheminTemporaire;
  const std::filesystem::path temp = DossierTempSysteme();
  std::error_code ec;
  // Both paths are resolved first, so that links and ".." are compared by where they lead. With
  // /tmp as the temporary folder, the folder /tmp/x is removed, while /tmp itself, /tmp/x/y and
  // /home/x are left alone.
  if (!travail.empty() &&
      std::filesystem::weakly_canonical(travail, ec) != std::filesystem::weakly_canonical(temp, ec) &&
      std::filesystem::weakly_canonical(travail, ec).parent_path() ==
          std::filesystem::weakly_canonical(temp, ec) &&
      std::filesystem::is_directory(travail, ec)) {
    std::filesystem::remove_all(travail, ec);
    if (ec) EcrireFichierLog("ArreterInterface: " + travail.string() + ": " + ec.message());
  }
  d_.parametres->ViderListes();
  if (d_.face) d_.face->MontrerSessions(d_.http->ActualiserSessions());
}

// The timers go first, so that a pending restart or event pause does not start anything again
// after the stop; the general timer is cancelled by ArreterInterface.
void TServeurValdrix::Fermer() {
  timDemarrage_.cancel();
  timReset_.cancel();
  timPauseReset_.cancel();
  timPause_.cancel();
  try {
    ArreterInterface();
    d_.evenements->DesactiverEvent();
    d_.evenements->DeconnecterBase();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Fermer: ") + e.what());
  }
}

// The timer fires once, so each tick arms the next after its work; a second call replaces the
// pending wait instead of adding one, as expires_after cancels it.
void TServeurValdrix::ArmerGeneral() {
  timGeneral_.expires_after(delais_.general);
  timGeneral_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    TickGeneral();
    ArmerGeneral();
  });
}

void TServeurValdrix::TickGeneral() {
  d_.http->PurgerSessionsInactives();
  if (d_.face) d_.face->MontrerSessions(d_.http->ActualiserSessions());
  // Ages are compared in days: the default 15 minutes gives a limit of 15/1440, about 0.0104.
  const auto age = DateHeure::Maintenant().Jours() - d_.evenements->DernierEvent().Jours();
  const double limite = std::chrono::duration<double, std::ratio<86400>>(delais_.evenementsAnciens).count();
  if (age > limite) {
    d_.evenements->DesactiverEvent();
    timPause_.expires_after(delais_.pauseEvenements);
    timPause_.async_wait([this](boost::system::error_code ec) {
      if (!ec) d_.evenements->ActiverEvent();
    });
  }
}

void TServeurValdrix::DefinirRedemarrage(bool coche) {
  redemarrer_ = coche;
  ArmerRedemarrage();
}

void TServeurValdrix::DefinirUnEcran(bool coche) {
  unEcran_ = coche;
  ArmerRedemarrage();
}

// Cancels before testing the box, so unticking it disarms too. delaiReset_ then keeps its last
// value, and resetArme_ tells whether it still applies.
void TServeurValdrix::ArmerRedemarrage() {
  timReset_.cancel();
  resetArme_ = redemarrer_;
  if (!redemarrer_) return;
  delaiReset_ = std::chrono::seconds(SecondesJusquaTroisHeures(horloge_()));
  timReset_.expires_after(delaiReset_);
  timReset_.async_wait([this](boost::system::error_code ec) {
    if (!ec) RedemarrageQuotidien();
  });
}

// resetArme_ is cleared first, so that the last step can tell whether a box armed a new restart
// meanwhile. With the default pauses, re-arming comes at least 15 s after the stop; from 3:00:15
// the next target is normally 86385 s away.
void TServeurValdrix::RedemarrageQuotidien() {
  resetArme_ = false;
  ArreterInterface();
  // The pauses are timers, so the console and the other timers keep running meanwhile.
  timPauseReset_.expires_after(delais_.pauseArret);
  timPauseReset_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    DemarrerInterface(true);
    timPauseReset_.expires_after(delais_.pauseRedemarrage);
    timPauseReset_.async_wait([this](boost::system::error_code ec2) {
      // A box ticked during the pauses has armed the next restart already.
      if (!ec2 && redemarrer_ && !resetArme_) ArmerRedemarrage();
    });
  });
}

}  // namespace valdrix
