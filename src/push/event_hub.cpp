/*
 * Delivers events to subscribed sessions on a worker pool. A publication becomes one shared
 * Livraison; Livrer selects the subscribers under the lock, then Poster queues it on each one's
 * strand, so a session handles one event at a time. Planning notices first pass through
 * `filePlanning`, where the changes are read once for all screens. The hub holds sessions weakly,
 * and a TAbonnement removes its entry when it ends.
 */
#include "push/event_hub.hpp"

#include "base/log.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

namespace valdrix {

namespace asio = boost::asio;

namespace {

using Strand = asio::strand<asio::thread_pool::executor_type>;

// What one publication does to each subscriber it reaches; `bPremier` for the first of them.
using Livraison = std::function<void(IAbonneEvenements& abonne, bool bPremier)>;

// One subscriber's serial queue.
struct File {
  explicit File(Strand s) : strand(std::move(s)) {}
  Strand strand;
  // Events posted and not yet started; Poster compares it with the limit.
  std::atomic<std::size_t> enAttente{0};
};

struct Abonne {
  std::uint64_t id = 0;
  GenreEvenement genre = GenreEvenement::CarteBorne;
  std::string idSession;
  std::weak_ptr<IAbonneEvenements> objet;
  // Shared, so the copies of an entry made for each delivery use the same strand and the same
  // count.
  std::shared_ptr<File> file;
};

}  // namespace

struct EtatHub {
  EtatHub(asio::thread_pool::executor_type e, LectureChangementsPlanning l, LimitesHub lim)
      : executeur(e), lecture(std::move(l)), limites(lim), filePlanning(asio::make_strand(e)) {}

  // The subscribers of `genre` that `sDestination` names, in the order they subscribed. Those
  // whose object is gone are dropped on the way.
  std::vector<Abonne> Destinataires(GenreEvenement genre, std::string_view sDestination) {
    // Entries are copied out so that posting and logging happen after the lock is released.
    std::vector<Abonne> choisis;
    std::lock_guard verrouAbonnes(verrou);
    std::erase_if(abonnes, [](const Abonne& a) { return a.objet.expired(); });
    for (const Abonne& a : abonnes) {
      if (a.genre == genre && EstDestinataire(a.idSession, sDestination)) choisis.push_back(a);
    }
    return choisis;
  }

  // Queues `livraison` for every subscriber of `genre` that `sDestination` names.
  void Livrer(GenreEvenement genre, std::string_view sDestination, const std::shared_ptr<const Livraison>& livraison) {
    bool bPremier = true;
    for (Abonne& a : Destinataires(genre, sDestination)) {
      Poster(std::move(a), livraison, bPremier);
      bPremier = false;
    }
  }

  void Poster(Abonne a, const std::shared_ptr<const Livraison>& livraison, bool bPremier) {
    // Counting first and undoing on refusal makes the test and the reservation one atomic step.
    // With a limit of 2, the third event reads back 2, gives its place up and is dropped.
    if (a.file->enAttente.fetch_add(1) >= limites.iEvenementsEnAttenteMax) {
      a.file->enAttente.fetch_sub(1);
      EcrireFichierLog("Evenements (" + a.idSession + "): file pleine, événement abandonné");
      return;
    }
    // Taken out beforehand because moving `a` into the handler empties `a.file`.
    Strand strand = a.file->strand;
    asio::post(strand, [a = std::move(a), livraison, bPremier] {
      // The place is freed when the event starts, so the one running does not count against the
      // limit.
      a.file->enAttente.fetch_sub(1);
      // Gone meanwhile: nothing to tell. Held here, the session lives until its event is done.
      const auto objet = a.objet.lock();
      if (!objet) return;
      try {
        (*livraison)(*objet, bPremier);
      } catch (const std::exception& e) {
        // Caught here so that one session's failure does not escape into the pool's thread.
        EcrireFichierLog("Evenements (" + a.idSession + "): " + e.what());
      }
    });
  }

  std::size_t Nombre(GenreEvenement genre) const {
    std::lock_guard verrouAbonnes(verrou);
    return static_cast<std::size_t>(std::count_if(abonnes.begin(), abonnes.end(), [genre](const Abonne& a) {
      return a.genre == genre && !a.objet.expired();
    }));
  }

