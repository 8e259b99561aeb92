#include "host/server.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"

#include <boost/asio/post.hpp>

#include <filesystem>

namespace valdrix {

namespace asio = boost::asio;

long SecondesJusquaTroisHeures(std::time_t maintenant) {
  std::tm cible{};
  localtime_r(&maintenant, &cible);
  const bool avant = cible.tm_hour < 3;
  cible.tm_hour = 3;
  cible.tm_min = 0;
  cible.tm_sec = 0;
  if (!avant) cible.tm_mday += 1;
  cible.tm_isdst = -1;
  return static_cast<long>(std::difftime(std::mktime(&cible), maintenant));
}

TServeurValdrix::TServeurValdrix(asio::io_context& coeur, DependancesServeur d,
                                 DelaisServeur delais, Horloge horloge)
    : coeur_(coeur),
      d_(d),
      delais_(delais),
      horloge_(horloge ? std::move(horloge) : Horloge([] { return std::time(nullptr); })),
      timDemarrage_(coeur),
      timGeneral_(coeur),
      timReset_(coeur),
      timPause_(coeur) {
  unEcran_ = ConfigInterface().EcranUnique;
}

TServeurValdrix::~TServeurValdrix() = default;

void TServeurValdrix::Lancer() {
  MontrerEtat();
  timDemarrage_.expires_after(delais_.demarrage);
  timDemarrage_.async_wait([this](boost::system::error_code ec) {
    if (!ec) DemarrerInterface(false);
  });
}

void TServeurValdrix::MontrerEtat() {
  if (d_.face) d_.face->MontrerEtat(etat_);
}

void TServeurValdrix::DemarrerInterface(bool manuel) {
  timDemarrage_.cancel();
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

  try {
    d_.http->Desactiver();
    d_.http->Activer(c.iPort);
  } catch (const std::exception& e) {
    Log(e.what());
    EcrireFichierLog(std::string("DemarrerInterface: ") + e.what());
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
    if (!manuel && d_.face) d_.face->Minimiser();
  } else {
    Log(T[6343]);
  }

  try {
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
    d_.http->Desactiver();
  } catch (const std::exception&) {
  }
  udp_.reset();
  if (d_.face) d_.face->LibererEcranVideo();
  etat_ = EtatConsole{};
  MontrerEtat();

  // The working folder holds only what the server exported; it is removed with its content,
  // but never when it is anything else than a folder of its own inside the temporary folder.
  const std::filesystem::path travail = ConfigInterface().sCheminTemporaire;
  const std::filesystem::path temp = DossierTempSysteme();
  std::error_code ec;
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

void TServeurValdrix::Fermer() {
  timDemarrage_.cancel();
  timReset_.cancel();
  timPause_.cancel();
  try {
    ArreterInterface();
    d_.evenements->DesactiverEvent();
    d_.evenements->DeconnecterBase();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Fermer: ") + e.what());
  }
}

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

void TServeurValdrix::RedemarrageQuotidien() {
  resetArme_ = false;
  ArreterInterface();
  // The pauses are timers, so the console and the other timers keep running meanwhile.
  timReset_.expires_after(delais_.pauseArret);
  timReset_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    DemarrerInterface(true);
    timReset_.expires_after(delais_.pauseRedemarrage);
    timReset_.async_wait([this](boost::system::error_code ec2) {
      if (!ec2 && redemarrer_) ArmerRedemarrage();
    });
  });
}

}  // namespace valdrix
