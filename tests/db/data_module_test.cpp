#include "db/data_module.hpp"

#include "db/transaction.hpp"
#include "host/server.hpp"
#include "host/unavailable.hpp"
#include "recording_recipients.hpp"
#include "support/database_fixture.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <soci/soci.h>

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using namespace std::chrono_literals;
using test::SuiteBase;

// The data module on a core executor the test runs itself, with a clock it moves by hand, and
// a stand-in for the event hub it publishes to. Database events come from rows committed by
// another connection; a row queued for the planning screens afterwards serves as a barrier: its
// event is handed on after the card's.
class EvenementsCarte : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    maintenant_ = std::chrono::system_clock::now();
    dm_ = std::make_shared<TdmInterface>(
        coeur_, TdmInterface::Options{0ms, [this] { return maintenant_; }});
    // The stand-in outlives the module's use of it.
    dm_->DefinirPublication(std::shared_ptr<IPublicationEvenements>(std::shared_ptr<void>(), &front_));
    ASSERT_TRUE(dm_->ActiverEvent()) << JournalErreurs();
    Barriere();
  }

  void TearDown() override {
    dm_.reset();
    DefinirDefinitionBrenk(nullptr);
    SuiteBase::TearDown();
  }

  // A card command as a reader of the club writes it.
  void Presenter(const std::string& commande, int application, const std::string& destination = "",
                 const std::string& source = "127.0.0.1") {
    auto sql = Base().Ouvrir();
    sql->begin();
    *sql << "INSERT INTO T_CONTROLE_ACCES (TCAC_TYPE_COMMANDE, TCAC_COMMANDE, TCAC_APPLICATION, "
            "TCAC_SOURCE, TCAC_DESTINATION) VALUES (3, :commande, :application, :source, "
            ":destination)",
        soci::use(commande, "commande"), soci::use(application, "application"),
        soci::use(source, "source"), soci::use(destination, "destination");
    sql->commit();
    FermerSession(std::move(sql));
  }

  // Runs the core until `condition` holds (the test fails after 20 s).
  template <class Condition>
  bool Attendre(Condition condition) {
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (!condition() && std::chrono::steady_clock::now() < limite) coeur_.run_for(20ms);
    return condition();
  }

  // Everything committed before has been handed on.
  void Barriere() {
    const int avant = front_.notificationsPlanningTV;
    Base().Executer({"INSERT INTO T_PLANNING_TV (TPTV_TYPE, TPTV_IDPDEC) VALUES (1, 1)"});
    ASSERT_TRUE(Attendre([&] { return front_.notificationsPlanningTV > avant; }))
        << JournalErreurs();
  }

  boost::asio::io_context coeur_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> travail_{
      coeur_.get_executor()};
  std::chrono::system_clock::time_point maintenant_;
  test::DestinatairesEnregistres front_;
  std::shared_ptr<TdmInterface> dm_;
};

TEST_F(EvenementsCarte, ACardInsertedByAnotherConnectionReachesTheSessionsOnce) {
  Presenter("{\"idCarte\":100001}", 6);
  Barriere();
  Barriere();
  ASSERT_EQ(front_.Nombre("borne"), 1u);
  ASSERT_EQ(front_.Nombre("acces"), 1u);
  EXPECT_EQ(front_.recus["borne"][0], "{\"idCarte\":100001}");
  EXPECT_EQ(front_.recus["acces"][0], "{\"idCarte\":100001}");
  ASSERT_EQ(front_.cartes.size(), 1u);
  EXPECT_EQ(front_.cartes[0].iApplication, 6);
  EXPECT_EQ(front_.cartes[0].sDestination, "");
  EXPECT_EQ(dm_->DernierEvent(), DateHeure::DepuisHeureSysteme(maintenant_));
}

TEST_F(EvenementsCarte, TheSameCardWithinTwoSecondsIsDeliveredOnceThenAgain) {
  const std::string carte = "{\"idCarte\":100002}";
  const std::pair<std::chrono::milliseconds, std::size_t> pas[] = {
      {0ms, 1}, {1000ms, 1}, {500ms, 2}, {100ms, 2}, {2500ms, 3}};
  for (const auto& [avance, attendu] : pas) {
    maintenant_ += avance;
    Presenter(carte, 2);
    Barriere();
    EXPECT_EQ(front_.Nombre("borne"), attendu) << "after " << avance.count() << " ms";
  }
  Presenter("{\"idCarte\":100003}", 2);
  Barriere();
  EXPECT_EQ(front_.Nombre("borne"), 4u);
}

TEST_F(EvenementsCarte, ADestinationReachesOnlyThatSession) {
  front_.bornes = {"10.0.0.5", "10.0.0.6"};
  front_.plannings = {"10.0.0.7"};
  Presenter("{\"idCarte\":100001}", 6, "10.0.0.6");
  Barriere();
  EXPECT_EQ(front_.Nombre("10.0.0.5"), 0u);
  EXPECT_EQ(front_.Nombre("10.0.0.6"), 1u);
  EXPECT_EQ(front_.Nombre("10.0.0.7"), 0u);

  Presenter("{\"idCarte\":100004}", 6, "");
  Barriere();
  EXPECT_EQ(front_.Nombre("10.0.0.5"), 1u);
  EXPECT_EQ(front_.Nombre("10.0.0.6"), 2u);
  EXPECT_EQ(front_.Nombre("10.0.0.7"), 1u);
}

