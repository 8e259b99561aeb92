/*
 * Compares a member's fitness tests: a table of the tests themselves, then their measures with one
 * column per test. Lire loads the tests, the coaches' names and the measures of all the tests.
 * Preparer pivots the measures with ParParametre into one row per parameter, then cuts the tests
 * into groups of columns. A value finds its column through the test's id, so the order of the
 * measures matters only for grouping by parameter.
 */
#include "reports/etat_test_comparatif.hpp"

#include "reports/report_form_bands.hpp"

#include <algorithm>

namespace valdrix {
namespace {

constexpr const char* TITRE = "Comparatif des tests";
// More tests than this print as several tables, so that every value stays readable.
constexpr std::size_t TESTS_PAR_TABLEAU = 5;
// Five of these with the 227 and 60 of the first two columns make 717, the width of the table of
// tests. Changing this or the number of tests per table calls for a new sum.
constexpr double LARGEUR_TEST = 86;

// A parameter's row: its label and unit, and its value in each test that measured it.
struct LigneParametre {
  std::string sParametre;
  std::string sUnite;
  std::map<std::int64_t, double> valeurs;  // by test
};

// Only neighbouring measures are grouped: a parameter that came back after another would get a
// second row. The label and unit are those of its first measure.
std::vector<LigneParametre> ParParametre(const std::vector<TEnr_MesureTest>& mesures) {
  std::vector<LigneParametre> lignes;
  std::int64_t courant = -1;
  for (const TEnr_MesureTest& m : mesures) {
    // The measures come in parameter order: a new parameter starts a new row.
    if (lignes.empty() || m.idParametre != courant) {
      lignes.push_back({m.sParametre, m.sUnite, {}});
      courant = m.idParametre;
    }
    // emplace doesn't overwrite, so if a test holds the same parameter twice, the first value
    // stays.
    lignes.back().valeurs.emplace(m.idTest, m.dValeur);
  }
  return lignes;
}

}  // namespace

TfrmEtat_TestComparatif::TfrmEtat_TestComparatif()
    : TFormulaireEtat({.sNom = "TfrmEtat_TestComparatif", .bLigneExigee = false}) {}

void TfrmEtat_TestComparatif::Lire(soci::session& sql, std::int64_t id) {
  tests_ = LireTestsMembre(sql, id);
  for (const TEnr_EnteteTest& t : tests_) {
    // Each coach is looked up once, however many tests they gave. An employee id of 0 means no
    // coach and never enters the map.
    if (t.idEmploye != 0 && !coachs_.contains(t.idEmploye)) coachs_[t.idEmploye] = NomEmploye(sql, t.idEmploye);
  }
  if (!tests_.empty()) mesures_ = LireMesuresTestsMembre(sql, id);
}

std::vector<TEtat> TfrmEtat_TestComparatif::Preparer() {
  TEtat etat;
  etat.sTitre = TITRE;
  std::vector<std::string> lignes;
  if (!tests_.empty()) {
    const TEnr_EnteteTest& premier = tests_.front();
    lignes.push_back(LigneMembre(premier.sNom, premier.dtNaissance, DateImpression()));
    lignes.push_back(std::to_string(tests_.size()) + (tests_.size() > 1 ? " tests" : " test") + " du " +
                     TexteDateEtat(premier.dtCreation) + " au " + TexteDateEtat(tests_.back().dtCreation));
  }
  AjouterEnTete(etat, NomCentre(), TITRE, lignes);
  if (tests_.empty()) {
    AjouterParagraphe(etat, "Aucun test enregistré.", true);
    AjouterPiedDePage(etat, TITRE);
    return {std::move(etat)};
  }

  const std::vector<TColonneEtat> colonnesTests{{"Date", 110},
                                                {"Coach", 230},
                                                {"Niveau", 130},
                                                {"Poids (kg)", 100, Alignement::Droite},
                                                {"Prochain test", 147, Alignement::Centre}};
  AjouterSection(etat, "Tests");
  AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, colonnesTests);
  for (std::size_t i = 0; i < tests_.size(); ++i) {
    const TEnr_EnteteTest& t = tests_[i];
    // find leaves the map as it is and lets a test without a coach show a blank cell.
    const auto coach = coachs_.find(t.idEmploye);
    AjouterLigneTableau(etat, colonnesTests,
                        {TexteDateEtat(t.dtCreation), coach == coachs_.end() ? std::string() : coach->second,
                         t.sNiveau, TexteMesure(t.dPoids), TexteDateEtat(t.dtExpiration)},
                        i % 2 == 1);
  }

  const std::vector<LigneParametre> parametres = ParParametre(mesures_);
  // Twelve tests give the groups 1 to 5, 6 to 10 and 11 to 12. With eleven, the last group holds
  // one test and its caption reads "(test 11)". Up to five tests need no numbers in the caption.
  for (std::size_t debut = 0; debut < tests_.size(); debut += TESTS_PAR_TABLEAU) {
    const std::size_t fin = std::min(tests_.size(), debut + TESTS_PAR_TABLEAU);
    std::string section = "Mesures";
    if (tests_.size() > TESTS_PAR_TABLEAU) {
      section += fin == debut + 1 ? " (test " + std::to_string(fin) + ")"
                                  : " (tests " + std::to_string(debut + 1) + " à " + std::to_string(fin) + ")";
    }
    AjouterSection(etat, section);
    std::vector<TColonneEtat> colonnes{{"Paramètre", 227}, {"Unité", 60}};
    // The captions here and the values below run over the same range in the same order, which is
    // what puts each value under its test.
    for (std::size_t i = debut; i < fin; ++i) {
      colonnes.push_back({TexteDateEtat(tests_[i].dtCreation), LARGEUR_TEST, Alignement::Droite});
    }
    AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, colonnes);
    std::size_t rang = 0;
    for (const LigneParametre& p : parametres) {
      std::vector<std::string> valeurs{p.sParametre, p.sUnite};
      bool bMesure = false;
      for (std::size_t i = debut; i < fin; ++i) {
        const auto v = p.valeurs.find(tests_[i].id);
        bMesure = bMesure || v != p.valeurs.end();
        // A test that didn't measure the parameter gives a blank, while a measured 0 is still
        // formatted as a number.
        valeurs.push_back(v == p.valeurs.end() ? std::string() : TexteNombre(v->second));
      }
      // A parameter none of these tests measured would be a blank row.
      if (bMesure) AjouterLigneTableau(etat, colonnes, valeurs, rang++ % 2 == 1);
    }
    // rang counts the rows printed, so 0 means that no parameter had a value in this group.
    if (rang == 0) AjouterParagraphe(etat, "Aucune mesure pour ces tests.", true);
  }
  AjouterPiedDePage(etat, TITRE);
  return {std::move(etat)};
}

}  // namespace valdrix
