#include "db/firebird_events.hpp"

#include "db/client_library.hpp"

#include <firebird/Interface.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace valdrix {
namespace {

constexpr std::size_t NOMS_MAX = 15;  // what one event block can hold

std::string MessageFirebird(Firebird::IMaster* maitre, const Firebird::FbException& e) {
  char tampon[1024] = {};
  maitre->getUtilInterface()->formatStatus(tampon, sizeof tampon, e.getStatus());
  return tampon;
}

// The status of one call sequence, disposed of at the end of the scope.
class Statut {
 public:
  explicit Statut(Firebird::IMaster* maitre) : statut_(maitre->getStatus()), enveloppe_(statut_) {}
  ~Statut() { statut_->dispose(); }
  Firebird::ThrowStatusWrapper* Enveloppe() { return &enveloppe_; }

 private:
  Firebird::IStatus* statut_;
  Firebird::ThrowStatusWrapper enveloppe_;
};

}  // namespace

struct TEcouteFirebird::Etat : std::enable_shared_from_this<Etat> {
  class Rappel;

  Etat(boost::asio::io_context& c, const ClientFirebird& cl) : coeur(c), client(cl) {}
  ~Etat() {
    if (tamponEvenements) client.isc_free(reinterpret_cast<ISC_SCHAR*>(tamponEvenements));
    if (tamponResultat) client.isc_free(reinterpret_cast<ISC_SCHAR*>(tamponResultat));
  }

  void Abonner();
  void Recevoir(const std::vector<unsigned char>& resultat);
  void Renouveler();
  void Arreter() noexcept;

  boost::asio::io_context& coeur;
  const ClientFirebird& client;
  std::vector<std::string> noms;
  SurEvenement surEvenement;
  SurPerte surPerte;
  Firebird::IAttachment* attachement = nullptr;
  Firebird::IEvents* abonnement = nullptr;
  ISC_UCHAR* tamponEvenements = nullptr;
  ISC_UCHAR* tamponResultat = nullptr;
  unsigned short longueur = 0;
  bool premier = true;
  bool actif = false;  // core thread only
  Rappel* rappel = nullptr;
  // Releasing or cancelling a subscription calls back at once, on the releasing thread, with
  // an empty buffer: that call is no news about the connection.
  std::atomic<std::thread::id> liberateur{};

  template <class F>
  void Liberer(F&& f) {
    liberateur = std::this_thread::get_id();
    f();
    liberateur = std::thread::id{};
  }
};

// Firebird may still be inside a callback while the listener is torn down, so callback objects
// are never freed: one small object per listener started, kept for the life of the process.
class TEcouteFirebird::Etat::Rappel final
    : public Firebird::IEventCallbackImpl<Rappel, Firebird::ThrowStatusWrapper> {
 public:
  explicit Rappel(std::weak_ptr<Etat> etat) : etat_(std::move(etat)) {}

  void addRef() override {}
  int release() override { return 1; }

  void eventCallbackFunction(unsigned int longueur, const ISC_UCHAR* evenements) override {
    auto etat = etat_.lock();
    if (!etat) return;
    if (longueur == 0 && etat->liberateur.load() == std::this_thread::get_id()) return;
    std::vector<unsigned char> copie(evenements, evenements + (evenements ? longueur : 0));
    boost::asio::post(etat->coeur, [etat, copie = std::move(copie)] { etat->Recevoir(copie); });
  }

 private:
  std::weak_ptr<Etat> etat_;
};

void TEcouteFirebird::Etat::Abonner() {
  Statut statut(client.maitre);
  abonnement = attachement->queEvents(statut.Enveloppe(), rappel, longueur, tamponEvenements);
}

