/*
 * Runs one analyser measurement as a blocking dialogue and keeps a registry of the threads that do
 * so. Dialoguer sends a request, then Pause runs the io_context, where the read handler collects
 * bytes and a short timer analyses the last complete frame. The outcome reaches the dialogue
 * through sStatusBalance, bFinDemandee_, finResultats_ and ligneFermee_, which need no lock since
 * the handlers run only inside Pause. Lancer gives each worker its thread and reports how it
 * ended.
 */
#include "fitness/inbody_link.hpp"

#include "base/config.hpp"
#include "base/date_time.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "db/centres.hpp"
#include "db/transaction.hpp"
#include "fitness/inbody_results.hpp"
#include "fitness/inbody_results_data.hpp"

#include <boost/asio/write.hpp>

#include <sys/ioctl.h>
#include <termios.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace valdrix {

namespace {

constexpr const char* PREFIXE = "TThread_MachineINBODY: ";
// Pauses run the worker's events in slices, so a stop is seen within one slice.
constexpr std::chrono::milliseconds TRANCHE_PAUSE{20};

// The ports a worker of this process holds, by device path.
std::mutex verrouPorts;
std::set<std::string> portsTenus;

bool TenirPort(const std::string& chemin) {
  std::lock_guard verrou(verrouPorts);
  return portsTenus.insert(chemin).second;
}

void RendrePort(const std::string& chemin) {
  std::lock_guard verrou(verrouPorts);
  portsTenus.erase(chemin);
}

std::string DateMesure() {
  const DateDecomposee d = DateHeure::Maintenant().Decomposer();
  char texte[16];
  std::snprintf(texte, sizeof texte, "%02d-%02d-%04d", d.jour, d.mois, d.annee);
  return texte;
}

// Test mode: one line per results frame, appended; a file that cannot be written loses the line,
// as the dialogue must go on.
void EcrireFichierTest(const std::string& sMachine, const std::string& ligne) {
  const auto chemin = DossierTempSysteme() / ("INBODY_données_" + LibelleFichierInBody(sMachine) + ".json");
  std::ofstream fichier(chemin, std::ios::app | std::ios::binary);
  if (fichier) fichier << ligne << "\r\n";
}

}  // namespace

const char* TexteFinTestInBody(FinTestInBody fin) {
  switch (fin) {
    case FinTestInBody::Enregistree: return "enregistree";
    case FinTestInBody::NonEnregistree: return "non_enregistree";
    case FinTestInBody::Annulee: return "annulee";
    case FinTestInBody::DelaiDepasse: return "delai_depasse";
    case FinTestInBody::SansResultats: return "sans_resultats";
    case FinTestInBody::Verrouillee: return "verrouillee";
    case FinTestInBody::ErreurPort: return "erreur_port";
    case FinTestInBody::Arretee: return "arretee";
  }
  return "";
}

std::filesystem::path CheminPortSerie(std::int32_t iNumeroPort) {
  const auto& ports = ConfigInterface().sPortsSerie;
  // A configured path wins; without one, port 1 gives /dev/ttyS0.
  if (const auto it = ports.find(iNumeroPort); it != ports.end()) return it->second;
  return "/dev/ttyS" + std::to_string(iNumeroPort - 1);
}

TThread_MachineINBODY::TThread_MachineINBODY(TEnr_MachineINBODY uneMachine, TDelaisInBody delais,
                                             std::filesystem::path port)
    : FMachineLocale(std::move(uneMachine)),
      delais_(delais),
      chemin_(std::move(port)),
      comINBODY(ioc_),
      timAnalyseSTX(ioc_),
      timGeneral(ioc_) {}

// The port is closed before its path is given back, so another worker of this process cannot take
// it while it is still open here. After an exception in the dialogue, this is where the close
// happens.
TThread_MachineINBODY::~TThread_MachineINBODY() {
  boost::system::error_code ec;
  if (comINBODY.is_open()) comINBODY.close(ec);
  timAnalyseSTX.cancel();
  timGeneral.cancel();
  if (!sPortTenu_.empty()) RendrePort(sPortTenu_);
}

