// The club's fitness catalogue as the kiosk and the web space list it, from the demo club:
// units, parameters, exercises by their filters, workout templates and their lines, and what
// every function answers to a request it cannot read or a database that is gone.

#include "fitness_fixture.hpp"
#include "support/exported_picture.hpp"
#include "support/json_keys.hpp"

#include <functional>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Charge;
using test::Cles;
using Fonction = std::function<TEnr_ReponseFonction(const RequeteTEP&, const TContexteTEP&)>;

// Calls the fitness functions directly with a JSON request and a context, then checks the error
// code before parsing the payload. The catalogue reads pass an empty context, as they need no
// member; the two failure tests pass Léa's so that functions about a member can sit in the same
// tables. Three codes recur: 107 for a required value that is missing or unusable, 114 for a
// request that is not an object, 102 for a database that does not answer. The last test stops the
// shared database and has to start it again for whatever runs next.
class CatalogueTEP : public test::SuiteFitness {};

// Keeps the order of the answer, so comparing with a list of ids checks the sorting as well as the
// content. A missing "id" throws and fails the test.
std::vector<std::int64_t> Ids(const ordered_json& liste) {
  std::vector<std::int64_t> ids;
  for (const auto& e : liste) ids.push_back(e.at("id").get<std::int64_t>());
  return ids;
}

TEST_F(CatalogueTEP, LabelledListsOfUnitsGroupsAndLevels) {
  struct Cas {
    // One std::function type lets different functions share a table, since they all take a request
    // and a context.
    Fonction fonction;
    std::string cle;
    std::size_t nombre;
    ordered_json premier;
  };
  const std::vector<Cas> cas{
      {TEP_ListerUnite, "units", 9, {{"id", 1}, {"label", "kg"}}},
      {TEP_ListerGroupeParametre, "groups", 3, {{"id", 5100}, {"label", "Composition corporelle"}}},
      // In label order.
      {TEP_ListeNiveauExercice, "levels", 3, {{"id", 5202}, {"label", "Confirmé"}}},
  };
  for (const Cas& c : cas) {
    const TEnr_ReponseFonction r = c.fonction(ordered_json::object(), {});
    ASSERT_EQ(r.idErreur, 0) << c.cle;
    const ordered_json charge = Charge(r);
    // The list must be the only key of the payload, under the name its readers look for.
    EXPECT_EQ(Cles(charge), std::vector<std::string>{c.cle});
    ASSERT_EQ(charge.at(c.cle).size(), c.nombre) << c.cle;
    // Equality on ordered_json also compares the order of the keys, so "id" has to come before
    // "label".
    EXPECT_EQ(charge.at(c.cle).at(0), c.premier) << c.cle;
  }
}

TEST_F(CatalogueTEP, ParametersCarryTheirUnitGroupsAndKind) {
  const TEnr_ReponseFonction r = TEP_ListerParametre(ordered_json::object(), {});
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json charge = Charge(r);
  // Indexed by id because this test does not depend on the order in which parameters are listed.
  std::map<std::int64_t, ordered_json> parametres;
  for (const auto& p : charge.at("parameters")) parametres[p.at("id").get<std::int64_t>()] = p;
  EXPECT_EQ(parametres.size(), 54u);  // the 52 built-in ones and the club's two
  EXPECT_EQ(Cles(parametres.at(1)), (std::vector<std::string>{"id", "idUnit", "label", "static", "groups"}));
  EXPECT_EQ(parametres.at(1), (ordered_json{{"id", 1}, {"idUnit", 1}, {"label", "Masse grasse"}, {"static", true},
                                             {"groups", {5100, 5101}}}));
  // A parameter without unit has a null, one without groups an empty array. at() throws on an
  // absent key, so both keys must be present.
  EXPECT_EQ(parametres.at(14).at("idUnit"), nullptr);
  EXPECT_EQ(parametres.at(14).at("groups"), ordered_json::array());
  // Parameter 10001 is one of the club's own, which "static" tells from the built-in ones.
  EXPECT_EQ(parametres.at(10001).at("static"), false);
  EXPECT_EQ(parametres.at(10001).at("groups"), ordered_json({5102}));
}

