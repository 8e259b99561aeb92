#pragma once
// The real HTTP server on a free loopback port with its own network threads and folders, a
// Beast client that talks to it, and application sessions for the tests.

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "http/application_routes.hpp"
#include "http/command.hpp"
#include "http/http_server.hpp"
#include "http/session_lists.hpp"
#include "support/test_folder.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace valdrix::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ReponseClient = http::response<http::string_body>;

// A session that answers every command with its slot, its identifier, the command it got and
// how many commands it has seen. A command with "attendre" blocks until the test releases it.
class SessionEssai final : public ISessionApplication {
 public:
  struct Partage {
    std::atomic<int> creations{0};
    std::atomic<int> socketsOuverts{0};
    std::mutex verrou;
    std::condition_variable cv;
    bool libere = false;
    int enAttente = 0;
    std::vector<std::string> videos;  // Video_RechercherChemin results by call
    std::string cheminVideo;
    std::vector<std::string> notifications;  // payment notifications as the route passed them

    void Liberer() {
      std::lock_guard l(verrou);
      libere = true;
      cv.notify_all();
    }
    bool AttendreBloques(int n) {
      std::unique_lock l(verrou);
      return cv.wait_for(l, std::chrono::seconds(10), [&] { return enAttente >= n; });
    }
  };

  SessionEssai(std::shared_ptr<Partage> partage, ContexteSession ctx)
      : partage_(std::move(partage)), ctx_(std::move(ctx)) {
    ++partage_->creations;
  }

  void TraiterRequete(const TRequeteHttp& requete, TReponseHttp& reponse,
                      const TCommandeRecue& commande) override {
    const nlohmann::ordered_json& parametre = commande.Json();
    ++commandes_;
    if (parametre.contains("attendre")) {
      std::unique_lock l(partage_->verrou);
      ++partage_->enAttente;
      partage_->cv.notify_all();
      partage_->cv.wait(l, [&] { return partage_->libere; });
    }
    if (parametre.contains("lancer")) throw std::runtime_error("handler failure");
    auto r = EnveloppeJSON(ctx_.idSession, 0, 1);
    r["slot"] = ctx_.iSlot;
    r["port"] = ctx_.iPortWebSocket;
    r["commandes"] = commandes_;
    r["recu"] = parametre;
    r["chemin"] = requete.sDocument;
    reponse.message.body() = EcrireJSON(r);
  }
  void InitialiserSocket() override { ++partage_->socketsOuverts; }
  std::string Video_RechercherChemin(const std::string& sFichier) {
    partage_->videos.push_back(sFichier);
    return partage_->cheminVideo;
  }
  void ImprimerDocument(const std::string& sNomDocument, const TRequeteHttp&, TReponseHttp& reponse) {
    reponse.message.body() = "document:" + sNomDocument;
  }
  ActivitePoussee Poussee() const override { return poussee; }

  ActivitePoussee poussee;  // what the idle purge is told of the push channel

 private:
  std::shared_ptr<Partage> partage_;
  ContexteSession ctx_;
  int commandes_ = 0;
};

inline FabriqueSession FabriqueEssai(std::shared_ptr<SessionEssai::Partage> partage,
                                     std::string prefixeId = "") {
  return [partage, prefixeId](const ContexteSession& ctx) {
    ContexteSession c = ctx;
    if (!prefixeId.empty()) c.idSession = prefixeId + std::to_string(ctx.iSlot);
    return SessionCreee{std::make_shared<SessionEssai>(partage, c), c.idSession};
  };
}

// The sessions of a test server: each application's factory (empty: none) and the web space's
// own lookup.
struct FabriquesSessions {
  FabriqueSession borne;
  FabriqueSession planningAcces;
  FabriqueSession planningTV;
  FabriqueSession ficheContact;
  RecherchePropre serveurWeb;
  // The payment notification's handler; none: refused.
  std::function<bool(const std::string& texte)> notification;
};

inline SessionEssai& Essai(ISessionApplication& objet) { return dynamic_cast<SessionEssai&>(objet); }

// Registers `f` with the routes the applications add to their descriptors (the kiosk's pictures
// and videos, the payment notification, the documents), answered by the test sessions.
inline void EnregistrerEssai(TListesSessions& listes, const FabriquesSessions& f) {
  listes.DefinirFabrique(Application::Borne, f.borne);
  listes.DefinirFabrique(Application::Acces, f.planningAcces);
  listes.DefinirFabrique(Application::Planning, f.planningTV);
  listes.DefinirFabrique(Application::Abonnement, f.ficheContact);
  listes.DefinirRecherchePropre(Application::ServeurWeb, f.serveurWeb);
  listes.AjouterRoute(Application::Borne, RouteFichiersEtVideos([](SessionTenue& s, std::string_view fichier) {
    return s.Appeler([&](ISessionApplication& o) { return Essai(o).Video_RechercherChemin(std::string(fichier)); });
  }));
  listes.AjouterRoute(Application::ServeurWeb,
                      RouteNotification("/paybox.html", "Paybox", [n = f.notification](const std::string& texte, ListeSessions&) {
                        return n && n(texte);
                      }));
  listes.AjouterRoute(Application::ServeurWeb,
                      RouteDocument("documentServeurWeb", [](SessionTenue& s, const std::string& document,
                                                             const TRequeteHttp& requete, TReponseHttp& reponse) {
                        s.Appeler([&](ISessionApplication& o) { Essai(o).ImprimerDocument(document, requete, reponse); });
                      }));
}

