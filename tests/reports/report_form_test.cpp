// The contract of the report forms, kept by a small form of the tests against the demo club's
// database: a member's record card with the member's photo.

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "db/row_reader.hpp"
#include "pdf_tools.hpp"
#include "reports/report_form.hpp"
#include "support/operations_fixture.hpp"
#include "support/test_folder.hpp"

#include <soci/blob.h>
#include <soci/soci.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace valdrix {
namespace {

using test::DossierTest;

// Reads the member by a bound identifier; the main query is the member's row.
class TfrmEtat_FicheClient : public TFormulaireEtat {
 public:
  // An empty requete selects the member query written in Lire; a test passes its own to make the
  // read fail. A replacement must keep the :id placeholder, which Lire binds by name, and return
  // the columns CLI_NOM and CLI_PRENOM.
  explicit TfrmEtat_FicheClient(OptionsFormulaire options, std::string requete = {})
      : TFormulaireEtat(std::move(options)), requete_(std::move(requete)) {}

 protected:
  // Collects the names and the photo into the fields, so that AUneLigne and Preparer can answer
  // later without a query of their own.
  void Lire(soci::session& sql, std::int64_t id) override {
    // soci::use holds a reference to its variable, not a copy, so the identifier sits in a local
    // that outlives both statements.
    const long long cle = id;
    soci::rowset<soci::row> lignes =
        (sql.prepare << (requete_.empty() ? "SELECT CLI_NOM, CLI_PRENOM FROM CLIENTS WHERE CLI_ID = :id" : requete_),
         soci::use(cle, "id"));
    for (const soci::row& r : lignes) noms_.push_back(TexteColonne(r, "CLI_NOM") + " " + TexteColonne(r, "CLI_PRENOM"));
    // A blob object must end before the transaction does: it lives in this call only.
    soci::blob photo(sql);
    soci::indicator indicateur = soci::i_null;
    sql << "SELECT FIRST 1 CPHO_PHOTO FROM CLIENTS_PHOTO WHERE CPHO_IDCLI = :id", soci::into(photo, indicateur),
        soci::use(cle, "id");
    // Without a photo row photo_ stays unset and Preparer leaves the picture out. A row whose
    // photo is null is told apart by the indicator handed to LireBlob.
    if (sql.got_data()) photo_ = LireBlob(photo, indicateur);
  }
  // The names alone decide; a missing photo does not count. When the options require a row, false
  // here ends the print before a file is written.
  bool AUneLigne() const override { return !noms_.empty(); }
  std::vector<TEtat> Preparer() override {
    TEtat etat;
    etat.sTitre = "Fiche client";
    TBande& titre = etat.Ajouter(TypeBande::Titre, 130);
    titre.Texte({0, 0, 500, 24}, NomCentre(), {.dTaille = 14, .bGras = true});
    // Reached with no names when the options do not require a row; front() on an empty vector
    // would be undefined behaviour.
    titre.Texte({0, 30, 500, 24}, noms_.empty() ? std::string("(inconnu)") : noms_.front());
    // The document receives its own copy of the bytes, so the picture does not depend on how long
    // the form lives.
    if (photo_) titre.Image({560, 0, 100, 120}, std::make_shared<const std::string>(*photo_));
    AjouterPiedDePage(etat, "Fiche client");
    return {std::move(etat)};
  }

 private:
  std::string requete_;
  std::vector<std::string> noms_;
  ChampImage photo_;
};

// The name given here is the one that opens the form's log lines, as in ">>TfrmEtat_FicheClient:
// ". bErreurRendFaux keeps its default, with which a query error is thrown to the caller.
OptionsFormulaire Options(bool bLigneExigee = true) {
  return {.sNom = "TfrmEtat_FicheClient", .bLigneExigee = bLigneExigee};
}

class FormulaireEtat : public test::SuiteOperations {
 protected:
  void SetUp() override {
    SuiteOperations::SetUp();
    Centre().Nom = "Club Valdrix Centre";
  }

