// Documents of the web space through the real HTTP server: the member's tests and assessments
// listed with the names of their PDFs, the PDFs rendered on demand for that member in that
// session only, and what a name that was not handed out, or a report that fails, answers.

#include "db/working_folder.hpp"
#include "webspace/web_documents.hpp"
#include "webspace/web_documents_data.hpp"
#include "webspace_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

class DocumentsWeb : public SuiteServeurWeb {
 protected:
  void SetUp() override {
    SuiteServeurWeb::SetUp();
    ConfigInterface().sCheminTemporaire = PreparerDossierTravail(Temp(), 1).string();
  }

  ordered_json Sur(const std::string& session, ordered_json commande) {
    commande["idSession"] = session;
    return Commande(commande);
  }

  // Every file of the working folder, which the front serves to anyone by name.
  std::vector<std::string> FichiersTravail() const {
    std::vector<std::string> noms;
    for (const auto& f : std::filesystem::directory_iterator(ConfigInterface().sCheminTemporaire)) {
      noms.push_back(f.path().filename().string());
    }
    std::sort(noms.begin(), noms.end());
    return noms;
  }
};

TEST_F(DocumentsWeb, ListedTestsAndAssessmentsOpenAsPdf) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  const std::vector<std::string> avant = FichiersTravail();
  const ordered_json tests = Sur(lea, {{"type", 20015}});
  ASSERT_EQ(tests["idErreur"], 0) << tests.dump();
  ASSERT_EQ(tests["test"].size(), 2u) << tests.dump();
  EXPECT_EQ(tests["test"][0]["id"], 5020);  // the latest first
  EXPECT_EQ(tests["test"][0]["creation"], "14-05-2024");
  const std::string test = tests["test"][0]["pdf"].get<std::string>();
  const std::string comparatif = tests["test"][0]["comparatif"].get<std::string>();
  EXPECT_TRUE(std::regex_match(test, std::regex("^documentServeurWeb_[0-9]+_1000_[0-9]+$"))) << test;
  EXPECT_EQ(tests["test"][1]["comparatif"], comparatif);
  // Listed again, the same names.
  EXPECT_EQ(Sur(lea, {{"type", 20015}})["test"], tests["test"]);

  const ordered_json bilans = Sur(lea, {{"type", 20014}});
  ASSERT_EQ(bilans["idErreur"], 0) << bilans.dump();
  ASSERT_FALSE(bilans["bilan"].empty()) << bilans.dump();

  struct Cas {
    std::string nom;
    std::string fichier;
  };
  for (const Cas& c : std::vector<Cas>{{test, "test5020.pdf"},
                                       {comparatif, "test_cmp1000.pdf"},
                                       {bilans["bilan"][0]["pdf"].get<std::string>(),
                                        "bilan" + std::to_string(bilans["bilan"][0]["id"].get<long long>()) + ".pdf"}}) {
    const auto document = test::Get(Port(), "/" + c.nom);
    ASSERT_EQ(document.result_int(), 200) << c.fichier;
    EXPECT_EQ(document[http::field::content_type], "application/pdf");
    EXPECT_EQ(document[http::field::content_disposition], "inline; filename=\"" + c.fichier + "\"");
    EXPECT_EQ(document.body().substr(0, 5), "%PDF-") << c.fichier;
    // Nothing of it stays where the front serves files to anyone by name.
    EXPECT_EQ(test::Get(Port(), "/" + c.fichier).result_int(), 404) << c.fichier;
  }
  EXPECT_EQ(FichiersTravail(), avant);
}

TEST_F(DocumentsWeb, NamesNotHandedOutFindNothing) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  const std::string nom = Sur(lea, {{"type", 20015}})["test"][0]["pdf"].get<std::string>();
  const std::string marque = nom.substr(0, nom.rfind('_') + 1);
  const std::string numero = nom.substr(nom.rfind('_') + 1);
  for (const std::string& autre :
       {std::regex_replace(nom, std::regex("_1000_"), "_1004_"),                // another member
        std::regex_replace(nom, std::regex("documentServeurWeb_[0-9]+_"), "documentServeurWeb_7_"),  // another slot
        marque + std::to_string(std::stoll(numero) - 1),                        // a neighbouring number
        marque + "123456789012345678901234567890",                              // 30 digits
        marque + "..", marque + "%2e%2e", marque + numero + "/..", marque}) {
    EXPECT_EQ(test::Get(Port(), "/" + autre).result_int(), 404) << autre;
  }
  // Two names of one session are not neighbours: nothing is learnt from one about another.
  const ordered_json bilans = Sur(lea, {{"type", 20014}});
  const std::string bilan = bilans["bilan"][0]["pdf"].get<std::string>();
  EXPECT_GT(std::llabs(std::stoll(bilan.substr(bilan.rfind('_') + 1)) - std::stoll(numero)), 1000000);

  // Once the member has left, the names are stale.
  EXPECT_EQ(Sur(lea, {{"type", 20402}})["idErreur"], 0);
  EXPECT_EQ(test::Get(Port(), "/" + nom).result_int(), 404);
}

TEST_F(DocumentsWeb, AFailingReportSendsThePlaceholder) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  const std::string nom = Sur(lea, {{"type", 20015}})["test"][0]["pdf"].get<std::string>();
  // The test report's query no longer finds its table.
  Base().Executer({"ALTER TABLE CLIENTS_TEST DROP CTE_NPC"});
  const auto document = test::Get(Port(), "/" + nom);
  ASSERT_EQ(document.result_int(), 200);
  EXPECT_EQ(document[http::field::content_type], "application/pdf");
  EXPECT_EQ(document.count(http::field::content_disposition), 0u);
  EXPECT_EQ(document.body().substr(0, 5), "%PDF-");
  EXPECT_NE(JournalErreurs().find("ImprimerDocument (test): "), std::string::npos);
}

TEST_F(DocumentsWeb, AnInvoiceOfACertifiedTicketPrintsAsACertifiedInvoice) {
  Base().Executer({"INSERT INTO FACTURE (FAC_ID, FAC_IDCLI, FAC_NUMERO, FAC_NF525, FAC_IDTICK) VALUES (9101, 1000, 'F1', -1, 77)",
                   "INSERT INTO FACTURE (FAC_ID, FAC_IDCLI, FAC_NUMERO, FAC_NF525, FAC_IDTICK) VALUES (9102, 1000, 'F2', 0, 78)",
                   "INSERT INTO FACTURE (FAC_ID, FAC_IDCLI, FAC_NUMERO, FAC_NF525, FAC_IDTICK) VALUES (9103, 1000, 'F3', -1, 0)"});
  EXPECT_EQ(TypeFactureImprimee(9101), 102);
  EXPECT_EQ(TypeFactureImprimee(9102), 8);
  EXPECT_EQ(TypeFactureImprimee(9103), 8);
  EXPECT_EQ(TypeFactureImprimee(9999), 8);
  TDocumentsWeb documents;
  const std::string nom = documents.Ajouter(8, 9101, 0, 1000);
  EXPECT_EQ(documents.Trouver("/" + nom, 0, 1000)->iType, 102);
  // Registered again as an invoice, the same certified document.
  EXPECT_EQ(documents.Ajouter(8, 9101, 0, 1000), nom);
}

}  // namespace
}  // namespace valdrix