TEST_F(CatalogueTEP, ExercisesByMachineTypeAndMuscles) {
  struct Cas {
    ordered_json requete;
    std::vector<std::int64_t> exercices;  // in name order
  };
  // Filters add up: machine 12 has two exercises of type 0, so asking for type 1 as well leaves
  // none. The machine number is accepted as a number or as text. A filter that matches nothing
  // gives an empty list with code 0, not an error.
  const std::vector<Cas> cas{
      {{{"machineNumber", 12}}, {5220, 5225}},
      {{{"machineNumber", "12"}, {"exerciseType", 0}}, {5220, 5225}},
      {{{"machineNumber", 12}, {"exerciseType", 1}}, {}},
      {{{"exerciseType", 1}}, {5222}},
      {{{"muscles", "3,5"}}, {5222, 5223}},
      // Only the digits and commas count: nothing of the text reaches the statement.
      {{{"muscles", "1;DROP TABLE EXERCICE"}}, {5220, 5225}},
      {{{"muscles", "1) OR (1=1"}}, {}},  // muscle 111
      // Nothing left to filter on: the whole catalogue.
      {{{"muscles", ","}}, {5224, 5220, 5225, 5221, 5222, 5223}},
      {{{"machineNumber", 99}}, {}},
  };
  for (const Cas& c : cas) {
    const TEnr_ReponseFonction r = TEP_ListerExercice(c.requete, {});
    ASSERT_EQ(r.idErreur, 0) << c.requete.dump();
    EXPECT_EQ(Ids(Charge(r).at("exercises")), c.exercices) << c.requete.dump();
  }
  // The six exercises are still there after the request that carried a DROP statement.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM EXERCICE"), 6);
  // No filter at all is refused, unlike muscles given as ",", which lists everything. A machine
  // number that does not read counts as no filter.
  EXPECT_EQ(TEP_ListerExercice(ordered_json::object(), {}).idErreur, 107);
  EXPECT_EQ(TEP_ListerExercice({{"machineNumber", "abc"}}, {}).idErreur, 107);
}

TEST_F(CatalogueTEP, AnExerciseWithEveryField) {
  // The first exercise of machine 12 is 5220, as the filter test shows.
  const ordered_json e = Charge(TEP_ListerExercice({{"machineNumber", 12}}, {})).at("exercises").at(0);
  EXPECT_EQ(Cles(e), (std::vector<std::string>{"id", "level", "number", "photo", "name", "machine", "nameEn", "film",
                                               "notes", "idealWeightMen", "idealWeightWomen", "type",
                                               "weightPlateLoad", "notice", "creationIdCtr"}));
  EXPECT_EQ(e.at("level"), (ordered_json{{"id", 5200}, {"label", "Débutant"}}));
  EXPECT_EQ(e.at("number"), 12);
  // The picture's path has a random part, so only its form can be checked.
  EXPECT_TRUE(test::CheminImageAleatoire(e.at("photo"), ""));
  EXPECT_EQ(e.at("notes"), "Dos plaqué au banc.<br/>Expirer en poussant.");
  EXPECT_EQ(e.at("film"), nullptr);
  EXPECT_EQ(e.at("notice"), nullptr);
  EXPECT_EQ(e.at("idealWeightMen"), 40);
  EXPECT_EQ(e.at("weightPlateLoad"), 2.5);
  EXPECT_EQ(e.at("creationIdCtr"), 1001);

  // An exercise without machine, picture or loads.
  const ordered_json note = Charge(TEP_ListerExercice({{"exerciseType", 3}}, {})).at("exercises").at(0);
  EXPECT_EQ(note.at("number"), nullptr);
  EXPECT_EQ(note.at("photo"), nullptr);
  EXPECT_EQ(note.at("machine"), nullptr);
  // An absent ideal weight reads as 0, whereas an absent number, photo or machine is null.
  EXPECT_EQ(note.at("idealWeightWomen"), 0);
}