void TEcouteFirebird::Etat::Recevoir(const std::vector<unsigned char>& resultat) {
  if (!actif) return;
  if (abonnement) {
    Liberer([this] { abonnement->release(); });
    abonnement = nullptr;
  }
  // Firebird answers an empty buffer when the attachment is gone.
  if (resultat.empty()) {
    actif = false;
    if (surPerte) surPerte("connexion aux événements perdue");
    return;
  }
  std::copy_n(resultat.begin(), std::min<std::size_t>(resultat.size(), longueur), tamponResultat);
  std::array<ISC_ULONG, 20> comptes{};
  // The block now holds the counts just received: a subscription made with it fires at once
  // for anything posted since, so the names are handed on first (the card is read a round trip
  // sooner) and nothing posted meanwhile is missed.
  client.isc_event_counts(comptes.data(), static_cast<short>(longueur), tamponEvenements,
                          tamponResultat);
  // Handing on may end this listener: the state is kept alive until it is renewed.
  const auto garde = shared_from_this();
  if (!premier) {
    try {
      for (std::size_t i = 0; i < noms.size() && actif; ++i) {
        if (comptes[i] > 0 && surEvenement) surEvenement(noms[i]);
      }
    } catch (...) {
      Renouveler();
      throw;
    }
  }
  premier = false;
  Renouveler();
}

void TEcouteFirebird::Etat::Renouveler() {
  if (!actif) return;
  try {
    Abonner();
  } catch (const Firebird::FbException& e) {
    actif = false;
    if (surPerte) surPerte(MessageFirebird(client.maitre, e));
  }
}

void TEcouteFirebird::Etat::Arreter() noexcept {
  actif = false;
  if (abonnement) {
    Liberer([this] {
      try {
        Statut statut(client.maitre);
        abonnement->cancel(statut.Enveloppe());
      } catch (const Firebird::FbException&) {
        abonnement->release();
      }
    });
    abonnement = nullptr;
  }
  if (attachement) {
    try {
      Statut statut(client.maitre);
      attachement->detach(statut.Enveloppe());  // releases it on success
    } catch (const Firebird::FbException&) {
      attachement->release();
    }
    attachement = nullptr;
  }
}

TEcouteFirebird::TEcouteFirebird(boost::asio::io_context& coeur, const DefinitionConnexion& definition,
                                 std::vector<std::string> noms, SurEvenement surEvenement,
                                 SurPerte surPerte) {
  if (noms.empty() || noms.size() > NOMS_MAX) {
    throw std::runtime_error("nombre d'événements invalide: " + std::to_string(noms.size()));
  }
  const ClientFirebird& client = ChargerClientFirebird();
  etat_ = std::make_shared<Etat>(coeur, client);
  Etat& e = *etat_;
  e.noms = std::move(noms);
  e.surEvenement = std::move(surEvenement);
  e.surPerte = std::move(surPerte);

  std::array<const char*, NOMS_MAX> n{};
  for (std::size_t i = 0; i < e.noms.size(); ++i) n[i] = e.noms[i].c_str();
  // The block takes a fixed list of names; the unused ones are never read.
  const auto longueur = client.isc_event_block(
      &e.tamponEvenements, &e.tamponResultat, static_cast<ISC_USHORT>(e.noms.size()), n[0], n[1],
      n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], n[13], n[14]);
  if (longueur <= 0 || !e.tamponEvenements || !e.tamponResultat) {
    throw std::runtime_error("bloc d'événements impossible à construire");
  }
  e.longueur = static_cast<unsigned short>(longueur);

  Firebird::IXpbBuilder* dpb = nullptr;
  try {
    Statut statut(client.maitre);
    auto* st = statut.Enveloppe();
    dpb = client.maitre->getUtilInterface()->getXpbBuilder(st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(st, isc_dpb_user_name, definition.sUtilisateur.c_str());
    dpb->insertString(st, isc_dpb_password, definition.sMotDePasse.c_str());
    dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
    const std::string base = NomBaseFirebird(definition);
    e.attachement = client.maitre->getDispatcher()->attachDatabase(
        st, base.c_str(), dpb->getBufferLength(st), dpb->getBuffer(st));
    dpb->dispose();
    dpb = nullptr;
    e.rappel = new Etat::Rappel(etat_);
    e.actif = true;
    e.Abonner();
  } catch (const Firebird::FbException& ex) {
    if (dpb) dpb->dispose();
    const std::string message = MessageFirebird(client.maitre, ex);
    e.Arreter();
    throw std::runtime_error(message);
  }
}

TEcouteFirebird::~TEcouteFirebird() {
  if (etat_) etat_->Arreter();
}

bool TEcouteFirebird::Actif() const { return etat_ && etat_->actif; }

}  // namespace valdrix