  // On `filePlanning`: one reading at a time, each starting after the last change the previous
  // one read, so that a change is shown once even when the next event comes before the first
  // screen has cleared the queue.
  void LireEtLivrerPlanning() {
    // The last subscriber may have left since the notice was posted; the changes are then left
    // unread for a later notice.
    if (Nombre(GenreEvenement::ChangementPlanning) == 0) return;
    std::optional<TLotChangementsPlanning> lot;
    try {
      lot = lecture(idDejaLu);
    } catch (const std::exception& e) {
      // `idDejaLu` has not moved, so the next notice asks for the same changes again.
      EcrireFichierLog(std::string("Evenements (planning): ") + e.what());
      return;
    }
    if (!lot) return;
    // Never goes back: after 40, a batch whose idMax is 0 leaves it at 40.
    idDejaLu = std::max(idDejaLu, lot->idMax);
    // One batch serves every delivery and is freed with the last of them.
    auto partage = std::make_shared<const TLotChangementsPlanning>(std::move(*lot));
    Livrer(GenreEvenement::ChangementPlanning, "",
           std::make_shared<const Livraison>([partage](IAbonneEvenements& abonne, bool bPremier) {
             abonne.ChangementsPlanning(*partage, bPremier);
           }));
  }

  const asio::thread_pool::executor_type executeur;
  const LectureChangementsPlanning lecture;
  const LimitesHub limites;
  Strand filePlanning;
  std::int64_t idDejaLu = 0;  // on filePlanning only

  mutable std::mutex verrou;  // guards abonnes and prochainId
  std::vector<Abonne> abonnes;
  // Starts at 1 because 0 marks a TAbonnement that holds nothing.
  std::uint64_t prochainId = 1;
};

TAbonnement::~TAbonnement() { Quitter(); }

// Zeroing the source's identifier makes its destructor do nothing, so the entry is not removed by
// the object moved from.
TAbonnement::TAbonnement(TAbonnement&& autre) noexcept
    : hub_(std::move(autre.hub_)), id_(std::exchange(autre.id_, 0)) {}

TAbonnement& TAbonnement::operator=(TAbonnement&& autre) noexcept {
  if (this != &autre) {
    // The subscription held so far is left first; overwriting it would lose the identifier needed
    // to remove its entry.
    Quitter();
    hub_ = std::move(autre.hub_);
    id_ = std::exchange(autre.id_, 0);
  }
  return *this;
}

// Can be called again without effect, as the identifier is then 0. It only prevents new
// deliveries: one already queued still runs if the session is alive.
void TAbonnement::Quitter() {
  if (id_ == 0) return;
  if (const auto hub = hub_.lock()) {
    std::lock_guard verrouAbonnes(hub->verrou);
    std::erase_if(hub->abonnes, [this](const Abonne& a) { return a.id == id_; });
  }
  hub_.reset();
  id_ = 0;
}

THubEvenements::THubEvenements(PoolTravail& travail, LectureChangementsPlanning lecture, LimitesHub limites)
    : etat_(std::make_shared<EtatHub>(travail.Executeur(), std::move(lecture), limites)) {}

THubEvenements::~THubEvenements() = default;

TAbonnement THubEvenements::Abonner(GenreEvenement genre, const std::string& idSession,
                                    std::weak_ptr<IAbonneEvenements> abonne) {
  Abonne a;
  a.genre = genre;
  a.idSession = idSession;
  a.objet = std::move(abonne);
  a.file = std::make_shared<File>(asio::make_strand(etat_->executeur));
  std::lock_guard verrouAbonnes(etat_->verrou);
  a.id = etat_->prochainId++;
  etat_->abonnes.push_back(std::move(a));
  // `a` has been moved, so the identifier is read from the list, where the lock still held
  // guarantees that the last entry is this one.
  return TAbonnement(etat_, etat_->abonnes.back().id);
}

std::size_t THubEvenements::NombreAbonnes(GenreEvenement genre) const { return etat_->Nombre(genre); }

void THubEvenements::CartePresentee(const TEnr_CommandeCarte& commande) {
  // One text for every queue.
  const auto texte = std::make_shared<const std::string>(commande.sCommande);
  const auto livraison = std::make_shared<const Livraison>(
      [texte](IAbonneEvenements& abonne, bool) { abonne.InsertionCarte(*texte); });
  // `iApplication` is a set of bits tested separately, so a command with both bits reaches both
  // kinds of subscriber.
  if ((commande.iApplication & APPLICATION_BORNES) != 0) {
    etat_->Livrer(GenreEvenement::CarteBorne, commande.sDestination, livraison);
  }
  if ((commande.iApplication & APPLICATION_PLANNING) != 0) {
    etat_->Livrer(GenreEvenement::CarteAcces, commande.sDestination, livraison);
  }
}

void THubEvenements::PlanningModifie() {
  if (!etat_->lecture || etat_->Nombre(GenreEvenement::ChangementPlanning) == 0) return;
  // The caller never waits for the database. The posted reading holds the state itself, so it can
  // still run after the hub object is destroyed.
  asio::post(etat_->filePlanning, [etat = etat_] { etat->LireEtLivrerPlanning(); });
}

}  // namespace valdrix
