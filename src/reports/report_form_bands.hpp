#pragma once
// The bands the members' documents share, so that a test, an assessment and a diet cure look
// alike: the heading with the centre and the member, section captions, tables whose rows are
// tinted one in two, free paragraphs; and how their numbers and dates are written.
//
//   const std::vector<TColonneEtat> colonnes{{"Paramètre", 300}, {"Valeur", 100, Alignement::Droite}};
//   AjouterEnTete(etat, NomCentre(), "Test", {"MARTIN Léa"});
//   AjouterEnTeteTableau(etat, TypeBande::EnteteColonnes, colonnes);
//   for (std::size_t i = 0; i < lignes.size(); ++i) AjouterLigneTableau(etat, colonnes, lignes[i], i % 2 == 1);

#include "base/date_time.hpp"
#include "reports/report_layout.hpp"

#include <optional>
#include <string>
#include <vector>

namespace valdrix {

struct TColonneEtat {
  std::string sLibelle;
  double dLargeur = 0;  // pixels
  Alignement alignement = Alignement::Gauche;
};

// The title band of the first page: the centre's name, the title, and the lines under it.
void AjouterEnTete(TEtat& etat, const std::string& sCentre, const std::string& sTitre,
                   const std::vector<std::string>& lstLignes);
// A caption over what follows, kept on the page of its first row.
void AjouterSection(TEtat& etat, const std::string& sLibelle);
// The captions of a table's columns: `type` EnteteColonnes repeats them on every page of the
// report, EnteteGroupe prints them once, where they stand.
void AjouterEnTeteTableau(TEtat& etat, TypeBande type, const std::vector<TColonneEtat>& colonnes);
// One row of a table, one text per column (missing texts are blank).
void AjouterLigneTableau(TEtat& etat, const std::vector<TColonneEtat>& colonnes,
                         const std::vector<std::string>& lstValeurs, bool bTeinte, bool bGras = false);
// A paragraph wrapped at the printable width, the band growing with it.
void AjouterParagraphe(TEtat& etat, const std::string& sTexte, bool bItalique = false);

// "61,4": at most `iDecimales` decimals, trailing zeros dropped, a decimal comma.
std::string TexteNombre(double dValeur, int iDecimales = 2);
// The same, blank for 0: a value nobody measured.
std::string TexteMesure(double dValeur, int iDecimales = 2);
// "dd/mm/yyyy", blank for no date.
std::string TexteDateEtat(DateHeure date);
// Whole years from `naissance` to `le`; nullopt without a birth date.
std::optional<int> AgeLe(DateHeure naissance, DateHeure le);
// "MARTIN Léa, né(e) le 12/04/1990 (33 ans)": the member line of the headings, aged on `le`.
std::string LigneMembre(const std::string& sNom, DateHeure naissance, DateHeure le);

}  // namespace valdrix
