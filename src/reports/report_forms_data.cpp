/*
 * Turns rows of the club database into the plain records the documents print. Tests, measures and
 * assessments each have a select list that stops within the FROM clause, to which the functions
 * add their own filter and order, and one reader that picks the columns up by name. A column added
 * to such a record must therefore go into both the list and its reader. The phase functions carry
 * their statement and reader inline, and the employee's name is a single value fetched directly.
 */
#include "reports/report_forms_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

#include <string_view>

namespace valdrix {
namespace {

// The height is the member's newest measure of parameter 18, whatever test it belongs to, so an
// old test can show a height measured after it. COALESCE gives 0 when there is none. The trailing
// space matters, as WHERE is appended directly.
constexpr std::string_view COLONNES_TEST =
    "SELECT CTE_ID, CTE_IDEMP, CTE_CREATION, CTE_NPC, COALESCE((SELECT FIRST 1 CMES_VALEUR FROM CLIENTS_MESURE "
    "WHERE (CMES_IDCLI = CLI_ID) AND (CMES_IDTPAR = 18) ORDER BY CMES_DATE DESC), 0) AS CLI_TAILLE, "
    "CLI_NOM || ' ' || CLI_PRENOM AS NP, CLI_NAISSANCE, CTE_EXPIRATION, CTE_POIDS "
    "FROM CLIENTS_TEST INNER JOIN CLIENTS ON (CLI_ID = CTE_IDCLI) ";

TEnr_EnteteTest LireEnteteTestLigne(const soci::row& r) {
  TEnr_EnteteTest t;
  t.id = EntierColonne(r, "CTE_ID");
  t.idEmploye = EntierColonne(r, "CTE_IDEMP");
  t.dtCreation = DateColonne(r, "CTE_CREATION");
  t.sNiveau = TexteColonne(r, "CTE_NPC");
  t.dTaille = ReelColonne(r, "CLI_TAILLE");
  t.sNom = TexteColonne(r, "NP");
  t.dtNaissance = DateColonne(r, "CLI_NAISSANCE");
  t.dtExpiration = DateColonne(r, "CTE_EXPIRATION");
  t.dPoids = ReelColonne(r, "CTE_POIDS");
  return t;
}

std::vector<TEnr_EnteteTest> LireTests(soci::session& sql, const std::string& requete, std::int64_t id) {
  return LireLignes(sql, requete, id, LireEnteteTestLigne);
}

// A measure without a unit survives the left join with a null label; one whose parameter has no
// row is dropped by the inner join.
constexpr std::string_view COLONNES_MESURE =
    "SELECT CMES_IDCTE, CMES_IDTPAR, TPAR_LIBELLE, TUNI_LIBELLE, CMES_VALEUR, CMES_MINIMUM, CMES_MAXIMUM "
    "FROM CLIENTS_MESURE INNER JOIN TEP_PARAMETRES ON (TPAR_ID = CMES_IDTPAR) "
    "LEFT JOIN TEP_UNITE ON (TUNI_ID = TPAR_IDTUNI) ";

TEnr_MesureTest LireMesureLigne(const soci::row& r) {
  TEnr_MesureTest m;
  m.idTest = EntierColonne(r, "CMES_IDCTE");
  m.idParametre = EntierColonne(r, "CMES_IDTPAR");
  m.sParametre = TexteColonne(r, "TPAR_LIBELLE");
  m.sUnite = TexteColonne(r, "TUNI_LIBELLE");
  m.dValeur = ReelColonne(r, "CMES_VALEUR");
  // The bounds stay optional because 0 can be a real limit: an absent bound must not read as a
  // minimum or maximum of 0.
  m.dMinimum = ReelNullable(r, "CMES_MINIMUM");
  m.dMaximum = ReelNullable(r, "CMES_MAXIMUM");
  return m;
}

std::vector<TEnr_MesureTest> LireMesures(soci::session& sql, const std::string& requete, std::int64_t id) {
  return LireLignes(sql, requete, id, LireMesureLigne);
}

// The inner join leaves out an assessment whose member has no row. In SQL, joining texts with ||
// gives null as soon as one part is null, so NP needs both names.
constexpr std::string_view COLONNES_BILAN =
    "SELECT CBL_ID, CBL_IDEMP, CBL_CREATION, CBL_EXPIRATION, CBL_NOTES, CBL_TAILLE, CBL_HANCHES, CBL_THORAX, "
    "CBL_BRAS1, CBL_BRAS2, CBL_VENTRE, CBL_CUISSE, CBL_MOLLET, CBL_NAP, CBL_POIDS, CBL_POIDS_IDEAL, CBL_BASAL, "
    "CBL_BASAL_IDEAL, CBL_IMC, CBL_ACTIVITE, CBL_ACTIVITE_IDEAL, CBL_CALORIES, CBL_CALORIES_IDEAL, "
    "CBL_PROTEINES, CBL_GLUCIDES, CBL_LIPIDES, CBL_REPAS1, CBL_REPAS2, CBL_REPAS3, CBL_REPAS4, "
    "CLI_NOM || ' ' || CLI_PRENOM AS NP, CLI_NAISSANCE "
    "FROM CLIENTS_BILAN INNER JOIN CLIENTS ON (CLI_ID = CBL_IDCLI) ";

TEnr_Bilan LireBilanLigne(const soci::row& r) {
  TEnr_Bilan b;
  b.id = EntierColonne(r, "CBL_ID");
  b.idEmploye = EntierColonne(r, "CBL_IDEMP");
  b.dtCreation = DateColonne(r, "CBL_CREATION");
  b.dtExpiration = DateColonne(r, "CBL_EXPIRATION");
  b.sNotes = TexteColonne(r, "CBL_NOTES");
  b.sNom = TexteColonne(r, "NP");
  b.dtNaissance = DateColonne(r, "CLI_NAISSANCE");
  b.dTaille = ReelColonne(r, "CBL_TAILLE");
  b.dHanches = ReelColonne(r, "CBL_HANCHES");
  b.dThorax = ReelColonne(r, "CBL_THORAX");
  // BRAS1 fills `dAvantBras` and BRAS2 `dTourBras`; swapped, they would still compile and give
  // plausible girths.
  b.dAvantBras = ReelColonne(r, "CBL_BRAS1");
  b.dTourBras = ReelColonne(r, "CBL_BRAS2");
  b.dVentre = ReelColonne(r, "CBL_VENTRE");
  b.dCuisse = ReelColonne(r, "CBL_CUISSE");
  b.dMollet = ReelColonne(r, "CBL_MOLLET");
  b.dNap = ReelColonne(r, "CBL_NAP");
  b.dPoids = ReelColonne(r, "CBL_POIDS");
  b.dPoidsIdeal = ReelColonne(r, "CBL_POIDS_IDEAL");
  b.dBasal = ReelColonne(r, "CBL_BASAL");
  b.dBasalIdeal = ReelColonne(r, "CBL_BASAL_IDEAL");
  b.dImc = ReelColonne(r, "CBL_IMC");
  b.dActivite = ReelColonne(r, "CBL_ACTIVITE");
  b.dActiviteIdeal = ReelColonne(r, "CBL_ACTIVITE_IDEAL");
  b.dCalories = ReelColonne(r, "CBL_CALORIES");
  b.dCaloriesIdeal = ReelColonne(r, "CBL_CALORIES_IDEAL");
  b.dProteines = ReelColonne(r, "CBL_PROTEINES");
  b.dGlucides = ReelColonne(r, "CBL_GLUCIDES");
  b.dLipides = ReelColonne(r, "CBL_LIPIDES");
  // The four meals keep the numbering of `iRepas` in the phase menus: 1 breakfast, 2 lunch, 3
  // dinner, 4 snack.
  b.dPetitDejeuner = ReelColonne(r, "CBL_REPAS1");
  b.dDejeuner = ReelColonne(r, "CBL_REPAS2");
  b.dDiner = ReelColonne(r, "CBL_REPAS3");
  b.dCollation = ReelColonne(r, "CBL_REPAS4");
  return b;
}

std::vector<TEnr_Bilan> LireBilans(soci::session& sql, const std::string& requete, std::int64_t id) {
  return LireLignes(sql, requete, id, LireBilanLigne);
}

}  // namespace

std::vector<TEnr_EnteteTest> LireEnteteTest(soci::session& sql, std::int64_t idTest) {
  return LireTests(sql, std::string(COLONNES_TEST) + "WHERE CTE_ID = :id", idTest);
}

// The identifier settles the order of tests created at the same moment, so it stays the same from
// one printing to the next. Unlike undated assessments, undated tests are kept.
std::vector<TEnr_EnteteTest> LireTestsMembre(soci::session& sql, std::int64_t idClient) {
  return LireTests(sql, std::string(COLONNES_TEST) + "WHERE CTE_IDCLI = :id ORDER BY CTE_CREATION, CTE_ID", idClient);
}

std::vector<TEnr_MesureTest> LireMesuresTest(soci::session& sql, std::int64_t idTest) {
  return LireMesures(sql, std::string(COLONNES_MESURE) + "WHERE CMES_IDCTE = :id ORDER BY CMES_IDTPAR, CMES_ID",
                     idTest);
}

// The shared list ends in its joins, so one more can follow. Rows come grouped by parameter, then
// by test date: with tests A and B and parameters 3 and 5, the order is 3A, 3B, 5A, 5B. A test may
// lack a parameter, so `idTest`, not the position, tells which test a value belongs to.
std::vector<TEnr_MesureTest> LireMesuresTestsMembre(soci::session& sql, std::int64_t idClient) {
  return LireMesures(sql,
                     std::string(COLONNES_MESURE) +
                         "INNER JOIN CLIENTS_TEST ON (CTE_ID = CMES_IDCTE) WHERE CTE_IDCLI = :id "
                         "ORDER BY CMES_IDTPAR, CTE_CREATION, CMES_ID",
                     idClient);
}

std::string NomEmploye(soci::session& sql, std::int64_t idEmploye) {
  // 0 stands for no employee, as in the records' default, and costs no query.
  if (idEmploye == 0) return {};
  std::string nom;
  // SOCI throws when a null is fetched without an indicator, and the joined name is null as soon
  // as one part is missing.
  soci::indicator indicateur = soci::i_null;
  // SOCI keeps a reference to a bound value, so the key sits in a variable that outlives the
  // statement.
  const long long cle = idEmploye;
  sql << "SELECT EMP_NOM || ' ' || EMP_PRENOM FROM EMPLOYE WHERE EMP_ID = :id", soci::into(nom, indicateur),
      soci::use(cle, "id");
  return sql.got_data() && indicateur == soci::i_ok ? nom : std::string();
}

std::vector<TEnr_Bilan> LireBilan(soci::session& sql, std::int64_t idBilan) {
  return LireBilans(sql, std::string(COLONNES_BILAN) + "WHERE CBL_ID = :id", idBilan);
}

std::vector<TEnr_Bilan> LireBilansMembre(soci::session& sql, std::int64_t idClient) {
  // An undated assessment has no place in a comparison by date.
  return LireBilans(sql,
                    std::string(COLONNES_BILAN) +
                        "WHERE (CBL_IDCLI = :id) AND (CBL_CREATION IS NOT NULL) ORDER BY CBL_CREATION, CBL_ID",
                    idClient);
}

// The rows come from a selectable stored procedure and stay in the order it returns them, as the
// query sets none.
std::vector<TEnr_MenuPhase> LireMenusPhase(soci::session& sql, std::int64_t idPhase) {
  return LireLignes(sql,
                    "SELECT DCPH_DEBUT, DCPH_FIN, DCPH_LIBELLE, DMEN_REPAS, DMEN_ID, NP, DALI_LIBELLE, "
                    "DMDE_QUANTITE, DUPO_LIBELLE, PROTIDE, GLUCIDE, LIPIDE, CALORIE, DCPM_JOUR "
                    "FROM DOC_DIET_PHASE(:id)",
                    idPhase, [](const soci::row& r) {
                      TEnr_MenuPhase m;
                      m.dtDebut = DateColonne(r, "DCPH_DEBUT");
                      m.dtFin = DateColonne(r, "DCPH_FIN");
                      m.sPhase = TexteColonne(r, "DCPH_LIBELLE");
                      m.iRepas = Entier32Colonne(r, "DMEN_REPAS");
                      m.idMenu = EntierColonne(r, "DMEN_ID");
                      m.sNom = TexteColonne(r, "NP");
                      m.sAliment = TexteColonne(r, "DALI_LIBELLE");
                      m.dQuantite = ReelColonne(r, "DMDE_QUANTITE");
                      m.sUnite = TexteColonne(r, "DUPO_LIBELLE");
                      m.dProtides = ReelColonne(r, "PROTIDE");
                      m.dGlucides = ReelColonne(r, "GLUCIDE");
                      m.dLipides = ReelColonne(r, "LIPIDE");
                      m.dCalories = ReelColonne(r, "CALORIE");
                      m.iJour = Entier32Colonne(r, "DCPM_JOUR");
                      return m;
                    });
}

std::vector<TEnr_ListePhase> LireListesPhase(soci::session& sql, std::int64_t idPhase) {
  return LireLignes(sql, "SELECT DCPL_LIBELLE, DCPL_LISTE FROM DIET_CURE_PHASE_LISTE WHERE DCPL_IDDCPH = :id ORDER BY DCPL_ID",
                    idPhase, [](const soci::row& r) {
                      // The braces fill the fields by position. Both are strings, so a swapped
                      // pair would still compile.
                      return TEnr_ListePhase{TexteColonne(r, "DCPL_LIBELLE"), TexteColonne(r, "DCPL_LISTE")};
                    });
}

std::vector<TEnr_EquivalenceAliment> LireEquivalencesPhase(soci::session& sql, std::int64_t idPhase) {
  return LireLignes(sql,
                    "SELECT ALIMENT_CHOISI, QTE_CHOISIE, ALIMENT_EQUIVALENT, QTE_EQUIVALENTE "
                    "FROM DOC_DIET_PHASE_EQUIVALENCE(:id)",
                    idPhase, [](const soci::row& r) {
                      // Quantities are text here, unlike the numbers of the menus, so their
                      // wording is the procedure's own. The four strings must follow the order of
                      // the struct's fields.
                      return TEnr_EquivalenceAliment{TexteColonne(r, "ALIMENT_CHOISI"), TexteColonne(r, "QTE_CHOISIE"),
                                                     TexteColonne(r, "ALIMENT_EQUIVALENT"),
                                                     TexteColonne(r, "QTE_EQUIVALENTE")};
                    });
}

}  // namespace valdrix
