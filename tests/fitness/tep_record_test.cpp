// A member's fitness record from the demo club: Léa MARTIN's analyser test of March 2024 (no
// coach), the test Karim DUBOIS supervised in May, her goals and her profile; what she may
// change, and what only staff may see of somebody else's.

#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/transaction.hpp"
#include "fitness/tep_fragments.hpp"
#include "fitness_fixture.hpp"
#include "support/exported_picture.hpp"
#include "support/json_keys.hpp"

#include <functional>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Charge;
using test::Cles;
using test::Lea;
using Fonction = std::function<TEnr_ReponseFonction(const RequeteTEP&, const TContexteTEP&)>;

class DossierTEP : public test::SuiteFitness {
 protected:
  // The goal of Léa's for a parameter current today, as every answer shows it.
  static ordered_json ButDuJour(std::int64_t parametre) {
    TOperation op(ModeTransaction::Lecture);
    TDossierTEP dossier(op.sql(), 1000, -1, -1);
    return dossier.TEP_JSON_BUT(DateHeure::Maintenant(), parametre);
  }
};

std::vector<std::string> Annees(const ordered_json& charge) { return Cles(charge); }

TEST_F(DossierTEP, YearsAreReadAsTheBrowsersSendThem) {
  const std::string cetteAnnee = std::to_string(DateHeure::Maintenant().Decomposer().annee);
  ordered_json vingtCinq = ordered_json::array();
  for (int a = 2000; a < 2025; ++a) vingtCinq.push_back(a);
  struct Cas {
    ordered_json annees;
    std::vector<std::string> attendues;
  };
  const std::vector<Cas> cas{
      {{2021, 2022}, {"2021", "2022"}},
      {"2021,2022", {"2021", "2022"}},
      {2021, {"2021"}},
      {"abc", {cetteAnnee}},
      {{2024, 2021, 2024}, {"2024", "2021"}},
      {ordered_json::array(), {cetteAnnee}},
      {nullptr, {cetteAnnee}},
  };
  for (const Cas& c : cas) {
    const TEnr_ReponseFonction r = TEP_ListerTest({{"years", c.annees}}, Lea());
    ASSERT_EQ(r.idErreur, 0) << c.annees.dump();
    EXPECT_EQ(Annees(Charge(r)), c.attendues) << c.annees.dump();
  }
  EXPECT_EQ(Annees(Charge(TEP_ListerTest(ordered_json::object(), Lea()))), std::vector<std::string>{cetteAnnee});
  // A request built to make one statement per year is cut at twenty.
  EXPECT_EQ(Annees(Charge(TEP_ListerTest({{"years", vingtCinq}}, Lea()))).size(), 20u);
}

TEST_F(DossierTEP, MonthsWithoutTestAreNull) {
  const TEnr_ReponseFonction r = TEP_ListerTest({{"years", {2024}}}, Lea());
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json annee = Charge(r).at("2024");
  std::vector<std::string> mois;
  for (int m = 1; m <= 12; ++m) mois.push_back(std::to_string(m));
  EXPECT_EQ(Cles(annee), mois);
  for (const char* m : {"1", "2", "4", "6", "7", "8", "9", "10", "11", "12"}) EXPECT_EQ(annee.at(m), nullptr) << m;

  ASSERT_EQ(annee.at("3").size(), 1u);
  // What the analyser stored alone has nobody to name.
  EXPECT_EQ(annee.at("3").at(0),
            (ordered_json{{"id", 5010}, {"date", "02-03-2024"}, {"hour", nullptr}, {"superviser", nullptr}}));
  ASSERT_EQ(annee.at("5").size(), 1u);
  const ordered_json& mai = annee.at("5").at(0);
  EXPECT_EQ(Cles(mai), (std::vector<std::string>{"id", "date", "hour", "superviser"}));
  EXPECT_EQ(mai.at("date"), "14-05-2024");
  EXPECT_EQ(Cles(mai.at("superviser")), (std::vector<std::string>{"id", "name", "photo"}));
  EXPECT_EQ(mai.at("superviser").at("id"), 3020);
  EXPECT_EQ(mai.at("superviser").at("name"), "DUBOIS");
  EXPECT_TRUE(test::CheminImageAleatoire(mai.at("superviser").at("photo"), "TEP_ListerTest"));
}

