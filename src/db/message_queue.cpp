/*
 * Each function turns one outgoing message into one inserted row. The centre index is first
 * resolved to its code, then a write transaction is opened, the values are bound and the insert is
 * committed. Errors of all these steps end in the function's own catch, so the caller sees only
 * true or false.
 */
#include "db/message_queue.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

#include <stdexcept>

namespace valdrix {
namespace {

// Throws on an unknown index, so that a bad centre takes the same path as a database error:
// logged, then false.
std::int32_t CodeCentre(int iIndiceCentre) {
  const auto code = CodeCentreIndice(iIndiceCentre);
  if (!code) throw std::runtime_error("centre inconnu (" + std::to_string(iIndiceCentre) + ")");
  return *code;
}

}  // namespace

bool StockerEmail(int iIndiceCentre, const std::string& sEmail, const std::string& sSujet,
                  const std::string& sMessage, std::int64_t idClient) {
  try {
    const std::int32_t centre = CodeCentre(iIndiceCentre);
    // An id of 0 or below means no client: with centre code 12 and idClient 0, the row gets 12 as
    // its client.
    const long long client = idClient <= 0 ? centre : idClient;
    TOperation op(ModeTransaction::Ecriture);
    // The body goes in as a blob: any length, apostrophes and line breaks as they are.
    soci::blob corps(op.sql());
    // An empty message writes nothing into the blob, and the row is still inserted.
    if (!sMessage.empty()) corps.write(0, sMessage.data(), sMessage.size());
    op.sql() << "INSERT INTO CLIENTS_EMAIL (CEMA_ID,CEMA_IDCLI,CEMA_IDEMP,CEMA_ADRESSE,CEMA_MESSAGE,"
                "CEMA_SUJET,CEMA_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE,:client,0,"
                ":adresse,:message,:sujet,:centre)",
        soci::use(client, "client"), soci::use(sEmail, "adresse"), soci::use(corps, "message"),
        soci::use(sSujet, "sujet"), soci::use(centre, "centre");
    op.Valider();
    return true;
  } catch (const std::exception& e) {
    EcrireFichierLog("StockerEmail: " + MessageErreurSql(e));
    return false;
  }
}

bool StockerSMS(int iIndiceCentre, const std::string& sTelephone, const std::string& /*sSujet*/,
                const std::string& sMessage, std::int64_t idClient) {
  try {
    const std::int32_t centre = CodeCentre(iIndiceCentre);
    const long long client = idClient <= 0 ? centre : idClient;
    TOperation op(ModeTransaction::Ecriture);
    // Here the text is bound directly as a string, without the blob used for e-mail bodies.
    op.sql() << "INSERT INTO SMS (SMS_ID,SMS_IDCLI,SMS_IDEMP,SMS_NUMERO,SMS_MESSAGE,"
                "SMS_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE,:client,0,:numero,"
                ":message,:centre)",
        soci::use(client, "client"), soci::use(sTelephone, "numero"),
        soci::use(sMessage, "message"), soci::use(centre, "centre");
    op.Valider();
    return true;
  } catch (const std::exception& e) {
    EcrireFichierLog("StockerSMS: " + MessageErreurSql(e));
    return false;
  }
}

}  // namespace valdrix
