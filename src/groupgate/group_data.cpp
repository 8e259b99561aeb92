/*
 * Runs the SQL for group passages and for the sensor that counts them, on a session whose
 * transaction belongs to the caller: no function here commits. New rows take their ids from the
 * single sequence IDGENERIQUE. InsererEntrees opens passages, FermerPassagesDuJour closes those it
 * finds open, and InsererPassagesComplets writes passages that are already over. Identifiers are
 * copied into local long long variables for binding, and those locals must live as long as the
 * statement that refers to them.
 */
#include "groupgate/group_data.hpp"

#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix::groupgate {

namespace {

// An identifier the card may lack goes to the database as NULL.
soci::indicator SiPositif(std::int64_t id) { return id > 0 ? soci::i_ok : soci::i_null; }

}  // namespace

// The inner join requires a member, while the two left joins keep a card whose first place holds
// no right: its article name, end and visit length then come back NULL. Only one row is read, and
// the photo follows in a second query by the member's id.
std::optional<TEnr_ClientGroupe> LireClientGroupe(soci::session& sql, std::int64_t idCarte) {
  const long long carte = idCarte;
  soci::row r;
  sql << "SELECT CLI_ID, CLI_NOM, CLI_PRENOM, CCT_ID, CCT_IDACT_1, CLI_TYPE, ART_NOM, ACT_FIN, "
         "ART_TEMPSPRESENCE FROM CLIENTS INNER JOIN CLIENTS_CARTE ON CCT_IDCLI = CLI_ID "
         "LEFT JOIN CLIENTS_ACTIVITE ON ACT_ID = CCT_IDACT_1 "
         "LEFT JOIN ARTICLE ON ART_ID = ACT_IDART "
         "WHERE CCT_IDCARTE = :carte AND CCT_VALIDE = -1",
      soci::into(r), soci::use(carte, "carte");
  // Must come before any column is read, as the row holds nothing when no valid card matched.
  if (!sql.got_data()) return std::nullopt;
  TEnr_ClientGroupe c;
  c.idClient = EntierColonne(r, "CLI_ID");
  c.sNom = TexteColonne(r, "CLI_NOM");
  c.sPrenom = TexteColonne(r, "CLI_PRENOM");
  c.idCCT = EntierColonne(r, "CCT_ID");
  c.idACT = EntierColonne(r, "CCT_IDACT_1");
  c.iType = Entier32Colonne(r, "CLI_TYPE");
  c.sAcces = TexteColonne(r, "ART_NOM");
  c.dtFin = DateColonne(r, "ACT_FIN");
  c.TempsPresence = HeureColonne(r, "ART_TEMPSPRESENCE");
  // The photo is a BLOB, read on its own.
  c.photo = LireImage(sql,
                      "SELECT FIRST 1 CPHO_PHOTO FROM CLIENTS_PHOTO "
                      "WHERE CPHO_IDCLI = :id AND CPHO_TYPE = 0",
                      c.idClient);
  return c;
}

// Writes one row for each person of the group, all under the same member. CPA_ENTREE is not among
// the columns, so the entry time is left to the database, and CPA_SORTIE is not given either. A
// count of 0 or less inserts nothing.
void InsererEntrees(soci::session& sql, const TEnr_PassageGroupe& p, int nombre) {
  const long long client = p.idClient, act = p.idACT, cct = p.idCCT;
  const int centre = p.CodeCentre;
  // An id of 0 is sent as NULL, so a passage without a right or a card link does not refer to a
  // record numbered 0.
  soci::indicator indAct = SiPositif(p.idACT), indCct = SiPositif(p.idCCT);
  soci::statement st =
      (sql.prepare << "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_IDCTR, "
                      "CPA_IDCCT, CPA_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, "
                      ":client, :act, :centre, :cct, :centre2)",
       soci::use(client, "client"), soci::use(act, indAct, "act"), soci::use(centre, "centre"),
       soci::use(cct, indCct, "cct"), soci::use(centre, "centre2"));
  // The statement is prepared once and run again for each row; NEXT VALUE is evaluated at each
  // run, so every row gets its own id.
  for (int i = 0; i < nombre; ++i) st.execute(true);
}

