#pragma once
// A stand-in for the front that holds the sessions: live kiosk and instant-planning sessions
// by idSession, recording what each received, and the planning notifications.

#include "db/card_events.hpp"

#include <map>
#include <string>
#include <vector>

namespace valdrix::test {

class DestinatairesEnregistres : public IDestinatairesCarte {
 public:
  std::vector<std::string> bornes{"borne"};      // idSession of the live kiosk sessions
  std::vector<std::string> plannings{"acces"};   // idSession of the live instant-planning sessions
  std::map<std::string, std::vector<std::string>> recus;  // idSession: commands received
  int notificationsPlanningTV = 0;

  void InsertionCarteBornes(const std::string& sCommande, const std::string& sDestination) override {
    for (const auto& id : bornes) {
      if (EstDestinataire(id, sDestination)) recus[id].push_back(sCommande);
    }
  }
  void InsertionCartePlanning(const std::string& sCommande, const std::string& sDestination) override {
    for (const auto& id : plannings) {
      if (EstDestinataire(id, sDestination)) recus[id].push_back(sCommande);
    }
  }
  void NotificationPlanningTV() override { ++notificationsPlanningTV; }

  std::size_t Nombre(const std::string& id) const {
    const auto it = recus.find(id);
    return it == recus.end() ? 0 : it->second.size();
  }
};

}  // namespace valdrix::test
