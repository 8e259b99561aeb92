/*
 * Lays out the printed report of one member's assessment: body measurements, weight and energy
 * figures, the split of calories by nutrient and by meal, then the coach's notes. Lire must run
 * first: it fills the assessment and the coach's name, which Preparer then reads without touching
 * the database. If no assessment was found, the member stays empty and Preparer returns a page
 * that says so.
 */
#include "reports/etat_bilan.hpp"

#include "reports/report_form_bands.hpp"

#include <cmath>
#include <utility>

namespace valdrix {
namespace {

constexpr const char* TITRE = "Bilan";

// The label is a borrowed pointer, which suits the string literals used here; text built at run
// time would have to outlive the list.
struct Valeur {
  const char* sLibelle;
  double dValeur;
};

// "18 %": a part of the whole, blank when there is no whole.
std::string Part(double dValeur, double dTotal) {
  // A zero part is blank too, but a tiny one is not: 1 out of 1000 is 0.1 and rounds to 0. As an
  // ordinary case, 50 out of 275 is 18.18, shown as 18.
  if (dTotal <= 0 || dValeur == 0) return {};
  return TexteNombre(std::round(dValeur * 100 / dTotal), 0) + " %";
}

void AjouterRepartition(TEtat& etat, const std::string& sSection, const std::string& sLibelle,
                        const std::vector<Valeur>& valeurs) {
  double total = 0;
  // The total has to be known before the first row is written, since each row shows its share of
  // it.
  for (const Valeur& v : valeurs) total += v.dValeur;
  const std::vector<TColonneEtat> colonnes{
      {sLibelle, 300}, {"kcal/jour", 120, Alignement::Droite}, {"Part", 120, Alignement::Droite}};
  AjouterSection(etat, sSection);
  AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, colonnes);
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    AjouterLigneTableau(etat, colonnes, {valeurs[i].sLibelle, TexteMesure(valeurs[i].dValeur, 0), Part(valeurs[i].dValeur, total)},
                        i % 2 == 1);
  }
  // The 100 % is written as such, not summed from the rows, which are rounded one by one: three
  // equal parts show 33 each and add up to 99.
  AjouterLigneTableau(etat, colonnes, {"Total", TexteMesure(total, 0), total > 0 ? "100 %" : ""}, false, true);
}

}  // namespace

TfrmEtat_Bilan::TfrmEtat_Bilan() : TFormulaireEtat({.sNom = "TfrmEtat_Bilan", .bLigneExigee = false}) {}

void TfrmEtat_Bilan::Lire(soci::session& sql, std::int64_t id) {
  std::vector<TEnr_Bilan> bilans = LireBilan(sql, id);
  if (bilans.empty()) return;
  bilan_ = std::move(bilans.front());
  // Reads the employee from bilan_, because the list's first element has just been moved from.
  sCoach_ = NomEmploye(sql, bilan_->idEmploye);
}

std::vector<TEtat> TfrmEtat_Bilan::Preparer() {
  TEtat etat;
  etat.sTitre = TITRE;
  std::vector<std::string> lignes;
  if (bilan_) {
    lignes.push_back(LigneMembre(bilan_->sNom, bilan_->dtNaissance, bilan_->dtCreation));
    std::string ligne = "Bilan du " + TexteDateEtat(bilan_->dtCreation);
    if (!sCoach_.empty()) ligne += " - Coach : " + sCoach_;
    if (!bilan_->dtExpiration.EstVide()) ligne += " - Prochain bilan : " + TexteDateEtat(bilan_->dtExpiration);
    lignes.push_back(ligne);
  }
  // The page header comes before the test for a missing assessment, so both outcomes carry it;
  // without an assessment it has no member lines.
  AjouterEnTete(etat, NomCentre(), TITRE, lignes);
  if (!bilan_) {
    AjouterParagraphe(etat, "Bilan introuvable.", true);
    AjouterPiedDePage(etat, TITRE);
    return {std::move(etat)};
  }
  // Valid from here on only because the empty case has returned above.
  const TEnr_Bilan& b = *bilan_;

  const std::vector<TColonneEtat> mensurations{
      {"Mensuration", 300}, {"Valeur", 120, Alignement::Droite}, {"Unité", 100}};
  AjouterSection(etat, "Mensurations");
  AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, mensurations);
  const std::vector<Valeur> tours{{"Taille", b.dTaille},   {"Hanches", b.dHanches},     {"Thorax", b.dThorax},
                                  {"Avant-bras", b.dAvantBras}, {"Tour de bras", b.dTourBras}, {"Ventre", b.dVentre},
                                  {"Cuisse", b.dCuisse},   {"Mollet", b.dMollet}};
  for (std::size_t i = 0; i < tours.size(); ++i) {
    AjouterLigneTableau(etat, mensurations, {tours[i].sLibelle, TexteMesure(tours[i].dValeur, 1), "cm"}, i % 2 == 1);
  }

  const std::vector<TColonneEtat> energie{{"", 300},
                                          {"Actuel", 120, Alignement::Droite},
                                          {"Idéal", 120, Alignement::Droite},
                                          {"Unité", 100}};
  AjouterSection(etat, "Poids et dépense énergétique");
  AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, energie);
  // Each row gives four cells to match the columns of `energie`; the body mass index and the
  // activity level have no ideal value, so that cell is an empty string.
  const std::vector<std::vector<std::string>> lignesEnergie{
      {"Poids", TexteMesure(b.dPoids, 1), TexteMesure(b.dPoidsIdeal, 1), "kg"},
      {"Indice de masse corporelle", TexteMesure(b.dImc, 1), "", "kg/m²"},
      {"Niveau d'activité physique (NAP)", TexteMesure(b.dNap, 2), "", ""},
      {"Métabolisme de base", TexteMesure(b.dBasal, 0), TexteMesure(b.dBasalIdeal, 0), "kcal/jour"},
      {"Dépense liée à l'activité", TexteMesure(b.dActivite, 0), TexteMesure(b.dActiviteIdeal, 0), "kcal/jour"},
      {"Apport calorique", TexteMesure(b.dCalories, 0), TexteMesure(b.dCaloriesIdeal, 0), "kcal/jour"}};
  for (std::size_t i = 0; i < lignesEnergie.size(); ++i) {
    AjouterLigneTableau(etat, energie, lignesEnergie[i], i % 2 == 1);
  }

  AjouterRepartition(etat, "Répartition des nutriments", "Nutriment",
                     {{"Protéines", b.dProteines}, {"Glucides", b.dGlucides}, {"Lipides", b.dLipides}});
  AjouterRepartition(etat, "Répartition des repas", "Repas",
                     {{"Petit-déjeuner", b.dPetitDejeuner},
                      {"Déjeuner", b.dDejeuner},
                      {"Dîner", b.dDiner},
                      {"Collation", b.dCollation}});

  if (!b.sNotes.empty()) {
    AjouterSection(etat, "Notes du coach");
    AjouterParagraphe(etat, b.sNotes);
  }
  AjouterPiedDePage(etat, TITRE);
  return {std::move(etat)};
}

}  // namespace valdrix
