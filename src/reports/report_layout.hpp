#pragma once
// The model of a printed document, as a report form builds it before any page exists: a page
// format in screen pixels at a resolution, and bands of positioned items. Coordinates are
// pixels of that screen, relative to the band's top-left corner inside the margins; font sizes
// are points, as on screen.
//
//   TEtat etat;
//   etat.Ajouter(TypeBande::EntetePage, 40).Texte({0, 0, 700, 20}, "Centre", {.dTaille = 14, .bGras = true});
//   for (const auto& ligne : lignes) etat.Ajouter(TypeBande::Detail, 18).Texte({0, 0, 400, 18}, ligne.sLibelle);
//   etat.Ajouter(TypeBande::PiedPage, 20).Texte({0, 0, 200, 20}, TextePage(), {}).variable = Variable::NumeroPage;
//
// Title, page header, column header and page footer bands frame every page (the title the first
// one only); the other bands flow in the order they were added, breaking pages where they no
// longer fit above the footer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace valdrix {

using Couleur = std::uint32_t;  // 0xRRGGBB
inline constexpr Couleur NOIR = 0x000000;
inline constexpr Couleur BLANC = 0xFFFFFF;

struct TRect {
  double x = 0;
  double y = 0;
  double largeur = 0;
  double hauteur = 0;
};

enum class Alignement { Gauche, Centre, Droite };

// What a text shows after its own text once the pages are known.
enum class Variable { Aucune, NumeroPage, NombrePages };

struct TPolice {
  // "Arial", "Times New Roman" and "Courier New" are drawn with the metric-compatible Liberation
  // faces; any other family goes to the font configuration as it is.
  std::string sFamille = "Arial";
  double dTaille = 10;  // points
  bool bGras = false;
  bool bItalique = false;
  Couleur couleur = NOIR;
};

// A text drawn inside its box and clipped to it.
struct TTexte {
  TRect rect;
  std::string sTexte;
  TPolice police;
  Alignement alignement = Alignement::Gauche;
  bool bCentreVertical = false;
  bool bRetourLigne = true;  // wrapped at the box's width (a word too long is cut); else one line
  bool bAgrandir = false;    // the box, and its band, grow to the height of the wrapped text
  Variable variable = Variable::Aucune;
  std::optional<Couleur> fond;
};

struct TTrait {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double dEpaisseur = 1;
  Couleur couleur = NOIR;
};

// A framed and/or tinted rectangle.
struct TCadre {
  TRect rect;
  std::optional<Couleur> trait = NOIR;
  std::optional<Couleur> fond;
  double dEpaisseur = 1;
  bool bEtirer = false;  // follows its band when a text makes the band grow (table cells)
};

// A JPEG or PNG picture scaled into its box, centred when it keeps its proportions. Shared bytes:
// a logo printed on every page is held once.
struct TImage {
  TRect rect;
  std::shared_ptr<const std::string> octets;
  bool bProportions = true;
};

using TElement = std::variant<TTexte, TTrait, TCadre, TImage>;

enum class TypeBande { Titre, EntetePage, EnteteColonnes, EnteteGroupe, Detail, PiedGroupe, Resume, PiedPage };

struct TBande {
  TypeBande type = TypeBande::Detail;
  double dHauteur = 0;
  std::optional<Couleur> fond;     // tints the band across the printable width
  bool bSaufDernierePage = false;  // page footers only: left off the report's last page
  bool bNouvellePage = false;      // flowing bands only: starts a new page
  std::vector<TElement> lstElements;

  TTexte& Texte(TRect rect, std::string sTexte, TPolice police = {},
                Alignement alignement = Alignement::Gauche);
  TTrait& Trait(double x1, double y1, double x2, double y2, double dEpaisseur = 1);
  TCadre& Cadre(TRect rect, std::optional<Couleur> fond = std::nullopt);
  TImage& Image(TRect rect, std::shared_ptr<const std::string> octets);
};

// A4 portrait at 96 pixels per inch with 10 mm margins by default.
struct TFormatPage {
  double dLargeur = 793;
  double dHauteur = 1123;
  double dDpi = 96;
  double dMargeHaut = 38;
  double dMargeBas = 38;
  double dMargeGauche = 38;
  double dMargeDroite = 38;

  double LargeurUtile() const { return dLargeur - dMargeGauche - dMargeDroite; }
};

// PDF points of a length in screen pixels at `dDpi`, rounded to the nearest whole point.
int PointsPDF(double dPixels, double dDpi);

struct TEtat {
  std::string sTitre;  // the PDF's title
  TFormatPage format;
  std::vector<TBande> lstBandes;

  TBande& Ajouter(TypeBande type, double dHauteur);
  // A copy of `modele` appended: the detail band repeated for one more row.
  TBande& Ajouter(const TBande& modele);
};

// Reports printed one after the other as one sequence of pages, numbered throughout.
struct TEtatComposite {
  std::vector<TEtat> lstEtats;
};

}  // namespace valdrix
