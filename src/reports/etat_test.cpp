/*
 * Lays out one fitness test: a heading about the member and the test, then one row per measure
 * with its range and a verdict. Lire keeps the header row, the coach's name and the measures;
 * Preparer works from these alone. When the test isn't found, test_ stays empty and the page still
 * prints, with a message in place of the measures.
 */
#include "reports/etat_test.hpp"

#include "db/date_texts.hpp"
#include "reports/report_form_bands.hpp"

namespace valdrix {
namespace {

constexpr const char* TITRE = "Test de forme";

// Where the value stands against the range the analyser gave; blank without a range.
std::string Appreciation(const TEnr_MesureTest& m) {
  // Both limits belong to the range: with 18.5 to 25, a value of 25 is "Normal" and 18.4 is "En
  // dessous". The bare conditions test whether a limit is present, so a limit of 0 counts as one.
  // A single limit is enough for a verdict.
  if (m.dMinimum && m.dValeur < *m.dMinimum) return "En dessous";
  if (m.dMaximum && m.dValeur > *m.dMaximum) return "Au-dessus";
  if (m.dMinimum || m.dMaximum) return "Normal";
  return {};
}

std::string Normes(const TEnr_MesureTest& m) {
  if (m.dMinimum && m.dMaximum) return TexteNombre(*m.dMinimum) + " – " + TexteNombre(*m.dMaximum);
  if (m.dMinimum) return "≥ " + TexteNombre(*m.dMinimum);
  if (m.dMaximum) return "≤ " + TexteNombre(*m.dMaximum);
  return {};
}

}  // namespace

TfrmEtat_Test::TfrmEtat_Test() : TFormulaireEtat({.sNom = "TfrmEtat_Test", .bLigneExigee = false}) {}

void TfrmEtat_Test::Lire(soci::session& sql, std::int64_t id) {
  std::vector<TEnr_EnteteTest> tests = LireEnteteTest(sql, id);
  // Leaving here keeps test_ empty, which is what AUneLigne and Preparer go by.
  if (tests.empty()) return;
  test_ = std::move(tests.front());
  sCoach_ = NomEmploye(sql, test_->idEmploye);
  mesures_ = LireMesuresTest(sql, id);
}

std::vector<TEtat> TfrmEtat_Test::Preparer() {
  TEtat etat;
  etat.sTitre = TITRE;
  std::vector<std::string> lignes;
  if (test_) {
    // Dated by the test itself, where the comparison reports use the day of printing.
    lignes.push_back(LigneMembre(test_->sNom, test_->dtNaissance, test_->dtCreation));
    std::string ligne = "Test du " + TexteDateEtat(test_->dtCreation) + " à " + TexteHeureCourte(test_->dtCreation);
    if (!sCoach_.empty()) ligne += " - Coach : " + sCoach_;
    lignes.push_back(ligne);
    std::vector<std::string> details;
    // A height or weight of 0 counts as not recorded and is left out, like an empty level or date.
    if (test_->dTaille != 0) details.push_back("Taille : " + TexteNombre(test_->dTaille) + " cm");
    if (test_->dPoids != 0) details.push_back("Poids : " + TexteNombre(test_->dPoids) + " kg");
    if (!test_->sNiveau.empty()) details.push_back("Niveau : " + test_->sNiveau);
    if (!test_->dtExpiration.EstVide()) details.push_back("Prochain test : " + TexteDateEtat(test_->dtExpiration));
    std::string detail;
    // The separator goes in only once something precedes it, so any subset of details joins
    // without a stray dash.
    for (const std::string& d : details) detail += (detail.empty() ? "" : " - ") + d;
    if (!detail.empty()) lignes.push_back(detail);
  }
  AjouterEnTete(etat, NomCentre(), TITRE, lignes);

  const std::vector<TColonneEtat> colonnes{{"Paramètre", 257},
                                           {"Valeur", 90, Alignement::Droite},
                                           {"Unité", 70},
                                           {"Normes", 170, Alignement::Centre},
                                           {"Appréciation", 130}};
  // A long analysis runs over pages: its column captions head each of them.
  AjouterEnTeteTableau(etat, TypeBande::EnteteColonnes, colonnes);
  for (std::size_t i = 0; i < mesures_.size(); ++i) {
    const TEnr_MesureTest& m = mesures_[i];
    AjouterLigneTableau(etat, colonnes, {m.sParametre, TexteNombre(m.dValeur), m.sUnite, Normes(m), Appreciation(m)},
                        i % 2 == 1);
  }
  if (mesures_.empty()) AjouterParagraphe(etat, test_ ? "Aucune mesure pour ce test." : "Test introuvable.", true);
  AjouterPiedDePage(etat, TITRE);
  return {std::move(etat)};
}

}  // namespace valdrix