// Works in two steps: collect the ids, then stamp the exit on each. Only entries after midnight
// today count, so one from 23:50 yesterday stays open. With 5 asked and 3 open it closes 3 and
// returns 3, which tells the caller that 2 are left over.
int FermerPassagesDuJour(soci::session& sql, const TEnr_PassageGroupe& p, int nombre) {
  const long long client = p.idClient, act = p.idACT;
  std::vector<long long> ouverts;
  {
    long long id = 0;
    soci::statement st =
        (sql.prepare << "SELECT CPA_ID FROM CLIENTS_PASSAGE WHERE (CPA_IDCLI = :client) "
                        "AND (CPA_IDACT = :act) AND (CPA_ENTREE > CURRENT_DATE) "
                        "AND (CPA_SORTIE IS NULL)",
         soci::into(id), soci::use(client, "client"), soci::use(act, "act"));
    // Executes without fetching, so that the loop takes the rows one by one. The size is tested
    // before fetch, which stops the reading at the count asked; a count of 0 or less fetches
    // nothing.
    st.execute();
    while (static_cast<int>(ouverts.size()) < nombre && st.fetch()) ouverts.push_back(id);
  }
  // The block above has ended the SELECT, so no cursor is open on the table while its rows are
  // updated.
  for (const long long id : ouverts) {
    sql << "UPDATE CLIENTS_PASSAGE SET CPA_SORTIE = CURRENT_TIMESTAMP WHERE CPA_ID = :id",
        soci::use(id, "id");
  }
  return static_cast<int>(ouverts.size());
}

// Unlike InsererEntrees, this gives both times itself, from the program's clock and not the
// database's. A presence of zero makes entry and exit equal.
void InsererPassagesComplets(soci::session& sql, const TEnr_PassageGroupe& p, int nombre,
                             DateHeure presence) {
  const long long client = p.idClient, act = p.idACT, cct = p.idCCT;
  const int centre = p.CodeCentre;
  soci::indicator indAct = SiPositif(p.idACT), indCct = SiPositif(p.idCCT);
  // Bound by reference before they have a value: the loop must fill these same two variables, and
  // execute(true) reads them afresh for each row.
  std::tm entree{}, sortie{};
  soci::statement st =
      (sql.prepare << "INSERT INTO CLIENTS_PASSAGE (CPA_ID, CPA_IDCLI, CPA_IDACT, CPA_IDCTR, "
                      "CPA_IDCCT, CPA_CREATION_IDCTR, CPA_ENTREE, CPA_SORTIE) VALUES (NEXT VALUE "
                      "FOR IDGENERIQUE, :client, :act, :centre, :cct, :centre2, :entree, :sortie)",
       soci::use(client, "client"), soci::use(act, indAct, "act"), soci::use(centre, "centre"),
       soci::use(cct, indCct, "cct"), soci::use(centre, "centre2"), soci::use(entree, "entree"),
       soci::use(sortie, "sortie"));
  for (int i = 0; i < nombre; ++i) {
    const DateHeure maintenant = DateHeure::Maintenant();
    sortie = TmDepuisDate(maintenant);
    // The subtraction is in days: a visit of 1:30 is 0.0625, so leaving at 18:00 gives an entry at
    // 16:30. Shortly after midnight the entry can fall on the day before.
    entree = TmDepuisDate(DateHeure(maintenant.Jours() - presence.Jours()));
    st.execute(true);
  }
}

// Adds a row for each call and updates no total, so a sensor's total is the sum of its rows.
void CompterCapteur(soci::session& sql, std::int64_t idCapteur, int entrees, int sorties) {
  const long long capteur = idCapteur;
  sql << "INSERT INTO MESURE_CAPTEUR (MESU_ID, MESU_IDCAPT, MESU_ENTREE, MESU_SORTIE) "
         "VALUES (NEXT VALUE FOR IDGENERIQUE, :capteur, :entrees, :sorties)",
      soci::use(capteur, "capteur"), soci::use(entrees, "entrees"), soci::use(sorties, "sorties");
}

