/*
 * Checks how contract, mandate and invoice numbers are built. The first tests call the formatters
 * directly with a format, a width and a serial and compare whole strings. The later ones go
 * through the Numerotation fixture: they set the format on Centre(), position a Firebird generator
 * and let the Creer functions draw the serial. A generator set to N yields N + 1, which is how the
 * expected numbers are worked out.
 */
#include "db/numbering.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2, 5. timegm reads
// these fields as UTC.
DateHeure Jour(int annee, int mois, int jour) {
  std::tm t{};
  t.tm_year = annee - 1900;
  t.tm_mon = mois - 1;
  t.tm_mday = jour;
  t.tm_hour = 14;
  return DateHeure::DepuisSecondesUnix(timegm(&t));
}

TEST(NumeroContrat, Candidates) {
  struct Cas {
    const char* format;
    int taille;
    const char* nom;
    const char* prenom;
    std::int64_t serie;
    int essai;
    const char* attendu;
  };
  // '*' takes a letter of the first name and '+' one of the last name, at the position given by
  // the attempt: A and R, then n and o. Attempt 4 finds e in Anne but nothing in Roy, so the digit
  // 4 stands in. The first '#' fills the width left by the other characters: 'AB#' in 5 leaves 3,
  // so 123456 is cut to 456. A second '#' adds nothing, and a result stops at 20 characters.
  const Cas cas[] = {
      {"#", 6, "", "", 42, 1, "000042"},
      {"*+#", 8, "Roy", "Anne", 57, 1, "AR000057"},
      {"*+#", 8, "Roy", "Anne", 57, 2, "no000057"},
      {"*+#", 8, "Roy", "Anne", 57, 4, "e4000057"},
      {"*+#", 8, "Roy", "Anne", 57, 5, "55000057"},
      {"AB#", 5, "", "", 123456, 1, "AB456"},
      {"AB#", 5, "", "", 123456, 7, "AB456"},
      {"ABCDE#", 5, "", "", 9, 1, "ABCDE"},
      {"#-#", 7, "", "", 12, 1, "000012-"},
      {"*+", 0, "Éric", "Hélène", 0, 2, "ér"},
      {"##########", 30, "", "", 1, 1, "00000000000000000000"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(CandidatNumeroContrat(c.format, c.taille, c.nom, c.prenom, c.serie, c.essai), c.attendu)
        << c.format << " attempt " << c.essai;
  }
}

// A placeholder is replaced at each occurrence, in capitals only. An empty format falls back to
// MDT followed by the id.
TEST(NumeroMandat, FormatOrDefault) {
  EXPECT_EQ(FormaterNumeroMandat("RUM-%CODE%-%ID%", 12, 3456), "RUM-12-3456");
  EXPECT_EQ(FormaterNumeroMandat("%ID%/%ID%-%code%", 12, 7), "7/7-%code%");
  EXPECT_EQ(FormaterNumeroMandat("", 12, 3456), "MDT3456");
}

// Here '!' is the two-digit year, '@' the four-digit one, '*' the month and '+' the day. '!*+-#'
// in 12 leaves five places, so the serial is 00815, and the whole is then cut to 10 characters:
// 240305-008.
TEST(NumeroFacture, Formats) {
  EXPECT_EQ(FormaterNumeroFacture("!+#", 8, Jour(2024, 5, 5), 815), "24050815");
  EXPECT_EQ(FormaterNumeroFacture("!*+-#", 12, Jour(2024, 3, 5), 815), "240305-008");
  EXPECT_EQ(FormaterNumeroFacture("F@#", 8, Jour(2024, 3, 5), 815), "F2024815");
  EXPECT_EQ(FormaterNumeroFacture("F@#", 7, Jour(2024, 3, 5), 815), "F202415");
  EXPECT_EQ(FormaterNumeroFacture("#", 3, Jour(2024, 3, 5), 123456), "456");
  EXPECT_EQ(FormaterNumeroFacture("", 6, Jour(2024, 3, 5), 1), "");
}

}  // namespace
}  // namespace valdrix

#include "support/operations_fixture.hpp"

#include <set>
#include <thread>

