/*
 * Runs the SQL behind a member's tests, measures, goals, profile and training sheets, in
 * Firebird's dialect, on the session it is handed. It neither begins nor commits a transaction, so
 * a change made of several statements holds together only through the caller's. The readers of
 * lists copy their rows into records before returning, which frees the session for the next
 * statement. A lookup of one record that finds no row gives nullopt.
 */
#include "fitness/tep_tests_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"
#include "db/sql_amounts.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

std::optional<TEnr_EmployeTEP> EmployeColonnes(const soci::row& r, const std::string& colonneId,
                                               const std::string& colonneNom) {
  const std::int64_t id = EntierColonne(r, colonneId);
  // Id 0 stands for no employee, which lets the LEFT JOINs below keep tests and goals that nobody
  // supervised.
  if (id == 0) return std::nullopt;
  return TEnr_EmployeTEP{id, TexteColonne(r, colonneNom)};
}

std::optional<std::int64_t> MembreDe(soci::session& sql, const std::string& requete, std::int64_t id) {
  long long membre = 0;
  // SOCI throws when it reads a null into a plain variable without an indicator. With one, a row
  // that names no member ends as nullopt, like a row that does not exist.
  soci::indicator indicateur = soci::i_null;
  // soci::use refers to the variable it is given, so the id sits in a local that lives until the
  // statement has run. The other functions here do the same with their ids.
  const long long cle = id;
  sql << requete, soci::into(membre, indicateur), soci::use(cle, "id");
  if (!sql.got_data() || indicateur == soci::i_null) return std::nullopt;
  return membre;
}

}  // namespace

std::optional<TEnr_ProfilTEP> LireProfilTEP(soci::session& sql, std::int64_t idClient) {
  const long long client = idClient;
  soci::row r;
  // Parameter 18 is the height: the latest measure counts, the highest id deciding between equal
  // dates, and 0 means none. Each count has its own subquery, because joining both tables would
  // multiply them: 3 tests and 40 measures would count as 120.
  sql << "SELECT COALESCE((SELECT FIRST 1 CMES_VALEUR FROM CLIENTS_MESURE WHERE (CMES_IDCLI = CLI_ID) AND "
         "(CMES_IDTPAR = 18) ORDER BY CMES_DATE DESC, CMES_ID DESC), 0) AS TAILLE, CLI_NAISSANCE, CIV_SEXE, "
         "(SELECT COUNT(*) FROM CLIENTS_TEST WHERE (CTE_IDCLI = CLI_ID)) AS NBTEST, "
         "(SELECT COUNT(*) FROM CLIENTS_MESURE WHERE (CMES_IDCLI = CLI_ID)) AS NBMESURE "
         "FROM CLIENTS LEFT JOIN CIVILITE ON (CIV_ID = CLI_IDCIV) WHERE CLI_ID = :client",
      soci::use(client, "client"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_ProfilTEP p;
  p.cTaille = MontantColonne(r, "TAILLE");
  p.dtNaissance = DateColonne(r, "CLI_NAISSANCE");
  // The LEFT JOIN keeps a member without civility, whose sex then stays unset instead of becoming
  // 0.
  if (!ColonneNulle(r, "CIV_SEXE")) p.iSexe = Entier32Colonne(r, "CIV_SEXE");
  p.iNombreTests = EntierColonne(r, "NBTEST");
  p.iNombreMesures = EntierColonne(r, "NBMESURE");
  return p;
}

std::optional<std::int64_t> MembreDuTest(soci::session& sql, std::int64_t idTest) {
  return MembreDe(sql, "SELECT CTE_IDCLI FROM CLIENTS_TEST WHERE CTE_ID = :id", idTest);
}

std::optional<std::int64_t> MembreDeLaFiche(soci::session& sql, std::int64_t idFiche) {
  return MembreDe(sql, "SELECT CFI_IDCLI FROM CLIENTS_FICHE WHERE CFI_ID = :id", idFiche);
}

ChampImage PhotoEmploye(soci::session& sql, std::int64_t idEmploye) {
  return LireImage(sql, "SELECT EMP_PHOTO FROM EMPLOYE WHERE EMP_ID = :id", idEmploye);
}

// The year and the order both come from the creation date, on which TEP_ListerTest relies to
// append each test to its month without sorting.
std::vector<TEnr_TestTEP> LireTestsAnnee(soci::session& sql, std::int64_t idClient, std::int32_t annee) {
  const long long client = idClient;
  std::vector<TEnr_TestTEP> tests;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CTE_ID, CTE_CREATION, CTE_IDEMP, EMP_NOM FROM CLIENTS_TEST "
                      "LEFT JOIN EMPLOYE ON (EMP_ID = CTE_IDEMP) WHERE (CTE_IDCLI = :client) AND "
                      "(EXTRACT(YEAR FROM CTE_CREATION) = :annee) ORDER BY CTE_CREATION, CTE_ID",
       soci::use(client, "client"), soci::use(annee, "annee"));
  for (const soci::row& r : lignes) {
    // The id is the test's own CTE_IDEMP, so a supervisor without a row in EMPLOYE is still
    // returned here. The readers that take EMP_ID from the join return none in that case.
    tests.push_back({EntierColonne(r, "CTE_ID"), DateColonne(r, "CTE_CREATION"),
                     EmployeColonnes(r, "CTE_IDEMP", "EMP_NOM")});
  }
  return tests;
}

