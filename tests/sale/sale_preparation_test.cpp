/*
 * Checks that preparing a sale clears what an earlier sale left in the same TVenteAcces and
 * refills every entry from the centre's defaults. The tests dirty maVente, call Acces_Preparer or
 * Initialiser_Vente, then read the entries back; neither records a sale. The centre is found by
 * its position in ListeCentre(), so index 1 has to be that of centre 1002.
 */
#include "sale_fixture.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using test::Aujourdhui;

class Preparation : public test::SuiteVente {};

TEST_F(Preparation, EveryEntryTakesTheCentreDefaultsAndTheSaleForgetsTheLastOne) {
  TVenteAcces vente = TVenteAcces::CreateWithParam(1002, 1, 17);
  EXPECT_EQ(vente.IndiceCentre, 1);
  EXPECT_EQ(vente.Station_ID, 17);
  EXPECT_EQ(vente.idEmploye, 0);
  // Changed after CreateWithParam, so that CHF and 49 can only come from Acces_Preparer reading
  // the centre list when it is called.
  ListeCentre()[1].Defaut_Devise = "CHF";
  ListeCentre()[1].Defaut_Categorie = 49;

  // What a previous sale left behind.
  vente.maVente.iNbAccesVente = 3;
  vente.maVente.iNbContrat = 2;
  vente.maVente.idCLI = 1000;
  vente.maVente.Vente(50).iQuantite = 9;
  vente.maVente.Reglement(7).cMontant = Montant::DepuisUnites(5);
  vente.maVente.Prelevement(1).sJour = "5;";
  vente.Acces_Preparer(true);

  const TEnr_VenteComplete& v = vente.maVente;
  EXPECT_EQ(v.iNbAccesVente, 0);
  EXPECT_EQ(v.iNbAccesReglement, 0);
  EXPECT_EQ(v.iNbAccesPrelevement, 0);
  EXPECT_EQ(v.idCLI, 0);
  EXPECT_EQ(v.iNbContrat, 0);
  EXPECT_TRUE(v.bInternet);
  for (const std::int64_t id : {v.idCPN, v.idART_Echange, v.idART_Avoir, v.idTarif_Echange,
                                v.idACT_Transformee}) {
    // These ids go back to -1, unlike idCLI, which goes back to 0.
    EXPECT_EQ(id, -1);
  }
  EXPECT_EQ(v.iType_CPN, -1);
  const DateHeure aujourdhui = Aujourdhui();
  // Entries are numbered from 1. Sale entry 50 and payment 7 were dirtied beyond the counts in
  // use, so a reset that stopped at those counts would fail here.
  for (int i = 1; i <= MAX_ENTREES_VENTE; ++i) {
    const TEnr_Acces_Vente& l = v.Vente(i);
    EXPECT_EQ(l.iQuantite, 1) << i;
    EXPECT_EQ(l.idCAP_Point, 49) << i;
    EXPECT_EQ(l.idCAP_Gain, 49) << i;
    EXPECT_EQ(l.idTVA, 42) << i;
    EXPECT_EQ(l.idDEV, "CHF") << i;
    EXPECT_EQ(l.dtVente, aujourdhui) << i;
    EXPECT_EQ(l.dtDebut, aujourdhui) << i;
    EXPECT_EQ(l.dtFinInternet, aujourdhui) << i;
    EXPECT_TRUE(l.dtFin.EstVide()) << i;
    EXPECT_FALSE(l.bRenouveau) << i;
    const TEnr_Acces_Reglement& r = v.Reglement(i);
    EXPECT_EQ(r.idLien, 0) << i;
    EXPECT_EQ(r.idMOD, 40) << i;
    EXPECT_EQ(r.sModeLibelle, "Carte bancaire") << i;
    EXPECT_TRUE(r.bPaye && r.bDirect && !r.bEcheance) << i;
    EXPECT_EQ(r.cMontant, Montant{}) << i;
    EXPECT_EQ(r.idCAP_Cout, 49) << i;
    const TEnr_Acces_Prelevement& p = v.Prelevement(i);
    EXPECT_EQ(p.iModeType, 3) << i;
    EXPECT_EQ(p.idMOD, 40) << i;
    EXPECT_EQ(p.sJour, "") << i;
  }
}

TEST_F(Preparation, OneEntryOrAllAgain) {
  TVenteAcces vente = Vente(1000, false);
  for (int i = 1; i <= 3; ++i) vente.maVente.Vente(i).iQuantite = 5;
  // Set after Acces_Preparer, which zeroes it; Initialiser_Vente derives bRenouveau from it.
  vente.maVente.iNbContrat = 1;
  vente.Initialiser_Vente(2);
  EXPECT_EQ(vente.maVente.Vente(1).iQuantite, 5);
  EXPECT_EQ(vente.maVente.Vente(2).iQuantite, 1);
  EXPECT_TRUE(vente.maVente.Vente(2).bRenouveau);  // the member already has contracts
  EXPECT_EQ(vente.maVente.Vente(3).iQuantite, 5);
  // 0 is no entry's number: it asks for all of them, so entries 1 and 3 lose their 5 as well.
  vente.Initialiser_Vente(0);
  EXPECT_EQ(vente.maVente.Vente(1).iQuantite, 1);
  EXPECT_EQ(vente.maVente.Vente(3).iQuantite, 1);
}

}  // namespace
}  // namespace valdrix