namespace valdrix {
namespace {

class Numerotation : public test::SuiteOperations {
 protected:
  // An increment of 0 reads the generator without advancing it.
  long long ValeurGenerateur(const char* nom) {
    return Valeur<long long>(std::string("SELECT GEN_ID(") + nom + ", 0) FROM RDB$DATABASE");
  }
};

TEST_F(Numerotation, IdentifiersComeFromTheGenerator) {
  const std::int64_t a = GetIDGenerique();
  const std::int64_t b = GetIDGenerique();
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
}

// Generators stand outside transactions, so a serial drawn for nothing would leave a gap in the
// numbering.
TEST_F(Numerotation, NoFormatNoNumberAndNoSerialDrawn) {
  const long long avant = ValeurGenerateur("IDNUMCONTRAT");
  EXPECT_EQ(CreerNumeroContrat("Roy", "Anne", 0), "");
  EXPECT_EQ(CreerNumeroContrat("Roy", "Anne", 7), "");  // no such centre
  EXPECT_EQ(ValeurGenerateur("IDNUMCONTRAT"), avant);
}

TEST_F(Numerotation, TakenContractNumbersMoveToTheNextAttempt) {
  Centre().CON_Format = "*+#";
  Centre().CON_Taille = 8;
  // The next serial is 57. Attempts 1 to 3 give AR, no and ny, all stored here, so the fourth is
  // returned.
  Base().Executer({"SET GENERATOR IDNUMCONTRAT TO 56",
                   "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_NUMCONTRAT) VALUES (-1, 'AR000057')",
                   "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_NUMCONTRAT) VALUES (-2, 'no000057')",
                   "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_NUMCONTRAT) VALUES (-3, 'ny000057')"});
  EXPECT_EQ(CreerNumeroContrat("Roy", "Anne", 0), "e4000057");

  // A plain serial is never tested, even when taken.
  Centre().CON_Format = "#";
  Centre().CON_Taille = 6;
  Base().Executer({"SET GENERATOR IDNUMCONTRAT TO 41",
                   "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_NUMCONTRAT) VALUES (-4, '000042')"});
  EXPECT_EQ(CreerNumeroContrat("", "", 0), "000042");

  // All nine taken: the ninth stands.
  Centre().CON_Format = "X#";
  // With no name letter in the format, each attempt builds the same X007.
  Centre().CON_Taille = 4;
  Base().Executer({"SET GENERATOR IDNUMCONTRAT TO 6",
                   "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_NUMCONTRAT) VALUES (-5, 'X007')"});
  EXPECT_EQ(CreerNumeroContrat("", "", 0), "X007");
}

TEST_F(Numerotation, MandateAndInvoiceNumbersOfTheCentre) {
  Centre().sFormatRUM = "RUM-%CODE%-%ID%";
  EXPECT_EQ(CreerNumeroMandat(3456, 0), "RUM-1001-3456");
  Centre().Fact_Num = "F#";
  Centre().Fact_Taille = 6;
  Base().Executer({"SET GENERATOR IDFACTURE TO 814"});
  EXPECT_EQ(CreerNumeroFacture(DateHeure::Maintenant(), 0), "F00815");
}

TEST_F(Numerotation, AFailedSerialReadIsLoggedAndCountsAsZero) {
  Centre().Fact_Num = "F#";
  Centre().Fact_Taille = 4;
  Centre().CON_Format = "#";
  Centre().CON_Taille = 4;
  // With the definition removed and closed, no serial can be read. The invoice still prints serial
  // 0 in its three free places, while the contract number comes back empty.
  DefinirDefinitionBrenk(nullptr)->Fermer();
  EXPECT_EQ(GetIDGenerique(), 0);
  EXPECT_EQ(CreerNumeroFacture(DateHeure::Maintenant(), 0), "F000");
  EXPECT_EQ(CreerNumeroContrat("", "", 0), "");
  const std::string journal = JournalErreurs();
  for (const char* routine : {"TdmInterface.GetIDGenerique: ", "TdmInterface.CreerNumeroFacture: ",
                              "TdmInterface.CreerNumeroContrat: "}) {
    EXPECT_NE(journal.find(routine), std::string::npos) << routine << journal;
  }
}

TEST_F(Numerotation, ConcurrentThreadsNeverGetTheSameNumber) {
  // The prefixes C and F keep the two series apart in the set below, as a contract and an invoice
  // may draw the same serial. Ten places leave nine digits, so no serial here is cut into a
  // duplicate.
  Centre().CON_Format = "C#";
  Centre().CON_Taille = 10;
  Centre().Fact_Num = "F#";
  Centre().Fact_Taille = 10;
  constexpr int THREADS = 8;
  constexpr int PAR_THREAD = 1000;
  // Sized before the threads start: each one appends only to its own inner vector, so no lock is
  // needed.
  std::vector<std::vector<std::string>> numeros(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < PAR_THREAD; ++i) {
        numeros[t].push_back(CreerNumeroContrat("", "", 0));
        numeros[t].push_back(CreerNumeroFacture(DateHeure::Maintenant(), 0));
      }
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> tous;
  for (const auto& liste : numeros) {
    for (const auto& n : liste) {
      EXPECT_FALSE(n.empty());
      tous.insert(n);
    }
  }
  EXPECT_EQ(tous.size(), static_cast<std::size_t>(2 * THREADS * PAR_THREAD));
}

}  // namespace
}  // namespace valdrix