// One object serves one measurement: bFinDemandee_ and finResultats_ are not reset, so a second
// call would see the first one's end. A failed write throws out of Dialoguer and ends as
// ErreurPort.
FinTestInBody TThread_MachineINBODY::Execute(std::stop_token arret) {
  arret_ = std::move(arret);
  if (!OuvrirPort()) return FinTestInBody::ErreurPort;
  try {
    const FinTestInBody fin = Dialoguer();
    boost::system::error_code ec;
    comINBODY.close(ec);
    return fin;
  } catch (const std::exception& e) {
    Log(std::string(PREFIXE) + e.what());
    EcrireFichierLog(std::string(PREFIXE) + e.what());
    return FinTestInBody::ErreurPort;
  }
}

bool TThread_MachineINBODY::OuvrirPort() {
  const std::string chemin = chemin_.string();
  try {
    if (!TenirPort(chemin)) {
      throw boost::system::system_error(std::make_error_code(std::errc::device_or_resource_busy), chemin);
    }
    // Set only once the guard is won: the destructor gives back whatever is named here, and a
    // refused worker must not release the path of the one that holds it.
    sPortTenu_ = chemin;
    comINBODY.open(chemin);
    const int fd = comINBODY.native_handle();
    if (::ioctl(fd, TIOCEXCL) != 0) {
      throw boost::system::system_error(boost::system::error_code(errno, boost::system::system_category()),
                                        chemin);
    }
    using boost::asio::serial_port_base;
    comINBODY.set_option(serial_port_base::baud_rate(19200));
    comINBODY.set_option(serial_port_base::character_size(8));
    comINBODY.set_option(serial_port_base::parity(serial_port_base::parity::none));
    comINBODY.set_option(serial_port_base::stop_bits(serial_port_base::stop_bits::one));
    comINBODY.set_option(serial_port_base::flow_control(serial_port_base::flow_control::none));
    // DTR and RTS off; a line without modem lines (a pseudo-terminal) refuses, which is fine.
    int lignes = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &lignes);
    return true;
  } catch (const boost::system::system_error& e) {
    for (const std::string& ligne : {std::string(PREFIXE) + e.code().message(), std::string(PREFIXE) + e.what()}) {
      Log(ligne);
      EcrireFichierLog(ligne);
    }
    return false;
  }
}

FinTestInBody TThread_MachineINBODY::Dialoguer() {
  reception_.Vider();
  sStatusBalance = 0;
  int compteur = 0;
  Lire();
  const auto finLigne = [this] {
    Log(std::string(PREFIXE) + "ligne fermée (" + *ligneFermee_ + ")");
    return FinTestInBody::ErreurPort;
  };

  // 1. Waiting for the analyser to ask for the client's data.
  while (sStatusBalance != '1') {
    // At the default delays the answer is seen one pause late: a frame that ends 30 ms after the
    // request is analysed at 530 ms, when this 500 ms pause is over.
    EnvoyerTrame("c");
    Pause(delais_.attente);
    // The first pass releases the lock whatever the status, as no answer may have been analysed
    // yet; later passes do so only on '4'.
    if (sStatusBalance == '4' || compteur == 0) {
      Log(std::string(PREFIXE) + "machine vérouillée");
      EnvoyerTrame("l0");
      Pause(delais_.attente);
    }
    ++compteur;
    Log(std::string(PREFIXE) + "attente donnée client " + std::to_string(compteur));
    // 120 passes of 500 ms make 60 s, plus 500 ms for each lock release. The limit is tested
    // before the loop condition, so a '1' that arrives during the last pass still ends as
    // DelaiDepasse.
    if (compteur >= APPELS_INBODY_MAX) {
      Log(std::string(PREFIXE) + "délai trop long");
      return FinTestInBody::DelaiDepasse;
    }
    if (Arreter()) return FinTestInBody::Arretee;
    if (ligneFermee_) return finLigne();
  }

  // 2. The client's data.
  EnvoyerOctets(TrameClientInBody(FMachineLocale));
  Pause(delais_.attente);

  // 3. Measuring, for as long as the member stands on it.
  while (sStatusBalance != '3') {
    Pause(delais_.mesure);
    if (Arreter()) return FinTestInBody::Arretee;
    if (ligneFermee_) return finLigne();
    EnvoyerTrame("c");
    if (sStatusBalance == '4') {
      Log(std::string(PREFIXE) + "mesure annulée");
      return FinTestInBody::Annulee;
    }
  }

  // 4. The results; the decoding or the general timer asks the end.
  EnvoyerTrame("d");
  timGeneral.expires_after(delais_.general);
  timGeneral.async_wait([this](const boost::system::error_code& ec) {
    if (!ec) timGeneralTimer();
  });
  // bFinDemandee_ is noticed only when the current pause ends, so up to a second after it was set
  // at the default delays.
  while (!bFinDemandee_) {
    Pause(delais_.resultats);
    if (sStatusBalance == '4') return FinTestInBody::Verrouillee;
    if (Arreter()) return FinTestInBody::Arretee;
    if (ligneFermee_) return finLigne();
  }
  EnvoyerTrame("l1");
  Log(std::string(PREFIXE) + "terminée");
  return finResultats_.value_or(FinTestInBody::SansResultats);
}

