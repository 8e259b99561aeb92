// The members' documents from the catalogue, rendered from the demo club's database and read
// back with poppler's tools: Léa MARTIN's tests, assessments and diet cure phase.

#include "pdf_tools.hpp"
#include "reports/report_catalogue.hpp"
#include "support/operations_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace valdrix {
namespace {

// Renders documents of the catalogue's kinds from database rows and searches the text of the
// resulting PDF files. Most tests go through Rendre, which takes a request from Requete, asks
// FormulaireDocument for the form, runs it, checks page count, paper size, heading and footers,
// and returns the whole text for the test's own searches. The output path depends only on the kind
// and the identifier within a test's folder, so a test can call Requete again to find the file
// that Rendre wrote. Rows that a test needs beyond the demo data are inserted before rendering.
constexpr test::TaillePage A4{595, 842};

class FormulairesDocuments : public test::SuiteOperations {
 protected:
  // Rendre looks for this centre name in the document and in the footer strip of each page.
  void SetUp() override {
    SuiteOperations::SetUp();
    Centre().Nom = "Club Valdrix Centre";
  }

  // The reset comes first because it empties the list and the path set below it. Kind 2 with
  // identifier 5010, for example, writes test5010.pdf.
  TEnr_Impression Requete(std::int32_t type, std::int64_t id) const {
    TEnr_Impression req;
    InitialiserImpression(req, 0);
    req.Doc_Type = type;
    req.lstID = {id};
    req.sFichierDestination = (Temp() / (PrefixeDocument(type) + std::to_string(id) + ".pdf")).string();
    return req;
  }