TEST_F(CatalogueTEP, TemplatesCountTheirDaysAndLines) {
  const TEnr_ReponseFonction r = TEP_ListerFicheType(ordered_json::object(), {});
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json fiches = Charge(r).at("workouts");
  // The order is not that of the ids, so the checks below go by position: 1 is template 5240, 2 is
  // the empty 5242.
  ASSERT_EQ(Ids(fiches), (std::vector<std::int64_t>{5241, 5240, 5242}));
  EXPECT_EQ(Cles(fiches.at(1)),
            (std::vector<std::string>{"id", "label", "description", "photo", "tag", "level", "days", "exercises"}));
  EXPECT_EQ(fiches.at(1).at("days"), 2);
  // The same four lines are listed one by one in the test of the template's details.
  EXPECT_EQ(fiches.at(1).at("exercises"), 4);
  EXPECT_EQ(fiches.at(1).at("description"), "Deux séances par semaine.<br/>Haut du corps puis cardio.");
  EXPECT_TRUE(test::CheminImageAleatoire(fiches.at(1).at("photo"), ""));
  // A template nobody filled yet.
  EXPECT_EQ(fiches.at(2).at("days"), nullptr);
  // With no lines the number of days is null but the number of exercises is 0; a reader has to
  // cope with both.
  EXPECT_EQ(fiches.at(2).at("exercises"), 0);
  EXPECT_EQ(fiches.at(2).at("photo"), nullptr);
  EXPECT_EQ(fiches.at(2).at("level"), (ordered_json{{"id", 5201}, {"label", "Intermédiaire"}}));
}

TEST_F(CatalogueTEP, TemplateLinesOfStrengthAndCardio) {
  const TEnr_ReponseFonction r = TEP_ListeFicheTypeDetail({{"id", 5240}}, {});
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json lignes = Charge(r).at("exercises");
  ASSERT_EQ(Ids(lignes), (std::vector<std::int64_t>{5250, 5251, 5252, 5253}));

  std::vector<std::string> cles{"id", "exercise", "comment", "jour", "concentric", "cardio", "cardioValue1",
                                "cardioValue2", "cardioValue3", "cardioValue4", "cardioTime1", "cardioTime2"};
  // Adds three keys for each of eight sets, repetition1, work1, rest1, then repetition2 and so on:
  // 24 after the 12 fixed ones.
  for (int n = 1; n <= 8; ++n) {
    for (const char* c : {"repetition", "work", "rest"}) cles.push_back(c + std::to_string(n));
  }
  const ordered_json& force = lignes.at(0);
  EXPECT_EQ(Cles(force), cles);
  EXPECT_EQ(force.at("exercise").at("id"), 5220);
  EXPECT_EQ(force.at("exercise").at("label"), "Développé couché");
  EXPECT_TRUE(test::CheminImageAleatoire(force.at("exercise").at("photo"), ""));
  EXPECT_EQ(force.at("comment"), "Charge légère");
  EXPECT_EQ(force.at("jour"), 1);
  EXPECT_EQ(force.at("concentric"), true);
  EXPECT_EQ(force.at("cardio"), false);
  // A strength line keeps the cardio keys: its values are 0 and its times null.
  EXPECT_EQ(force.at("cardioValue1"), 0);
  EXPECT_EQ(force.at("cardioTime1"), nullptr);
  EXPECT_EQ(force.at("repetition1"), 12);
  EXPECT_EQ(force.at("work3"), 80);
  EXPECT_EQ(force.at("rest2"), "1'30");
  // Only three sets are filled. The fourth has null repetitions and work, but an empty text for
  // the rest.
  EXPECT_EQ(force.at("repetition4"), nullptr);
  EXPECT_EQ(force.at("work4"), nullptr);
  EXPECT_EQ(force.at("rest4"), "");

  const ordered_json& cardio = lignes.at(2);
  EXPECT_EQ(Cles(cardio), cles);
  EXPECT_EQ(cardio.at("concentric"), false);
  EXPECT_EQ(cardio.at("cardio"), true);
  EXPECT_EQ(cardio.at("cardioValue1"), 8.5);
  EXPECT_EQ(cardio.at("cardioValue4"), 7);
  EXPECT_EQ(cardio.at("cardioTime1"), "00:20:00");
  EXPECT_EQ(cardio.at("cardioTime2"), "00:05:00");
  // On a cardio line the unused sets look different: repetitions and work are 0 and the rest is
  // null, so one test for "unused" does not fit both kinds.
  EXPECT_EQ(cardio.at("repetition1"), 0);
  EXPECT_EQ(cardio.at("work8"), 0);
  EXPECT_EQ(cardio.at("rest8"), nullptr);
  EXPECT_EQ(cardio.at("exercise").at("photo"), nullptr);

  // A template without lines is a valid answer with an empty array; only a request without id is
  // refused.
  EXPECT_EQ(Charge(TEP_ListeFicheTypeDetail({{"id", 5242}}, {})).at("exercises"), ordered_json::array());
  EXPECT_EQ(TEP_ListeFicheTypeDetail(ordered_json::object(), {}).idErreur, 107);
}

