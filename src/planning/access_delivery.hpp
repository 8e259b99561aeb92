#pragma once
// A card presented at a turnstile reaches the instant-planning sessions: the data module's card
// path hands the command to the front's instant-planning list, which calls `InsertionCarte` of
// the session the command names (or of every session when it names none), through the
// session's lock.

#include "db/card_events.hpp"
#include "http/session_lists.hpp"

#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

namespace valdrix {

class TdmInterface;

class TDestinatairesAcces final : public IDestinatairesCarte {
 public:
  explicit TDestinatairesAcces(ListeSessions& acces) : acces_(acces) {}

  void InsertionCartePlanning(const std::string& sCommande, const std::string& sDestination) override;

 private:
  ListeSessions& acces_;
};

// The instant planning as the program plugs it in: the factory of its sessions for the front
// (`DefinirFabrique(Application::Acces, ...)`), and the card commands of `dm` delivered to the
// sessions of `sessions`. The delivery belongs to the factory, so it ends with the front's lists
// it reads, and leaves `dm` when it ends.
FabriqueSession BrancherPlanningAcces(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                      boost::asio::io_context& reseau);

}  // namespace valdrix
