// The cities a record chooses from, through the real HTTP server: open before any log-in, every
// city with its postal code, and a city chosen from the list is the one the record then shows.

#include "webspace_fixture.hpp"

#include <map>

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

}  // namespace
}  // namespace valdrix