TEST_F(EvenementsCarte, TheApplicationFlagsChooseWhoReceives) {
  struct Cas {
    int drapeaux;
    std::size_t bornes;
    std::size_t plannings;
  };
  int carte = 200000;
  for (const Cas c : {Cas{1, 0, 0}, Cas{2, 1, 0}, Cas{4, 0, 1}, Cas{6, 1, 1}}) {
    front_.recus.clear();
    Presenter("{\"idCarte\":" + std::to_string(++carte) + "}", c.drapeaux);
    Barriere();
    EXPECT_EQ(front_.Nombre("borne"), c.bornes) << c.drapeaux;
    EXPECT_EQ(front_.Nombre("acces"), c.plannings) << c.drapeaux;
  }
}

TEST_F(EvenementsCarte, CardsOfAnotherServerAndOtherCommandsAreNotDelivered) {
  Presenter("{\"idCarte\":100001}", 6, "", "10.9.9.9");
  Base().Executer({"INSERT INTO T_CONTROLE_ACCES (TCAC_TYPE_COMMANDE, TCAC_COMMANDE, TCAC_APPLICATION, "
      "TCAC_SOURCE) VALUES (4, 'OUVRIR', 6, '127.0.0.1')"});
  Presenter("", 6);
  Barriere();
  EXPECT_TRUE(front_.recus.empty());
}

TEST_F(EvenementsCarte, APlanningChangeIsToldOnceAndLeavesTheQueue) {
  const int avant = front_.notificationsPlanningTV;
  Barriere();
  // Told once, with no card; the queue is the screens' to empty.
  EXPECT_EQ(front_.notificationsPlanningTV, avant + 1);
  EXPECT_TRUE(front_.recus.empty());
  int enAttente = 0;
  auto sql = Base().Ouvrir();
  *sql << "SELECT COUNT(*) FROM T_PLANNING_TV", soci::into(enAttente);
  EXPECT_GE(enAttente, 2);
  FermerSession(std::move(sql));
}

TEST_F(EvenementsCarte, ACardEventDuringAnotherOneIsNotProcessedInsideIt) {
  // While a card is being published, the card path is asked for again (a nested delivery).
  front_.pendantCarte = [this] { dm_->evtControleAlert("ACCES_3_127.0.0.1"); };
  maintenant_ += 10s;
  Presenter("{\"idCarte\":100001}", 2);
  Barriere();
  EXPECT_EQ(front_.Nombre("borne"), 1u);
  front_.pendantCarte = nullptr;
}

TEST_F(EvenementsCarte, EventsOfOtherNamesAreIgnored) {
  dm_->evtControleAlert("ACCES_3_10.1.2.3");
  dm_->evtControleAlert("AUTRE");
  EXPECT_TRUE(front_.recus.empty());
  EXPECT_EQ(JournalErreurs(), "");
}

// Database stopped and started again under a running server.
class Reprise : public EvenementsCarte {};

TEST_F(Reprise, TheWatchAndTheListenerRestartRecoverAStoppedDatabase) {
  Presenter("{\"idCarte\":100001}", 2);
  Barriere();
  ASSERT_EQ(front_.Nombre("borne"), 1u);
  {
    TOperation op(ModeTransaction::Lecture);
    int n = 0;
    op.sql() << "SELECT COUNT(*) FROM CENTRE", soci::into(n);
  }
  const auto definitionAvant = DefinitionBrenk();

  Base().Arreter();
  // The watch finds the database gone and makes the definition again.
  dm_->timControleConnexionTimer();
  EXPECT_NE(JournalErreurs().find("timControleConnexionTimer: "), std::string::npos);
  EXPECT_NE(DefinitionBrenk(), definitionAvant);
  // The listener is not told that its attachment was cut: the general timer restarts it.
  Base().Relancer();

  // Requests work again through the definition the watch made.
  {
    TOperation op(ModeTransaction::Lecture);
    int n = 0;
    op.sql() << "SELECT COUNT(*) FROM CENTRE", soci::into(n);
    EXPECT_EQ(n, 2);
  }
  dm_->timControleConnexionTimer();

  // The general timer finds no event for too long and restarts the listener.
  ParametresIndisponibles parametres;
  HttpIndisponible http;
  auto evenements = EvenementsDe(dm_);
  DependancesServeur d;
  d.parametres = &parametres;
  d.http = &http;
  d.evenements = evenements.get();
  DelaisServeur delais;
  delais.pauseEvenements = 10ms;
  delais.evenementsAnciens = 0min;
  TServeurValdrix serveur(coeur_, d, delais);
  maintenant_ += 20min;
  serveur.TickGeneral();
  ASSERT_TRUE(Attendre([&] { return dm_->EvenementsActifs(); })) << JournalErreurs();
  Barriere();

  maintenant_ += 10s;
  Presenter("{\"idCarte\":100001}", 2);
  Barriere();
  EXPECT_EQ(front_.Nombre("borne"), 2u) << JournalErreurs();
}

TEST_F(Reprise, ListeningToAStoppedDatabaseFailsWithItsReason) {
  dm_->DesactiverEvent();
  Base().Arreter();
  EXPECT_FALSE(dm_->ActiverEvent());
  EXPECT_FALSE(dm_->EvenementsActifs());
  Base().Relancer();
  EXPECT_NE(JournalErreurs().find("Enregistrement event: "), std::string::npos);
  EXPECT_TRUE(dm_->ActiverEvent());
}

}  // namespace
}  // namespace valdrix
