#pragma once
// A card presented at a club reader reaches the kiosk sessions: the data module's card path
// hands the command to the front's kiosk list, which calls `InsertionCarte` of the session the
// command names (or of every session when it names none).

#include "push/card_delivery.hpp"

namespace valdrix {

class TDestinatairesBornes final : public IDestinatairesCarte {
 public:
  explicit TDestinatairesBornes(ListeSessions& bornes) : bornes_(bornes) {}

  void InsertionCarteBornes(const std::string& sCommande, const std::string& sDestination) override;

 private:
  ListeSessions& bornes_;
};

// The kiosk as the program plugs it in: the factory of its sessions for the front, and the card
// commands of `dm` delivered to the sessions of `sessions`.
FabriqueSession BrancherBornes(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                               boost::asio::io_context& reseau);

}  // namespace valdrix
