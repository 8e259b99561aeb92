// What the engine makes of a document, read back from the PDF file with poppler's tools: pages
// and their sizes, texts, fonts, page breaks and footers, growing and clipped texts, pictures.

#include "pdf_tools.hpp"
#include "pictures.hpp"
#include "reports/print_output.hpp"
#include "sample_documents.hpp"
#include "support/database_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace valdrix {
namespace {

using test::InfoPDF;
using test::LireInfoPDF;
using test::MotPDF;
using test::MotsPDF;
using test::TextePDF;

int Occurrences(const std::string& texte, const std::string& mot) {
  int n = 0;
  for (std::size_t p = texte.find(mot); p != std::string::npos; p = texte.find(mot, p + 1)) ++n;
  return n;
}

std::vector<MotPDF> Mots(const std::vector<MotPDF>& mots, std::string_view texte) {
  std::vector<MotPDF> trouves;
  std::copy_if(mots.begin(), mots.end(), std::back_inserter(trouves), [&](const MotPDF& m) { return m.texte == texte; });
  return trouves;
}

class DocumentPDF : public test::SuiteBase {
 protected:
  std::filesystem::path Fichier(const std::string& nom) const { return Temp() / nom; }
};

TEST_F(DocumentPDF, InvoiceOfManyLinesBreaksPagesWithoutLosingARow) {
  const TEtat etat = test::DocumentFacture(120, test::JpegEssai(320, 160));
  const auto fichier = Fichier("facture.pdf");
  ASSERT_TRUE(ImprimerPDF_Etat(&etat, fichier.string()));

  const InfoPDF info = LireInfoPDF(fichier);
  ASSERT_TRUE(info.bLisible);
  ASSERT_GE(info.iPages, 3);
  EXPECT_EQ(info.tailles, std::vector<test::TaillePage>(static_cast<std::size_t>(info.iPages), {595, 842}));
  EXPECT_EQ(info.sTitre, "Facture FA-2026-000123");

  std::string tout;
  for (int page = 1; page <= info.iPages; ++page) {
    const std::string texte = TextePDF(fichier, page);
    tout += texte;
    EXPECT_NE(texte.find("Page: " + std::to_string(page)), std::string::npos) << page;
    // The footer asked "on every page but the last".
    EXPECT_EQ(Occurrences(texte, test::TEXTE_SUITE), page < info.iPages ? 1 : 0) << page;
    // The column header is repeated, the title only on the first page.
    EXPECT_EQ(Occurrences(texte, "Montant TTC"), 1) << page;
    EXPECT_EQ(Occurrences(texte, "Facture FA-2026-000123"), page == 1 ? 1 : 0) << page;

    // Rows stay above the footer, in the page.
    const std::vector<MotPDF> mots = MotsPDF(fichier, page);
    const std::vector<MotPDF> pied = Mots(mots, "Page:");
    ASSERT_EQ(pied.size(), 1u) << page;
    EXPECT_LT(pied[0].yMax, 842 - 28 + 1) << page;  // 38 px bottom margin = 28.5 pt
    for (const MotPDF& m : Mots(mots, "Article")) EXPECT_LT(m.yMax, pied[0].yMin - 10) << page;
  }
  for (int n = 1; n <= 120; ++n) EXPECT_EQ(Occurrences(tout, test::LibelleLigne(n)), 1) << n;
  EXPECT_NE(tout.find("Récapitulatif TVA"), std::string::npos);
  EXPECT_NE(tout.find("Banque Populaire"), std::string::npos);
  EXPECT_NE(tout.find("Madame Léa MARTIN"), std::string::npos);

  // "Arial" is Liberation Sans, in its regular, bold and italic faces; every font is embedded.
  const std::string polices = test::PolicesPDF(fichier);
  for (const char* face : {"+LiberationSans ", "+LiberationSans-Bold ", "+LiberationSans-Italic "}) {
    EXPECT_NE(polices.find(face), std::string::npos) << face << polices;
  }
  std::istringstream lignes(polices);
  int nombre = 0;
  for (std::string ligne; std::getline(lignes, ligne);) {
    std::istringstream mots(ligne);
    const std::vector<std::string> colonnes{std::istream_iterator<std::string>(mots), {}};
    if (colonnes.size() < 6 || colonnes[0] == "name" || colonnes[0].starts_with("---")) continue;
    ++nombre;
    EXPECT_EQ(colonnes[colonnes.size() - 5], "yes") << ligne;  // emb, sub, uni, object, generation
  }
  EXPECT_GE(nombre, 3);
}

TEST_F(DocumentPDF, EachPageTakesItsOwnSizeInPoints) {
  struct Cas {
    double largeur, hauteur, dpi;
    test::TaillePage points;
  };
  const std::vector<Cas> cas = {
      {793, 1123, 96, {595, 842}},   // A4 on a common screen
      {992, 1403, 120, {595, 842}},  // A4 on a large-font screen
      {793, 1123, 120, {476, 674}},  // the same pixels at 120 dpi: smaller paper
      {1123, 793, 96, {842, 595}},   // landscape
      {397, 561, 96, {298, 421}},    // A6, 297.75 and 420.75 rounded
  };
  TEtatComposite composite;
  for (const Cas& c : cas) {
    EXPECT_EQ(PointsPDF(c.largeur, c.dpi), c.points.largeur);
    EXPECT_EQ(PointsPDF(c.hauteur, c.dpi), c.points.hauteur);
    TEtat& etat = composite.lstEtats.emplace_back();
    etat.format = {.dLargeur = c.largeur, .dHauteur = c.hauteur, .dDpi = c.dpi};
    etat.Ajouter(TypeBande::Detail, 20).Texte({0, 0, 200, 20}, "Format " + std::to_string(c.points.largeur));
  }
  const auto fichier = Fichier("formats.pdf");
  ASSERT_TRUE(ImprimerPDF_EtatComposite(&composite, fichier.string()));
  const InfoPDF info = LireInfoPDF(fichier);
  ASSERT_EQ(info.iPages, static_cast<int>(cas.size()));
  for (std::size_t i = 0; i < cas.size(); ++i) EXPECT_EQ(info.tailles[i], cas[i].points) << i;
}

// A text is clipped to its box: a word far too long for it, wrapped or on one line, leaves
// every pixel outside the box white.
TEST_F(DocumentPDF, TextNeverSpillsOutOfItsBox) {
  const std::string mot(300, 'W');
  for (const bool bRetourLigne : {true, false}) {
    TEtat etat;
    TBande& b = etat.Ajouter(TypeBande::Detail, 200);
    TTexte& t = b.Texte({62, 62, 200, 20}, mot, {.dTaille = 14, .bGras = true});
    t.bRetourLigne = bRetourLigne;
    const auto fichier = Fichier(bRetourLigne ? "coupe.pdf" : "ligne.pdf");
    ASSERT_TRUE(ImprimerPDF_Etat(&etat, fichier.string()));

    // 72 dpi: one pixel per point; the box is at 100..300 x 100..120 px, 75..225 x 75..90 pt.
    const test::ImageGrise image = test::RasteriserPage(fichier, 1, 72);
    int dedans = 0;
    int dehors = 0;
    for (int y = 0; y < image.hauteur; ++y) {
      for (int x = 0; x < image.largeur; ++x) {
        if (image(x, y) > 128) continue;
        if (x >= 74 && x <= 226 && y >= 74 && y <= 91) ++dedans;
        else ++dehors;
      }
    }
    EXPECT_GT(dedans, 500) << bRetourLigne;
    EXPECT_EQ(dehors, 0) << bRetourLigne;
  }
}

// A growing text pushes its band, and so the next band, down; frames that follow the band
// stretch with it.
TEST_F(DocumentPDF, GrowingTextMakesItsBandTaller) {
  TEtat etat;
  TBande& b = etat.Ajouter(TypeBande::Detail, 20);
  b.Cadre({0, 0, 200, 20}).bEtirer = true;
  std::string long_;
  for (int i = 0; i < 30; ++i) long_ += "mot" + std::to_string(i) + " ";
  b.Texte({4, 2, 192, 16}, long_).bAgrandir = true;
  etat.Ajouter(TypeBande::Detail, 20).Texte({0, 0, 200, 20}, "Suivante");
  const auto fichier = Fichier("grandit.pdf");
  ASSERT_TRUE(ImprimerPDF_Etat(&etat, fichier.string()));

  const std::vector<MotPDF> mots = MotsPDF(fichier, 1);
  const std::vector<MotPDF> dernier = Mots(mots, "mot29");
  const std::vector<MotPDF> suivante = Mots(mots, "Suivante");
  ASSERT_EQ(dernier.size(), 1u);
  ASSERT_EQ(suivante.size(), 1u);
  EXPECT_GT(dernier[0].yMin, 28.5 + 30);  // several lines below the band's top
  EXPECT_GE(suivante[0].yMin, dernier[0].yMax);

  // The frame's left edge (x = 38 px, 28.5 pt) runs alongside the last line.
  const test::ImageGrise image = test::RasteriserPage(fichier, 1, 72);
  EXPECT_LT(image(28, static_cast<int>(dernier[0].yMax) - 1), 128);
}

// JPEG and PNG pictures fill their box keeping their proportions, centred: a picture twice as
// wide as high in a square box leaves bands above and below it white.
TEST_F(DocumentPDF, PicturesAreScaledIntoTheirBox) {
  struct Cas {
    const char* nom;
    std::shared_ptr<const std::string> octets;
  };
  for (const Cas& c : {Cas{"jpeg", test::JpegEssai(320, 160)}, Cas{"png", test::PngEssai(320, 160)}}) {
    TEtat etat;
    etat.Ajouter(TypeBande::Detail, 300).Image({62, 62, 200, 200}, c.octets);
    const auto fichier = Fichier(std::string(c.nom) + ".pdf");
    ASSERT_TRUE(ImprimerPDF_Etat(&etat, fichier.string())) << c.nom;
    // The box is 75..225 pt both ways; the picture 150 x 75 pt from y = 112.5.
    const test::ImageGrise image = test::RasteriserPage(fichier, 1, 72);
    int peint = 0;
    int horsImage = 0;
    for (int y = 0; y < image.hauteur; ++y) {
      for (int x = 0; x < image.largeur; ++x) {
        if (image(x, y) >= 250) continue;
        const bool dansImage = x >= 75 && x < 225 && y >= 113 && y < 187;
        const bool presDuBord = x >= 73 && x <= 227 && y >= 110 && y <= 190;  // smoothed edges
        if (dansImage) ++peint;
        else if (!presDuBord) ++horsImage;
      }
    }
    EXPECT_GT(peint, 150 * 74 * 9 / 10) << c.nom;
    EXPECT_EQ(horsImage, 0) << c.nom;
  }
}

}  // namespace
}  // namespace valdrix
