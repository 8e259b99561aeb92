#pragma once
// Reading back written PDF files with poppler's tools, as a person checking them would.

#include <filesystem>
#include <string>
#include <vector>

namespace valdrix::test {

struct TaillePage {
  int largeur = 0;
  int hauteur = 0;
  friend bool operator==(const TaillePage&, const TaillePage&) = default;
};

struct InfoPDF {
  bool bLisible = false;  // pdfinfo read it without an error
  int iPages = 0;
  std::vector<TaillePage> tailles;  // of each page, in points
  std::string sTitre;
};

// Runs a shell command line; its standard output, and its exit status in `statut`.
std::string SortieCommande(const std::string& commande, int* statut = nullptr);

InfoPDF LireInfoPDF(const std::filesystem::path& fichier);
// The text of the document (or of page `page` only), in reading order with layout kept.
std::string TextePDF(const std::filesystem::path& fichier, int page = 0);
// pdffonts' table.
std::string PolicesPDF(const std::filesystem::path& fichier);

// Page `page` rasterised in grey at `dpi`.
struct ImageGrise {
  int largeur = 0;
  int hauteur = 0;
  std::vector<unsigned char> pixels;  // 0 black .. 255 white, row after row
  unsigned char operator()(int x, int y) const { return pixels[static_cast<std::size_t>(y * largeur + x)]; }
};
ImageGrise RasteriserPage(const std::filesystem::path& fichier, int page, int dpi);

}  // namespace valdrix::test

namespace valdrix::test {

// A word of a page as pdftotext places it, in points from the page's top-left corner.
struct MotPDF {
  std::string texte;
  double xMin = 0;
  double yMin = 0;
  double xMax = 0;
  double yMax = 0;
};
std::vector<MotPDF> MotsPDF(const std::filesystem::path& fichier, int page);

}  // namespace valdrix::test
