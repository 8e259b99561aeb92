// The cities a record chooses from, through the real HTTP server: open before any log-in, every
// city with its postal code, and a city chosen from the list is the one the record then shows.

#include "webspace_fixture.hpp"

#include <map>
#include <string>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

class ListesWeb : public SuiteServeurWeb {};

TEST_F(ListesWeb, CitiesAreListedAndOneChosenLandsInTheRecord) {
  Base().Executer({"INSERT INTO VILLE (VIL_ID, VIL_CP, VIL_NOM, VIL_PAYS, VIL_CREATION_IDCTR) "
                   "VALUES (3019, '38080', 'L''Isle-d''Abeau', 'France', 1001)"});
  // Open: the registration form needs it before anyone logs in.
  const auto liste = Commande({{"type", 103}});
  ASSERT_EQ(liste["idErreur"], 0) << liste.dump();
  EXPECT_EQ(liste["type"], 103);
  std::map<long long, ordered_json> villes;
  for (const auto& v : liste["ville"]) villes[v["id"].get<long long>()] = v;
  ASSERT_EQ(villes.count(3012), 1u) << liste.dump();
  EXPECT_EQ(villes[3012].dump(), R"({"id":3012,"codePostal":"69007","libelle":"Lyon","pays":"France"})");
  EXPECT_EQ(villes[3019]["libelle"], "L'Isle-d'Abeau");
  EXPECT_EQ(villes.size(), static_cast<std::size_t>(Valeur<int>("SELECT COUNT(*) FROM VILLE")));

  const std::string session = Connecter("lea.martin@example.org", "1234");
  ASSERT_EQ(Commande({{"type", 20203}, {"idSession", session}, {"idVille", 3019}})["idErreur"], 0);
  const auto fiche = Commande({{"type", 20016}, {"idSession", session}})["fiche"];
  EXPECT_EQ(fiche["cpVille"], "38080 L'Isle-d'Abeau");
  EXPECT_EQ(fiche["idVille"], 3019);
}

