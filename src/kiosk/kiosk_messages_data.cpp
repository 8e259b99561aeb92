/*
 * Reads and writes the coach conversations with one SQL statement per function, on the caller's
 * session and without committing. The sender column carries the direction of a message: it holds
 * the member's number when the member wrote it, and NULL or 0 when the coach did. The unread
 * counts and the read mark rely on that column, so a member's own messages are neither counted nor
 * marked. Identifiers are copied to `long long` locals, which stay alive while the statements that
 * bind them run.
 */
#include "kiosk/kiosk_messages_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

#include <algorithm>

namespace valdrix {

// True is stored as -1 in the database, hence the test on EMP_BI_AFFICHER. A coach with a leaving
// date is left out, whatever that date is.
std::vector<TEnr_Coach> LireCoachs(soci::session& sql) {
  return LireLignes(sql,
                    "SELECT EMP_ID, EMP_NOM, EMP_PRENOM FROM EMPLOYE WHERE (EMP_BI_AFFICHER = -1) "
                    "AND (EMP_SORTIE IS NULL) ORDER BY EMP_NOM, EMP_PRENOM",
                    [](const soci::row& r) {
                      return TEnr_Coach{EntierColonne(r, "EMP_ID"), TexteColonne(r, "EMP_NOM"),
                                        TexteColonne(r, "EMP_PRENOM")};
                    });
}

ChampImage LirePhotoCoach(soci::session& sql, std::int64_t idEmploye) {
  return LireImage(sql, "SELECT EMP_PHOTO FROM EMPLOYE WHERE EMP_ID = :id", idEmploye);
}

// With true stored as -1 and false as 0, the descending sort puts the default message after the
// others; BMES_ID then gives equal rows a stable order.
std::vector<TEnr_MessageBorne> LireMessagesBorne(soci::session& sql, std::int64_t idBorne) {
  return LireLignes(sql,
                    "SELECT BMES_ID, BMES_LIBELLE, BMES_DEFAUT FROM BORNE_MESSAGE WHERE (BMES_IDBINT = :id) "
                    "ORDER BY BMES_DEFAUT DESC, BMES_ID",
                    idBorne, [](const soci::row& r) {
                      return TEnr_MessageBorne{EntierColonne(r, "BMES_ID"), TexteColonne(r, "BMES_LIBELLE"),
                                               BooleenColonne(r, "BMES_DEFAUT")};
                    });
}

std::string LireTexteMessageBorne(soci::session& sql, std::int64_t idMessage) {
  const long long message = idMessage;
  soci::row r;
  sql << "SELECT BMES_MESSAGE FROM BORNE_MESSAGE WHERE BMES_ID = :message", soci::use(message, "message"),
      soci::into(r);
  // Without a matching row `r` has no columns to read, so `got_data` must be tested first.
  return sql.got_data() ? TexteColonne(r, "BMES_MESSAGE") : std::string();
}

// The member's number is bound twice, as owner of the conversation and as sender. The second marks
// the message as sent by the member and keeps it out of both unread counts. CMG_LECTURE is not
// among the columns written here.
void EnregistrerMessageCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye,
                             const std::string& sMessage, std::int32_t iCodeCentre) {
  const long long client = idClient;
  const long long employe = idEmploye;
  const int type = MESSAGE_COACH;
  sql << "INSERT INTO CLIENTS_MESSAGE (CMG_ID, CMG_IDCLI, CMG_IDEMP, CMG_MESSAGE, CMG_TYPE, CMG_EXPEDITEUR_IDCLI, "
         "CMG_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :client, :employe, :message, :type, :expediteur, :centre)",
      soci::use(client, "client"), soci::use(employe, "employe"), soci::use(sMessage, "message"),
      soci::use(type, "type"), soci::use(client, "expediteur"), soci::use(iCodeCentre, "centre");
}

