/*
 * Reads, inserts and updates the rows that let a web session outlive the server's memory. A row is
 * looked up by the browser's session identifier, but changed by its VLSE_ID, which callers keep as
 * idBase. Nobody is -1 in memory, NULL in the columns written through an indicator, and 0 when
 * read back, so callers must treat 0 and -1 alike.
 */
#include "webspace/web_session_store.hpp"

#include "db/numbering.hpp"
#include "db/row_reader.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

#include <stdexcept>
#include <string>

namespace valdrix {
namespace {

// NULL for "nobody".
soci::indicator Indicateur(std::int64_t id) { return id == -1 ? soci::i_null : soci::i_ok; }

}  // namespace

std::optional<TSessionStockee> LireSessionStockee(const std::string& idSession) {
  // A longer text is nobody's identifier.
  if (idSession.size() > 40) return std::nullopt;
  // soci::use binds a reference, so the value needs a variable that lives until the statement has
  // run; the local copies in the other functions serve the same end.
  const int programme = PROGRAMME_SERVEUR_WEB;
  soci::row r;
  {
    // The block ends the read operation before the deletion below opens its write operation. The
    // row's age is judged by the database's own date: on 31 March a last use on 1 March is still
    // valid and one on the last day of February is not. A NULL date fails the comparison and
    // counts as expired.
    TOperation op(ModeTransaction::Lecture);
    op.sql() << "SELECT VLSE_ID, VLSE_IDCLI, VLSE_IDEMP, CASE WHEN VLSE_DERNIERE_CONNEXION >= "
                "DATEADD(DAY, -" + std::to_string(JOURS_SESSION_STOCKEE) + ", CURRENT_DATE) THEN 1 ELSE 0 "
                "END AS VLSE_VALIDE FROM VALDRIX_SESSION WHERE (VLSE_IDSESSION = :id) AND "
                "(VLSE_PROGRAMME = :programme)",
        soci::use(idSession, "id"), soci::use(programme, "programme"), soci::into(r);
    if (!op.sql().got_data()) return std::nullopt;
  }
  if (EntierColonne(r, "VLSE_VALIDE", 0) != 1) {
    // Found only when its browser comes back, so the cleaning costs nothing otherwise.
    TOperation op(ModeTransaction::Ecriture);
    const long long id = EntierColonne(r, "VLSE_ID", -1);
    op.sql() << "DELETE FROM VALDRIX_SESSION WHERE VLSE_ID = :id", soci::use(id, "id");
    op.Valider();
    return std::nullopt;
  }
  TSessionStockee s;
  s.idBase = EntierColonne(r, "VLSE_ID", -1);
  s.idClient = EntierColonne(r, "VLSE_IDCLI", 0);
  s.idEmploye = EntierColonne(r, "VLSE_IDEMP", 0);
  return s;
}

std::int64_t AjouterSessionStockee(const std::string& idSession, std::int64_t idClient,
                                   std::int64_t idEmploye) {
  // The identifier is drawn before the write operation opens; 0 means that none could be had, and
  // nothing is inserted then.
  const long long idBase = GetIDGenerique();
  if (idBase == 0) throw std::runtime_error("pas de nouvel identifiant");
  TOperation op(ModeTransaction::Ecriture);
  const int programme = PROGRAMME_SERVEUR_WEB;
  const long long client = idClient;
  const long long employe = idEmploye;
  // With this indicator an employee of -1 is stored as NULL; the client is bound without one, so
  // its value is written as it stands.
  soci::indicator indEmploye = Indicateur(idEmploye);
  op.sql() << "INSERT INTO VALDRIX_SESSION (VLSE_ID,VLSE_PROGRAMME,VLSE_IDCLI,VLSE_IDEMP,"
              "VLSE_IDSESSION,VLSE_DERNIERE_CONNEXION) VALUES (:id,:programme,:client,:employe,"
              ":session,CURRENT_DATE)",
      soci::use(idBase, "id"), soci::use(programme, "programme"), soci::use(client, "client"),
      soci::use(employe, indEmploye, "employe"), soci::use(idSession, "session");
  op.Valider();
  return idBase;
}

// Both columns are replaced together, so a caller that changes only the member must pass the
// employee again. An idBase without a row changes nothing and raises no error.
void ChangerMembreSessionStockee(std::int64_t idBase, std::int64_t idClient, std::int64_t idEmploye) {
  TOperation op(ModeTransaction::Ecriture);
  const long long id = idBase;
  const long long client = idClient;
  const long long employe = idEmploye;
  soci::indicator indClient = Indicateur(idClient);
  soci::indicator indEmploye = Indicateur(idEmploye);
  op.sql() << "UPDATE VALDRIX_SESSION SET VLSE_IDCLI = :client, VLSE_IDEMP = :employe WHERE "
              "VLSE_ID = :id",
      soci::use(client, indClient, "client"), soci::use(employe, indEmploye, "employe"),
      soci::use(id, "id");
  op.Valider();
}

void ActualiserSessionStockee(std::int64_t idBase) {
  TOperation op(ModeTransaction::Ecriture);
  const long long id = idBase;
  // CURRENT_DATE has no time of day, so further calls on the same day write the same value.
  op.sql() << "UPDATE VALDRIX_SESSION SET VLSE_DERNIERE_CONNEXION = CURRENT_DATE WHERE VLSE_ID = :id",
      soci::use(id, "id");
  op.Valider();
}

}  // namespace valdrix
