#pragma once
// The data module of the server: it registers the pooled connection definition "Brenk_Pooled"
// from the configuration, holds the main connection used at start and by the card events,
// watches the database every 15 minutes (rebuilding the definition when it stops answering),
// and listens to the card and planning events ("ACCES_3_<address>", "PLANNING_TV").
//
// Threads: everything here runs on the core executor (start, timers, the reading of a card
// command); the Firebird callback thread only posts to it. The events are handed to the
// publication, which returns at once: the sessions' work never runs here.

#include "db/card_events.hpp"
#include "db/firebird_events.hpp"
#include "db/pool.hpp"
#include "host/interfaces.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace valdrix {

class TdmInterface final : public IEvenements {
 public:
  using Horloge = std::function<std::chrono::system_clock::time_point()>;

  struct Options {
    std::chrono::milliseconds controleConnexion{900000};  // the database watch; 0: none
    Horloge horloge;                                       // the repeat rule's clock
  };

  // Registers "Brenk_Pooled" from ConfigInterface() and arms the watch.
  explicit TdmInterface(boost::asio::io_context& coeur);
  TdmInterface(boost::asio::io_context& coeur, Options options);
  ~TdmInterface() override;
  TdmInterface(const TdmInterface&) = delete;
  TdmInterface& operator=(const TdmInterface&) = delete;

  // The main connection: bound to "Brenk_Pooled"'s parameters, connected. False (and the error
  // log "ConnecterBase: <message>") when the database cannot be reached.
  bool ConnecterBase();
  void DeconnecterBase() override;
  bool EstConnectee() const { return static_cast<bool>(dbBrenk_); }
  // The main connection, connected again when it was closed. Throws ErreurBase.
  soci::session& dbBrenk();

  bool ActiverEvent() override;
  void DesactiverEvent() override;
  bool EvenementsActifs() const { return evtControle_ && evtControle_->Actif(); }
  DateHeure DernierEvent() const override;
  // One event, by name (the listener's delivery).
  void evtControleAlert(const std::string& nom);

  // One round of the database watch.
  void timControleConnexionTimer();

  // Who is told of the cards and planning changes (the event hub); none: nobody. Set on the
  // core thread.
  void DefinirPublication(std::shared_ptr<IPublicationEvenements> publication);

 private:
  void ArmerControle();
  std::optional<TEnr_CommandeCarte> LireCommande(const std::string& adresse);
  DefinitionConnexion DefinitionCourante() const;
  std::unique_ptr<soci::session> OuvrirConnexionPrincipale() const;

  boost::asio::io_context& coeur_;
  Options options_;
  std::shared_ptr<TPoolConnexions> pool_;  // the definition this module registered last
  std::unique_ptr<soci::session> dbBrenk_;
  std::unique_ptr<TEcouteFirebird> evtControle_;
  boost::asio::steady_timer timControleConnexion_;
  std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
  std::shared_ptr<IPublicationEvenements> publication_;
  bool bEventEnCours_ = false;
  TFiltreRepetition filtre_;
};

// The module as the life cycle's IEvenements, sharing it with the start parameters.
std::unique_ptr<IEvenements> EvenementsDe(std::shared_ptr<TdmInterface> dm);

}  // namespace valdrix
