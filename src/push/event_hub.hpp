#pragma once
// The card and event hub: what the database tells (a card presented at a reader, reservations
// changed) reaches the live screens' sessions that asked for it, without the teller ever waiting
// for them. It has no network code: a session pushes to its browsers itself.
//
// The data module publishes (IPublicationEvenements, on the core thread) and returns at once.
// Sessions subscribe themselves, by the kind of event they want and their own identifier (a card
// naming a destination reaches only the session of that identifier, EstDestinataire); the hub
// keeps weak references only, and a session leaves in its destructor through the TAbonnement it
// owns. Each subscription has its serial queue (a strand on the workers): a subscriber receives
// its events one at a time and in order, and a slow one holds up its own queue only.
//
// Locking policy of the sessions (kiosk, turnstile screen, planning TV):
// - The front runs one request of a session at a time (http/session_lists.hpp); nothing else
//   takes the front's lock on a session.
// - Events reach a session only through this hub, on that session's serial queue, on the
//   workers: never on the core thread, never through the front's lock. A session may therefore
//   run one request and one event at the same moment.
// - Fields shared between the two are guarded by the session's own mutex, which is held only to
//   read or write them, never while waiting for the network (pushes queue their message and
//   return).
// - One lock may be held across a database call: the turnstile screen's connection lock, which
//   guards its private connection for a whole operation, request or card alike. The only ones
//   who ever wait for it are that screen's next request and that screen's own queue, so a slow
//   statement there delays that screen and nothing else: not the core thread, not the other
//   sessions' cards.
// - The hub's own mutex guards its subscription list and is held only to copy or change it;
//   deliveries start after it is released.

#include "base/worker_pool.hpp"
#include "db/card_events.hpp"
#include "push/push_messages.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// The kinds of events a session subscribes to.
enum class GenreEvenement {
  CarteBorne,          // a card for the interactive kiosks (APPLICATION_BORNES)
  CarteAcces,          // a card for the turnstile screens (APPLICATION_PLANNING)
  ChangementPlanning,  // reservations made or cancelled, for the planning TV screens
};

// The planning TV's queued changes, read once for every screen: the changes read and the newest
// one (`idMax`), up to which the queue is cleared.
struct TLotChangementsPlanning {
  std::int64_t idMax = 0;
  std::vector<TEnr_ChangementPlanning> changements;
};

// Reads the planning TV's queue for the hub: the changes after `idApres` up to the newest one;
// nullopt when there is nothing new. Runs on the workers, one reading at a time.
using LectureChangementsPlanning = std::function<std::optional<TLotChangementsPlanning>(std::int64_t idApres)>;

// What a subscribed session is told, on its own serial queue.
class IAbonneEvenements {
 public:
  virtual ~IAbonneEvenements() = default;
  // A card presented at a reader: `sCommande` is the reader's JSON command ({"idCarte":...}).
  virtual void InsertionCarte(const std::string& /*sCommande*/) {}
  // Reservations changed: `lot` is shared by every screen; `bEffacer` is given to the first
  // screen of the list alone, which clears the queue up to `lot.idMax` once it has shown it.
  virtual void ChangementsPlanning(const TLotChangementsPlanning& /*lot*/, bool /*bEffacer*/) {}
};

// Every limit of the hub, in one place.
struct LimitesHub {
  // Events waiting in one subscriber's queue; beyond, that subscriber's new events are dropped
  // (and logged): a session stuck that long has browsers that no longer show anything useful.
  std::size_t iEvenementsEnAttenteMax = 1000;
};

// The hub's subscription list and queues, shared with the subscriptions and the queued jobs so
// that either may outlive the hub object.
struct EtatHub;

// A session's subscription. Leaving is explicit (Quitter, in the session's destructor), and the
// handle's own destructor leaves too. Harmless once the hub is gone.
class TAbonnement {
 public:
  TAbonnement() = default;
  ~TAbonnement();
  TAbonnement(TAbonnement&& autre) noexcept;
  TAbonnement& operator=(TAbonnement&& autre) noexcept;
  TAbonnement(const TAbonnement&) = delete;
  TAbonnement& operator=(const TAbonnement&) = delete;

  // Nothing more is queued for the subscriber; what is already queued finds it gone.
  void Quitter();
  bool Actif() const { return id_ != 0; }

 private:
  friend class THubEvenements;
  TAbonnement(std::weak_ptr<EtatHub> hub, std::uint64_t id) : hub_(std::move(hub)), id_(id) {}

  std::weak_ptr<EtatHub> hub_;
  std::uint64_t id_ = 0;
};

class THubEvenements final : public IPublicationEvenements {
 public:
  // Deliveries run on `travail`'s workers, which must outlive the jobs queued on them (the
  // program joins its pool before freeing the sessions). `lecture` reads the planning TV's
  // queue; without it, reservation changes are not handed on.
  explicit THubEvenements(PoolTravail& travail, LectureChangementsPlanning lecture = nullptr,
                          LimitesHub limites = {});
  ~THubEvenements() override;
  THubEvenements(const THubEvenements&) = delete;
  THubEvenements& operator=(const THubEvenements&) = delete;

  // Subscribes `abonne` to the events of `genre` meant for `idSession`.
  TAbonnement Abonner(GenreEvenement genre, const std::string& idSession, std::weak_ptr<IAbonneEvenements> abonne);
  // Live subscribers of `genre` (those whose object still exists).
  std::size_t NombreAbonnes(GenreEvenement genre) const;

  // A card goes to the kiosks and to the turnstile screens its flags name, each queue receiving
  // the one command text.
  void CartePresentee(const TEnr_CommandeCarte& commande) override;
  // With at least one planning TV screen, the queue is read once on the workers and every
  // screen is given the changes, the first one clearing them; without a screen nothing is read
  // or cleared.
  void PlanningModifie() override;

 private:
  std::shared_ptr<EtatHub> etat_;
};

}  // namespace valdrix
