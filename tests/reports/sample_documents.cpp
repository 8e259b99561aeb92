/*
 * Builds two fixed reports in memory, an invoice of any number of lines and a fitness test, by
 * adding bands to a TEtat in printing order: title, body, summaries, then page footers. Each
 * amount and date is a constant or follows from the line number, so the same arguments give the
 * same document. Cellules, Recapitulatif and PiedsDePage add the repeated parts, and the column
 * table fixes the layout shared by the invoice's headings and its lines. Each band is finished
 * before the next is added, and no reference to one is used after that.
 */
#include "sample_documents.hpp"

#include <cstdio>

namespace valdrix::test {
namespace {

// Used for the invoice's column headings and for the first row of each summary table, which marks
// both as headings.
constexpr Couleur GRIS_ENTETE = 0xD9D9D9;
constexpr Couleur BANDE_PAIRE = 0xFFFFFF;
constexpr Couleur BANDE_IMPAIRE = 0xE8EEF7;

// The widths must keep adding up to the 717 pixels, so widening one column means taking the same
// amount from another. The position in the table counts too: Cellules lets the column at index 1
// grow.
struct Colonne {
  const char* titre;
  double largeur;
  Alignement alignement;
};
// 717 pixels: the printable width of A4 at 96 dpi with 10 mm margins.
constexpr Colonne COLONNES[] = {{"Date", 70, Alignement::Gauche},      {"Libellé", 317, Alignement::Gauche},
                                {"Qté", 50, Alignement::Droite},       {"P.U. TTC", 80, Alignement::Droite},
                                {"Remise", 60, Alignement::Droite},    {"Montant TTC", 100, Alignement::Droite},
                                {"TVA", 40, Alignement::Centre}};

// Works on whole cents to avoid rounding: 1625 gives "16,25" and 5 gives "0,05", where the
// two-digit format keeps the zero.
std::string Montant(long centimes) {
  char texte[32];
  std::snprintf(texte, sizeof texte, "%ld,%02ld", centimes / 100, centimes % 100);
  return texte;
}

// One row of framed cells; texts are inset so that they never touch the frames.
void Cellules(TBande& bande, const std::vector<std::string>& textes, bool bGras, bool bAgrandir) {
  double x = 0;
  // The texts are matched to the columns by position without a check, so a row may have seven at
  // the most, in the order of the table.
  for (std::size_t i = 0; i < textes.size(); ++i) {
    const Colonne& c = COLONNES[i];
    // Each frame is set to stretch, not just the description's, so that the cells of a row stay
    // equally high when its description wraps.
    bande.Cadre({x, 0, c.largeur, bande.dHauteur}).bEtirer = true;
    // All on one baseline, the growing description included: top-aligned at the same inset.
    TTexte& t = bande.Texte({x + 4, 3, c.largeur - 8, bande.dHauteur - 5}, textes[i], {.dTaille = 8, .bGras = bGras},
                            c.alignement);
    // Only the description may grow. The heading row passes false and keeps its height.
    t.bAgrandir = bAgrandir && i == 1;
    x += c.largeur;
  }
}

// Two footer bands: the notice that the document continues, left out on the last page, and the
// line with the page number, present on each page.
void PiedsDePage(TEtat& etat, const std::string& sTitre) {
  const double largeur = etat.format.LargeurUtile();
  TBande& suite = etat.Ajouter(TypeBande::PiedPage, 18);
  suite.bSaufDernierePage = true;
  suite.Texte({0, 2, largeur, 14}, TEXTE_SUITE, {.dTaille = 8, .bItalique = true}, Alignement::Droite);
  TBande& pied = etat.Ajouter(TypeBande::PiedPage, 22);
  pied.Trait(0, 2, largeur, 2, 0.5);
  // The text is only the label; the number comes from the variable, because it is not known until
  // the pages are laid out.
  pied.Texte({0, 6, 120, 16}, "Page: ", {.dTaille = 8}).variable = Variable::NumeroPage;
  // The printing time is written out as text rather than read from the clock, so the output does
  // not change from one run to the next.
  pied.Texte({120, 6, largeur - 120, 16}, "Club Valdrix - " + sTitre + " - 14/12/2026 10:30", {.dTaille = 8},
             Alignement::Droite);
}

// The first row of lignes is the table's heading. largeurs needs a width for each cell of the
// longest row, as it is indexed without a check.
void Recapitulatif(TEtat& etat, const char* titre, const std::vector<std::vector<std::string>>& lignes,
                   const std::vector<double>& largeurs) {
  TBande& entete = etat.Ajouter(TypeBande::Resume, 34);
  // Starting at 12 in a band of 34 leaves a gap between this table and whatever precedes it.
  entete.Texte({0, 12, 300, 18}, titre, {.dTaille = 10, .bGras = true});
  for (std::size_t n = 0; n < lignes.size(); ++n) {
    TBande& b = etat.Ajouter(TypeBande::Resume, 18);
    double x = 0;
    for (std::size_t i = 0; i < lignes[n].size(); ++i) {
      // Tinted cells rather than a tinted band: the table is narrower than the page.
      b.Cadre({x, 0, largeurs[i], 18}, n == 0 ? std::optional<Couleur>(GRIS_ENTETE) : std::nullopt);
      // The first column holds names and is set to the left, the others to the right so that
      // amounts line up.
      TTexte& t = b.Texte({x + 4, 2, largeurs[i] - 8, 14}, lignes[n][i], {.dTaille = 8, .bGras = n == 0},
                          i == 0 ? Alignement::Gauche : Alignement::Droite);
      t.bCentreVertical = true;
      x += largeurs[i];
    }
  }
}

}  // namespace

// Three digits keep one label from being found inside another: without them a search for "Article
// 1" would also match "Article 10".
std::string LibelleLigne(int n) {
  char texte[24];
  std::snprintf(texte, sizeof texte, "Article %03d", n);
  return texte;
}

TEtat DocumentFacture(int iLignes, std::shared_ptr<const std::string> logo) {
  TEtat etat;
  etat.sTitre = "Facture FA-2026-000123";
  const double largeur = etat.format.LargeurUtile();

  TBande& titre = etat.Ajouter(TypeBande::Titre, 190);
  titre.Image({0, 0, 160, 80}, std::move(logo));
  titre.Texte({176, 0, 230, 20}, "Club Valdrix Centre", {.dTaille = 13, .bGras = true});
  titre.Texte({176, 24, 230, 16}, "3 avenue du Stade", {.dTaille = 9});
  titre.Texte({176, 40, 230, 16}, "69003 LYON", {.dTaille = 9});
  titre.Texte({176, 56, 230, 16}, "SIRET 123 456 789 00012", {.dTaille = 8, .bItalique = true});
  // Placed from the right edge: on a width of 717 the frame runs from 437 to 717, clear of the
  // centre's texts, which end at 406.
  titre.Cadre({largeur - 280, 0, 280, 92});
  titre.Texte({largeur - 270, 8, 260, 18}, "Madame Léa MARTIN", {.dTaille = 10, .bGras = true});
  titre.Texte({largeur - 270, 30, 260, 16}, "12 rue des Lilas");
  titre.Texte({largeur - 270, 48, 260, 16}, "69006 LYON");
  titre.Texte({0, 112, 420, 26}, "Facture FA-2026-000123", {.dTaille = 16, .bGras = true});
  titre.Texte({0, 142, 420, 18}, "Date : 14/12/2026    Client n° 1000");
  titre.Trait(0, 180, largeur, 180, 1.5);

  TBande& colonnes = etat.Ajouter(TypeBande::EnteteColonnes, 22);
  colonnes.fond = GRIS_ENTETE;
  std::vector<std::string> titres;
  for (const Colonne& c : COLONNES) titres.emplace_back(c.titre);
  // The headings go through the same function as the lines, which is what keeps them above their
  // columns.
  Cellules(colonnes, titres, true, false);

  long total = 0;
  for (int n = 1; n <= iLignes; ++n) {
    TBande ligne;
    ligne.dHauteur = 18;
    ligne.fond = n % 2 == 0 ? BANDE_PAIRE : BANDE_IMPAIRE;
    std::string libelle = LibelleLigne(n);
    if (n % 7 == 0) {
      libelle += " - abonnement annuel avec accès illimité aux cours collectifs, au sauna et au hammam, "
                 "engagement de douze mois prélevés chaque mois";
    }
    const long pu = 1250 + 375L * (n % 11);
    const long remise = n % 5 == 0 ? 200 : 0;
    const long montant = pu * (1 + n % 3) - remise;
    total += montant;
    Cellules(ligne,
             {"14/12/2026", libelle, std::to_string(1 + n % 3), Montant(pu), remise ? Montant(remise) : "",
              Montant(montant), n % 4 == 0 ? "B" : "A"},
             false, true);
    // The band is built on its own and added once complete, after its seven cells are in place.
    etat.Ajouter(ligne);
  }

  TBande& totaux = etat.Ajouter(TypeBande::Resume, 26);
  totaux.Cadre({largeur - 240, 4, 240, 22}, 0xF2F2F2);
  totaux.Texte({largeur - 236, 6, 110, 18}, "Total TTC", {.bGras = true}).bCentreVertical = true;
  totaux.Texte({largeur - 126, 6, 118, 18}, Montant(total), {.bGras = true}, Alignement::Droite).bCentreVertical = true;

  // The VAT rows are fixed shares of the total, not sums by letter. For A, 5/8 before tax and 1/8
  // of tax make 3/4, and 1/8 is 20 % of 5/8: a total of 80000 gives 50000, 10000 and 60000.
  Recapitulatif(etat, "Récapitulatif TVA",
                {{"Taux", "Base HT", "TVA", "Total TTC"},
                 {"A - 20,00 %", Montant(total * 5 / 8), Montant(total / 8), Montant(total * 3 / 4)},
                 {"B - 5,50 %", Montant(total / 5), Montant(total / 90), Montant(total / 5 + total / 90)},
                 {"C - 0,00 %", "0,00", "0,00", "0,00"}},
                {160, 120, 120, 120});
  Recapitulatif(etat, "Règlements",
                {{"Mode", "Banque", "N° chèque", "Date", "Montant"},
                 {"Carte bancaire", "", "", "14/12/2026", Montant(total - 5000)},
                 {"Chèque", "Banque Populaire", "0001234", "14/12/2026", Montant(5000)}},
                {160, 160, 120, 120, 120});
  PiedsDePage(etat, "Facture");
  return etat;
}

TEtat DocumentTest(std::shared_ptr<const std::string> photo) {
  TEtat etat;
  etat.sTitre = "Test de forme";
  const double largeur = etat.format.LargeurUtile();
  TBande& titre = etat.Ajouter(TypeBande::Titre, 130);
  titre.Image({0, 0, 100, 120}, std::move(photo));
  titre.Texte({120, 0, 400, 26}, "Test de forme", {.dTaille = 16, .bGras = true});
  titre.Texte({120, 34, 400, 18}, "MARTIN Léa, née le 12/04/1990");
  titre.Texte({120, 56, 400, 18}, "Coach : Karim DUBOIS - 14/12/2026");
  const char* mesures[] = {"Poids", "Taille", "IMC", "Masse grasse", "Masse maigre", "Eau totale",
                           "Tour de taille", "Tour de hanches", "Fréquence cardiaque", "Tension", "VO2 max",
                           "Souplesse"};
  int n = 0;
  for (const char* mesure : mesures) {
    TBande& b = etat.Ajouter(TypeBande::Detail, 20);
    // The increment happens here, after the parity is taken: the first row is white, and n already
    // counts it when the value below is computed, giving 47,0 for the first and 124,0 for the
    // twelfth.
    b.fond = n++ % 2 ? BANDE_IMPAIRE : BANDE_PAIRE;
    b.Texte({8, 2, 300, 16}, mesure).bCentreVertical = true;
    b.Texte({largeur - 200, 2, 192, 16}, std::to_string(40 + 7 * n) + ",0", {}, Alignement::Droite).bCentreVertical = true;
  }
  PiedsDePage(etat, "Test de forme");
  return etat;
}

}  // namespace valdrix::test