void TThread_MachineINBODY::EnvoyerTrame(std::string_view contenu) { EnvoyerOctets(TrameInBody(contenu)); }

// Only unfinished bytes are dropped; a complete frame that waits for its analysis stays in
// TrameRecue. The write blocks until all bytes are handed over and throws on error.
void TThread_MachineINBODY::EnvoyerOctets(const std::string& octets) {
  reception_.Vider();
  boost::asio::write(comINBODY, boost::asio::buffer(octets));
}

void TThread_MachineINBODY::Pause(std::chrono::milliseconds duree) {
  const auto fin = std::chrono::steady_clock::now() + duree;
  for (auto maintenant = std::chrono::steady_clock::now(); maintenant < fin && !Arreter();
       maintenant = std::chrono::steady_clock::now()) {
    const auto tranche = std::min<std::chrono::steady_clock::duration>(fin - maintenant, TRANCHE_PAUSE);
    // An io_context that ran out of work stays stopped, and run_for would return at once without
    // running a handler until it is restarted.
    if (ioc_.stopped()) ioc_.restart();
    // Nothing to wait for (the line is closed): the time still passes.
    if (ioc_.run_for(tranche) == 0 && ioc_.stopped()) std::this_thread::sleep_for(tranche);
  }
}

void TThread_MachineINBODY::Lire() {
  comINBODY.async_read_some(boost::asio::buffer(lecture_),
                            [this](const boost::system::error_code& ec, std::size_t nombre) {
                              if (ec) {
                                // An aborted read comes from closing the port here, not from the
                                // line. After any error no new read is started.
                                if (ec != boost::asio::error::operation_aborted) ligneFermee_ = ec.message();
                                return;
                              }
                              comINBODYTriggerAvail(nombre);
                              Lire();
                            });
}

void TThread_MachineINBODY::comINBODYTriggerAvail(std::size_t nombre) {
  for (std::size_t i = 0; i < nombre; ++i) {
    // Ajouter must stay first in the test so that each byte is stored even while an analysis is
    // pending. Frames ending at 0 and 200 ms share the timer set by the first: at 500 ms only the
    // second is analysed.
    if (!reception_.Ajouter(lecture_[i]) || bAnalyseArmee_) continue;
    bAnalyseArmee_ = true;
    timAnalyseSTX.expires_after(delais_.analyse);
    timAnalyseSTX.async_wait([this](const boost::system::error_code& ec) {
      if (!ec) timAnalyseSTXTimer();
    });
  }
}

void TThread_MachineINBODY::timAnalyseSTXTimer() {
  bAnalyseArmee_ = false;
  AnalyserTrame();
}

void TThread_MachineINBODY::timGeneralTimer() { bFinDemandee_ = true; }

void TThread_MachineINBODY::AnalyserTrame() {
  const std::string& trame = reception_.TrameRecue();
  // Qualified because the member function of the same name hides the free one.
  const AnalyseTrameInBody a = valdrix::AnalyserTrame(trame);
  if (a.genre == AnalyseTrameInBody::Genre::Statut) sStatusBalance = a.statut;
  if (a.genre == AnalyseTrameInBody::Genre::Resultats) TraiterTrame(trame);
}