// Gives one entry per parameter that at least one of the two tests measured, with the dates of the
// first and last test that did. When both ids are the same, the OR matches that test once and the
// two dates are equal. `bClub` picks the range: parameter 9999 comes with false, 10000 with true.
std::vector<TEnr_ParametreMesureTEP> LireParametresMesures(soci::session& sql, std::int64_t idTestA,
                                                           std::int64_t idTestB, bool bClub) {
  const long long a = idTestA;
  const long long b = idTestB;
  std::vector<TEnr_ParametreMesureTEP> liste;
  // Measures of parameters without unit, and tests that no employee supervised (all that an
  // analyser stores alone), belong here as much as the others.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CMES_IDTPAR, TUNI_LIBELLE, TUNI_ID, MIN(CTE_CREATION) AS PREMIER, "
                      "MAX(CTE_CREATION) AS DERNIER FROM CLIENTS_TEST "
                      "INNER JOIN CLIENTS_MESURE ON (CMES_IDCTE = CTE_ID) "
                      "INNER JOIN TEP_PARAMETRES ON (TPAR_ID = CMES_IDTPAR) "
                      "LEFT JOIN TEP_UNITE ON (TUNI_ID = TPAR_IDTUNI) "
                      "WHERE ((CTE_ID = :a) OR (CTE_ID = :b)) AND (CMES_IDTPAR "
                   << (bClub ? ">= 10000" : "< 10000")
                   << ") GROUP BY CMES_IDTPAR, TUNI_ID, TUNI_LIBELLE ORDER BY CMES_IDTPAR",
       soci::use(a, "a"), soci::use(b, "b"));
  for (const soci::row& r : lignes) {
    liste.push_back({EntierColonne(r, "CMES_IDTPAR"), TexteColonne(r, "TUNI_LIBELLE"), EntierColonne(r, "TUNI_ID"),
                     DateColonne(r, "PREMIER"), DateColonne(r, "DERNIER")});
  }
  return liste;
}

// Reads the measures of both tests in one statement and leaves it to the caller to pick one by
// test and parameter. With the same id twice each measure still comes once.
std::vector<TEnr_MesureTEP> LireMesuresTests(soci::session& sql, std::int64_t idTestA, std::int64_t idTestB) {
  const long long a = idTestA;
  const long long b = idTestB;
  std::vector<TEnr_MesureTEP> mesures;
  // A test that no employee supervised (all that an analyser stores alone) has its values too.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CMES_ID, CMES_IDCTE, CMES_IDTPAR, CTE_IDCLI, CMES_DATE, CMES_VALEUR, CMES_MINIMUM, "
                      "CMES_MAXIMUM, EMP_ID, EMP_NOM FROM CLIENTS_TEST "
                      "INNER JOIN CLIENTS_MESURE ON (CMES_IDCTE = CTE_ID) LEFT JOIN EMPLOYE ON (EMP_ID = CTE_IDEMP) "
                      "WHERE (CTE_ID = :a) OR (CTE_ID = :b) ORDER BY CMES_ID",
       soci::use(a, "a"), soci::use(b, "b"));
  for (const soci::row& r : lignes) {
    TEnr_MesureTEP m;
    m.id = EntierColonne(r, "CMES_ID");
    m.idTest = EntierColonne(r, "CMES_IDCTE");
    m.idParametre = EntierColonne(r, "CMES_IDTPAR");
    // The member is the one the test belongs to, not the one written on the measure.
    m.idClient = EntierColonne(r, "CTE_IDCLI");
    m.dtMesure = DateColonne(r, "CMES_DATE");
    m.cValeur = MontantColonne(r, "CMES_VALEUR");
    // A null minimum stays unset, so it can be told from a minimum of 0.
    if (!ColonneNulle(r, "CMES_MINIMUM")) m.cMinimum = MontantColonne(r, "CMES_MINIMUM");
    m.cMaximum = MontantColonne(r, "CMES_MAXIMUM");
    m.superviseur = EmployeColonnes(r, "EMP_ID", "EMP_NOM");
    mesures.push_back(std::move(m));
  }
  return mesures;
}

