#pragma once
// `TPlanningTV`: the session of one planning TV browser (a television in the club). It answers
// the browser's JSON commands 60000 to 69999 (its configuration, the classes of a panel, the
// activity and room names, a test of the live feed) and pushes the reservation changes the
// database queues to the browsers listening on its own websocket server.
//
// Threads: requests come from HTTP workers, the changes from the event hub on the session's own
// serial queue (push/event_hub.hpp), possibly while a request runs. The fields below are
// guarded by `verrou_`, never held across a database call: a configuration load builds its
// panel list aside and swaps it in whole, so a reader sees the old list or the new one. The
// push channel is thread-safe.

#include "http/command.hpp"
#include "http/http_message.hpp"
#include "http/session_lists.hpp"
#include "planning/tv_configuration.hpp"
#include "push/event_hub.hpp"
#include "push/push_channel.hpp"
#include "push/push_messages.hpp"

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

// Planning TV answer codes.
constexpr int PLANNING_TV_OK = 0;
constexpr int PLANNING_TV_ERREUR_BASE = 102;
constexpr int PLANNING_TV_COMMANDE_INCONNUE = 106;
constexpr int PLANNING_TV_PARAMETRE = 107;

class TPlanningTV final : public ISessionApplication, public IAbonneEvenements {
 public:
  using Panneaux = std::shared_ptr<const std::vector<TEnr_Panneau>>;

  explicit TPlanningTV(boost::asio::io_context& reseau, LimitesWebSocket limites = {});
  // Leaves the event hub, then deactivates the push channel.
  ~TPlanningTV() override;

  // What the front gives a new session: its identifier (the browser's address) and the first
  // port of its push channel.
  void Placer(const std::string& idSession, int iPortWebSocket);

  void TraiterRequete(const TRequeteHttp& ARequestInfo, TReponseHttp& AResponseInfo,
                      const TCommandeRecue& commande) override;
  // One command; the answer's body.
  std::string Repondre(const TCommandeRecue& commande);
  // The same from a command's JSON object, its "type" read as the front reads it.
  std::string Executer(const nlohmann::ordered_json& ParametreJSON);

  // The port search of the push channel: the first port and a hundred more.
  void InitialiserSocket() override;
  ActivitePoussee Poussee() const override { return webSocket_.Activite(); }

  // Pushes `changements` (60004), read once for every screen, while the push channel is open.
  void NotificationPlanning(const std::vector<TEnr_ChangementPlanning>& changements);
  // Clears the queued changes up to `idMax`.
  void NotificationEffacement(std::int64_t idMax);
  // The hub's delivery: the changes pushed, then, for the first screen, the queue cleared.
  void ChangementsPlanning(const TLotChangementsPlanning& lot, bool bEffacer) override;
  // The session's subscription to the changes, given by the factory before the session is shared.
  void GarderAbonnement(TAbonnement abonnement) { abonnement_ = std::move(abonnement); }

  // The session's state, each read under the lock.
  std::string IdSession() const;
  int PortWebSocket() const;
  std::int64_t IdConfiguration() const;
  Panneaux ListePanneaux() const;
  bool SocketActif() const { return webSocket_.Actif(); }
  std::size_t NombreClientsSocket() const { return webSocket_.NombreClients(); }

 private:
  using Operation = std::string (TPlanningTV::*)(int code, const nlohmann::ordered_json&);
  static const std::array<EntreeCommande<Operation>, 5> COMMANDES;

  std::string Reponse(int idErreur, int type,
                      const nlohmann::ordered_json& membres = nlohmann::ordered_json::object()) const;

  std::string Configuration(int code, const nlohmann::ordered_json& p);
  std::string ListerPlanning(int code, const nlohmann::ordered_json& p);
  std::string ListerTache(int code, const nlohmann::ordered_json& p);
  std::string ListerLieu(int code, const nlohmann::ordered_json& p);
  std::string TesterSocket(int code, const nlohmann::ordered_json& p);

  // Reads the screen's configuration and swaps it in. The 60000 payload; nullopt when no row
  // serves this screen. Throws on database errors.
  std::optional<nlohmann::ordered_json> ChargerConfiguration();
  // Loads the configuration when none is yet; false when there still is none (or it failed).
  bool ConfigurationPrete(const char* routine);
  void Pousser(int type, const std::vector<TEnr_ChangementPlanning>& changements);

  TServeurWebSocket webSocket_;
  TAbonnement abonnement_;

  mutable std::mutex verrou_;  // guards every field below
  std::string idSession_;
  int iPortWebSocket_ = 0;
  int iIndiceCentre_ = 0;
  std::int64_t idConfiguration_ = -1;
  Panneaux lstPanneau_ = std::make_shared<const std::vector<TEnr_Panneau>>();
};

// How the front makes planning TV sessions, each subscribed to the reservation changes of `hub`
// (none: no changes).
FabriqueSession FabriquePlanningTV(boost::asio::io_context& reseau, std::shared_ptr<THubEvenements> hub,
                                   LimitesWebSocket limites = {});

}  // namespace valdrix
