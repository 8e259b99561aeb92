#include "webspace/web_reference_lists_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {

std::vector<TEnr_Ville> LireVilles(soci::session& sql) {
  soci::rowset<soci::row> lignes = (sql.prepare << "SELECT VIL_ID, VIL_CP, VIL_NOM, VIL_PAYS FROM VILLE");
  std::vector<TEnr_Ville> villes;
  for (const soci::row& r : lignes) {
    villes.push_back({EntierColonne(r, "VIL_ID"), TexteColonne(r, "VIL_CP"), TexteColonne(r, "VIL_NOM"),
                      TexteColonne(r, "VIL_PAYS")});
  }
  return villes;
}

}  // namespace valdrix
