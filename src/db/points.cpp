/*
 * Writes a client's loyalty points to CLIENTS_POINT, debits as negative amounts, and spreads a
 * debit over the client's usable credits through rows in CLIENTS_POINT_CONSOMME. The remainder of
 * a credit is not stored: it is its CPT_POINT plus the sum of its consumption rows, which are
 * negative. The forms that take a session run the SQL; the others wrap them in a TOperation and
 * call Valider last. A debit draws its key first, since the debit row and its consumption rows
 * share it.
 */
#include "db/points.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

#include <cstdlib>
#include <vector>

namespace valdrix {
namespace {

// Counted in characters, not bytes: Couper lets an accented letter count as one.
constexpr std::size_t LONGUEUR_LIBELLE = 50;

// The first characters of a label, never cutting a character in two.
std::string Couper(const std::string& texte, std::size_t caracteres) {
  // The lead byte of a UTF-8 sequence gives its length. Cutting "Été" to 2 characters reads 0xC3
  // (2 bytes) then "t" (1 byte), so i ends at 3 and the result is "Ét".
  std::size_t i = 0;
  for (std::size_t n = 0; i < texte.size() && n < caracteres; ++n) {
    const auto c = static_cast<unsigned char>(texte[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  // A last sequence that is cut short can carry i past the end, hence the bound.
  return texte.substr(0, std::min(i, texte.size()));
}

// A usable credit: its CPT_ID and the points not yet consumed.
struct Credit {
  long long id = 0;
  long long reste = 0;
};

}  // namespace

// Both delays come from the category and count in days from dtDate, so the validity includes the
// activation delay: with 2 and 30, the credit starts at day +2 and expires at day +30, not +32.
void Point_Ajouter(soci::session& sql, int NbPoint, int iCodeCentre, std::int64_t IDCAP,
                   std::int64_t idCLI, std::int64_t IDOPE, std::int64_t IDACT, DateHeure dtDate,
                   const std::string& Libelle) {
  int activation = 0;
  int validite = 0;
  long long cap = IDCAP;
  soci::indicator indA = soci::i_null;
  soci::indicator indV = soci::i_null;
  sql << "SELECT CAP_ACTIVATION, CAP_VALIDITE FROM CATEGORIE_POINT WHERE CAP_ID = :cap",
      soci::use(cap, "cap"), soci::into(activation, indA), soci::into(validite, indV);
  // A delay that was not read as a real value, such as a NULL column, counts as 0 days.
  if (indA != soci::i_ok) activation = 0;
  if (indV != soci::i_ok) validite = 0;

  std::tm date = TmDepuisDate(dtDate);
  std::tm expiration = TmDepuisDate(DateHeure(dtDate.Jours() + validite));
  std::tm debut = TmDepuisDate(DateHeure(dtDate.Jours() + activation));
  // soci::use keeps references to its arguments, so the values need named variables that live
  // until the statement has run.
  long long cli = idCLI, ope = IDOPE, act = IDACT;
  int points = NbPoint, centre = iCodeCentre;
  std::string libelle = Couper(Libelle, LONGUEUR_LIBELLE);
  sql << "INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_DATE, CPT_POINT, CPT_IDCAP, "
         "CPT_IDOPE, CPT_EXPIRATION, CPT_ACTIVATION, CPT_LIBELLE, CPT_IDACT, "
         "CPT_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :cli, :dat, :pts, :cap, "
         ":ope, :exp, :act_date, :lib, :act, :ctr)",
      soci::use(cli, "cli"), soci::use(date, "dat"), soci::use(points, "pts"),
      soci::use(cap, "cap"), soci::use(ope, "ope"), soci::use(expiration, "exp"),
      soci::use(debut, "act_date"), soci::use(libelle, "lib"), soci::use(act, "act"),
      soci::use(centre, "ctr");
}

// The commit is reached only if the insert succeeded. The caller gets no sign of a failure other
// than the log entry.
void Point_Ajouter(int NbPoint, int iCodeCentre, std::int64_t IDCAP, std::int64_t idCLI,
                   std::int64_t IDOPE, std::int64_t IDACT, DateHeure dtDate,
                   const std::string& Libelle) {
  try {
    TOperation op(ModeTransaction::Ecriture);
    Point_Ajouter(op.sql(), NbPoint, iCodeCentre, IDCAP, idCLI, IDOPE, IDACT, dtDate, Libelle);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TdmInterface.Point_Ajouter: ") + e.what());
  }
}

void Point_Enlever(soci::session& sql, int NbPoint, std::int64_t IDCAP, std::int64_t idCLI,
                   std::int64_t IDOPE, int iIndiceCentre) {
  const auto& centres = ListeCentre();
  // An index outside the list of centres is recorded as centre code 0 instead of stopping the
  // debit.
  int codeCentre = iIndiceCentre >= 0 && static_cast<std::size_t>(iIndiceCentre) < centres.size()
                       ? centres[static_cast<std::size_t>(iIndiceCentre)].CodeCentre
                       : 0;
  // Either sign of NbPoint makes a debit: 30 and -30 both give -30. From here on, n is the part of
  // the debit still to be covered, and it rises towards 0.
  long long n = -std::llabs(NbPoint);
  long long cap = IDCAP, cli = idCLI, ope = IDOPE;

  // The debit's key is drawn inside the operation, so a failure leaves no row behind.
  long long debit = 0;
  sql << "SELECT NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE", soci::into(debit);
  std::string libelle = Couper(Traductions()[2971], LONGUEUR_LIBELLE);
  // Must run before the loop below, while n still holds the whole amount of the debit.
  sql << "INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_POINT, CPT_IDCAP, CPT_IDOPE, "
         "CPT_LIBELLE, CPT_CREATION_IDCTR) VALUES (:id, :cli, :pts, :cap, :ope, :lib, :ctr)",
      soci::use(debit, "id"), soci::use(cli, "cli"), soci::use(n, "pts"), soci::use(cap, "cap"),
      soci::use(ope, "ope"), soci::use(libelle, "lib"), soci::use(codeCentre, "ctr");

  // The activation keeps the time of the sale: compared by day, a credit earned at 18:00 is
  // usable that same evening (a delay of 0 days means at once), while the expiry still ends
  // the credit at the start of its day.
  std::vector<Credit> credits;
  {
    // The LEFT JOIN keeps credits that have never been drawn on. The order by expiry makes the
    // loop below use up the credits that lapse soonest first.
    soci::rowset<soci::row> lignes = (sql.prepare
        << "SELECT CPT_ID, CPT_POINT, SUM(CPC_POINT) AS TOTAL FROM CLIENTS_POINT "
           "LEFT JOIN CLIENTS_POINT_CONSOMME ON (CPC_IDCPT_CREDIT = CPT_ID) "
           "WHERE (CAST(CPT_ACTIVATION AS DATE) <= CURRENT_DATE) AND (CPT_EXPIRATION > CURRENT_DATE) "
           "AND (CPT_IDCAP = :cap) AND (CPT_IDCLI = :cli) AND (CPT_POINT > 0) "
           "GROUP BY CPT_ID, CPT_POINT, CPT_EXPIRATION ORDER BY CPT_EXPIRATION",
        soci::use(cap, "cap"), soci::use(cli, "cli"));
    // The rows are copied out and the rowset ends with this block, before the inserts run on the
    // same session.
    for (const soci::row& r : lignes) {
      credits.push_back({EntierColonne(r, "CPT_ID"),
                         EntierColonne(r, "CPT_POINT") + EntierColonne(r, "TOTAL")});
    }
  }

  long long credit = 0;
  long long part = 0;
  // Prepared once and run for each credit used: it reads credit and part by reference, so the loop
  // sets them before each execute.
  soci::statement consommer = (sql.prepare
      << "INSERT INTO CLIENTS_POINT_CONSOMME (CPC_ID, CPC_IDCPT_CREDIT, CPC_IDCPT_DEBIT, "
         "CPC_POINT, CPC_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :credit, :debit, "
         ":pts, :ctr)",
      soci::use(credit, "credit"), soci::use(debit, "debit"), soci::use(part, "pts"),
      soci::use(codeCentre, "ctr"));
  // A debit of 50 over credits with 30 and 40 left writes -30 on the first (n goes from -50 to
  // -20), then -20 on the second, which keeps 20. If the credits run out first, the rest has no
  // consumption row, while the debit row keeps its full amount.
  for (const Credit& c : credits) {
    if (n == 0) break;
    // A credit already used up would only add a row of 0 points.
    if (c.reste == 0) continue;
    credit = c.id;
    if (c.reste < -n) {
      part = -c.reste;
      n += c.reste;
    } else {
      part = n;
      n = 0;
    }
    consommer.execute(true);
  }
}

// The debit row and its consumption rows share one operation, and a single Valider commits them
// together.
void Point_Enlever(int NbPoint, std::int64_t IDCAP, std::int64_t idCLI, std::int64_t IDOPE,
                   int iIndiceCentre) {
  try {
    TOperation op(ModeTransaction::Ecriture);
    Point_Enlever(op.sql(), NbPoint, IDCAP, idCLI, IDOPE, iIndiceCentre);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TdmInterface.Point_Enlever: ") + e.what());
  }
}

}  // namespace valdrix