TEST_F(CatalogueTEP, RequestThatIsNotAnObjectAnswers114AndIsLogged) {
  struct Cas {
    Fonction fonction;
    std::string journal;
  };
  const std::vector<Cas> cas{
      {TEP_ListerUnite, "TEP_ListerUnite (JSON): "},
      {TEP_ListerExercice, "TEP_ListerExercice (JSON): "},
      {TEP_ListeFicheTypeDetail, "TEP_ListeFicheTypeDetail (JSON): "},
      {TEP_InformationClient, "TEP_InformationClient (JSON): "},
      // The test list has always been logged under the detail's name.
      {TEP_ListerTest, "TEP_DetailTest (JSON): "},
      {TEP_AjoutBut, "TEP_AjoutBut (JSON): "},
      {TEP_DatesFicheClient, "TEP_AttributionFicheType (JSON): "},
  };
  for (const Cas& c : cas) {
    // The array is valid JSON but not an object, so what is tested is the shape of the request and
    // not its syntax.
    const TEnr_ReponseFonction r = c.fonction(ordered_json::array({1, 2}), test::Lea());
    EXPECT_EQ(r.idErreur, 114) << c.journal;
    EXPECT_EQ(r.sReponse, "") << c.journal;
    // The labels in the table all differ, so a line logged for one row cannot satisfy another.
    EXPECT_NE(JournalErreurs().find(c.journal), std::string::npos) << c.journal;
  }
}

TEST_F(CatalogueTEP, DatabaseGoneAnswers102UnderTheFunctionsName) {
  struct Cas {
    Fonction fonction;
    ordered_json requete;
    std::string journal;
    // What the payload holds in spite of the error: usually nothing, but the sheet assignment
    // still answers an id of -1, as a fragment without enclosing braces.
    std::string charge;
  };
  // The requests are well formed and carry what each function needs, so the code must come from
  // the database and not from an earlier refusal.
  const std::vector<Cas> cas{
      {TEP_ListerUnite, ordered_json::object(), "TEP_ListerUnite: ", ""},
      {TEP_ListerExercice, {{"exerciseType", 0}}, "TEP_ListerExercice: ", ""},
      // The template list has always been logged under the level list's name.
      {TEP_ListerFicheType, ordered_json::object(), "TEP_ListeNiveauExercice: ", ""},
      {TEP_DetailTest, {{"testID", 5010}}, "TEP_DetailTest: ", ""},
      {TEP_AttributionFicheType, {{"idWorkout", 5240}}, "TEP_AttributionFicheType: ", R"("id":-1)"},
  };
  Base().Arreter();
  for (const Cas& c : cas) {
    const TEnr_ReponseFonction r = c.fonction(c.requete, test::Lea());
    // EXPECT rather than ASSERT matters in this loop: a fatal failure would leave the test before
    // the database is started again.
    EXPECT_EQ(r.idErreur, 102) << c.journal;
    EXPECT_EQ(r.sReponse, c.charge) << c.journal;
    EXPECT_NE(JournalErreurs().find(c.journal), std::string::npos) << c.journal;
  }
  Base().Relancer();
}

}  // namespace
}  // namespace valdrix