// Each list under its payload key, a known row whole (keys in order), every row of its source, and
// the values no longer in use left out or marked as such.
TEST_F(ListesWeb, EachListAnswersItsRowsUnderItsKey) {
  Base().Executer({"INSERT INTO PARAMETRES (PARA_ID, PARA_IDPLIS, PARA_LIBELLE, PARA_DEFAUT, PARA_NE_PAS_UTILISER) "
                   "VALUES (3129, 5, 'Ancien métier', 0, -1)",
                   "INSERT INTO TVA (TVA_ID, TVA_LIBELLE, TVA_TAUX, TVA_NE_PAS_UTILISER) VALUES (47, 'TVA 19,6 %', 19.6, -1)",
                   "UPDATE EMPLOYE SET EMP_SORTIE = '2026-01-31' WHERE EMP_ID = 3021"});
  struct Cas {
    int type;
    const char* cle;
    const char* champId;
    long long id;
    const char* ligne;
    const char* compte;
  };
  const Cas cas[]{
      {20101, "civilite", "id", 3002, R"({"id":3002,"libelle":"Mme","utilisable":true})", "SELECT COUNT(*) FROM CIVILITE"},
      {20102, "profession", "id", 3129, R"({"id":3129,"libelle":"Ancien métier","utilisable":false})",
       "SELECT COUNT(*) FROM PARAMETRES WHERE PARA_IDPLIS = 5"},
      {20104, "situation", "id", 3131, R"({"id":3131,"libelle":"Célibataire","utilisable":true})",
       "SELECT COUNT(*) FROM PARAMETRES WHERE PARA_IDPLIS = 6"},
      {20105, "employe", "id", 3021, R"({"id":3021,"nom":"WEB","prenom":"Espace membre","utilisable":false})",
       "SELECT COUNT(*) FROM EMPLOYE"},
      {20106, "groupeClient", "id", 3101, R"({"id":3101,"libelle":"Adhérent","utilisable":true})",
       "SELECT COUNT(*) FROM PARAMETRES WHERE PARA_IDPLIS = 2"},
      {20107, "niveau", "id", 492, R"({"id":492,"libelle":"Remise fidélité","utilisable":true})",
       "SELECT COUNT(*) FROM NIVEAU"},
      {20109, "moyen", "id", 3111, R"({"id":3111,"libelle":"Bouche à oreille","utilisable":true})",
       "SELECT COUNT(*) FROM PARAMETRES WHERE PARA_IDPLIS = 4"},
      {20118, "tva", "id", 45, R"({"id":45,"libelle":"TVA 5,5 %","taux":5.5,"lettre":"C"})",
       "SELECT COUNT(*) FROM TVA WHERE TVA_NE_PAS_UTILISER = 0"},
      {20119, "mode", "id", 420, R"({"id":420,"libelle":"Prélèvement SEPA","type":5,"rib":true})",
       "SELECT COUNT(*) FROM MODE_PAIEMENT WHERE MOD_NE_PAS_UTILISER = 0"},
      {20120, "point", "id", 49, R"({"id":49,"libelle":"Boutique"})", "SELECT COUNT(*) FROM CATEGORIE_POINT"},
      {20123, "data", "id", 5,
       R"({"id":5,"label":"Profession","mandatory":false,"unique":true,"addData":true,"updateRight":false})",
       "SELECT COUNT(*) FROM PARAMETRES_LISTE"},
      {21026, "etablissements", "code", 1002, R"({"code":1002,"nom":"Oxygène Rivière"})",
       "SELECT COUNT(*) FROM CENTRE WHERE CTR_GENERATOR > 2"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    const auto r = Commande({{"type", c.type}});
    ASSERT_EQ(r["idErreur"], 0) << r.dump();
    ASSERT_TRUE(r.contains(c.cle)) << r.dump();
    const auto& lignes = r[c.cle];
    EXPECT_EQ(lignes.size(), static_cast<std::size_t>(Valeur<int>(c.compte)));
    bool trouve = false;
    for (const auto& l : lignes) {
      if (l[c.champId] == c.id) {
        EXPECT_EQ(l.dump(), c.ligne);
        trouve = true;
      }
    }
    EXPECT_TRUE(trouve) << r.dump();
  }
  // A criteria list the club has not filled is an empty array, not an error.
  const auto vide = Commande({{"type", 116}});
  EXPECT_EQ(vide["idErreur"], 0);
  EXPECT_EQ(vide["critere5"].dump(), "[]");
}

// The lists whose order is fixed come sorted by label; the values of one list need the list.
TEST_F(ListesWeb, SortedListsAndTheValuesOfOneList) {
  std::vector<std::string> civilites;
  const auto liste = Commande({{"type", 20101}});
  for (const auto& c : liste["civilite"]) civilites.push_back(c["libelle"]);
  EXPECT_EQ(civilites, (std::vector<std::string>{"M.", "Mlle", "Mme"}));

  const auto valeurs = Commande({{"type", 20124}, {"id", 6}});
  ASSERT_EQ(valeurs["idErreur"], 0) << valeurs.dump();
  EXPECT_EQ(valeurs["data"].dump(),
            R"([{"id":3131,"label":"Célibataire","default":false,"doNotUse":false},)"
            R"({"id":3132,"label":"En couple","default":false,"doNotUse":false},)"
            R"j({"id":3133,"label":"Marié(e)","default":false,"doNotUse":false}])j");
  EXPECT_EQ(Commande({{"type", 20124}, {"id", 2}})["data"][0]["default"], true);
  for (const ordered_json& sansListe : {ordered_json{{"type", 20124}}, ordered_json{{"type", 20124}, {"id", "six"}}}) {
    EXPECT_EQ(Commande(sansListe)["idErreur"], 9) << sansListe.dump();
  }
}

// A person's own values are only for that person, logged in.
TEST_F(ListesWeb, APersonsValuesNeedTheirLogIn) {
  const auto anonyme = Commande({{"type", 20125}});
  EXPECT_NE(anonyme["idErreur"], 0);
  EXPECT_FALSE(anonyme.contains("data"));

  const std::string session = Connecter("lea.martin@example.org", "1234");
  const auto r = Commande({{"type", 20125}, {"idSession", session}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  std::map<long long, ordered_json> valeurs;
  for (const auto& v : r["data"]) valeurs[v["id"].get<long long>()] = v;
  EXPECT_EQ(valeurs.size(), 3u) << r.dump();
  EXPECT_EQ(valeurs[3140].dump(), R"({"id":3140,"idParameter":3121,"idList":5,"label":"Infirmière"})");
}

}  // namespace
}  // namespace valdrix