  // Renders the document and checks what every page of every kind shares; its text.
  std::string Rendre(std::int32_t type, std::int64_t id, int pages, const std::string& titre) {
    const TEnr_Impression req = Requete(type, id);
    const std::unique_ptr<TFormulaireEtat> form = FormulaireDocument(type);
    // A kind without a form yields a null pointer, so the method stops before using it.
    // ADD_FAILURE replaces ASSERT_NE here because googletest's fatal assertions only compile in
    // functions returning void.
    if (!form) {
      ADD_FAILURE() << "no form for kind " << type;
      return {};
    }
    EXPECT_TRUE(form->InitialiserFenetre(req)) << type << " " << id;
    const test::InfoPDF info = test::LireInfoPDF(req.sFichierDestination);
    EXPECT_TRUE(info.bLisible) << type << " " << id;
    EXPECT_EQ(info.iPages, pages) << type << " " << id;
    for (const test::TaillePage& taille : info.tailles) EXPECT_EQ(taille, A4) << type << " " << id;
    const std::string texte = test::TextePDF(req.sFichierDestination);
    EXPECT_NE(texte.find("Club Valdrix Centre"), std::string::npos) << texte;
    EXPECT_NE(texte.find(titre), std::string::npos) << texte;
    // Every page ends with its number and the title strip.
    for (int page = 1; page <= info.iPages; ++page) {
      const std::string textePage = test::TextePDF(req.sFichierDestination, page);
      EXPECT_NE(textePage.find("Page: " + std::to_string(page)), std::string::npos) << textePage;
      // The title enters the pattern unescaped, so it must hold no character with a special
      // meaning in a regular expression; the titles passed in these tests have none.
      const std::regex bandeau("Club Valdrix Centre - " + titre + R"( - \d\d/\d\d/\d{4} \d\d:\d\d)");
      EXPECT_TRUE(std::regex_search(textePage, bandeau)) << textePage;
    }
    // Catches an error that was logged although the document still came out.
    EXPECT_EQ(JournalErreurs(), "");
    return texte;
  }
};

// One expected document. What the identifier designates follows the kind: a test for 2, a member
// for 3 and 5, an assessment for 4 and a cure phase for 7. The texts may stand anywhere in the
// document, in any order.
struct CasDocument {
  std::int32_t type;
  std::int64_t id;
  int pages;
  std::string titre;  // of the footer's strip
  std::vector<std::string> textes;
};

TEST_F(FormulairesDocuments, EachKindPrintsTheMembersDataOnA4) {
  // The expected values are fixed, so the age has to be counted at the test's date and not today:
  // born on 12/04/1990, the member is still 33 on 02/03/2024, before that year's birthday. In the
  // comparison of assessments, "-1,6" is the weight going from 61,4 to 59,8.
  const std::vector<CasDocument> cas{
      // The analyser's test: weight within its normal range, no coach.
      {2, 5010, 1, "Test de forme",
       {"MARTIN Léa, né(e) le 12/04/1990 (33 ans)", "Test du 02/03/2024 à 18:35", "Taille : 168 cm",
        "Poids : 61,4 kg", "Niveau : Débutant", "Poids", "61,4", "49,1 – 66,5", "Masse grasse", "15,2", "Normal"}},
      // The coach's test with a measure of the club's own, without a range.
      {2, 5020, 1, "Test de forme",
       {"Coach : DUBOIS Karim", "Intermédiaire", "Tour de taille", "71,5", "Pourcentage de masse grasse", "23,2"}},
      {3, 1000, 1, "Comparatif des tests",
       {"MARTIN Léa", "2 tests du 02/03/2024 au 14/05/2024", "DUBOIS Karim", "61,4", "59,8", "15,2", "13,9", "71,5",
        "Prochain test"}},
      {4, 5300, 1, "Bilan",
       {"MARTIN Léa", "Bilan du 05/03/2024 - Coach : DUBOIS Karim - Prochain bilan : 05/05/2024", "Tour de bras",
        "61,4", "21,8", "1,55", "1370", "1350", "Petit-déjeuner", "Notes du coach", "perdre deux kilos"}},
      {5, 1000, 1, "Comparatif des bilans",
       {"MARTIN Léa", "2 bilans du 05/03/2024 au 21/05/2024", "61,4", "59,8", "Évolution", "-1,6", "+180", "1,7"}},
      // Menus, lists and equivalences: three reports numbered as one document.
      {7, 5320, 3, "Cure diététique",
       {"MARTIN Léa", "Phase 1 - Attaque : du 04/03/2024 au 14/04/2024", "Jour 1", "Jour 2", "Petit-déjeuner",
        "Pain complet", "150 g", "Total du jour 1", "Aliments à volonté", "Boissons", "Peut être remplacé par",
        "Riz basmati cuit", "1,5 pièce", "60 g"}},
  };
  for (const CasDocument& c : cas) {
    // Adds the kind and the identifier to each failure message in this pass, including those
    // raised inside Rendre.
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.id));
    const std::string texte = Rendre(c.type, c.id, c.pages, c.titre);
    for (const std::string& attendu : c.textes) EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  }
}

// Checks the order page by page, since the whole text would not show which report came first. The
// foods of the first day add up to 847,1 kcal, which the menu page prints without decimals as 847.
TEST_F(FormulairesDocuments, CureReportsFollowEachOtherInTheirOrder) {
  // Rendre returns text only, so the path is built again from the same kind and identifier.
  const std::string fichier = Requete(7, 5320).sFichierDestination;
  Rendre(7, 5320, 3, "Cure diététique");
  EXPECT_NE(test::TextePDF(fichier, 1).find("Cure diététique - Menus"), std::string::npos);
  EXPECT_NE(test::TextePDF(fichier, 2).find("Cure diététique - Listes"), std::string::npos);
  EXPECT_NE(test::TextePDF(fichier, 3).find("Cure diététique - Équivalences"), std::string::npos);
  // A day's total adds its meals' foods: 98,8 + 69 + 132 + 62 + 130 + 228,8 + 46,5 + 80 kcal.
  EXPECT_NE(test::TextePDF(fichier, 1).find("847 kcal"), std::string::npos) << test::TextePDF(fichier, 1);
}