std::optional<TEnr_SecteursCapteur> LireSecteursCapteur(soci::session& sql, std::int64_t idCapteur) {
  const long long capteur = idCapteur;
  soci::row r;
  sql << "SELECT STM_IDCSEC_ENTREE, STM_IDCSEC_SORTIE FROM STATION_MATERIEL WHERE STM_ID = :id",
      soci::into(r), soci::use(capteur, "id");
  if (!sql.got_data()) return std::nullopt;
  return TEnr_SecteursCapteur{EntierColonne(r, "STM_IDCSEC_ENTREE"),
                              EntierColonne(r, "STM_IDCSEC_SORTIE")};
}

// Draws the three ids first, from Firebird's one-row table RDB$DATABASE, so they can link the rows
// and be returned without reading anything back. The three inserts belong together: if one throws,
// the caller has to roll back, or sectors without a sensor could remain.
TEnr_Capteur InsererCapteur(soci::session& sql, std::int32_t codeCentre, std::int64_t idStation) {
  long long entree = 0, sortie = 0, capteur = 0;
  sql << "SELECT NEXT VALUE FOR IDGENERIQUE, NEXT VALUE FOR IDGENERIQUE, "
         "NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE",
      soci::into(entree), soci::into(sortie), soci::into(capteur);
  const int centre = codeCentre;
  // The sectors go in before the sensor, whose row refers to their ids.
  for (const auto& [id, libelle] : {std::pair{entree, std::string("ENTREE GROUPE")},
                                    std::pair{sortie, std::string("SORTIE GROUPE")}}) {
    sql << "INSERT INTO SECTEUR (SECT_ID, SECT_IDCTR, SECT_LIBELLE, SECT_CREATION_IDCTR) "
           "VALUES (:id, :centre, :libelle, :centre2)",
        soci::use(id, "id"), soci::use(centre, "centre"), soci::use(libelle, "libelle"),
        soci::use(centre, "centre2");
  }
  const long long station = idStation;
  const std::string libelle = "PASSAGE GROUPE";
  // Hardware 512 (group passage), port type 0, port 1, reader 1, strike time 1, access checked.
  sql << "INSERT INTO STATION_MATERIEL (STM_ID, STM_IDMAT, STM_IDSTA, STM_LIBELLE, "
         "STM_TYPE_PORT, STM_NUMPORT, STM_IDLECTEUR, STM_TEMPS_GACHE, STM_VERIFIER_ACCES, "
         "STM_IDCSEC_ENTREE, STM_IDCSEC_SORTIE, STM_IDCTPA, STM_CREATION_IDCTR) "
         "VALUES (:id, 512, :station, :libelle, 0, 1, 1, 1, -1, :entree, :sortie, :centre, "
         ":centre2)",
      soci::use(capteur, "id"), soci::use(station, "station"),
      soci::use(libelle, "libelle"), soci::use(entree, "entree"), soci::use(sortie, "sortie"),
      soci::use(centre, "centre"), soci::use(centre, "centre2");
  return TEnr_Capteur{capteur, entree, sortie};
}

// Lists the sectors of the whole table, with no filter on the centre. Two sectors may share a
// label, so callers tell them apart by id.
std::vector<TEnr_Secteur> ListeSecteurs(soci::session& sql) {
  std::vector<TEnr_Secteur> secteurs;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT SECT_ID, SECT_LIBELLE FROM SECTEUR ORDER BY SECT_LIBELLE");
  for (const auto& r : lignes) {
    secteurs.push_back({EntierColonne(r, "SECT_ID"), TexteColonne(r, "SECT_LIBELLE")});
  }
  return secteurs;
}

// Sets both sectors in one statement, so the pair changes together. An unknown sensor id matches
// no row and raises no error, and the two sectors are not compared here.
void ModifierSecteursCapteur(soci::session& sql, std::int64_t idCapteur, std::int64_t idEntree,
                             std::int64_t idSortie) {
  const long long capteur = idCapteur, entree = idEntree, sortie = idSortie;
  sql << "UPDATE STATION_MATERIEL SET STM_IDCSEC_ENTREE = :entree, STM_IDCSEC_SORTIE = :sortie "
         "WHERE STM_ID = :capteur",
      soci::use(entree, "entree"), soci::use(sortie, "sortie"), soci::use(capteur, "capteur");
}

}  // namespace valdrix::groupgate
