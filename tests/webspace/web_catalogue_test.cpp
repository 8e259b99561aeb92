// The articles offered on the web shop and on the contact form, through the real HTTP server on
// the demo club: one entry per tariff offered there, nothing the centre may not sell, and the
// amount due at once.

#include "webspace_fixture.hpp"

#include <map>
#include <string>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

class CatalogueWeb : public SuiteServeurWeb {};

std::map<long long, ordered_json> ParTarif(const ordered_json& articles, const char* cleTarif) {
  std::map<long long, ordered_json> tarifs;
  for (const auto& a : articles) tarifs[a[cleTarif].get<long long>()] = a;
  return tarifs;
}

TEST_F(CatalogueWeb, TheShopListsEachWebTariffTheCentreMaySell) {
  const auto r = Commande({{"type", 117}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 117);
  const auto tarifs = ParTarif(r["article"], "idTarif");
  // The monthly subscription twice (usual and web offer); the bottle is barred in this centre, the
  // pack costs nothing, the contact-form and till-only tariffs are not for the shop.
  std::vector<long long> ids;
  for (const auto& [id, a] : tarifs) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<long long>{410, 411, 412, 413, 414, 418})) << r.dump();

  const ordered_json& offre = tarifs.at(411);
  std::vector<std::string> cles;
  for (const auto& [cle, v] : offre.items()) cles.push_back(cle);
  EXPECT_EQ(cles, (std::vector<std::string>{"id", "libelle", "description", "acces", "categorie", "idTarif", "tarif",
                                            "montant", "premierPaiement", "idTva", "tauxTva", "reference",
                                            "validite", "stock", "image", "gestionStock", "fournisseur",
                                            "codeBarre", "groupe", "stockAlerte"}));
  EXPECT_EQ(offre["id"], 200);
  EXPECT_EQ(offre["libelle"], "Abonnement mensuel");
  EXPECT_EQ(offre["description"], "Sans engagementle premier mois payé en ligne");
  EXPECT_EQ(offre["acces"], true);
  EXPECT_EQ(offre["tarif"], "Offre web");
  EXPECT_EQ(offre["montant"], 34.9);
  EXPECT_EQ(offre["premierPaiement"], 34.9);
  EXPECT_EQ(offre["tauxTva"], 20);
  EXPECT_EQ(offre["reference"], "ABO-M");
  EXPECT_EQ(offre["stock"], 50000);
  EXPECT_EQ(offre["gestionStock"], false);
  EXPECT_EQ(offre["groupe"], "Abonnements");
  EXPECT_TRUE(offre["image"].is_null());
  // The drink has no payment plan: its price is due at once.
  EXPECT_EQ(tarifs.at(413)["premierPaiement"], 3.5);
  EXPECT_EQ(tarifs.at(413)["acces"], false);
  // The subscriptions come after the articles without a shop order, then by name.
  EXPECT_EQ(r["article"].back()["id"], 200);
}

// What the shop shows follows the database: a barred article comes back when allowed, a plan's
// instalments due at once replace the price, a kept stock is counted, a picture is exported.
TEST_F(CatalogueWeb, BarringStockPlanAndPictureFollowTheDatabase) {
  Base().Executer({"DELETE FROM ARTICLE_INTERDICTION WHERE AINT_ID = 491",
                   "INSERT INTO ARTICLE_INTERDICTION (AINT_ID, AINT_IDART, AINT_IDCTR, AINT_VENTE) VALUES (494, 208, 1002, -1)",
                   "INSERT INTO ARTICLE_STOCK (STO_ID, STO_IDART, STO_IN, STO_OUT, STO_CREATION_IDCTR) VALUES (495, 208, 12, 0, 1001)",
                   "INSERT INTO ARTICLE_STOCK (STO_ID, STO_IDART, STO_IN, STO_OUT, STO_CREATION_IDCTR) VALUES (496, 208, 0, 3, 1001)",
                   "INSERT INTO ARTICLE_STOCK (STO_ID, STO_IDART, STO_IN, STO_OUT, STO_CREATION_IDCTR) VALUES (497, 208, 40, 0, 1002)",
                   "INSERT INTO ARTICLE_PRELEVEMENT (APRL_ID, APRL_IDATA, APRL_DIRECT, APRL_IDMOD, APRL_MONTANT, "
                   "APRL_DECALAGE_NOMBRE) VALUES (498, 490, -1, 40, 5.0000, 0)",
                   "INSERT INTO ARTICLE_PRELEVEMENT (APRL_ID, APRL_IDATA, APRL_DIRECT, APRL_IDMOD, APRL_MONTANT, "
                   "APRL_DECALAGE_NOMBRE) VALUES (499, 490, 0, 420, 10.0000, 1)",
                   "UPDATE ARTICLE SET ART_IMAGE = 'JPEGDATA' WHERE ART_ID = 208"});
  const auto avant = Commande({{"type", 117}});
  const auto tarifs = ParTarif(avant["article"], "idTarif");
  ASSERT_EQ(tarifs.count(490), 1u);
  const ordered_json& gourde = tarifs.at(490);
  EXPECT_EQ(gourde["stock"], 9);
  EXPECT_EQ(gourde["gestionStock"], true);
  EXPECT_EQ(gourde["stockAlerte"], 5);
  EXPECT_EQ(gourde["premierPaiement"], 5);
  EXPECT_EQ(gourde["montant"], 15);
  EXPECT_EQ(gourde["codeBarre"], "3760000000208");
  ASSERT_TRUE(gourde["image"].is_string()) << gourde.dump();
  EXPECT_EQ(gourde["image"].get<std::string>().rfind("/article", 0), 0u) << gourde["image"];

  Base().Executer({"UPDATE ARTICLE SET ART_VENDABLE = 0 WHERE ART_ID = 208"});
  const auto apres = Commande({{"type", 117}});
  EXPECT_EQ(ParTarif(apres["article"], "idTarif").count(490), 0u);
}

TEST_F(CatalogueWeb, TheContactFormListsItsOwnTariffsInEnglish) {
  const auto r = Commande({{"type", 21034}}, "/APPLICATION/SERVEURWEB/json");
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 21034);
  ASSERT_FALSE(r.contains("article"));
  const auto tarifs = ParTarif(r["articles"], "idPrice");
  std::vector<long long> ids;
  for (const auto& [id, a] : tarifs) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<long long>{410, 419}));
  const ordered_json& decouverte = tarifs.at(419);
  std::vector<std::string> cles;
  for (const auto& [cle, v] : decouverte.items()) cles.push_back(cle);
  EXPECT_EQ(cles, (std::vector<std::string>{"id", "label", "description", "access", "category", "idPrice",
                                            "priceLabel", "amount", "firstPayment", "idVat", "rateVat", "reference",
                                            "validity", "stock", "image", "stockManagement", "supplier", "barCode",
                                            "group", "stockAlert"}));
  EXPECT_EQ(decouverte["label"], "Carte 10 séances");
  EXPECT_EQ(decouverte["priceLabel"], "Découverte");
  EXPECT_EQ(decouverte["amount"], 99);
  EXPECT_EQ(decouverte["firstPayment"], 99);
  EXPECT_EQ(decouverte["access"], true);
  EXPECT_EQ(decouverte["validity"], 180);
}

}  // namespace
}  // namespace valdrix