TEST_F(DossierTEP, ProfileAnswersHeightAgeAndCounts) {
  const TEnr_ReponseFonction r = TEP_InformationClient(ordered_json::object(), Lea());
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json charge = Charge(r);
  EXPECT_EQ(Cles(charge), (std::vector<std::string>{"height", "age", "birthDate", "sex", "testCount", "measureCount"}));
  EXPECT_EQ(charge.at("height"), 168);
  EXPECT_EQ(charge.at("age"), CalculerAge(Lea().dtNaissance));
  EXPECT_EQ(charge.at("birthDate"), "12-04-1990");
  EXPECT_EQ(charge.at("sex"), 1);
  EXPECT_EQ(charge.at("testCount"), 2);
  EXPECT_EQ(charge.at("measureCount"), Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000"));

  // Karim DUBOIS (1001) was never measured.
  const ordered_json karim = Charge(TEP_InformationClient(ordered_json::object(), test::Coach()));
  EXPECT_EQ(karim.at("height"), nullptr);
  EXPECT_EQ(karim.at("testCount"), 0);
  // Nobody logged in, nobody named.
  EXPECT_EQ(TEP_InformationClient(ordered_json::object(), {}).idErreur, 107);
}

TEST_F(DossierTEP, ProfileChangesOnlyWhatDiffersFromTheCallersValues) {
  const long long tailles = Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000 AND CMES_IDTPAR = 18");
  // Her own height again: nothing to measure.
  ASSERT_EQ(TEP_MiseAJourProfil({{"height", 168}, {"sex", 1}}, Lea()).idErreur, 0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000 AND CMES_IDTPAR = 18"), tailles);

  ASSERT_EQ(TEP_MiseAJourProfil({{"height", "171"}, {"sex", 0}, {"birthDate", "13-04-1990"}}, Lea()).idErreur, 0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000 AND CMES_IDTPAR = 18"), tailles + 1);
  EXPECT_EQ(Compte("SELECT CMES_CREATION_IDCTR FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000 AND CMES_IDTPAR = 18 "
                   "AND CMES_ID >= 100000"),
            1001);
  const ordered_json profil = Charge(TEP_InformationClient(ordered_json::object(), Lea()));
  EXPECT_EQ(profil.at("height"), 171);
  EXPECT_EQ(profil.at("sex"), 0);
  EXPECT_EQ(profil.at("birthDate"), "13-04-1990");

  // A date that does not read changes nothing rather than today's date.
  EXPECT_EQ(TEP_MiseAJourProfil({{"birthDate", "31-02-1990"}}, Lea()).idErreur, 114);
  EXPECT_EQ(Charge(TEP_InformationClient(ordered_json::object(), Lea())).at("birthDate"), "13-04-1990");
}

TEST_F(DossierTEP, ProfileChangeIsAllOrNothing) {
  // The last step fails: the civility and the height changed before it must not stay.
  Base().Executer({"CREATE EXCEPTION NAISSANCE_REFUSEE 'date de naissance refusée'",
                   "CREATE TRIGGER CLIENTS_NAISSANCE_REFUSEE FOR CLIENTS ACTIVE BEFORE UPDATE AS BEGIN "
                   "IF (NEW.CLI_NAISSANCE IS DISTINCT FROM OLD.CLI_NAISSANCE) THEN EXCEPTION NAISSANCE_REFUSEE; END"});
  const long long mesures = Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000");
  const TEnr_ReponseFonction r =
      TEP_MiseAJourProfil({{"height", 175}, {"sex", 0}, {"birthDate", "1991-01-01"}}, Lea());
  EXPECT_EQ(r.idErreur, 102);
  EXPECT_NE(JournalErreurs().find("TEP_MiseAJourProfil: "), std::string::npos);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDCLI = 1000"), mesures);
  EXPECT_EQ(Compte("SELECT CLI_IDCIV FROM CLIENTS WHERE CLI_ID = 1000"), 3002);
}

TEST_F(DossierTEP, GoalOverAnOpenOneEndsItYesterday) {
  // The weight goal Karim set in March has no end.
  ASSERT_EQ(ButDuJour(0).at("id"), 5030);
  EXPECT_EQ(ButDuJour(0).at("isCertified"), true);

  ASSERT_EQ(TEP_AjoutBut({{"otvId", 0}, {"desiredValue", "57,5"}, {"expectedReachDate", "2030-06-30"}}, Lea()).idErreur,
            0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_OBJECTIF WHERE COBJ_ID = 5030 AND COBJ_FIN = CURRENT_DATE - 1"), 1);
  const ordered_json but = ButDuJour(0);
  EXPECT_EQ(Cles(but), (std::vector<std::string>{"id", "date", "value", "isCertified", "expectedReachDate", "testId",
                                                "superviser"}));
  EXPECT_NE(but.at("id"), 5030);
  EXPECT_EQ(but.at("date"), TexteDate(DateHeure::Maintenant()));
  EXPECT_EQ(but.at("value"), 57.5);
  EXPECT_EQ(but.at("isCertified"), false);
  EXPECT_EQ(but.at("expectedReachDate"), "30-06-2030");
  EXPECT_EQ(but.at("testId"), nullptr);
  EXPECT_EQ(but.at("superviser"), nullptr);
  EXPECT_EQ(Compte("SELECT COBJ_CREATION_IDCTR FROM CLIENTS_OBJECTIF WHERE COBJ_ID >= 100000"), 1001);

  // Without a date the goal stays open; a later one closes it in turn.
  ASSERT_EQ(TEP_AjoutBut({{"otvId", "13"}, {"desiredValue", 21}}, Lea()).idErreur, 0);
  EXPECT_EQ(ButDuJour(13).at("expectedReachDate"), nullptr);
  EXPECT_EQ(ButDuJour(13).at("value"), 21);
  ASSERT_EQ(TEP_AjoutBut({{"otvId", 13}, {"desiredValue", 20}}, Lea()).idErreur, 0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_OBJECTIF WHERE COBJ_IDCLI = 1000 AND COBJ_IDTPAR = 13 AND "
                   "COBJ_FIN IS NULL"),
            1);

  struct Refus {
    ordered_json requete;
    int code;
  };
  const std::vector<Refus> refus{
      {{{"otvId", 0}}, 107},                           // no value: not a goal
      {{{"desiredValue", 50}}, 107},                   // no parameter
      {{{"otvId", 0}, {"desiredValue", "abc"}}, 114},  // a value that does not read
      {{{"otvId", 0}, {"desiredValue", 50}, {"expectedReachDate", "demain"}}, 114},
  };
  for (const Refus& r : refus) EXPECT_EQ(TEP_AjoutBut(r.requete, Lea()).idErreur, r.code) << r.requete.dump();
}

TEST_F(DossierTEP, DetailOfTheAnalysersTestWithItsRanges) {
  const TEnr_ReponseFonction r = TEP_DetailTest({{"testID", "5010"}}, Lea());
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json charge = Charge(r);
  EXPECT_EQ(Cles(charge), (std::vector<std::string>{"id", "measures", "otherOtvs"}));
  EXPECT_EQ(charge.at("id"), 5010);
  EXPECT_EQ(Cles(charge.at("measures")), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(charge.at("otherOtvs"), ordered_json::array());

  const ordered_json& poids = charge.at("measures").at("0");
  EXPECT_EQ(Cles(poids), (std::vector<std::string>{"otvId", "unit", "values", "goal"}));
  EXPECT_EQ(poids.at("otvId"), 0);
  EXPECT_EQ(poids.at("unit"), "kg");
  ASSERT_EQ(poids.at("values").size(), 1u);
  const ordered_json& valeur = poids.at("values").at(0);
  EXPECT_EQ(Cles(valeur), (std::vector<std::string>{"id", "date", "time", "value", "classification", "testId",
                                                   "source", "standardRange", "superviser", "goal"}));
  EXPECT_EQ(valeur.at("id"), 5011);
  EXPECT_EQ(valeur.at("date"), "02-03-2024");
  EXPECT_EQ(valeur.at("time"), "18:35:00");
  EXPECT_EQ(valeur.at("value"), 61.4);
  EXPECT_EQ(valeur.at("classification"), nullptr);
  EXPECT_EQ(valeur.at("testId"), 5010);
  EXPECT_EQ(valeur.at("source"), 2);
  EXPECT_EQ(valeur.at("standardRange"), (ordered_json{{"min", 49.1}, {"max", 66.5}}));
  EXPECT_EQ(valeur.at("superviser"), nullptr);
  // The goal of the day of the measure, and the goal of today beside it.
  EXPECT_EQ(valeur.at("goal").at("id"), 5030);
  EXPECT_EQ(poids.at("goal").at("id"), 5030);
  // The body-fat goal ended in April: current on the day of the March test, not today.
  EXPECT_EQ(charge.at("measures").at("1").at("goal"), nullptr);

  // The supervised test of May names its coach and the club's own waist measure.
  const ordered_json mai = Charge(TEP_DetailTest({{"testID", 5020}}, Lea()));
  EXPECT_EQ(Cles(mai.at("measures")), (std::vector<std::string>{"0", "1", "13"}));
  const ordered_json& coach = mai.at("measures").at("0").at("values").at(0).at("superviser");
  EXPECT_EQ(coach.at("id"), 3020);
  EXPECT_TRUE(test::CheminImageAleatoire(coach.at("photo"), "testdetail"));
  ASSERT_EQ(mai.at("otherOtvs").size(), 1u);
  EXPECT_EQ(mai.at("otherOtvs").at(0).at("otvId"), 10001);
  EXPECT_EQ(mai.at("otherOtvs").at(0).at("unit"), "cm");
  EXPECT_EQ(mai.at("otherOtvs").at(0).at("values").at(0).at("standardRange"), nullptr);

  EXPECT_EQ(TEP_DetailTest(ordered_json::object(), Lea()).idErreur, 107);
}

TEST_F(DossierTEP, ComparisonOfTwoTests) {
  const TEnr_ReponseFonction r = TEP_Comparaison({{"testA", 5010}, {"testB", 5020}}, Lea());
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json charge = Charge(r);
  EXPECT_EQ(Cles(charge), (std::vector<std::string>{"measures", "otherOtvs"}));
  EXPECT_EQ(Cles(charge.at("measures")), (std::vector<std::string>{"0", "1", "13"}));

  const ordered_json& poids = charge.at("measures").at("0");
  EXPECT_EQ(Cles(poids), (std::vector<std::string>{"ovtId", "unit", "values", "intermediaryValues", "goal"}));
  EXPECT_EQ(poids.at("values").at(0).at("value"), 61.4);
  EXPECT_EQ(poids.at("values").at(1).at("value"), 59.8);
  // Every weighing from the first test to the day of the last, the April one between them.
  EXPECT_EQ(poids.at("intermediaryValues"), ordered_json({61.4, 60.7, 59.8}));
  EXPECT_EQ(poids.at("goal").at("id"), 5030);

  // Measured in test B only.
  const ordered_json& graisse = charge.at("measures").at("13");
  EXPECT_EQ(graisse.at("values").at(0), nullptr);
  EXPECT_EQ(graisse.at("values").at(1).at("value"), 23.2);
  ASSERT_EQ(charge.at("otherOtvs").size(), 1u);
  EXPECT_EQ(charge.at("otherOtvs").at(0).at("ovtId"), 10001);
  EXPECT_EQ(charge.at("otherOtvs").at(0).at("values").at(0), nullptr);

  // A test compared with itself.
  const ordered_json meme = Charge(TEP_Comparaison({{"testA", 5010}, {"testB", 5010}}, Lea()));
  for (const auto& [parametre, mesure] : meme.at("measures").items()) {
    EXPECT_EQ(mesure.at("values").at(0), mesure.at("values").at(1)) << parametre;
  }
  EXPECT_EQ(meme.at("measures").at("0").at("intermediaryValues"), ordered_json({61.4}));

  EXPECT_EQ(TEP_Comparaison({{"testA", 5010}}, Lea()).idErreur, 107);
}

TEST_F(DossierTEP, OnlyStaffSeeOrChangeAnotherMembersRecord) {
  TContexteTEP paul;
  paul.idClient = 1004;
  struct Cas {
    std::string nom;
    Fonction fonction;
    ordered_json requete;  // all about Léa's record
  };
  const std::vector<Cas> cas{
      {"information", TEP_InformationClient, {{"idClient", 1000}}},
      {"tests", TEP_ListerTest, {{"idClient", "1000"}, {"years", {2024}}}},
      {"detail", TEP_DetailTest, {{"testID", 5010}}},
      {"comparison", TEP_Comparaison, {{"testA", 5010}, {"testB", 5020}}},
      {"profile", TEP_MiseAJourProfil, {{"idClient", 1000}, {"height", 168}}},
      {"goal", TEP_AjoutBut, {{"idClient", 1000}, {"otvId", 0}, {"desiredValue", 59}}},
      {"new sheet", TEP_AttributionFicheType, {{"idClient", 1000}, {"idWorkout", 5240}}},
      {"sheet dates", TEP_DatesFicheClient, {{"idWorkout", 5260}}},
  };
  const long long buts = Compte("SELECT COUNT(*) FROM CLIENTS_OBJECTIF");
  const long long fiches = Compte("SELECT COUNT(*) FROM CLIENTS_FICHE");
  for (const Cas& c : cas) {
    EXPECT_EQ(c.fonction(c.requete, paul).idErreur, 107) << c.nom;
    // A kiosk where nobody is logged in.
    EXPECT_EQ(c.fonction(c.requete, {}).idErreur, 107) << c.nom;
  }
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_OBJECTIF"), buts);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_FICHE"), fiches);
  // Paul's own test comparison still needs both tests to be his.
  EXPECT_EQ(TEP_Comparaison({{"testA", 5010}, {"testB", 5010}}, paul).idErreur, 107);

  const long long tailles = Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDTPAR = 18");
  for (const Cas& c : cas) EXPECT_EQ(c.fonction(c.requete, test::Coach()).idErreur, 0) << c.nom;
  EXPECT_EQ(Charge(TEP_InformationClient({{"idClient", 1000}}, test::Coach())).at("height"), 168);
  // The coach's change is judged by Léa's stored height, not by the coach's own.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_MESURE WHERE CMES_IDTPAR = 18"), tailles);
}

}  // namespace
}  // namespace valdrix