  // The reset must come before the assignments, because it empties both the identifier list and
  // the destination path.
  TEnr_Impression Requete(std::int64_t id, const std::string& nom) const {
    TEnr_Impression req;
    InitialiserImpression(req, 0);
    req.lstID = {id};
    req.sFichierDestination = (Temp() / nom).string();
    return req;
  }
};

TEST_F(FormulaireEtat, MemberWithARowIsWrittenWithHeaderAndFooter) {
  const TEnr_Impression req = Requete(1000, "fiche1000.pdf");
  TfrmEtat_FicheClient form(Options());
  ASSERT_TRUE(form.InitialiserFenetre(req));

  const std::filesystem::path fichier = req.sFichierDestination;
  const test::InfoPDF info = test::LireInfoPDF(fichier);
  ASSERT_TRUE(info.bLisible);
  EXPECT_EQ(info.iPages, 1);
  const std::string texte = test::TextePDF(fichier);
  EXPECT_NE(texte.find("MARTIN Léa"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Page: 1"), std::string::npos) << texte;
  // "<centre> - <title> - dd/mm/yyyy hh:nn"
  EXPECT_TRUE(std::regex_search(texte, std::regex(R"(Club Valdrix Centre - Fiche client - \d\d/\d\d/\d{4} \d\d:\d\d)")))
      << texte;
  // The member's photo from the database is in the page.
  EXPECT_NE(test::SortieCommande("pdfimages -list '" + fichier.string() + "'").find("jpeg"), std::string::npos);
  // An empty error log shows that nothing was reported on the way, even though the file came out.
  EXPECT_EQ(JournalErreurs(), "");
}

TEST_F(FormulaireEtat, NoRowGivesFalseAndKeepsThePreviousFileUnlessTheFormPrintsEmptyResults) {
  // This identifier matches no member. The file written beforehand tells a refused print, which
  // leaves its content alone, from one that replaced it.
  const TEnr_Impression req = Requete(999999, "fiche999999.pdf");
  std::ofstream(req.sFichierDestination) << "précédent";

  TfrmEtat_FicheClient exigeante(Options(true));
  EXPECT_FALSE(exigeante.InitialiserFenetre(req));
  EXPECT_EQ(DossierTest::Lire(req.sFichierDestination), "précédent");

  TfrmEtat_FicheClient tolerante(Options(false));
  EXPECT_TRUE(tolerante.InitialiserFenetre(req));
  EXPECT_NE(test::TextePDF(req.sFichierDestination).find("(inconnu)"), std::string::npos);
}

TEST_F(FormulaireEtat, OnlyThePdfModeProducesAnything) {
  struct Cas {
    std::int32_t mode;
    bool bJournal;
  };
  // Each of these modes gives false and no file; they differ in the log. Modes 0 and 3 leave the
  // "unsupported" line, while 2, -1 and 4 are refused without it.
  for (const Cas& c : {Cas{0, true}, Cas{2, false}, Cas{3, true}, Cas{-1, false}, Cas{4, false}}) {
    TEnr_Impression req = Requete(1000, "mode" + std::to_string(c.mode) + ".pdf");
    req.iFormatImpression = c.mode;
    TfrmEtat_FicheClient form(Options());
    EXPECT_FALSE(form.InitialiserFenetre(req)) << c.mode;
    EXPECT_FALSE(std::filesystem::exists(req.sFichierDestination)) << c.mode;
    const bool journal = JournalErreurs().find(">>TfrmEtat_FicheClient: unsupported\r\n") != std::string::npos;
    EXPECT_EQ(journal, c.bJournal) << c.mode;
    // Each case needs a fresh log: the line left by mode 0 would otherwise still be found when
    // mode 2 is checked, which expects none.
    std::filesystem::remove(Temp() / NomFichierLog(std::chrono::system_clock::now(), "valdrix"));
  }
}

TEST_F(FormulaireEtat, EmptyIdentifierListIsRefused) {
  TEnr_Impression req = Requete(1000, "vide.pdf");
  req.lstID.clear();
  TfrmEtat_FicheClient form(Options());
  EXPECT_FALSE(form.InitialiserFenetre(req));
  EXPECT_FALSE(std::filesystem::exists(req.sFichierDestination));
}

// A query error reaches the caller, or answers false with the form's log line when the form
// says so; either way the connection goes back to a usable pool.
TEST_F(FormulaireEtat, QueryErrorReachesTheCallerUnlessTheFormAnswersFalse) {
  const TEnr_Impression req = Requete(1000, "erreur.pdf");
  // The table does not exist, so the statement fails inside Lire, before Preparer has built
  // anything to write.
  const std::string fautive = "SELECT CLI_NOM, CLI_PRENOM FROM CLIENTS_ABSENTE WHERE CLI_ID = :id";
  TfrmEtat_FicheClient lance(Options(), fautive);
  EXPECT_THROW(lance.InitialiserFenetre(req), std::exception);

  OptionsFormulaire options = Options();
  options.bErreurRendFaux = true;
  TfrmEtat_FicheClient silencieux(options, fautive);
  EXPECT_FALSE(silencieux.InitialiserFenetre(req));
  EXPECT_NE(JournalErreurs().find(">>TfrmEtat_FicheClient: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(req.sFichierDestination));

  TfrmEtat_FicheClient suivant(Options());
  EXPECT_TRUE(suivant.InitialiserFenetre(req));
}

}  // namespace
}  // namespace valdrix