// The join drops messages of coaches who have left or are hidden, whose conversations the kiosk's
// coach list does not offer. CompterMessagesNonLusCoach has no such filter, so its counts added up
// over all employees can exceed this one.
std::int64_t CompterMessagesNonLus(soci::session& sql, std::int64_t idClient) {
  const long long client = idClient;
  const int type = MESSAGE_COACH;
  long long nombre = 0;
  sql << "SELECT COUNT(*) FROM CLIENTS_MESSAGE INNER JOIN EMPLOYE ON (EMP_ID = CMG_IDEMP) "
         "WHERE (CMG_IDCLI = :client) AND (CMG_TYPE = :type) AND (CMG_LECTURE IS NULL) "
         "AND (COALESCE(CMG_EXPEDITEUR_IDCLI, 0) = 0) AND (EMP_BI_AFFICHER = -1) AND (EMP_SORTIE IS NULL)",
      soci::use(client, "client"), soci::use(type, "type"), soci::into(nombre);
  return nombre;
}

std::int64_t CompterMessagesNonLusCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye) {
  const long long client = idClient;
  const long long employe = idEmploye;
  const int type = MESSAGE_COACH;
  long long nombre = 0;
  // COALESCE treats a NULL sender like 0; a plain comparison with 0 would miss the NULL rows.
  sql << "SELECT COUNT(*) FROM CLIENTS_MESSAGE WHERE (CMG_IDCLI = :client) AND (CMG_IDEMP = :employe) "
         "AND (CMG_LECTURE IS NULL) AND (COALESCE(CMG_EXPEDITEUR_IDCLI, 0) = 0) AND (CMG_TYPE = :type)",
      soci::use(client, "client"), soci::use(employe, "employe"), soci::use(type, "type"), soci::into(nombre);
  return nombre;
}

// The descending sort is what makes FIRST keep the newest messages rather than the oldest. With 15
// messages numbered in order and `iNombre` 10, the query returns 15 down to 6, and the final
// reversal gives 6 up to 15. Messages from both sides are included.
std::vector<TEnr_MessageCoach> LireMessagesCoach(soci::session& sql, std::int64_t idClient, std::int64_t idEmploye,
                                                 int iNombre) {
  const long long client = idClient;
  const long long employe = idEmploye;
  const int type = MESSAGE_COACH;
  // The count is bound like the rest; CMG_ID orders messages written in the same instant.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST :nombre CMG_ID, CMG_MESSAGE, CMG_LECTURE, CMG_CREATION, CMG_IDEMP, "
                      "CMG_EXPEDITEUR_IDCLI FROM CLIENTS_MESSAGE WHERE (CMG_IDCLI = :client) AND (CMG_TYPE = :type) "
                      "AND (CMG_IDEMP = :employe) ORDER BY CMG_CREATION DESC, CMG_ID DESC",
       soci::use(iNombre, "nombre"), soci::use(client, "client"), soci::use(type, "type"),
       soci::use(employe, "employe"));
  std::vector<TEnr_MessageCoach> messages;
  for (const soci::row& r : lignes) {
    TEnr_MessageCoach m;
    m.ID = EntierColonne(r, "CMG_ID");
    m.sMessage = TexteColonne(r, "CMG_MESSAGE");
    m.lecture = DateColonne(r, "CMG_LECTURE");
    m.creation = DateColonne(r, "CMG_CREATION");
    m.idEmploye = EntierColonne(r, "CMG_IDEMP");
    m.idExpediteur = EntierColonne(r, "CMG_EXPEDITEUR_IDCLI");
    messages.push_back(std::move(m));
  }
  std::reverse(messages.begin(), messages.end());
  return messages;
}

// The member's number in the condition protects other members' messages, and the sender test
// leaves the member's own messages to the coach's reading. When no row matches, nothing changes
// and no error is raised.
void MarquerMessageLu(soci::session& sql, std::int64_t idClient, std::int64_t idMessage) {
  const long long client = idClient;
  const long long message = idMessage;
  sql << "UPDATE CLIENTS_MESSAGE SET CMG_LECTURE = CURRENT_DATE WHERE (CMG_ID = :message) AND (CMG_IDCLI = :client) "
         "AND (COALESCE(CMG_EXPEDITEUR_IDCLI, 0) = 0)",
      soci::use(message, "message"), soci::use(client, "client");
}

}  // namespace valdrix
