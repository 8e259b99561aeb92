/*
 * Builds the JSON history lists of the logged-in member. Each command hands a lambda to a shared
 * wrapper, which runs it on the connection of a read transaction and turns an exception into an
 * SQL error answer. The lambda reads at most the configured number of rows and registers document
 * names for them, so a listing changes the session although the database is only read.
 */
#include "webspace/web_history.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/date_texts.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_documents.hpp"
#include "webspace/web_history_data.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;

ordered_json DateOuNull(DateHeure date) {
  return date.EstVide() ? ordered_json(nullptr) : ordered_json(TexteDate(date));
}

std::string Document(TServeurWeb& web, std::int32_t iType, std::int64_t id) {
  return web.lstDocument.Ajouter(iType, id, web.SessionActive.iIndiceServeurWeb, web.unClient.idClient);
}

// The comparison of the member's documents, from two of them on.
ordered_json Comparatif(TServeurWeb& web, std::int32_t iType, std::size_t nombre) {
  if (nombre < 2) return nullptr;
  // Registered under the member's number rather than a row's, so all rows of a list refer to the
  // same comparison.
  return Document(web, iType, web.unClient.idClient);
}

template <class Lecture>
TResultatWeb Lister(const char* nomLog, Lecture&& lire) {
  try {
    TOperation op(ModeTransaction::Lecture);
    TResultatWeb r;
    // Filled only once the lambda has returned: a failure midway gives the bare error code and no
    // partial list, though names registered before it stay in the session.
    r.charge = lire(op.sql());
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ServeurWeb.") + nomLog + ": " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace

TResultatWeb ListerTest(TServeurWeb& web, const ParametresWeb& /*p*/) {
  return Lister("ListerTest", [&](soci::session& sql) {
    const auto tests = LireTestsHistorique(sql, web.unClient.idClient, ConfigInterface().iNombreLigne);
    // Starting from an explicit array gives a member without tests [] rather than null.
    ordered_json liste = ordered_json::array();
    for (const TEnr_TestHistorique& t : tests) {
      ordered_json o = ordered_json::object();
      o["id"] = t.id;
      o["creation"] = DateOuNull(t.dtCreation);
      o["expiration"] = DateOuNull(t.dtExpiration);
      o["pdf"] = Document(web, DOCUMENT_TEST, t.id);
      // The size is that of the rows read, after the limit: with a limit of 1, a member who has
      // five tests gets null here.
      o["comparatif"] = Comparatif(web, DOCUMENT_TEST_COMPARATIF, tests.size());
      liste.push_back(std::move(o));
    }
    return ordered_json{{"test", std::move(liste)}};
  });
}

TResultatWeb ListerBilan(TServeurWeb& web, const ParametresWeb& /*p*/) {
  return Lister("ListerBilan", [&](soci::session& sql) {
    const auto bilans = LireBilansHistorique(sql, web.unClient.idClient, ConfigInterface().iNombreLigne);
    ordered_json liste = ordered_json::array();
    for (const TEnr_BilanHistorique& b : bilans) {
      ordered_json o = ordered_json::object();
      o["id"] = b.id;
      o["creation"] = DateOuNull(b.dtCreation);
      o["expiration"] = DateOuNull(b.dtExpiration);
      o["commentaire"] = ValeurTexteJSON(b.sNotes, true);
      o["pdf"] = Document(web, DOCUMENT_BILAN, b.id);
      o["comparatif"] = Comparatif(web, DOCUMENT_BILAN_COMPARATIF, bilans.size());
      liste.push_back(std::move(o));
    }
    return ordered_json{{"bilan", std::move(liste)}};
  });
}

}  // namespace valdrix
