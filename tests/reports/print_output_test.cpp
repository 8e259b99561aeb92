// The output routines: what they refuse, composites, replacing a file whole, failures that keep
// the previous file, and renderings of one file from many threads at once.

#include "pdf_tools.hpp"
#include "pictures.hpp"
#include "reports/print_output.hpp"
#include "sample_documents.hpp"
#include "support/database_fixture.hpp"
#include "support/test_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

namespace valdrix {
namespace {

using test::DossierTest;
using test::LireInfoPDF;

// Gives each test a documents folder of its own below the temporary one. Tests write there through
// Fichier and compare Contenu with the exact list of names expected, so a stray file fails them as
// surely as a missing one.
class SortieImpression : public test::SuiteBase {
 protected:
  std::filesystem::path Fichier(const std::string& nom) const { return Temp() / "documents" / nom; }
  void SetUp() override {
    SuiteBase::SetUp();
    std::filesystem::create_directories(Temp() / "documents");
  }
  // The files of the documents' folder: no temporary file may stay behind.
  std::vector<std::string> Contenu() const {
    std::vector<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(Temp() / "documents")) noms.push_back(e.path().filename());
    // directory_iterator promises no order, and the tests compare whole lists.
    std::sort(noms.begin(), noms.end());
    return noms;
  }
  static TEtat Simple(const std::string& texte) {
    TEtat etat;
    etat.Ajouter(TypeBande::Detail, 20).Texte({0, 0, 300, 20}, texte);
    return etat;
  }
};

// A null document or an empty path is a refusal, not a failure: the answer is false, but the
// folder and the error log both stay empty. Real failures, tested further down, do leave a line in
// the log.
TEST_F(SortieImpression, NothingToPrintOrNowhereToWriteAnswersFalseSilently) {
  const TEtat etat = Simple("x");
  const TEtatComposite composite{{Simple("x")}};
  const std::string chemin = Fichier("a.pdf").string();
  EXPECT_FALSE(ImprimerPDF_Etat(nullptr, chemin));
  EXPECT_FALSE(ImprimerPDF_Etat(&etat, ""));
  EXPECT_FALSE(ImprimerPDF_EtatComposite(nullptr, chemin));
  EXPECT_FALSE(ImprimerPDF_EtatComposite(&composite, ""));
  EXPECT_FALSE(ImprimerDirect_Etat(nullptr, 1));
  EXPECT_FALSE(ImprimerDirect_EtatComposite(nullptr, 1));
  EXPECT_TRUE(Contenu().empty());
  EXPECT_EQ(JournalErreurs(), "");
}

// The documents are valid here, so false comes from printing itself and, unlike the refusals
// above, is logged under the name of the routine called.
TEST_F(SortieImpression, PrintingIsUnsupportedOnAServer) {
  const TEtat etat = Simple("x");
  const TEtatComposite composite{{Simple("x")}};
  EXPECT_FALSE(ImprimerDirect_Etat(&etat, 1));
  EXPECT_FALSE(ImprimerDirect_EtatComposite(&composite, 0));
  const std::string journal = JournalErreurs();
  EXPECT_NE(journal.find(">>ImprimerDirect_Etat: unsupported\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(">>ImprimerDirect_EtatComposite: unsupported\r\n"), std::string::npos) << journal;
}

TEST_F(SortieImpression, CompositeIsOnePageSequenceNumberedThroughout) {
  const auto logo = test::JpegEssai(320, 160);
  const TEtat facture = test::DocumentFacture(60, logo);
  const TEtat essai = test::DocumentTest(test::PngEssai(100, 120));
  ASSERT_TRUE(ImprimerPDF_Etat(&facture, Fichier("facture.pdf").string()));
  ASSERT_TRUE(ImprimerPDF_Etat(&essai, Fichier("test.pdf").string()));
  const int pagesFacture = LireInfoPDF(Fichier("facture.pdf")).iPages;
  const int pagesTest = LireInfoPDF(Fichier("test.pdf")).iPages;
  // Two pages at least, because the page before the invoice's last is read below; with a single
  // page that number would be 0, which TextePDF takes as the whole document.
  ASSERT_GE(pagesFacture, 2);
  ASSERT_EQ(pagesTest, 1);

  const TEtatComposite composite{{facture, essai}};
  const auto fichier = Fichier("composite.pdf");
  ASSERT_TRUE(ImprimerPDF_EtatComposite(&composite, fichier.string()));
  // The expected numbers come from the reports printed alone. If the invoice takes 2 pages, the
  // composite has 3, and the test report, alone on the last one, must show "Page: 3" rather than
  // start again at 1.
  const int total = pagesFacture + pagesTest;
  EXPECT_EQ(LireInfoPDF(fichier).iPages, total);
  const std::string derniere = test::TextePDF(fichier, total);
  EXPECT_NE(derniere.find("Test de forme"), std::string::npos);
  EXPECT_NE(derniere.find("Page: " + std::to_string(total)), std::string::npos) << derniere;
  // Each report keeps its own last page: the invoice's ends without "Suite page suivante".
  EXPECT_EQ(test::TextePDF(fichier, pagesFacture).find(test::TEXTE_SUITE), std::string::npos);
  EXPECT_NE(test::TextePDF(fichier, pagesFacture - 1).find(test::TEXTE_SUITE), std::string::npos);
}

// A PDF holds at least one page: an empty composite writes one blank A4 page, over an older file.
TEST_F(SortieImpression, EmptyCompositeStillSavesADocument) {
  const auto fichier = Fichier("vide.pdf");
  // These few bytes are not a PDF, so the checks below can pass only if the file was really
  // replaced.
  std::ofstream(fichier) << "ancien";
  const TEtatComposite vide;
  ASSERT_TRUE(ImprimerPDF_EtatComposite(&vide, fichier.string()));
  const test::InfoPDF info = LireInfoPDF(fichier);
  EXPECT_TRUE(info.bLisible);
  EXPECT_EQ(info.iPages, 1);
  EXPECT_EQ(info.tailles, (std::vector<test::TaillePage>{{595, 842}}));
  EXPECT_EQ(Contenu(), std::vector<std::string>{"vide.pdf"});
}

// Rendering or writing fails: false, the routine's line in the error log, the previous file as
// it was, no temporary file left.
TEST_F(SortieImpression, FailureKeepsThePreviousFile) {
  const auto fichier = Fichier("garde.pdf");
  const TEtat bon = Simple("Premier");
  ASSERT_TRUE(ImprimerPDF_Etat(&bon, fichier.string()));
  // The bytes of the good file are the reference: after each failure the file must match them
  // exactly, not merely still open.
  const std::string avant = DossierTest::Lire(fichier);

  TEtat mauvais = Simple("Second");
  mauvais.Ajouter(TypeBande::Detail, 50).Image({0, 0, 50, 50}, std::make_shared<const std::string>("ceci n'est pas une image"));
  TEtat jpegAbime = Simple("Second");
  std::string tronque = *test::JpegEssai(64, 64);
  // Twenty bytes keep the JPEG signature but no picture data, so the file is recognised as a JPEG
  // and fails in decoding. The log line expected for it says "image JPEG", where the unknown
  // format gives only "image".
  tronque.resize(20);
  jpegAbime.Ajouter(TypeBande::Detail, 50).Image({0, 0, 50, 50}, std::make_shared<const std::string>(tronque));

  // One way of failing: a label for the messages, the call to make, and the text its log line must
  // contain. The calls capture the documents by reference, so they must run while those are still
  // in scope.
  struct Cas {
    const char* nom;
    std::function<bool()> imprimer;
    const char* ligne;
  };
  const std::vector<Cas> cas = {
      {"unknown picture", [&] { return ImprimerPDF_Etat(&mauvais, fichier.string()); }, ">>ImprimerPDF_Etat: image"},
      {"cut JPEG", [&] { return ImprimerPDF_Etat(&jpegAbime, fichier.string()); }, ">>ImprimerPDF_Etat: image JPEG"},
      {"composite", [&] {
         // The good report comes first and the bad one second: one picture that cannot be drawn
         // fails the whole composite, and the report before it is not saved alone.
         const TEtatComposite c{{bon, mauvais}};
         return ImprimerPDF_EtatComposite(&c, fichier.string());
       }, ">>ImprimerPDF_EtatComposite: image"},
      {"missing folder", [&] { return ImprimerPDF_Etat(&bon, (Temp() / "absent" / "garde.pdf").string()); },
       ">>ImprimerPDF_Etat: "},
  };
  for (const Cas& c : cas) {
    EXPECT_FALSE(c.imprimer()) << c.nom;
    EXPECT_EQ(DossierTest::Lire(fichier), avant) << c.nom;
    EXPECT_NE(JournalErreurs().find(c.ligne), std::string::npos) << c.nom << "\n" << JournalErreurs();
    EXPECT_EQ(Contenu(), std::vector<std::string>{"garde.pdf"}) << c.nom;
  }
}

// Eight threads render one document twenty times each to the same file while a reader keeps
// opening it: every read finds a whole PDF, and only the file is left.
TEST_F(SortieImpression, ConcurrentRenderingsOfOneFileLeaveItWhole) {
  const auto fichier = Fichier("commun.pdf");
  const TEtat etat = test::DocumentFacture(40, test::JpegEssai(320, 160));
  // The file has to exist before the reader starts, or its first reads could find nothing and
  // count as partial.
  ASSERT_TRUE(ImprimerPDF_Etat(&etat, fichier.string()));

  std::atomic<bool> fini{false};
  std::atomic<int> lectures{0};
  std::atomic<int> partielles{0};
  std::thread lecteur([&] {
    while (!fini) {
      const std::string octets = DossierTest::Lire(fichier);
      ++lectures;
      // The end marker must begin within the last 8 bytes, which leaves up to 3 for line endings
      // after its 5 characters. The header test comes first and rejects an empty read; for one of
      // 5 to 7 bytes the subtraction wraps round, find gives npos, and the read counts as partial.
      if (!octets.starts_with("%PDF-") || octets.find("%%EOF", octets.size() - 8) == std::string::npos) ++partielles;
    }
  });
  std::atomic<int> reussies{0};
  std::vector<std::thread> ecrivains;
  for (int t = 0; t < 8; ++t) {
    // The eight threads share one const document and one path, so both the rendering and the
    // replacing of the file run side by side.
    ecrivains.emplace_back([&] {
      for (int i = 0; i < 20; ++i) reussies += ImprimerPDF_Etat(&etat, fichier.string()) ? 1 : 0;
    });
  }
  for (auto& e : ecrivains) e.join();
  // Set only once the writers have ended, so that the reader covers the whole time of writing.
  // Joining it before the checks makes the counters final.
  fini = true;
  lecteur.join();

  // 8 threads x 20 renderings: losing a race to another writer is no excuse for answering false.
  EXPECT_EQ(reussies, 160);
  // Without at least one read, the zero partial reads checked next would prove nothing.
  EXPECT_GT(lectures, 0);
  EXPECT_EQ(partielles, 0);
  EXPECT_TRUE(LireInfoPDF(fichier).bLisible);
  EXPECT_EQ(Contenu(), std::vector<std::string>{"commun.pdf"});
  EXPECT_EQ(JournalErreurs(), "");
}

}  // namespace
}  // namespace valdrix
