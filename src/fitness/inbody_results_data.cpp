/*
 * Creates the test row first, under an identifier drawn from the generator, then runs one prepared
 * insert per measurement, which ties its row to the test through CMES_IDCTE. An empty list still
 * creates the test and returns its identifier.
 */
#include "fitness/inbody_results_data.hpp"


#include <soci/soci.h>

namespace valdrix {

std::int64_t EnregistrerTestInBody(soci::session& sql, std::int64_t idClient,
                                   std::optional<std::int32_t> idCentre,
                                   const std::vector<MesureInBody>& mesures) {
  long long idTest = 0;
  sql << "SELECT NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE", soci::into(idTest);
  const long long client = idClient;
  const int centre = idCentre.value_or(0);
  // The indicator decides: with i_null the column becomes NULL and the 0 in centre is ignored.
  // Both inserts use this pair.
  soci::indicator indCentre = idCentre ? soci::i_ok : soci::i_null;
  sql << "INSERT INTO CLIENTS_TEST (CTE_ID, CTE_IDCLI, CTE_CREATION_IDCTR) VALUES (:test, :client, :centre)",
      soci::use(idTest, "test"), soci::use(client, "client"), soci::use(centre, indCentre, "centre");

  // The statement binds these variables by reference, so they must outlive it and be refilled
  // before each run.
  int parametre = 0;
  double valeur = 0;
  double minimum = 0;
  double maximum = 0;
  soci::indicator indMinimum = soci::i_null;
  soci::indicator indMaximum = soci::i_null;
  soci::statement insertion =
      (sql.prepare << "INSERT INTO CLIENTS_MESURE (CMES_ID, CMES_IDCLI, CMES_IDTPAR, CMES_VALEUR, "
                      "CMES_CERTIFIEE, CMES_IDCTE, CMES_MINIMUM, CMES_MAXIMUM, CMES_CREATION_IDCTR) "
                      "VALUES (NEXT VALUE FOR IDGENERIQUE, :client, :parametre, :valeur, -1, :test, "
                      ":minimum, :maximum, :centre)",
       soci::use(client, "client"), soci::use(parametre, "parametre"), soci::use(valeur, "valeur"),
       soci::use(idTest, "test"), soci::use(minimum, indMinimum, "minimum"),
       soci::use(maximum, indMaximum, "maximum"), soci::use(centre, indCentre, "centre"));
  for (const MesureInBody& m : mesures) {
    parametre = m.iParametre;
    valeur = m.dValeur;
    minimum = m.dMinimum.value_or(0);
    // A minimum of 18.5 is bound with i_ok; without one, the 0 goes with i_null and NULL is
    // stored.
    indMinimum = m.dMinimum ? soci::i_ok : soci::i_null;
    maximum = m.dMaximum.value_or(0);
    indMaximum = m.dMaximum ? soci::i_ok : soci::i_null;
    // With true, SOCI exchanges data and sends the values just assigned.
    insertion.execute(true);
  }
  return idTest;
}

}  // namespace valdrix
