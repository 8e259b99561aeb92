#pragma once
// The planning TV as the program runs it: the kiosk's fixture (real HTTP server on a free port,
// demo club database, the event hub, browsers posting from loopback addresses of their own) with
// the planning TV's factory and the hub reading its queue, and the data module's "PLANNING_TV"
// event published to the hub when a test asks for it.

#include "kiosk_fixture.hpp"
#include "planning/tv_delivery.hpp"
#include "planning/tv_session.hpp"

#include <map>

namespace valdrix::test {

class SuitePlanningTV : public SuiteBorne {
 protected:
  void SetUp() override {
    SuiteBorne::SetUp();
    ConfigInterface().idClientTestPlanningTV = -1;
    // The program's factory, keeping each screen at hand for the test.
    http_->Sessions().DefinirFabrique(
        Application::Planning, [this, fabrique = FabriquePlanningTV(reseau_, hub_)](const ContexteSession& ctx) {
          SessionCreee creee = fabrique(ctx);
          std::lock_guard verrou(verrouEcrans_);
          ecrans_[ctx.idSession] = std::static_pointer_cast<TPlanningTV>(creee.objet);
          return creee;
        });
  }

  void TearDown() override {
    threadCoeur_ = std::jthread();
    {
      std::lock_guard verrou(verrouEcrans_);
      ecrans_.clear();
    }
    SuiteBorne::TearDown();
  }

  LectureChangementsPlanning LecturePlanning() override { return LireChangementsPlanningTV; }

  // The data module's planning events, published to the hub.
  void ActiverEvenementsTV() {
    dm_ = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), nullptr});
    dm_->DefinirPublication(hub_);
    ASSERT_TRUE(dm_->ActiverEvent()) << JournalErreurs();
    threadCoeur_ = std::jthread([this](std::stop_token arret) {
      while (!arret.stop_requested()) coeur_.run_for(std::chrono::milliseconds(20));
    });
  }

  std::shared_ptr<TPlanningTV> EcranDe(const std::string& adresse) {
    std::lock_guard verrou(verrouEcrans_);
    const auto it = ecrans_.find(adresse);
    return it == ecrans_.end() ? nullptr : it->second;
  }

  // A screen at `adresse` that loaded its configuration, with a browser on its push channel.
  std::unique_ptr<ClientWS> Ecran(const std::string& adresse) {
    const nlohmann::ordered_json r = Commande(60000, adresse);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    auto client = std::make_unique<ClientWS>(r["socketPort"].get<int>());
    auto ecran = EcranDe(adresse);
    EXPECT_TRUE(AttendreQue([&] { return ecran->NombreClientsSocket() >= 1; }));
    return client;
  }

  static long long Compter(const std::string& sql) {
    auto session = Base().Ouvrir();
    long long n = 0;
    *session << sql, soci::into(n);
    return n;
  }

  std::mutex verrouEcrans_;
  std::map<std::string, std::shared_ptr<TPlanningTV>> ecrans_;
};

}  // namespace valdrix::test