// An identifier without data still gives a document, saying so, under the centre's heading.
TEST_F(FormulairesDocuments, IdentifierWithoutDataPrintsAnEmptyDocument) {
  // These identifiers lead to no data for their kind. The cure keeps its three pages even so, each
  // report carrying its own message.
  const std::vector<CasDocument> cas{
      {2, 999999, 1, "Test de forme", {"Test introuvable."}},
      {3, 1004, 1, "Comparatif des tests", {"Aucun test enregistré."}},
      {4, 999999, 1, "Bilan", {"Bilan introuvable."}},
      {5, 1004, 1, "Comparatif des bilans", {"Aucun bilan enregistré."}},
      {7, 999999, 3, "Cure diététique",
       {"Phase introuvable.", "Aucune liste pour cette phase.", "Aucune équivalence pour les aliments"}},
  };
  for (const CasDocument& c : cas) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.id));
    const std::string texte = Rendre(c.type, c.id, c.pages, c.titre);
    for (const std::string& attendu : c.textes) EXPECT_NE(texte.find(attendu), std::string::npos) << texte;
    // A lookup that finds nothing must not show the demo member's data instead.
    EXPECT_EQ(texte.find("MARTIN"), std::string::npos) << texte;
  }
}

// A phase that exists but has no menus yet still shows its dates and label.
TEST_F(FormulairesDocuments, PhaseWithoutMenusShowsItsHeading) {
  // The new phase belongs to cure 5310, through which the document still finds the member's name
  // although the phase has no menus.
  Base().Executer({"INSERT INTO DIET_CURE_PHASE (DCPH_ID, DCPH_IDDCUR, DCPH_DEBUT, DCPH_FIN, DCPH_LIBELLE) "
                   "VALUES (5398, 5310, '2024-04-15', '2024-05-31', 'Phase 2 - Stabilisation')"});
  const std::string texte = Rendre(7, 5398, 3, "Cure diététique");
  EXPECT_NE(texte.find("Phase 2 - Stabilisation : du 15/04/2024 au 31/05/2024"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Aucun menu pour cette phase."), std::string::npos) << texte;
  EXPECT_NE(texte.find("MARTIN Léa"), std::string::npos) << texte;
}

// A full analysis runs over two pages with its column captions on each; six tests compare in
// two tables, the sixth alone in the second.
TEST_F(FormulairesDocuments, LongTestsRunOverPagesAndManyTestsSplitIntoTables) {
  // The loop gives member 1002 six tests, 5390 to 5395, dated the 10th of January to June 2024 and
  // weighing 70 to 75. The month is built as "0" plus a digit, so the loop could not go past nine
  // tests.
  std::vector<std::string> instructions;
  for (int i = 0; i < 6; ++i) {
    const std::string test = std::to_string(5390 + i);
    instructions.push_back("INSERT INTO CLIENTS_TEST (CTE_ID, CTE_IDCLI, CTE_CREATION, CTE_POIDS) VALUES (" + test +
                           ", 1002, '2024-0" + std::to_string(i + 1) + "-10 09:00:00', " + std::to_string(70 + i) +
                           ")");
    // Parameter 0 gets the test's weight plus a half, from 70.5 to 75.5, so "75,5" further down
    // can be traced to the sixth test. The later bulk insert starts at parameter 1 to avoid
    // measuring it twice, and its identifiers, from 540001, stay clear of 539000 to 539005.
    instructions.push_back("INSERT INTO CLIENTS_MESURE (CMES_ID, CMES_IDCLI, CMES_IDTPAR, CMES_IDCTE, CMES_VALEUR) VALUES (" +
                           std::to_string(539000 + i) + ", 1002, 0, " + test + ", " + std::to_string(70 + i) + ".5)");
  }
  // The first test measured every analyser parameter (its weight is already there).
  instructions.push_back("INSERT INTO CLIENTS_MESURE (CMES_ID, CMES_IDCLI, CMES_IDTPAR, CMES_IDCTE, CMES_VALEUR) "
                         "SELECT 540000 + TPAR_ID, 1002, TPAR_ID, 5390, TPAR_ID + 0.25 FROM TEP_PARAMETRES "
                         "WHERE TPAR_ID BETWEEN 1 AND 51");
  // The list runs in order, with each test placed before the measures that refer to it.
  Base().Executer(instructions);

  const std::string fichier = Requete(2, 5390).sFichierDestination;
  const std::string texte = Rendre(2, 5390, 2, "Test de forme");
  EXPECT_NE(texte.find("Âge métabolique"), std::string::npos) << texte;
  // The value of the last parameter inserted, 51 + 0.25, which shows that the analysis was printed
  // down to its end.
  EXPECT_NE(texte.find("51,25"), std::string::npos) << texte;
  // The caption has to be looked for on page 2 alone: in the whole text, the one on page 1 would
  // be enough to pass.
  EXPECT_NE(test::TextePDF(fichier, 2).find("Paramètre"), std::string::npos) << test::TextePDF(fichier, 2);

  const std::string comparaison = Rendre(3, 1002, 2, "Comparatif des tests");
  // A table holds five tests, so six give one table for 1 to 5 and another for the sixth, whose
  // heading turns singular.
  EXPECT_NE(comparaison.find("Mesures (tests 1 à 5)"), std::string::npos) << comparaison;
  EXPECT_NE(comparaison.find("Mesures (test 6)"), std::string::npos) << comparaison;
  EXPECT_NE(comparaison.find("75,5"), std::string::npos) << comparaison;
}

TEST_F(FormulairesDocuments, CatalogueHasTheseFiveFormsAndEveryPrefix) {
  struct Cas {
    std::int32_t type;
    const char* sForme;  // nullptr: no form
    const char* sPrefixe;
  };
  // A prefix does not imply a form: kinds 1, 6, 8 and 102 have only the prefix, and 8 and 102
  // share theirs. Kinds 0, 9, -1 and 101 have neither and give an empty prefix.
  for (const Cas& c : {Cas{1, nullptr, "fiche"}, Cas{2, "TfrmEtat_Test", "test"},
                       Cas{3, "TfrmEtat_TestComparatif", "test_cmp"}, Cas{4, "TfrmEtat_Bilan", "bilan"},
                       Cas{5, "TfrmEtat_BilanComparatif", "bilan_cmp"}, Cas{6, nullptr, "cure_suivi"},
                       Cas{7, "TfrmEtat_Cure", "cure"}, Cas{8, nullptr, "facture"}, Cas{102, nullptr, "facture"},
                       Cas{0, nullptr, ""}, Cas{9, nullptr, ""}, Cas{-1, nullptr, ""}, Cas{101, nullptr, ""}}) {
    const std::unique_ptr<TFormulaireEtat> form = FormulaireDocument(c.type);
    if (c.sForme) {
      // Fatal on purpose, as the next line uses the pointer.
      ASSERT_NE(form, nullptr) << c.type;
      EXPECT_EQ(form->Nom(), c.sForme);
    } else {
      EXPECT_EQ(form, nullptr) << c.type;
    }
    EXPECT_EQ(PrefixeDocument(c.type), c.sPrefixe) << c.type;
  }
}

// A database error reaches the caller and leaves no file; the next request works again.
TEST_F(FormulairesDocuments, QueryErrorReachesTheCallerWithoutAFile) {
  // The database stays stopped for the whole loop, so each of the five kinds meets the error. It
  // must be running again before the last check, which needs a real document.
  Base().Arreter();
  for (const auto& [type, id] : std::vector<std::pair<std::int32_t, std::int64_t>>{
           {2, 5010}, {3, 1000}, {4, 5300}, {5, 1000}, {7, 5320}}) {
    const TEnr_Impression req = Requete(type, id);
    // The result is used without a null check because the list holds only kinds that have a form.
    // The temporary form lives until the end of the call.
    EXPECT_THROW(FormulaireDocument(type)->InitialiserFenetre(req), std::exception) << type;
    EXPECT_FALSE(std::filesystem::exists(req.sFichierDestination)) << type;
  }
  Base().Relancer();
  EXPECT_TRUE(FormulaireDocument(2)->InitialiserFenetre(Requete(2, 5010)));
}

}  // namespace
}  // namespace valdrix
