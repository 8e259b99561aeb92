// The centre's web configuration read from the database: the web server row, its logo, the
// online card payment mode and the pages.

#include "webspace/web_configuration.hpp"

#include "base/config.hpp"
#include "base/system.hpp"
#include "db/pool.hpp"
#include "http/http_message.hpp"
#include "support/database_fixture.hpp"

#include <filesystem>

namespace valdrix {
namespace {

class ConfigurationWeb : public test::SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
    ConfigInterface().iCodeCentre = 1001;
  }
  void TearDown() override {
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
    SuiteBase::TearDown();
  }
};

TEST_F(ConfigurationWeb, EveryFieldFromItsColumn) {
  TEnr_CentreServeurweb c;
  TPagesServeurWeb pages;
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages)) << JournalErreurs();
  EXPECT_EQ(c.idServeurWEB, 20);
  EXPECT_EQ(c.idEMP, 3021);
  EXPECT_EQ(c.sJSON_Cle, "OXY-WEB-DEMO");
  EXPECT_EQ(c.iDoublon, 43);
  EXPECT_TRUE(c.Planning_Confirmation_Email == false && c.bReservationClient && c.bReservationPropect);
  EXPECT_FALSE(c.bReservationInternet);
  EXPECT_TRUE(c.Token_Activation && c.Token_Revocation && !c.Token_Vente);
  EXPECT_TRUE(c.Passage_Actif && c.Passage_QRCode && !c.Passage_BlueTooth);
  EXPECT_EQ(c.sMessageParrainage, "Parrainez un ami et gagnez un mois offert !");
  EXPECT_EQ(c.sFichierLogo, "sweb1001.jpg");
  EXPECT_TRUE(std::filesystem::exists(Temp() / "sweb1001.jpg"));
  // The card payment mode of the centre.
  EXPECT_EQ(c.idMode, 47);
  EXPECT_EQ(c.Paybox_Site, "1999888");
  EXPECT_EQ(c.Paybox_Rang, "32");
  EXPECT_EQ(c.Paybox_HMAC, "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(c.Paybox_Devise, "978");
  EXPECT_FALSE(c.bProduction);
  EXPECT_TRUE(c.bPaiementActif);
  // Pages: those with a row, their options and flags.
  EXPECT_TRUE(pages[1].bActive && pages[1].Option[0] && pages[1].Option[1] && !pages[1].Option[2]);
  EXPECT_TRUE(pages[1].bConnexion);
  EXPECT_TRUE(pages[2].bActive);
  EXPECT_FALSE(pages[6].bActive);
  EXPECT_TRUE(pages[7].bPublicite);
  EXPECT_TRUE(pages[8].bActive);
  EXPECT_TRUE(pages[17].bActive);
}

TEST_F(ConfigurationWeb, PaymentModeOfAnotherCentreAndNoSiteMeansNoPayment) {
  // No mode of the centre: the first online payment mode of the club.
  ConfigInterface().iCodeCentre = 1002;
  TEnr_CentreServeurweb c;
  TPagesServeurWeb pages;
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages));
  EXPECT_EQ(c.idMode, 47);
  EXPECT_TRUE(c.bPaiementActif);
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_LIGNE_RANG = NULL WHERE MOD_ID = 47"});
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages));
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_LIGNE_RANG = '32' WHERE MOD_ID = 47"});
  EXPECT_EQ(c.idMode, 47);
  EXPECT_FALSE(c.bPaiementActif);
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_TYPE = 9 WHERE MOD_ID = 47"});
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages));
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_TYPE = 8 WHERE MOD_ID = 47"});
  EXPECT_EQ(c.idMode, -1);
  EXPECT_FALSE(c.bPaiementActif);
}

TEST_F(ConfigurationWeb, RowChosenByAddressElseTheCentresFirst) {
  // A row of another centre naming this machine wins over the centre's own row.
  const std::string machine = Majuscules(NomOrdinateur());
  ASSERT_EQ(machine.find('\''), std::string::npos);
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_ADRESSE_IP = 'AILLEURS' WHERE SWEB_ID = 20",
                   "INSERT INTO SERVEUR_WEB (SWEB_ID, SWEB_CREATION_IDCTR, SWEB_ADRESSE_IP, SWEB_IDEMP) "
                   "VALUES (21, 1002, '10.9.9.9;" + machine + "', 7)"});
  TEnr_CentreServeurweb c;
  TPagesServeurWeb pages;
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages));
  EXPECT_EQ(c.idServeurWEB, 21);
  EXPECT_TRUE(c.sFichierLogo.empty());
  // The page table belongs to the row found: row 21 has none.
  for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_FALSE(pages[i].bActive) << i;
  Base().Executer({"DELETE FROM SERVEUR_WEB WHERE SWEB_ID = 21"});
  ASSERT_TRUE(LireConfigurationServeurWeb(c, pages));
  EXPECT_EQ(c.idServeurWEB, 20);
  Base().Executer({"UPDATE SERVEUR_WEB SET SWEB_ADRESSE_IP = '" + machine + ";127.0.0.1' WHERE SWEB_ID = 20"});
}

}  // namespace
}  // namespace valdrix
