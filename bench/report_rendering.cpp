// How long the server takes to turn a prepared document into a PDF file: laying out the pages,
// drawing them with their fonts and pictures, writing and putting the file in place. No
// database: the documents are built in memory as the report forms build theirs.
//
//   report_rendering [count] [folder]      (default 100 renderings of each, in $TMPDIR or /tmp)
//
// The two files stay in `folder` when one is given, to be looked at.
// Prints, for a one-page fitness test and an invoice of 40 lines, the median and the 95th
// percentile in milliseconds, the file size, and the process's peak resident memory at the end.

#include "pictures.hpp"
#include "reports/print_output.hpp"
#include "sample_documents.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace valdrix;

void Mesurer(const char* nom, const TEtat& etat, int nombre, const std::filesystem::path& fichier) {
  std::vector<double> durees;
  durees.reserve(static_cast<std::size_t>(nombre));
  for (int i = 0; i < nombre; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    if (!ImprimerPDF_Etat(&etat, fichier.string())) {
      std::fprintf(stderr, "report_rendering: %s not written (see the error log)\n", nom);
      std::exit(1);
    }
    durees.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
  }
  std::sort(durees.begin(), durees.end());
  const auto rang = [&](double q) { return durees[static_cast<std::size_t>(q * static_cast<double>(durees.size() - 1))]; };
  std::printf("%-26s %4d renderings: median %6.2f ms, 95th percentile %6.2f ms, %7ju bytes\n", nom, nombre,
              rang(0.5), rang(0.95), static_cast<std::uintmax_t>(std::filesystem::file_size(fichier)));
  std::printf("RESULTAT\tPDF %s: median\t%.2f\t-\tms\t-\n", nom, rang(0.5));
}

}  // namespace

int main(int argc, char** argv) {
  const int nombre = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path dossier = argc > 2 ? argv[2] : (tmp ? tmp : "/tmp");

  const TEtat test = test::DocumentTest(test::JpegEssai(200, 240));
  const TEtat facture = test::DocumentFacture(40, test::JpegEssai(320, 160));
  Mesurer("fitness test (1 page)", test, nombre, dossier / "report_rendering_test.pdf");
  Mesurer("invoice (40 lines)", facture, nombre, dossier / "report_rendering_facture.pdf");

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory %ld KiB\n", usage.ru_maxrss);
  if (argc <= 2) {
    std::filesystem::remove(dossier / "report_rendering_test.pdf");
    std::filesystem::remove(dossier / "report_rendering_facture.pdf");
  }
  return 0;
}
