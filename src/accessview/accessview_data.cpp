/*
 * Reads a member's card, rights, photo and open passage, and writes the exit of a passage. The
 * card comes first: its idClient feeds the photo and passage queries, and the idACT and idArt of
 * its places feed the query for what is left. The functions run on the session they are given and
 * neither open nor commit a transaction, so the caller decides which reads belong together.
 */
#include "accessview/accessview_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix::accessview {

namespace {

constexpr std::int32_t SANS_LIMITE = 2147483647;

// The six places' columns, numbered as the back office names them. The photo is a BLOB: it
// comes in a statement of its own.
std::string RequeteCarte() {
  std::string colonnes = "SELECT CLI_ID, CLI_NOM, CLI_PRENOM, CCT_ID, CLI_TYPE";
  std::string jointures =
      " FROM CLIENTS INNER JOIN CLIENTS_CARTE ON CCT_IDCLI = CLI_ID";
  // Place 2 yields CCT_IDACT_2, ART_2, FIN_2, TEMPS_2 and ART_ID2, the last without a second
  // underscore. LireCarteClient rebuilds the same names, so both must change together.
  for (int n = 1; n <= NOMBRE_LIGNES; ++n) {
    const std::string i = std::to_string(n);
    colonnes += ", CCT_IDACT_" + i + ", A" + i + ".ART_NOM AS ART_" + i + ", C" + i + ".ACT_FIN AS FIN_" + i +
                ", A" + i + ".ART_TEMPSPRESENCE AS TEMPS_" + i + ", A" + i + ".ART_ID AS ART_ID" + i;
    // Left joins, because an inner join on an empty place would drop the whole card from the
    // result.
    jointures += " LEFT JOIN CLIENTS_ACTIVITE C" + i + " ON C" + i + ".ACT_ID = CCT_IDACT_" + i +
                 " LEFT JOIN ARTICLE A" + i + " ON A" + i + ".ART_ID = C" + i + ".ACT_IDART";
  }
  return colonnes + jointures + " WHERE CCT_IDCARTE = :carte AND CCT_VALIDE = -1";
}

}  // namespace

std::optional<TEnr_CarteClient> LireCarteClient(soci::session& sql, std::int64_t idCarte) {
  // The text does not depend on the card, so it is built once, on the first call.
  static const std::string requete = RequeteCarte();
  const long long carte = idCarte;
  soci::row r;
  sql << requete, soci::use(carte, "carte"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_CarteClient c;
  c.idClient = EntierColonne(r, "CLI_ID");
  c.sNom = TexteColonne(r, "CLI_NOM");
  c.sPrenom = TexteColonne(r, "CLI_PRENOM");
  c.idCCT = EntierColonne(r, "CCT_ID");
  c.iType = Entier32Colonne(r, "CLI_TYPE");
  for (int n = 1; n <= NOMBRE_LIGNES; ++n) {
    const std::string i = std::to_string(n);
    TEnr_DroitLigne& d = c.droits[static_cast<std::size_t>(n - 1)];
    d.idACT = EntierColonne(r, "CCT_IDACT_" + i);
    if (d.idACT <= 0) {
      // Also turns a negative id into 0, the mark of an empty place.
      d = {};
      continue;
    }
    d.idArt = EntierColonne(r, "ART_ID" + i);
    d.Nom = TexteColonne(r, "ART_" + i);
    d.Fin = DateColonne(r, "FIN_" + i);
    d.Presence = HeureColonne(r, "TEMPS_" + i);
  }
  return c;
}

ChampImage PhotoClient(soci::session& sql, std::int64_t idClient) {
  return LireImage(sql, "SELECT CPHO_PHOTO FROM CLIENTS_PHOTO WHERE CPHO_IDCLI = :id AND CPHO_TYPE = 0",
                   idClient);
}

void LireRestant(soci::session& sql, TEnr_DroitLigne& ligne) {
  const long long acces = ligne.idACT;
  const long long article = ligne.idArt;
  soci::row r;
  sql << "SELECT TEMPS_RESTANT, TEMPS_CONSOMMATION, SEANCE_RESTANTE, NOMBRE_CONSOMMATION "
         "FROM ACCES_RESTANT(:acces, :article, CURRENT_DATE)",
      soci::use(acces, "acces"), soci::use(article, "article"), soci::into(r);
  // Without a row the line keeps the counts it came with.
  if (!sql.got_data()) return;
  ligne.Restant_Temps = Entier32Colonne(r, "TEMPS_RESTANT");
  ligne.Consomme_Temps = Entier32Colonne(r, "TEMPS_CONSOMMATION");
  ligne.Restant_Seance = Entier32Colonne(r, "SEANCE_RESTANTE");
  ligne.Consomme_Seance = Entier32Colonne(r, "NOMBRE_CONSOMMATION");
  // From here on 0 means either nothing left or no limit. The consumed counts stay as read.
  if (ligne.Restant_Temps == SANS_LIMITE) ligne.Restant_Temps = 0;
  if (ligne.Restant_Seance == SANS_LIMITE) ligne.Restant_Seance = 0;
}

std::optional<TEnr_Passage> PassageOuvertDuJour(soci::session& sql, std::int64_t idClient) {
  const long long client = idClient;
  soci::row r;
  // The day is half open: an entry at midnight today counts, one at midnight tomorrow does not.
  sql << "SELECT FIRST 1 CPA_ID, CPA_ENTREE FROM CLIENTS_PASSAGE WHERE (CPA_IDCLI = :client) "
         "AND (CPA_SORTIE IS NULL) AND (CPA_ENTREE >= CURRENT_DATE) AND (CPA_ENTREE < (CURRENT_DATE + 1)) "
         "ORDER BY CPA_ENTREE DESC",
      soci::use(client, "client"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return TEnr_Passage{EntierColonne(r, "CPA_ID"), DateColonne(r, "CPA_ENTREE")};
}

void FermerPassage(soci::session& sql, std::int64_t idPassage) {
  const long long passage = idPassage;
  // The exit time is the database server's, not the kiosk's.
  sql << "UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = CURRENT_TIMESTAMP WHERE CPA_ID = :id", soci::use(passage, "id");
}

}  // namespace valdrix::accessview
