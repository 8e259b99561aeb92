#pragma once
// The kiosk as the program runs it: the real HTTP server on a free port with the kiosk's
// sessions, each subscribed to the event hub (on a small pool of its own), the demo club
// database, the data module's card events published to the hub when a test asks for them, and
// kiosk browsers that post from loopback addresses of their own (127.0.0.x: one kiosk each).

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/data_module.hpp"
#include "db/pool.hpp"
#include "http/http_server.hpp"
#include "kiosk/kiosk_application.hpp"
#include "kiosk/kiosk_language.hpp"
#include "kiosk/kiosk_session.hpp"
#include "push/event_hub.hpp"
#include "support/console_log.hpp"
#include "support/database_fixture.hpp"
#include "support/json_keys.hpp"
#include "support/websocket_client.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <soci/soci.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace valdrix::test {

using namespace std::chrono_literals;

// One command posted from `adresseLocale` (its kiosk), answered as JSON ({} for an empty body).
inline nlohmann::ordered_json Poster(std::uint16_t port, const std::string& corps,
                                     const std::string& adresseLocale = "127.0.0.1") {
  namespace asio = boost::asio;
  namespace http = boost::beast::http;
  using tcp = asio::ip::tcp;
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.open(tcp::v4());
  socket.bind(tcp::endpoint(asio::ip::make_address(adresseLocale), 0));
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> requete{http::verb::post, "/json", 11};
  requete.set(http::field::host, "127.0.0.1");
  requete.set(http::field::content_type, "application/json");
  requete.body() = corps;
  requete.prepare_payload();
  http::write(socket, requete);
  boost::beast::flat_buffer tampon;
  http::response<http::string_body> reponse;
  http::read(socket, tampon, reponse);
  if (reponse.body().empty()) return nlohmann::ordered_json::object();
  return nlohmann::ordered_json::parse(reponse.body());
}

inline nlohmann::ordered_json Poster(std::uint16_t port, const nlohmann::ordered_json& commande,
                                     const std::string& adresseLocale = "127.0.0.1") {
  return Poster(port, EcrireJSON(commande), adresseLocale);
}

class SuiteBorne : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
    TEnr_Interface& c = ConfigInterface();
    c.iCodeCentre = 1001;
    c.sCheminBrenk = (Temp() / "racine").string() + "/";
    std::filesystem::create_directories(Temp() / "racine" / "Langue");
    // Each test is a start of the interfaces: its language files are read afresh.
    OublierTraductionsBorne();
    TEnr_Centre centre;
    centre.CodeCentre = 1001;
    ListeCentre().push_back(centre);

    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { reseau_.run(); });
    hub_ = std::make_shared<THubEvenements>(travailHub_, LecturePlanning());
    http_ = std::make_unique<TServeurHttp>(reseau_);
    // The program's descriptor and factory, keeping each kiosk at hand for the test.
    http_->Sessions().Enregistrer(DescripteurBorne(
        [this, fabrique = FabriqueBorne(reseau_, hub_, Dependances())](const ContexteSession& ctx) {
          SessionCreee creee = fabrique(ctx);
          std::lock_guard verrou(verrouBornes_);
          bornes_[ctx.idSession] = std::static_pointer_cast<TBorneInteractive>(creee.objet);
          return creee;
        }));
    http_->Activer(0);
  }

  void TearDown() override {
    threadCoeur_ = std::jthread();
    dm_.reset();
    http_.reset();
    // What the hub still had to deliver is done before the sessions go.
    travailHub_.Arreter();
    {
      std::lock_guard verrou(verrouBornes_);
      bornes_.clear();
    }
    hub_.reset();
    garde_.reset();
    reseau_.stop();
    for (auto& t : threads_) t.join();
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
    SuiteBase::TearDown();
  }

  // How the hub reads the planning TV's queue: the planning TV's fixtures give it.
  virtual LectureChangementsPlanning LecturePlanning() { return nullptr; }

  // What the kiosks do to the machine in a test: nothing that reaches other programs.
  virtual TBorneInteractive::Dependances Dependances() {
    TBorneInteractive::Dependances d;
    d.arreterProcessus = [this](const std::string& nom) {
      std::lock_guard verrou(verrouBornes_);
      processusArretes_.push_back(nom);
      return true;
    };
    d.lancerProgramme = [](const std::filesystem::path&, const std::vector<std::string>&) { return true; };
    return d;
  }

  std::uint16_t Port() const { return http_->Port(); }

  nlohmann::ordered_json Commande(nlohmann::ordered_json commande, const std::string& adresse = "127.0.0.1") {
    return Poster(Port(), commande, adresse);
  }
  nlohmann::ordered_json Commande(int type, const std::string& adresse = "127.0.0.1") {
    nlohmann::ordered_json c = nlohmann::ordered_json::object();
    c["type"] = type;
    return Commande(c, adresse);
  }

  // A member logged in by e-mail and code at the kiosk of 127.0.0.1.
  void Connecter(const std::string& email, const std::string& code) {
    ASSERT_EQ(Commande(nlohmann::ordered_json{{"type", 30001}, {"email", email}, {"code", code}})["idErreur"], 0)
        << email;
  }

  // The kiosk session of a browser address, once the front made it.
  std::shared_ptr<TBorneInteractive> BorneDe(const std::string& adresse) {
    std::lock_guard verrou(verrouBornes_);
    const auto it = bornes_.find(adresse);
    return it == bornes_.end() ? nullptr : it->second;
  }

  // The data module with its card events, published to the hub. The core executor runs on a
  // thread of the test.
  void ActiverEvenements() {
    dm_ = std::make_shared<TdmInterface>(coeur_, TdmInterface::Options{0ms, nullptr});
    dm_->DefinirPublication(hub_);
    ASSERT_TRUE(dm_->ActiverEvent()) << JournalErreurs();
    threadCoeur_ = std::jthread([this](std::stop_token arret) {
      while (!arret.stop_requested()) coeur_.run_for(20ms);
    });
  }

  // A card presented at a reader of this server, as the back office writes it.
  void Presenter(const std::string& commande, const std::string& destination = "", int application = 2) {
    auto sql = Base().Ouvrir();
    sql->begin();
    const std::string source = "127.0.0.1";
    *sql << "INSERT INTO T_CONTROLE_ACCES (TCAC_TYPE_COMMANDE, TCAC_COMMANDE, TCAC_APPLICATION, "
            "TCAC_SOURCE, TCAC_DESTINATION) VALUES (3, :commande, :application, :source, :destination)",
        soci::use(commande, "commande"), soci::use(application, "application"),
        soci::use(source, "source"), soci::use(destination, "destination");
    sql->commit();
    FermerSession(std::move(sql));
  }

  std::vector<std::string> ProcessusArretes() {
    std::lock_guard verrou(verrouBornes_);
    return processusArretes_;
  }

  template <class Condition>
  static bool AttendreQue(Condition condition, std::chrono::milliseconds delai = 10s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  boost::asio::io_context reseau_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_{reseau_.get_executor()};
  std::vector<std::thread> threads_;
  PoolTravail travailHub_{4};
  std::shared_ptr<THubEvenements> hub_;
  std::unique_ptr<TServeurHttp> http_;

  boost::asio::io_context coeur_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> gardeCoeur_{coeur_.get_executor()};
  std::shared_ptr<TdmInterface> dm_;
  std::jthread threadCoeur_;

  std::mutex verrouBornes_;
  std::map<std::string, std::shared_ptr<TBorneInteractive>> bornes_;
  std::vector<std::string> processusArretes_;
};

}  // namespace valdrix::test
