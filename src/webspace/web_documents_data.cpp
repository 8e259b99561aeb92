/*
 * Looks up a single FACTURE row in a read transaction to decide which of two kinds an invoice is
 * registered under, falling back to the plain kind on a database error.
 */
#include "webspace/web_documents_data.hpp"

#include "base/log.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "webspace/web_documents.hpp"

#include <soci/soci.h>

namespace valdrix {

std::int32_t TypeFactureImprimee(std::int64_t idFacture) {
  try {
    TOperation op(ModeTransaction::Lecture);
    const long long facture = idFacture;
    int nf525 = 0;
    long long ticket = 0;
    soci::indicator indNf525 = soci::i_null;
    soci::indicator indTicket = soci::i_null;
    op.sql() << "SELECT FAC_NF525, FAC_IDTICK FROM FACTURE WHERE FAC_ID = :facture", soci::into(nf525, indNf525),
        soci::into(ticket, indTicket), soci::use(facture, "facture");
    // A missing row, a NULL in either column or a ticket of 0 gives the plain kind: ticket 512
    // with flag -1 gives 102, with flag 0 it gives 8.
    const bool certifiee = op.sql().got_data() && indTicket != soci::i_null && ticket > 0 &&
                           indNf525 != soci::i_null && nf525 == -1;
    return certifiee ? DOCUMENT_FACTURE_NF525 : DOCUMENT_FACTURE;
  } catch (const std::exception& e) {
    EcrireFichierLog("TServeurWeb.AjouterDocument: " + MessageErreurSql(e));
    return DOCUMENT_FACTURE;
  }
}

}  // namespace valdrix
