#include "webspace/web_reference_lists.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_reference_lists_data.hpp"

namespace valdrix {

TResultatWeb ListerVilles(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  try {
    TOperation op(ModeTransaction::Lecture);
    nlohmann::ordered_json villes = nlohmann::ordered_json::array();
    for (const TEnr_Ville& v : LireVilles(op.sql())) {
      villes.push_back({{"id", v.id},
                        {"codePostal", ValeurTexteJSON(v.CodePostal)},
                        {"libelle", ValeurTexteJSON(v.Nom)},
                        {"pays", ValeurTexteJSON(v.Pays)}});
    }
    TResultatWeb r;
    r.charge["ville"] = std::move(villes);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.Lister_ParametreClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
