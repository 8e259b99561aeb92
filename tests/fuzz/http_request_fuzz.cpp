// A request as the front receives it from the Internet: the bytes parsed under the server's
// limits, then the whole front (answers on the network threads, JSON, "&" and form commands,
// routing by type and path, the applications' routes, bundles and working-folder files) with
// sessions that echo the command, from the club's network and from outside. Every answer's
// header must go out well-formed.

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "fuzz_folder.hpp"
#include "http/application_routes.hpp"
#include "http/command.hpp"
#include "http/cookie_sessions.hpp"
#include "http/http_front.hpp"
#include "http/http_server.hpp"
#include "http/session_lists.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/write.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace valdrix;
namespace beast = boost::beast;

class SessionEcho final : public ISessionApplication {
 public:
  explicit SessionEcho(ContexteSession ctx) : ctx_(std::move(ctx)) {}
  void TraiterRequete(const TRequeteHttp& requete, TReponseHttp& reponse, const TCommandeRecue& commande) override {
    auto r = EnveloppeJSON(ctx_.idSession, 0, commande.TypeRecu());
    r["recu"] = commande.Json();
    r["chemin"] = requete.sDocument;
    reponse.message.body() = EcrireJSON(r);
  }

 private:
  ContexteSession ctx_;
};

SessionCreee Creer(const ContexteSession& ctx) { return {std::make_shared<SessionEcho>(ctx), ctx.idSession}; }

struct Front {
  Front() : dossier(fuzz::DossierFuzz::Chemin()), contexte{sessions, cookies} {
    // The console log of every request would cost more than the request.
    InstallerSortieConsole([](const std::string&) {});
    TEnr_Interface& c = ConfigInterface();
    c.sCheminTemporaire = (dossier / "travail").string() + "/";
    c.sCheminCache = (dossier / "cache").string() + "/";
    std::filesystem::create_directories(dossier / "travail");
    std::filesystem::create_directories(dossier / "cache");
    std::ofstream(dossier / "travail" / "photo.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 photo";
    std::ofstream(dossier / "travail" / "film.mp4", std::ios::binary) << "film";
    c.sIP_Interne = "192.168.1.10";
    c.sIP_Externe = "80.1.2.3";
    c.iCodeCentre = 7;
    c.sVersionBase = "2024.1.0";

    // The kiosks, as the club's devices only; the others for anyone.
    DescripteurApplication borne = sessions.Descripteur(Application::Borne);
    borne.bReseauLocal = true;
    sessions.Enregistrer(std::move(borne));
    for (const Application a : {Application::Borne, Application::Acces, Application::Planning, Application::Abonnement}) {
      sessions.DefinirFabrique(a, Creer);
    }
    sessions.DefinirRecherchePropre(Application::ServeurWeb, [](ListeSessions& liste, const std::string& id,
                                                                const std::string& adresse) {
      const int slot = id.empty() ? -1 : liste.Chercher(id);
      if (slot >= 0) return slot;
      return liste.ChercherOuCreer("", [&](int s) { return Creer({s, "WEB" + std::to_string(s), 0, adresse}); });
    });
    const std::string film = (dossier / "travail" / "film.mp4").string();
    sessions.AjouterRoute(Application::Borne, RouteFichiersEtVideos([film](SessionTenue&, std::string_view fichier) {
      return fichier.size() % 2 == 0 ? film : std::string();
    }));
    sessions.AjouterRoute(Application::ServeurWeb,
                          RouteNotification("/paybox.html", "Paybox",
                                            [](const std::string& texte, ListeSessions&) { return !texte.empty(); }));
    sessions.AjouterRoute(Application::ServeurWeb,
                          RouteDocument("documentServeurWeb", [](SessionTenue&, const std::string& document,
                                                                 const TRequeteHttp&, TReponseHttp& reponse) {
                            reponse.message.body() = "document:" + document;
                          }));
  }

  std::filesystem::path dossier;
  TListesSessions sessions;
  SessionsCookies cookies;
  ContexteFront contexte;
};

// The answer's status line and header lines as the network side writes them, read back by a
// client: whatever the request held, they must stay well-formed (no line break let through into
// a header, no header lost). Bodies go out as they are and need no reading.
void VerifierReponse(const TReponseHttp& reponse) {
  std::ostringstream entete;
  entete << "HTTP/1.1 " << reponse.message.result_int() << " Fuzz\r\n";
  if (reponse.fixe) entete << reponse.fixe->sEntetes;
  for (const auto& champ : reponse.message) entete << champ.name_string() << ": " << champ.value() << "\r\n";
  entete << "\r\n";
  const std::string octets = entete.str();
  http::response_parser<http::empty_body> lecteur;
  lecteur.skip(true);
  beast::error_code ec;
  const std::size_t lus = lecteur.put(boost::asio::buffer(octets), ec);
  if (ec || !lecteur.is_header_done() || lus != octets.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Front front;
  static const LimitesHttp limites;

  http::request_parser<http::string_body> parser;
  parser.header_limit(limites.iTailleEnteteMax);
  parser.body_limit(limites.iTailleCorpsMax);
  parser.eager(true);
  beast::error_code ec;
  boost::asio::const_buffer reste(data, size);
  for (;;) {
    const std::size_t lus = parser.put(reste, ec);
    reste += lus;
    if (ec == http::error::need_more) ec = {};
    if (ec || parser.is_done()) break;
    if (lus == 0) {
      parser.put_eof(ec);
      break;
    }
  }
  if (ec || !parser.is_done()) return 0;
  const http::request<http::string_body> message = parser.release();

  for (const char* adresse : {"192.168.1.20", "203.0.113.9"}) {
    TRequeteHttp requete;
    requete.message = message;
    requete.sAdresseClient = adresse;
    requete.Preparer();
    if (std::optional<TReponseHttp> immediate = RepondreSurReseau(requete, front.contexte)) {
      VerifierReponse(*immediate);
    }
    TReponseHttp reponse = TraiterCommande(requete, front.contexte);
    VerifierReponse(reponse);
  }
  front.sessions.LibererToutes();
  return 0;
}