// The server, listening on a free port, with the configuration the front reads.
class ServeurEssai {
 public:
  explicit ServeurEssai(LimitesHttp limites = {}, FabriquesSessions fabriques = {})
      : garde_(ioc_.get_executor()) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc_.run(); });
    TEnr_Interface& c = ConfigInterface();
    std::filesystem::create_directories(dossier_.Chemin() / "travail");
    std::filesystem::create_directories(dossier_.Chemin() / "cache");
    c.sCheminTemporaire = (dossier_.Chemin() / "travail").string() + "/";
    c.sCheminCache = (dossier_.Chemin() / "cache").string() + "/";
    c.sIP_Interne = "192.168.1.10";
    c.sIP_Externe = "80.1.2.3";
    c.iCodeCentre = 7;
    c.iCodeCentreForce = -1;
    c.sVersionBase = "2024.1.0";
    c.InterfaceWeb_IdSite = "SITE42";
    c.ServeurWeb_PalettePrimaire = "teal";
    c.ServeurWeb_PaletteAccent = "pink";
    c.ServeurWeb_Noir = true;
    http_ = std::make_unique<TServeurHttp>(ioc_, limites);
    EnregistrerEssai(http_->Sessions(), fabriques);
    http_->Activer(0);
    c.iPort = http_->Port();
  }
  ~ServeurEssai() {
    http_.reset();
    garde_.reset();
    ioc_.stop();
    for (auto& t : threads_) t.join();
  }

  TServeurHttp& Http() { return *http_; }
  std::uint16_t Port() const { return http_->Port(); }
  std::filesystem::path Travail() const { return dossier_.Chemin() / "travail"; }
  std::filesystem::path Cache() const { return dossier_.Chemin() / "cache"; }
  std::filesystem::path Dehors() const { return dossier_.Chemin(); }
  const DossierTest& Dossier() const { return dossier_; }

 private:
  DossierTest dossier_;
  asio::io_context ioc_;
  asio::executor_work_guard<asio::io_context::executor_type> garde_;
  std::vector<std::thread> threads_;
  std::unique_ptr<TServeurHttp> http_;
};

// A socket connected to the server from `source`, any loopback address: where a test narrows
// the club's network to the private ranges, 127.0.0.2 stands for a caller from outside.
inline void ConnecterDepuis(tcp::socket& socket, std::uint16_t port, const std::string& source) {
  socket.open(tcp::v4());
  socket.bind(tcp::endpoint(asio::ip::make_address(source), 0));
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
}

// One request on a fresh connection from `source`. `target` is sent as it is written.
inline ReponseClient EnvoyerDepuis(const std::string& source, std::uint16_t port, http::verb methode,
                                   const std::string& target, const std::string& corps = "",
                                   const std::map<std::string, std::string>& entetes = {}) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  ConnecterDepuis(socket, port, source);
  http::request<http::string_body> requete{methode, target, 11};
  requete.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [nom, valeur] : entetes) requete.set(nom, valeur);
  requete.body() = corps;
  if (!corps.empty() || methode == http::verb::post) requete.prepare_payload();
  http::write(socket, requete);
  beast::flat_buffer tampon;
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  parser.skip(methode == http::verb::head);
  http::read(socket, tampon, parser);
  return parser.release();
}

// One request on a fresh connection. `target` is sent as it is written (no encoding).
inline ReponseClient Envoyer(std::uint16_t port, http::verb methode, const std::string& target,
                             const std::string& corps = "",
                             const std::map<std::string, std::string>& entetes = {}) {
  return EnvoyerDepuis("127.0.0.1", port, methode, target, corps, entetes);
}

inline ReponseClient Get(std::uint16_t port, const std::string& target,
                         const std::map<std::string, std::string>& entetes = {}) {
  return Envoyer(port, http::verb::get, target, "", entetes);
}

inline ReponseClient PostJSON(std::uint16_t port, const std::string& target, const std::string& corps,
                              const std::string& type = "application/json") {
  return Envoyer(port, http::verb::post, target, corps, {{"Content-Type", type}});
}

inline nlohmann::ordered_json Json(const ReponseClient& r) {
  return nlohmann::ordered_json::parse(r.body());
}

// Raw bytes to the server; what it sends back until it closes or `delai` passes.
struct ResultatBrut {
  std::string recu;
  bool ferme = false;  // the server closed the connection
};

inline ResultatBrut EnvoyerBrut(std::uint16_t port, const std::string& octets,
                                std::chrono::milliseconds delai = std::chrono::seconds(10),
                                bool fermerEcriture = false) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  boost::system::error_code ec;
  asio::write(socket, asio::buffer(octets), ec);
  if (fermerEcriture) socket.shutdown(tcp::socket::shutdown_send, ec);
  ResultatBrut r;
  std::array<char, 4096> tampon{};
  const auto fin = std::chrono::steady_clock::now() + delai;
  socket.non_blocking(true);
  while (std::chrono::steady_clock::now() < fin) {
    const std::size_t n = socket.read_some(asio::buffer(tampon), ec);
    if (ec == asio::error::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (ec) {
      r.ferme = true;
      break;
    }
    r.recu.append(tampon.data(), n);
  }
  return r;
}

}  // namespace valdrix::test
