#pragma once
// `TPlanningAcces`: the session of one instant-planning browser, the screen beside an access
// turnstile. It answers the browser's JSON commands 50000 to 59999, shows the member whose card
// was just presented (pushed to the browser over its own websocket server), and books or cancels
// that member's classes.
//
// Threads: requests come from HTTP workers, cards from the event hub on the session's own serial
// queue (push/event_hub.hpp). Both run whole under `CriticalSection_`, the connection lock,
// which guards the private connection and every field below and is held across database
// calls: only this screen's own requests and cards ever wait for it. The push channel is
// thread-safe.

#include "http/command.hpp"
#include "http/http_message.hpp"
#include "http/session_lists.hpp"
#include "planning/access_client.hpp"
#include "planning/access_connection.hpp"
#include "push/event_hub.hpp"
#include "push/push_channel.hpp"

#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// Instant planning answer codes.
constexpr int ACCES_OK = 0;
constexpr int ACCES_ERREUR_BASE = 102;
constexpr int ACCES_PARAMETRE = 107;

class TPlanningAcces final : public ISessionApplication, public IAbonneEvenements {
 public:
  // Opens the private connection from the settings of "Brenk_Pooled"; a database out of reach
  // is logged and the session still answers (each later operation tries to connect again).
  explicit TPlanningAcces(boost::asio::io_context& reseau, LimitesWebSocket limites = {});
  // Leaves the event hub and deactivates the push channel; the connection rolls back and closes.
  ~TPlanningAcces() override;

  // What the front gives a new session: its identifier (the browser's address) and the first
  // port of its push channel.
  void Placer(const std::string& idSession, int iPortWebSocket);

  void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                      const TCommandeRecue& commande) override;
  // One command; the answer's body, or nullopt when the command answers nothing.
  std::optional<std::string> Repondre(const TCommandeRecue& commande);
  // The same from a command's JSON object, its "type" read as the front reads it.
  std::optional<std::string> Executer(const nlohmann::ordered_json& ParametreJSON);

  // The port search of the push channel, once, right after creation.
  void InitialiserSocket() override;
  ActivitePoussee Poussee() const override { return webSocket_.Activite(); }

  // A card presented at the turnstile: `sCommande` is the reader's JSON command ({"idCarte":..}).
  void InsertionCarte(const std::string& sCommande) override;
  // The session's subscription to the cards, given by the factory before the session is shared.
  void GarderAbonnement(TAbonnement abonnement) { abonnement_ = std::move(abonnement); }

  // The session's state, each read under the lock.
  std::string IdSession() const;
  int PortWebSocket() const;
  TEnr_InformationClient ClientCourant() const;
  bool SocketActif() const { return webSocket_.Actif(); }
  std::size_t NombreClientsSocket() const { return webSocket_.NombreClients(); }

 private:
  using Operation = std::string (TPlanningAcces::*)(int type, const nlohmann::ordered_json&);
  static const std::array<EntreeCommande<Operation>, 6> COMMANDES;

  std::string Reponse(int idErreur, int type,
                      const nlohmann::ordered_json& membres = nlohmann::ordered_json::object()) const;

  std::string LireConfiguration(int type, const nlohmann::ordered_json& p);
  std::string LireInformationClient(int type, const nlohmann::ordered_json& p);
  std::string CreerReservation(int type, const nlohmann::ordered_json& p);
  std::string AnnulerReservation(int type, const nlohmann::ordered_json& p);
  std::string OuvrirTourniquet(int type, const nlohmann::ordered_json& p);
  std::string ConnexionDemo(int type, const nlohmann::ordered_json& p);

  // The document of `idClient` read on the private connection; its member becomes the current
  // client when it exists. Throws on database errors.
  nlohmann::ordered_json InformationClient(std::int64_t idClient);

  TServeurWebSocket webSocket_;
  TAbonnement abonnement_;

  mutable std::mutex CriticalSection_;  // guards everything below
  std::unique_ptr<TConnexionAcces> dbBorne_;
  std::string idSession_;
  int iPortWebSocket_ = 0;
  int iIndiceCentre_ = 0;    // the first centre
  std::int64_t idEmploye_ = 0;  // the author of cancellations made here
  TEnr_InformationClient client_;  // `Client_ID`, `Client_Nom`... of the current client
  DateHeure dtDerniereCommande_;
};

// How the front makes instant-planning sessions, each subscribed to the cards of `hub` (none: no
// cards).
FabriqueSession FabriqueAcces(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                              LimitesWebSocket limites = {});

}  // namespace valdrix
