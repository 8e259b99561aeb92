#pragma once
// A stand-in for the event hub: it records what the data module publishes, and what the live
// kiosk and instant-planning sessions (by idSession) it would hand each card to received, by
// the card's flags and destination; and it counts the planning notifications.

#include "db/card_events.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace valdrix::test {

class DestinatairesEnregistres : public IPublicationEvenements {
 public:
  std::vector<std::string> bornes{"borne"};      // idSession of the live kiosk sessions
  std::vector<std::string> plannings{"acces"};   // idSession of the live instant-planning sessions
  std::map<std::string, std::vector<std::string>> recus;  // idSession: commands received
  int notificationsPlanningTV = 0;

  std::vector<TEnr_CommandeCarte> cartes;  // as published
  std::function<void()> pendantCarte;      // runs while a card is being published

  void CartePresentee(const TEnr_CommandeCarte& commande) override {
    cartes.push_back(commande);
    Recevoir(bornes, commande, APPLICATION_BORNES);
    Recevoir(plannings, commande, APPLICATION_PLANNING);
    if (pendantCarte) pendantCarte();
  }
  void PlanningModifie() override { ++notificationsPlanningTV; }

  std::size_t Nombre(const std::string& id) const {
    const auto it = recus.find(id);
    return it == recus.end() ? 0 : it->second.size();
  }

 private:
  void Recevoir(const std::vector<std::string>& sessions, const TEnr_CommandeCarte& commande, int application) {
    if ((commande.iApplication & application) == 0) return;
    for (const auto& id : sessions) {
      if (EstDestinataire(id, commande.sDestination)) recus[id].push_back(commande.sCommande);
    }
  }
};

}  // namespace valdrix::test