void TThread_MachineINBODY::TraiterTrame(const std::string& trame) {
  const TrameResultatsInBody r = DecoderTrameResultats(trame);
  // Test mode leaves bFinDemandee_ alone: further results frames are still written until the
  // general timer ends the wait, and the measurement then ends as SansResultats.
  if (FMachineLocale.bModeTest) {
    EcrireFichierTest(FMachineLocale.sMachine, LigneJSONResultats(FMachineLocale.sMachine, DateMesure(), r.champs));
    return;
  }
  const std::vector<MesureInBody> mesures = MesuresInBody(FMachineLocale.iTypeMateriel, r.valeurs);
  // INBODY_120, for example, has no row in the mapping, so its results end here.
  if (mesures.empty()) {
    // An empty test would tell the member's file that nothing was measured.
    const std::string ligne = "Thread_MachineINBODY.TraiterDonnees: aucune correspondance pour le modèle " +
                              std::to_string(FMachineLocale.iTypeMateriel) + ", rien n'est enregistré";
    Log(ligne);
    EcrireFichierLog(ligne);
    finResultats_ = FinTestInBody::NonEnregistree;
  } else {
    try {
      TOperation op(ModeTransaction::Ecriture);
      EnregistrerTestInBody(op.sql(), FMachineLocale.idClient, CodeCentreIndice(FMachineLocale.iIndiceCentre),
                            mesures);
      op.Valider();
      finResultats_ = FinTestInBody::Enregistree;
    } catch (const std::exception& e) {
      const std::string ligne = std::string("Thread_MachineINBODY.TraiterTrame: ") + e.what();
      Log(ligne);
      EcrireFichierLog(ligne);
      finResultats_ = FinTestInBody::NonEnregistree;
    }
  }
  bFinDemandee_ = true;
}

TTestsInBody::TTestsInBody(TDelaisInBody delais) : delais_(delais) {}

TTestsInBody::~TTestsInBody() { ArreterTout(); }

bool TTestsInBody::Lancer(const TEnr_MachineINBODY& machine, SurFin surFin) {
  std::lock_guard verrou(verrou_);
  // Finished workers go first, so that their ports do not count as busy below.
  Nettoyer();
  for (const auto& t : travaux_) {
    if (t->iNumeroPort == machine.iNumeroPort) return false;
  }
  auto travail = std::make_unique<Travail>();
  travail->iNumeroPort = machine.iNumeroPort;
  // The thread keeps this raw address: the Travail stays in place on the heap when its unique_ptr
  // moves into the list, and its thread, declared last, is joined before fini is destroyed.
  Travail* t = travail.get();
  travail->thread = std::jthread([t, machine, delais = delais_, surFin = std::move(surFin)](std::stop_token arret) {
    FinTestInBody fin = FinTestInBody::ErreurPort;
    try {
      // The worker is destroyed at the end of this block, so the port is closed and given back
      // before surFin hears of the end.
      TThread_MachineINBODY worker(machine, delais, CheminPortSerie(machine.iNumeroPort));
      fin = worker.Execute(arret);
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string(PREFIXE) + e.what());
    }
    if (surFin) {
      try {
        surFin(fin);
      } catch (const std::exception& e) {
        EcrireFichierLog(std::string(PREFIXE) + e.what());
      }
    }
    // Set last, so the port still counts as busy while surFin runs, unless ArreterTout has emptied
    // the list. Once it is true the thread is about to return, which keeps the join in Nettoyer
    // short.
    t->fini = true;
  });
  travaux_.push_back(std::move(travail));
  return true;
}

void TTestsInBody::Nettoyer() {
  travaux_.remove_if([](const std::unique_ptr<Travail>& t) { return t->fini.load(); });
}

void TTestsInBody::ArreterTout() {
  std::list<std::unique_ptr<Travail>> enCours;
  {
    std::lock_guard verrou(verrou_);
    enCours.swap(travaux_);
  }
  // All are asked to stop before the first join, so the workers wind down together rather than one
  // after another.
  for (auto& t : enCours) t->thread.request_stop();
  // Joined here, outside the lock: a worker's end may start another measurement.
  enCours.clear();
}

std::size_t TTestsInBody::NombreEnCours() const {
  std::lock_guard verrou(verrou_);
  std::size_t n = 0;
  // Finished workers stay in the list until the next Lancer or ArreterTout, so they are left out
  // of the count here.
  for (const auto& t : travaux_) n += t->fini ? 0 : 1;
  return n;
}

TTestsInBody& TestsInBody() {
  static TTestsInBody tests;
  return tests;
}

}  // namespace valdrix
