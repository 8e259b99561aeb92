#pragma once
// A reservation made or cancelled reaches the planning TV screens: the data module's
// "PLANNING_TV" event hands the queued changes to every planning TV session of the front, in
// list order, then the first slot's session clears what they were shown.

#include "db/card_events.hpp"
#include "http/session_lists.hpp"

#include <boost/asio/io_context.hpp>

#include <memory>

namespace valdrix {

class TdmInterface;

class TDestinatairesPlanningTV final : public IDestinatairesCarte {
 public:
  explicit TDestinatairesPlanningTV(ListeSessions& ecrans) : ecrans_(ecrans) {}

  // The queue is read up to its newest change first: a change committed while the screens are
  // told is neither shown nor cleared now, its own event brings it.
  void NotificationPlanningTV() override;

 private:
  ListeSessions& ecrans_;
};

// The planning TV as the program plugs it in: the factory of its sessions for the front, and the
// planning events of `dm` delivered to the sessions of `sessions`. The delivery belongs to the
// factory, so it ends with the front's lists it reads, and leaves `dm` when it ends.
FabriqueSession BrancherPlanningTV(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                   boost::asio::io_context& reseau);

}  // namespace valdrix
