#pragma once
// The planning TV as the program runs it: the kiosk's fixture (real HTTP server on a free port,
// demo club database, browsers posting from loopback addresses of their own) with the planning
// TV's factory, and the data module's "PLANNING_TV" event delivered to its sessions when a test
// asks for it.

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
        Application::Planning, [this, fabrique = FabriquePlanningTV(reseau_)](const ContexteSession& ctx) {
          SessionCreee creee = fabrique(ctx);
          std::lock_guard verrou(verrouEcrans_);
          ecrans_[ctx.idSession] = std::static_pointer_cast<TPlanningTV>(creee.objet);
          return creee;
        });
  }

  void TearDown() override {
    threadCoeur_ = std::jthread();
    lienTV_ = nullptr;
    {
      std::lock_guard verrou(verrouEcrans_);
      ecrans_.clear();
    }
    SuiteBorne::TearDown();
  }

  // The data module's planning events, delivered to the front's planning TV sessions.
  void ActiverEvenementsTV() {
    dm_ = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{std::chrono::milliseconds(0), nullptr});
    lienTV_ = BrancherPlanningTV(http_->Sessions(), dm_, reseau_);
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

  FabriqueSession lienTV_;
  std::mutex verrouEcrans_;
  std::map<std::string, std::shared_ptr<TPlanningTV>> ecrans_;
};

}  // namespace valdrix::test
