/*
 * Turns a member's assessments into one report with two tables, body measurements and energy. Lire
 * fills the list, and Preparer then reads it without touching the database. Both tables go through
 * AjouterComparaison, which takes a list of column descriptions, so the tables differ only in the
 * fields they name. The first and last elements of the list give the period in the heading and the
 * ends of the change row, so the list has to stay in date order.
 */
#include "reports/etat_bilan_comparatif.hpp"

#include "reports/report_form_bands.hpp"

namespace valdrix {
namespace {

constexpr const char* TITRE = "Comparatif des bilans";

// A column of a comparison table: its caption, width, decimals and the value it shows.
struct ColonneBilan {
  const char* sLibelle;
  double dLargeur;
  int iDecimales;
  // A pointer to member lets one loop read whichever field the column stands for.
  double TEnr_Bilan::*valeur;
};

// "+1,5", "-1,6", "=" : the change from the first assessment to the last.
std::string Ecart(double dEcart, int iDecimales) {
  const std::string texte = TexteNombre(dEcart, iDecimales);
  // The test is on the formatted text, so a change that formats as "0" at this precision prints as
  // "=" instead of a signed zero.
  if (texte == "0") return "=";
  return dEcart > 0 ? "+" + texte : texte;
}

void AjouterComparaison(TEtat& etat, const std::string& sSection, const std::vector<TEnr_Bilan>& bilans,
                        const std::vector<ColonneBilan>& colonnesBilan) {
  // The date column is added here, so the caller's widths come on top of its 80: the first table
  // adds up to 706, the second to 620.
  std::vector<TColonneEtat> colonnes{{"Date", 80}};
  for (const ColonneBilan& c : colonnesBilan) colonnes.push_back({c.sLibelle, c.dLargeur, Alignement::Droite});
  AjouterSection(etat, sSection);
  AjouterEnTeteTableau(etat, TypeBande::EnteteGroupe, colonnes);
  for (std::size_t i = 0; i < bilans.size(); ++i) {
    std::vector<std::string> valeurs{TexteDateEtat(bilans[i].dtCreation)};
    for (const ColonneBilan& c : colonnesBilan) valeurs.push_back(TexteMesure(bilans[i].*c.valeur, c.iDecimales));
    AjouterLigneTableau(etat, colonnes, valeurs, i % 2 == 1);
  }
  // One assessment has nothing to be compared with, and on an empty list front() and back() would
  // be undefined.
  if (bilans.size() < 2) return;
  std::vector<std::string> ecarts{"Évolution"};
  for (const ColonneBilan& c : colonnesBilan) {
    // Only the two ends count, whatever lies between: weights of 82, 85 and 80.5 give -1.5. An end
    // at 0 is taken as missing and leaves an empty text, which keeps the later cells under their
    // own captions.
    const double premier = bilans.front().*c.valeur;
    const double dernier = bilans.back().*c.valeur;
    // A value missing at either end has no change to show.
    ecarts.push_back(premier == 0 || dernier == 0 ? std::string() : Ecart(dernier - premier, c.iDecimales));
  }
  AjouterLigneTableau(etat, colonnes, ecarts, false, true);
}

}  // namespace

TfrmEtat_BilanComparatif::TfrmEtat_BilanComparatif()
    : TFormulaireEtat({.sNom = "TfrmEtat_BilanComparatif", .bLigneExigee = false}) {}

void TfrmEtat_BilanComparatif::Lire(soci::session& sql, std::int64_t id) { bilans_ = LireBilansMembre(sql, id); }

std::vector<TEtat> TfrmEtat_BilanComparatif::Preparer() {
  TEtat etat;
  etat.sTitre = TITRE;
  std::vector<std::string> lignes;
  if (!bilans_.empty()) {
    const TEnr_Bilan& premier = bilans_.front();
    lignes.push_back(LigneMembre(premier.sNom, premier.dtNaissance, DateImpression()));
    lignes.push_back(std::to_string(bilans_.size()) + (bilans_.size() > 1 ? " bilans" : " bilan") + " du " +
                     TexteDateEtat(premier.dtCreation) + " au " + TexteDateEtat(bilans_.back().dtCreation));
  }
  AjouterEnTete(etat, NomCentre(), TITRE, lignes);
  // An empty list still gives a complete page with heading, message and footer.
  if (bilans_.empty()) {
    AjouterParagraphe(etat, "Aucun bilan enregistré.", true);
    AjouterPiedDePage(etat, TITRE);
    return {std::move(etat)};
  }
  AjouterComparaison(etat, "Poids et mensurations (cm)", bilans_,
                     {{"Poids (kg)", 70, 1, &TEnr_Bilan::dPoids},
                      {"IMC", 50, 1, &TEnr_Bilan::dImc},
                      {"Taille", 60, 1, &TEnr_Bilan::dTaille},
                      {"Hanches", 66, 1, &TEnr_Bilan::dHanches},
                      {"Thorax", 60, 1, &TEnr_Bilan::dThorax},
                      {"Avant-bras", 78, 1, &TEnr_Bilan::dAvantBras},
                      {"Bras", 56, 1, &TEnr_Bilan::dTourBras},
                      {"Ventre", 62, 1, &TEnr_Bilan::dVentre},
                      {"Cuisse", 62, 1, &TEnr_Bilan::dCuisse},
                      {"Mollet", 62, 1, &TEnr_Bilan::dMollet}});
  AjouterComparaison(etat, "Énergie (kcal/jour)", bilans_,
                     {{"NAP", 55, 2, &TEnr_Bilan::dNap},
                      {"Métab. base", 85, 0, &TEnr_Bilan::dBasal},
                      {"Activité", 80, 0, &TEnr_Bilan::dActivite},
                      {"Apport", 80, 0, &TEnr_Bilan::dCalories},
                      {"Protéines", 80, 0, &TEnr_Bilan::dProteines},
                      {"Glucides", 80, 0, &TEnr_Bilan::dGlucides},
                      {"Lipides", 80, 0, &TEnr_Bilan::dLipides}});
  AjouterPiedDePage(etat, TITRE);
  return {std::move(etat)};
}

}  // namespace valdrix
