/*
 * Runs the queries behind the history lists and copies each row into a plain record, with the
 * database doing the sorting and the cut to `nombre` rows.
 */
#include "webspace/web_history_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {

std::vector<TEnr_TestHistorique> LireTestsHistorique(soci::session& sql, std::int64_t idClient, std::int32_t nombre) {
  // soci::use keeps a reference, so this local must live until the rowset has been read to its
  // end.
  const long long client = idClient;
  std::vector<TEnr_TestHistorique> tests;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST (:nombre) CTE_ID, CTE_CREATION, CTE_EXPIRATION FROM CLIENTS_TEST "
                      "WHERE (CTE_IDCLI = :client) ORDER BY CTE_CREATION DESC",
       soci::use(nombre, "nombre"), soci::use(client, "client"));
  for (const soci::row& r : lignes) {
    tests.push_back({EntierColonne(r, "CTE_ID"), DateColonne(r, "CTE_CREATION"), DateColonne(r, "CTE_EXPIRATION")});
  }
  return tests;
}

std::vector<TEnr_BilanHistorique> LireBilansHistorique(soci::session& sql, std::int64_t idClient,
                                                       std::int32_t nombre) {
  const long long client = idClient;
  std::vector<TEnr_BilanHistorique> bilans;
  // The inner join drops assessments whose CBL_IDEMP matches no employee, and does so before FIRST
  // counts: of 12 assessments with 2 such rows, a limit of 10 still returns 10.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST (:nombre) CBL_ID, CBL_CREATION, CBL_EXPIRATION, CBL_NOTES FROM CLIENTS_BILAN "
                      "INNER JOIN EMPLOYE ON EMP_ID = CBL_IDEMP WHERE (CBL_IDCLI = :client) "
                      "ORDER BY CBL_CREATION DESC",
       soci::use(nombre, "nombre"), soci::use(client, "client"));
  for (const soci::row& r : lignes) {
    bilans.push_back({EntierColonne(r, "CBL_ID"), DateColonne(r, "CBL_CREATION"), DateColonne(r, "CBL_EXPIRATION"),
                      TexteColonne(r, "CBL_NOTES")});
  }
  return bilans;
}

}  // namespace valdrix
