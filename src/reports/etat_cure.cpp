/*
 * Builds three reports for one diet phase: menus, lists and food equivalences. Lire loads one list
 * for each, then Preparer takes the shared heading lines from the first menu row and hands them to
 * the three builders. The menu rows arrive flat, one per food, and EtatMenus regroups them by day
 * and meal while walking them once. That works only while rows of the same day, and within it of
 * the same meal, are next to each other.
 */
#include "reports/etat_cure.hpp"

#include "reports/report_form_bands.hpp"

namespace valdrix {
namespace {

constexpr const char* TITRE = "Cure diététique";

std::string NomRepas(std::int32_t iRepas) {
  switch (iRepas) {
    case 1: return "Petit-déjeuner";
    case 2: return "Déjeuner";
    case 3: return "Dîner";
    case 4: return "Collation";
    // A meal number outside 1 to 4 still gets a caption: 5 gives "Repas 5".
    default: return "Repas " + std::to_string(iRepas);
  }
}

// Adds up the stored values, not the printed ones, so a total can differ from the sum of the rows
// above it: three foods of 10.04 g each show 10 at one decimal, while their total of 30.12 shows
// 30.1.
struct Apports {
  double dProtides = 0, dGlucides = 0, dLipides = 0, dCalories = 0;
  void Ajouter(const TEnr_MenuPhase& m) {
    dProtides += m.dProtides;
    dGlucides += m.dGlucides;
    dLipides += m.dLipides;
    dCalories += m.dCalories;
  }
};

TEtat NouvelEtat(const std::string& sCentre, const std::string& sSousTitre, const std::vector<std::string>& lstEnTete) {
  TEtat etat;
  // The three reports carry the same title; only the printed heading has the subtitle.
  etat.sTitre = TITRE;
  AjouterEnTete(etat, sCentre, std::string(TITRE) + " - " + sSousTitre, lstEnTete);
  return etat;
}

}  // namespace

TfrmEtat_Cure::TfrmEtat_Cure()
    : TFormulaireEtat({.sNom = "TfrmEtat_Cure", .bLigneExigee = false, .bComposite = true}) {}

void TfrmEtat_Cure::Lire(soci::session& sql, std::int64_t id) {
  menus_ = LireMenusPhase(sql, id);
  listes_ = LireListesPhase(sql, id);
  equivalences_ = LireEquivalencesPhase(sql, id);
}

std::vector<TEtat> TfrmEtat_Cure::Preparer() {
  std::vector<std::string> entete;
  if (!menus_.empty()) {
    // Name, phase and dates are read from the first row alone. Without any row the heading lines
    // stay empty and the reports are still built.
    const TEnr_MenuPhase& phase = menus_.front();
    if (!phase.sNom.empty()) entete.push_back(phase.sNom);
    std::string ligne = phase.sPhase;
    // With a phase text the date follows it, as in "Phase 1 : du ..."; without one the line opens
    // with "Du ...".
    if (!phase.dtDebut.EstVide()) ligne += (ligne.empty() ? "Du " : " : du ") + TexteDateEtat(phase.dtDebut);
    if (!phase.dtFin.EstVide()) ligne += " au " + TexteDateEtat(phase.dtFin);
    if (!ligne.empty()) entete.push_back(ligne);
  }
  std::vector<TEtat> etats;
  etats.push_back(EtatMenus(entete));
  etats.push_back(EtatListes(entete));
  etats.push_back(EtatEquivalences(entete));
  return etats;
}

// Three nested loops share the index i. The outer ones only open a day or a meal; the innermost
// consumes the rows. Rows with (day, meal) of (1,1), (1,1), (1,2), (2,1) give day 1 with two meals
// and its total, then day 2 with one meal. Each inner loop repeats the conditions of the loops
// around it, so a meal 1 ending day 1 doesn't run on into a meal 1 opening day 2.
TEtat TfrmEtat_Cure::EtatMenus(const std::vector<std::string>& lstEnTete) const {
  TEtat etat = NouvelEtat(NomCentre(), "Menus", lstEnTete);
  const std::vector<TColonneEtat> colonnes{{"Aliment", 277},
                                           {"Quantité", 100, Alignement::Droite},
                                           {"Protides (g)", 85, Alignement::Droite},
                                           {"Glucides (g)", 85, Alignement::Droite},
                                           {"Lipides (g)", 85, Alignement::Droite},
                                           {"Calories", 85, Alignement::Droite}};
  auto texteApports = [](const std::string& sLibelle, const Apports& a) {
    return std::vector<std::string>{sLibelle,
                                    "",
                                    TexteNombre(a.dProtides, 1),
                                    TexteNombre(a.dGlucides, 1),
                                    TexteNombre(a.dLipides, 1),
                                    TexteNombre(a.dCalories, 0) + " kcal"};
  };
  bool bMenu = false;
  std::size_t i = 0;
  while (i < menus_.size()) {
    // A phase without menus has only its own row, with no day.
    if (menus_[i].iJour == 0) {
      ++i;
      continue;
    }
    // The captions wait for the first real day, so a phase without menus shows its message and no
    // empty table.
    if (!bMenu) AjouterEnTeteTableau(etat, TypeBande::EnteteColonnes, colonnes);
    bMenu = true;
    const std::int32_t jour = menus_[i].iJour;
    AjouterSection(etat, "Jour " + std::to_string(jour));
    Apports totalJour;
    while (i < menus_.size() && menus_[i].iJour == jour) {
      const std::int32_t repas = menus_[i].iRepas;
      // Written before the foods are looked at, so a meal whose rows have no food still shows its
      // name.
      AjouterLigneTableau(etat, colonnes, {NomRepas(repas)}, false, true);
      // Counts printed foods, not rows: a skipped row doesn't disturb the alternation, which
      // starts afresh with each meal.
      std::size_t rang = 0;
      while (i < menus_.size() && menus_[i].iJour == jour && menus_[i].iRepas == repas) {
        // The index moves on before the test below; advancing it after the continue would loop
        // forever on a row without food.
        const TEnr_MenuPhase& m = menus_[i++];
        if (m.sAliment.empty()) continue;  // a menu without food yet
        totalJour.Ajouter(m);
        const std::string quantite = TexteNombre(m.dQuantite, 1) + (m.sUnite.empty() ? "" : " " + m.sUnite);
        AjouterLigneTableau(etat, colonnes,
                            {"    " + m.sAliment, quantite, TexteNombre(m.dProtides, 1), TexteNombre(m.dGlucides, 1),
                             TexteNombre(m.dLipides, 1), TexteNombre(m.dCalories, 0) + " kcal"},
                            rang++ % 2 == 0);
      }
    }
    AjouterLigneTableau(etat, colonnes, texteApports("Total du jour " + std::to_string(jour), totalJour), false, true);
  }
  // No row at all means the phase wasn't found, whereas a phase without menus still brings its own
  // row.
  if (!bMenu) AjouterParagraphe(etat, menus_.empty() ? "Phase introuvable." : "Aucun menu pour cette phase.", true);
  AjouterPiedDePage(etat, TITRE);
  return etat;
}

TEtat TfrmEtat_Cure::EtatListes(const std::vector<std::string>& lstEnTete) const {
  TEtat etat = NouvelEtat(NomCentre(), "Listes", lstEnTete);
  for (const TEnr_ListePhase& l : listes_) {
    AjouterSection(etat, l.sLibelle);
    AjouterParagraphe(etat, l.sListe);
  }
  if (listes_.empty()) AjouterParagraphe(etat, "Aucune liste pour cette phase.", true);
  AjouterPiedDePage(etat, TITRE);
  return etat;
}

TEtat TfrmEtat_Cure::EtatEquivalences(const std::vector<std::string>& lstEnTete) const {
  TEtat etat = NouvelEtat(NomCentre(), "Équivalences", lstEnTete);
  const std::vector<TColonneEtat> colonnes{{"Aliment choisi", 240},
                                           {"Quantité", 110, Alignement::Droite},
                                           {"Peut être remplacé par", 247},
                                           {"Quantité", 120, Alignement::Droite}};
  if (!equivalences_.empty()) AjouterEnTeteTableau(etat, TypeBande::EnteteColonnes, colonnes);
  for (std::size_t i = 0; i < equivalences_.size(); ++i) {
    const TEnr_EquivalenceAliment& e = equivalences_[i];
    // The quantities are already texts here, so they go in without formatting.
    AjouterLigneTableau(etat, colonnes, {e.sAlimentChoisi, e.sQuantiteChoisie, e.sAlimentEquivalent, e.sQuantiteEquivalente},
                        i % 2 == 1);
  }
  if (equivalences_.empty()) AjouterParagraphe(etat, "Aucune équivalence pour les aliments de cette phase.", true);
  AjouterPiedDePage(etat, TITRE);
  return etat;
}

}  // namespace valdrix