// The goals of all parameters come together, the latest start first and the highest id first on
// the same day, so a search from the front meets the most recent goal of a parameter before its
// older ones.
std::vector<TEnr_ButTEP> LireButsMembre(soci::session& sql, std::int64_t idClient) {
  return LireLignes(sql,
                    "SELECT COBJ_ID, COBJ_IDTPAR, COBJ_DEBUT, COBJ_VALEUR, COBJ_IDCTE, COBJ_FIN, EMP_ID, EMP_NOM "
                    "FROM CLIENTS_OBJECTIF LEFT JOIN EMPLOYE ON (EMP_ID = COBJ_IDEMP) "
                    "WHERE COBJ_IDCLI = :id ORDER BY COBJ_DEBUT DESC, COBJ_ID DESC",
                    idClient, [](const soci::row& r) {
                      TEnr_ButTEP b;
                      b.id = EntierColonne(r, "COBJ_ID");
                      b.idParametre = EntierColonne(r, "COBJ_IDTPAR");
                      b.dtDebut = DateColonne(r, "COBJ_DEBUT");
                      b.cValeur = MontantColonne(r, "COBJ_VALEUR");
                      // A goal tied to no test keeps the record's initial idTest.
                      if (!ColonneNulle(r, "COBJ_IDCTE")) b.idTest = EntierColonne(r, "COBJ_IDCTE");
                      b.dtFin = DateColonne(r, "COBJ_FIN");
                      b.coach = EmployeColonnes(r, "EMP_ID", "EMP_NOM");
                      return b;
                    });
}

// The member is matched on the measure itself, without a join to the tests, so measures that
// belong to no test count too. All parameters are read at once, in date order, which a later
// selection of one parameter preserves.
std::vector<TEnr_ValeurTEP> LireValeursEntre(soci::session& sql, std::int64_t idClient, DateHeure debut,
                                             DateHeure fin) {
  const long long client = idClient;
  const std::tm de = TmDepuisDate(debut);
  // The upper bound is moved one day on, since a bare date means its midnight: for an end on 10
  // March the bound is 11 March at 0:00, and a measure taken on the 10th at 18:00 is included.
  const std::tm a = TmDepuisDate(DateHeure(fin.Jours() + 1));
  std::vector<TEnr_ValeurTEP> valeurs;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT CMES_IDTPAR, CMES_DATE, CMES_VALEUR FROM CLIENTS_MESURE WHERE (CMES_IDCLI = :client) "
                      "AND (CMES_DATE BETWEEN :debut AND :fin) ORDER BY CMES_DATE, CMES_ID",
       soci::use(client, "client"), soci::use(de, "debut"), soci::use(a, "fin"));
  for (const soci::row& r : lignes) {
    valeurs.push_back({EntierColonne(r, "CMES_IDTPAR"), DateColonne(r, "CMES_DATE"), MontantColonne(r, "CMES_VALEUR")});
  }
  return valeurs;
}

// Several civilities may share a sex; the sort makes FIRST 1 pick the lowest id every time.
std::optional<std::int64_t> CiviliteDuSexe(soci::session& sql, std::int32_t iSexe) {
  long long civilite = 0;
  sql << "SELECT FIRST 1 CIV_ID FROM CIVILITE WHERE CIV_SEXE = :sexe ORDER BY CIV_ID", soci::into(civilite),
      soci::use(iSexe, "sexe");
  if (!sql.got_data()) return std::nullopt;
  return civilite;
}

void ChangerCivilite(soci::session& sql, std::int64_t idClient, std::int64_t idCivilite) {
  const long long client = idClient;
  const long long civilite = idCivilite;
  sql << "UPDATE CLIENTS SET CLI_IDCIV = :civilite WHERE CLI_ID = :client", soci::use(civilite, "civilite"),
      soci::use(client, "client");
}

