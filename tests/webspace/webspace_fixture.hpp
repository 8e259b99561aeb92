#pragma once
// The web space as the program runs it: the real HTTP server on a free port with the web
// space's session lookup, on the demo club database, and a browser that posts the commands.

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "http/http_server.hpp"
#include "support/database_fixture.hpp"
#include "support/http_test_client.hpp"
#include "webspace/web_application.hpp"
#include "webspace/web_sessions.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <soci/soci.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace valdrix::test {

class SuiteServeurWeb : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
    TEnr_Interface& c = ConfigInterface();
    c.iCodeCentre = 1001;
    c.idStation = 10;
    TEnr_Centre centre;
    centre.CodeCentre = 1001;
    centre.Nom = "Oxygène Centre-Ville";
    centre.iDoublon = Valeur<int>("SELECT CTR_DOUBLON FROM CENTRE WHERE CTR_ID = 1001");
    centre.iSaisie = 0;
    ListeCentre().push_back(centre);
    reglages_ = std::make_shared<TReglagesServeurWeb>();
    reglages_->sPageCode = "https://code.essai.example/";
    reglages_->sCodeClient = "4242";
    Demarrer();
  }

  void TearDown() override {
    Arreter();
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
    SuiteBase::TearDown();
  }

  // The server, as after a start of the interfaces.
  void Demarrer() {
    garde_ = std::make_unique<Garde>(reseau_.get_executor());
    reseau_.restart();
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { reseau_.run(); });
    http_ = std::make_unique<TServeurHttp>(reseau_);
    http_->Sessions().Enregistrer(DescripteurServeurWeb(reglages_));
    http_->Sessions().Enregistrer(DescripteurFicheContact(reglages_));
    http_->Activer(0);
  }

  // The server stopped: every session object is gone, the database stays.
  void Arreter() {
    if (!http_) return;
    http_->LibererSessions();
    http_.reset();
    garde_.reset();
    reseau_.stop();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  TServeurHttp& Http() { return *http_; }
  std::uint16_t Port() const { return http_->Port(); }

  // One command posted by the web space's browser application; its answer.
  nlohmann::ordered_json Commande(const nlohmann::ordered_json& commande,
                                  const std::string& chemin = "/APPLICATION/SERVEURWEB/json") {
    const auto reponse = PostJSON(Port(), chemin, EcrireJSON(commande));
    EXPECT_EQ(reponse.result_int(), 200);
    return nlohmann::ordered_json::parse(reponse.body());
  }

  // A session in which `email` logged in with `code`; its identifier.
  std::string Connecter(const std::string& email, const std::string& code) {
    const auto r = Commande({{"type", 20001}, {"email", email}, {"code", code}});
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    return r["idSession"].get<std::string>();
  }

  // One value read by a connection of the test's own.
  template <class T>
  T Valeur(const std::string& requete) {
    auto sql = Base().Ouvrir();
    T valeur{};
    soci::indicator indicateur = soci::i_ok;
    *sql << requete, soci::into(valeur, indicateur);
    return valeur;
  }
  bool Existe(const std::string& requete) {
    auto sql = Base().Ouvrir();
    soci::row r;
    *sql << requete, soci::into(r);
    return sql->got_data();
  }

  std::shared_ptr<TReglagesServeurWeb> reglages_;

 private:
  using Garde = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
  boost::asio::io_context reseau_;
  std::unique_ptr<Garde> garde_;
  std::vector<std::thread> threads_;
  std::unique_ptr<TServeurHttp> http_;
};

}  // namespace valdrix::test
