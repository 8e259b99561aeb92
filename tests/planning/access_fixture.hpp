#pragma once
// The instant planning as the program runs it: the kiosk's test set-up (the real HTTP server on a
// free port, the demo club database, the event hub, browsers posting from their own 127.0.0.x
// addresses) with the instant planning plugged in the way the program does it, card events
// published to the hub included, and a browser of each screen listening on its push channel.

#include "kiosk_fixture.hpp"
#include "planning/access_session.hpp"

#include <future>

namespace valdrix::test {

class SuiteAcces : public SuiteBorne {
 protected:
  void SetUp() override {
    SuiteBorne::SetUp();
    dm_ = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{0ms, nullptr});
    dm_->DefinirPublication(hub_);
    http_->Sessions().DefinirFabrique(
        Application::Acces, [this, fabrique = FabriqueAcces(reseau_, hub_)](const ContexteSession& ctx) {
          SessionCreee creee = fabrique(ctx);
          std::lock_guard verrou(verrouAcces_);
          acces_[ctx.idSession] = std::static_pointer_cast<TPlanningAcces>(creee.objet);
          return creee;
        });
    ASSERT_TRUE(dm_->ActiverEvent()) << JournalErreurs();
    threadCoeur_ = std::jthread([this](std::stop_token arret) {
      while (!arret.stop_requested()) coeur_.run_for(20ms);
    });
  }

  void TearDown() override {
    {
      std::lock_guard verrou(verrouAcces_);
      acces_.clear();
    }
    SuiteBorne::TearDown();
  }

  std::shared_ptr<TPlanningAcces> AccesDe(const std::string& adresse) {
    std::lock_guard verrou(verrouAcces_);
    const auto it = acces_.find(adresse);
    return it == acces_.end() ? nullptr : it->second;
  }

  // The screen of `adresse`, configured, with its browser listening on its push channel.
  std::unique_ptr<ClientWS> Ecran(const std::string& adresse) {
    const nlohmann::ordered_json r = Commande(50000, adresse);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    auto client = std::make_unique<ClientWS>(r["portWebSocket"].get<int>());
    auto acces = AccesDe(adresse);
    EXPECT_TRUE(AttendreQue([&] { return acces->NombreClientsSocket() == 1; }));
    return client;
  }

  // A card presented at a turnstile of this server, through the database's card event.
  void PresenterCarte(std::int64_t idCarte, const std::string& destination = "") {
    nlohmann::ordered_json c = nlohmann::ordered_json::object();
    c["idCarte"] = idCarte;
    // The repeat rule drops a command seen in the last 2 seconds: each one is made unique.
    c["lecture"] = ++lectures_;
    Presenter(EcrireJSON(c), destination, APPLICATION_PLANNING);
  }

  // The card published to the hub as the card path does, without the event listener (whose
  // own attachment a database restart cuts; the program's general timer restarts it).
  void LivrerCarte(std::int64_t idCarte, const std::string& destination = "") {
    hub_->CartePresentee(TEnr_CommandeCarte{R"({"idCarte":)" + std::to_string(idCarte) + "}",
                                            APPLICATION_PLANNING, "127.0.0.1", destination});
  }

  static nlohmann::ordered_json Recu(ClientWS& client) {
    const auto m = client.Message();
    if (!m) return nullptr;
    return nlohmann::ordered_json::parse(*m);
  }

  std::mutex verrouAcces_;
  std::map<std::string, std::shared_ptr<TPlanningAcces>> acces_;
  int lectures_ = 0;
};

}  // namespace valdrix::test
