/*
 * Runs poppler's command-line programs through a shell and turns what they print into values the
 * tests can compare. The readers build a command line, quote the path with Cite and pass it to
 * SortieCommande, which gathers the whole output; regular expressions then pick out page counts,
 * sizes or words. RasteriserPage differs in that its picture comes back through a file beside the
 * PDF. Only LireInfoPDF looks at the exit status.
 */
#include "pdf_tools.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace valdrix::test {
namespace {

std::string Cite(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace

std::string SortieCommande(const std::string& commande, int* statut) {
  std::FILE* tube = ::popen(commande.c_str(), "r");
  if (!tube) throw std::runtime_error("popen: " + commande);
  std::string sortie;
  std::array<char, 4096> tampon;
  std::size_t n;
  while ((n = std::fread(tampon.data(), 1, tampon.size(), tube)) > 0) sortie.append(tampon.data(), n);
  // The pipe has been read to its end by now, so the child is not left blocked on a full pipe
  // while pclose waits for it. A child that exits with 3 gives 3, one killed by a signal gives -1.
  const int s = ::pclose(tube);
  if (statut) *statut = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return sortie;
}

InfoPDF LireInfoPDF(const std::filesystem::path& fichier) {
  InfoPDF info;
  int statut = -1;
  // The page range makes pdfinfo print one numbered size line for each page; without it there is a
  // single "Page size:" line, which the pattern below does not match.
  const std::string texte = SortieCommande("pdfinfo -f 1 -l 100000 " + Cite(fichier) + " 2>/dev/null", &statut);
  info.bLisible = statut == 0;
  std::istringstream lignes(texte);
  const std::regex pages(R"(^Pages:\s+(\d+))");
  // Sizes are rounded to the nearest point when stored: an A4 page of 595.276 x 841.89 becomes 595
  // x 842.
  const std::regex taille(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)");
  const std::regex titre(R"(^Title:\s+(.*)$)");
  std::smatch m;
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (std::regex_search(ligne, m, pages)) info.iPages = std::stoi(m[1]);
    else if (std::regex_search(ligne, m, taille))
      info.tailles.push_back({static_cast<int>(std::stod(m[1]) + 0.5), static_cast<int>(std::stod(m[2]) + 0.5)});
    else if (std::regex_search(ligne, m, titre)) info.sTitre = m[1];
  }
  return info;
}

std::string TextePDF(const std::filesystem::path& fichier, int page) {
  const std::string pages = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return SortieCommande("pdftotext -layout" + pages + " " + Cite(fichier) + " - 2>/dev/null");
}

std::string PolicesPDF(const std::filesystem::path& fichier) {
  return SortieCommande("pdffonts " + Cite(fichier) + " 2>/dev/null");
}

std::vector<MotPDF> MotsPDF(const std::filesystem::path& fichier, int page) {
  const std::string p = std::to_string(page);
  const std::string html =
      SortieCommande("pdftotext -bbox -f " + p + " -l " + p + " " + Cite(fichier) + " - 2>/dev/null");
  // The re delimiter is needed because the pattern itself contains )" and would end a plain raw
  // string.
  const std::regex mot(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<MotPDF> mots;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), mot); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    mots.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return mots;
}

ImageGrise RasteriserPage(const std::filesystem::path& fichier, int page, int dpi) {
  const std::filesystem::path racine = fichier.parent_path() / ("page" + std::to_string(page));
  const std::string p = std::to_string(page);
  // With -singlefile the output is named after the root alone, page2.pgm for page 2, with no
  // number added by pdftoppm.
  SortieCommande("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + p + " -l " + p + " " +
                 Cite(fichier) + " " + Cite(racine));
  std::ifstream entree(racine.string() + ".pgm", std::ios::binary);
  std::string magique;
  int maximum = 0;
  ImageGrise image;
  entree >> magique >> image.largeur >> image.hauteur >> maximum;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // dark pixels whose value happens to be that of a space or newline.
  entree.get();
  if (magique != "P5" || maximum != 255) throw std::runtime_error("pdftoppm: no grey image of page " + p);
  image.pixels.resize(static_cast<std::size_t>(image.largeur) * static_cast<std::size_t>(image.hauteur));
  entree.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return image;
}

}  // namespace valdrix::test