// The height is inserted as a measure of parameter 18 and earlier ones are kept, so it also adds
// one to the count of measures in LireProfilTEP. The id comes from the sequence IDGENERIQUE, which
// goals use as well.
void AjouterTaille(soci::session& sql, std::int64_t idClient, std::int32_t iTaille, std::int32_t codeCentre) {
  const long long client = idClient;
  sql << "INSERT INTO CLIENTS_MESURE (CMES_ID, CMES_IDCLI, CMES_IDTPAR, CMES_VALEUR, CMES_CREATION_IDCTR) "
         "VALUES (NEXT VALUE FOR IDGENERIQUE, :client, 18, :taille, :centre)",
      soci::use(client, "client"), soci::use(iTaille, "taille"), soci::use(codeCentre, "centre");
}

void ChangerNaissance(soci::session& sql, std::int64_t idClient, DateHeure naissance) {
  const long long client = idClient;
  // The time of day is cut off, so the birth date is stored as a plain day.
  const std::tm date = TmDepuisDate(naissance.Jour());
  sql << "UPDATE CLIENTS SET CLI_NAISSANCE = :naissance WHERE CLI_ID = :client", soci::use(date, "naissance"),
      soci::use(client, "client");
}

void RemplacerBut(soci::session& sql, std::int64_t idClient, std::int64_t idParametre, Montant valeur,
                  std::optional<DateHeure> fin, std::int32_t codeCentre) {
  const long long client = idClient;
  const long long parametre = idParametre;
  // The closing must come before the insertion, or it would end the new goal too. Run on 10 March,
  // it makes the old goal end on the 9th and the new one start on the 10th, so no day has both.
  // Goals that ended earlier keep their dates.
  sql << "UPDATE CLIENTS_OBJECTIF SET COBJ_FIN = CURRENT_DATE - 1 WHERE (COBJ_IDCLI = :client) AND "
         "(COBJ_IDTPAR = :parametre) AND ((COBJ_FIN >= CURRENT_DATE) OR (COBJ_FIN IS NULL))",
      soci::use(client, "client"), soci::use(parametre, "parametre");
  // The amount is bound as a whole number of ten-thousandths, 72.5 as 725000, and ParametreMontant
  // supplies the matching SQL for the placeholder.
  const long long dixMilliemes = valeur.DixMilliemes();
  const std::tm dateFin = TmDepuisDate(fin.value_or(DateHeure()).Jour());
  // Without an end date the indicator makes SOCI store NULL and `dateFin` is ignored. The UPDATE
  // above treats such a goal as still open.
  soci::indicator indicateurFin = fin ? soci::i_ok : soci::i_null;
  sql << "INSERT INTO CLIENTS_OBJECTIF (COBJ_ID, COBJ_IDCLI, COBJ_IDTPAR, COBJ_VALEUR, COBJ_DEBUT, COBJ_FIN, "
         "COBJ_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :client, :parametre, "
      << ParametreMontant("valeur") << ", CURRENT_DATE, :fin, :centre)",
      soci::use(client, "client"), soci::use(parametre, "parametre"), soci::use(dixMilliemes, "valeur"),
      soci::use(dateFin, indicateurFin, "fin"), soci::use(codeCentre, "centre");
}

std::optional<std::int64_t> AffecterFicheType(soci::session& sql, std::int64_t idFicheType,
                                              std::int64_t idClient, std::int32_t codeCentre) {
  const long long fiche = idFicheType;
  const long long client = idClient;
  const long long centre = codeCentre;
  long long nouvelle = 0;
  soci::indicator indicateur = soci::i_null;
  // The copy is made by the stored procedure, which returns the new sheet's id as a row; no row or
  // a null id means that no sheet was made. Though written as a SELECT it changes data, so the
  // caller needs a write transaction.
  sql << "SELECT IDNOUVELLE FROM TEP_AFFECTER_FICHE(:fiche, :client, :centre)", soci::into(nouvelle, indicateur),
      soci::use(fiche, "fiche"), soci::use(client, "client"), soci::use(centre, "centre");
  if (!sql.got_data() || indicateur == soci::i_null) return std::nullopt;
  return nouvelle;
}

// Neither the order of the dates nor the sheet's owner is checked here: TEP_DatesFicheClient
// settles both before the call. Both dates are stored without time of day.
void ChangerDatesFiche(soci::session& sql, std::int64_t idFiche, DateHeure activation, DateHeure expiration) {
  const long long fiche = idFiche;
  const std::tm debut = TmDepuisDate(activation.Jour());
  const std::tm fin = TmDepuisDate(expiration.Jour());
  sql << "UPDATE CLIENTS_FICHE SET CFI_ACTIVATION = :activation, CFI_EXPIRATION = :expiration WHERE CFI_ID = :fiche",
      soci::use(debut, "activation"), soci::use(fin, "expiration"), soci::use(fiche, "fiche");
}

}  // namespace valdrix
