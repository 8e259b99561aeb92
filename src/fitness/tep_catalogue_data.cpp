/*
 * Runs the catalogue's queries and copies their rows into plain structures, with columns found by
 * name. The lists are complete when they are returned, so a caller can go on to query pictures on
 * the same session. Columns whose absence has a meaning are tested for NULL and kept as optionals,
 * which the JSON side turns into null. Label lists share one reader, and a template's lines go
 * through a row converter whose column names must match the SELECT that feeds it.
 */
#include "fitness/tep_catalogue_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

#include <map>

namespace valdrix {
namespace {

// Works for any table as long as the query renames its two columns to ID and LIBELLE.
std::vector<TEnr_LibelleTEP> LireLibelles(soci::session& sql, const std::string& requete) {
  std::vector<TEnr_LibelleTEP> liste;
  soci::rowset<soci::row> lignes = sql.prepare << requete;
  for (const soci::row& r : lignes) liste.push_back({EntierColonne(r, "ID"), TexteColonne(r, "LIBELLE")});
  return liste;
}

// NULL is tested before the value is read, so that a missing number is not confused with a stored
// 0.
std::optional<std::int32_t> Entier32Optionnel(const soci::row& r, const std::string& nom) {
  if (ColonneNulle(r, nom)) return std::nullopt;
  return Entier32Colonne(r, nom);
}

// Given to LireLignes to convert one row. Each column named here has to be in the list built by
// LireLignesFicheType.
TEnr_LigneFicheTypeTEP LigneFicheTypeDepuisLigne(const soci::row& r) {
  TEnr_LigneFicheTypeTEP l;
  l.id = EntierColonne(r, "FTD_ID");
  l.idExercice = EntierColonne(r, "FTD_IDEXE");
  l.sExercice = TexteColonne(r, "EXE_NOM");
  l.sExtensionPhoto = TexteColonne(r, "EXE_PHOTO_EXTENSION");
  l.sCommentaire = TexteColonne(r, "FTD_COMMENTAIRE");
  l.iJour = Entier32Colonne(r, "FTD_JOUR");
  l.bConcentrique = BooleenColonne(r, "FTD_CONCENTRIQUE");
  l.iType = Entier32Colonne(r, "FTD_TYPE");
  for (int n = 0; n < 4; ++n) {
    // Columns count from 1 and the arrays from 0, so FTD_F1 lands in reglages[0]. A NULL column
    // leaves its entry unset.
    const std::string nom = "FTD_F" + std::to_string(n + 1);
    if (!ColonneNulle(r, nom)) l.reglages[n] = MontantColonne(r, nom);
  }
  for (int n = 0; n < 2; ++n) {
    const std::string nom = "FTD_TEMPS" + std::to_string(n + 1);
    if (!ColonneNulle(r, nom)) l.durees[n] = DateColonne(r, nom);
  }
  for (int n = 0; n < 8; ++n) {
    const std::string suffixe = std::to_string(n + 1);
    l.repetitions[n] = Entier32Optionnel(r, "FTD_REP" + suffixe);
    l.pourcentages[n] = Entier32Optionnel(r, "FTD_POURC" + suffixe);
    // The rest is read as text, unlike the repetitions and percentages beside it, so it has no
    // separate "absent" state.
    l.repos[n] = TexteColonne(r, "FTD_REPOS" + suffixe);
  }
  return l;
}

}  // namespace

std::vector<TEnr_LibelleTEP> LireUnites(soci::session& sql) {
  // Without an ORDER BY the order of the units is whatever the database gives.
  return LireLibelles(sql, "SELECT TUNI_ID AS ID, TUNI_LIBELLE AS LIBELLE FROM TEP_UNITE");
}

std::vector<TEnr_LibelleTEP> LireGroupesParametre(soci::session& sql) {
  return LireLibelles(sql, "SELECT TPGR_ID AS ID, TPGR_LIBELLE AS LIBELLE FROM TEP_PARAMETRES_GROUPE");
}

std::vector<TEnr_LibelleTEP> LireNiveauxExercice(soci::session& sql) {
  return LireLibelles(sql, "SELECT ENIV_ID AS ID, ENIV_LIBELLE AS LIBELLE FROM EXERCICE_NIVEAU ORDER BY ENIV_LIBELLE");
}

std::vector<TEnr_ParametreTEP> LireParametres(soci::session& sql) {
  std::vector<TEnr_ParametreTEP> liste;
  {
    // The enclosing block ends this row set before the second statement is run on the session.
    soci::rowset<soci::row> lignes = sql.prepare << "SELECT TPAR_ID, TPAR_IDTUNI, TPAR_LIBELLE FROM TEP_PARAMETRES";
    for (const soci::row& r : lignes) {
      TEnr_ParametreTEP p;
      p.id = EntierColonne(r, "TPAR_ID");
      if (!ColonneNulle(r, "TPAR_IDTUNI")) p.idUnite = EntierColonne(r, "TPAR_IDTUNI");
      p.sLibelle = TexteColonne(r, "TPAR_LIBELLE");
      liste.push_back(std::move(p));
    }
  }
  // Every parameter's groups in one statement rather than one per parameter.
  std::map<std::int64_t, std::vector<std::int64_t>> groupes;
  // Sorting by TPGD_ID within a parameter gives its groups in the order of their link identifiers.
  // The inner join leaves out groups that have no parameter.
  soci::rowset<soci::row> liens = sql.prepare
      << "SELECT TPGD_IDTPAR, TPGR_ID FROM TEP_PARAMETRES_GROUPE "
         "INNER JOIN TEP_PARAMETRES_GROUPE_DETAIL ON (TPGD_IDTPGR = TPGR_ID) ORDER BY TPGD_IDTPAR, TPGD_ID";
  // The rows (7, 2), (7, 5) and (9, 2) give 7 the groups 2 and 5, and 9 the group 2. The first
  // access to a key creates its empty list.
  for (const soci::row& r : liens) groupes[EntierColonne(r, "TPGD_IDTPAR")].push_back(EntierColonne(r, "TPGR_ID"));
  for (TEnr_ParametreTEP& p : liste) {
    // A parameter without links is not in the map and keeps its empty list. Using find avoids
    // adding an entry for it.
    if (const auto it = groupes.find(p.id); it != groupes.end()) p.groupes = it->second;
  }
  return liste;
}

std::vector<TEnr_ExerciceTEP> LireExercices(soci::session& sql, const TFiltreExercices& filtre) {
  // One statement whatever the filters: an absent filter is switched off by its flag, and the
  // muscle codes travel as one bound list ",3,5,".
  const int sansMachine = filtre.iNumeroMachine ? 0 : 1;
  // The 0 only fills the placeholder when no machine is given: sansMachine is then 1 and its half
  // of the OR is already true. With machine 12 the flag is 0 and the comparison decides.
  const int machine = filtre.iNumeroMachine.value_or(0);
  const int sansType = filtre.iType ? 0 : 1;
  const int type = filtre.iType.value_or(0);
  const int sansMuscle = filtre.muscles.empty() ? 1 : 0;
  // The outer commas make each code match whole. For codes 13 and 5 the text is ",13,5,": group
  // code 5 is found as ",5,", but code 3 is not, since ",3," does not occur in it. An empty list
  // leaves "," and is switched off by sansMuscle.
  std::string muscles = ",";
  for (const std::int32_t m : filtre.muscles) muscles += std::to_string(m) + ",";

  std::vector<TEnr_ExerciceTEP> liste;
  {
    // EXISTS keeps an exercise to one row even when several of its groups match, which a plain
    // join would not. The cast gives the bound text a type for POSITION, and the list must fit in
    // its 2000 characters. An exercise whose level is not in EXERCICE_NIVEAU is left out by the
    // inner join.
    soci::rowset<soci::row> lignes =
        (sql.prepare << "SELECT EXE_ID, EXE_IDENIV, EXE_NUMERO, EXE_PHOTO_EXTENSION, EXE_NOM, EXE_LIBELLE_MACHINE, "
                        "EXE_LIBELLE_ANGLAIS, EXE_NOTES, EXE_CHARGEOPT_H, EXE_CHARGEOPT_F, EXE_TYPE, "
                        "EXE_POIDS_PLAQ_DEF, EXE_CREATION_IDCTR, ENIV_LIBELLE "
                        "FROM EXERCICE INNER JOIN EXERCICE_NIVEAU ON (ENIV_ID = EXE_IDENIV) "
                        "WHERE ((:sansMachine = 1) OR (EXE_NUMERO = :machine)) "
                        "AND ((:sansType = 1) OR (EXE_TYPE = :type)) "
                        "AND ((:sansMuscle = 1) OR EXISTS(SELECT FIRST 1 1 FROM EXERCICE_GROUPE_LIEN "
                        "INNER JOIN EXERCICE_GROUPE ON (GEX_ID = EGL_IDGEX) WHERE (EGL_IDEXE = EXE_ID) AND "
                        "(POSITION(',' || GEX_TYPE_FIXE || ',' IN CAST(:muscles AS VARCHAR(2000))) > 0))) "
                        "ORDER BY EXE_NOM",
         soci::use(sansMachine, "sansMachine"), soci::use(machine, "machine"), soci::use(sansType, "sansType"),
         soci::use(type, "type"), soci::use(sansMuscle, "sansMuscle"), soci::use(muscles, "muscles"));
    for (const soci::row& r : lignes) {
      TEnr_ExerciceTEP e;
      e.id = EntierColonne(r, "EXE_ID");
      e.idNiveau = EntierColonne(r, "EXE_IDENIV");
      e.sNiveau = TexteColonne(r, "ENIV_LIBELLE");
      e.iNumero = Entier32Optionnel(r, "EXE_NUMERO");
      e.sExtensionPhoto = TexteColonne(r, "EXE_PHOTO_EXTENSION");
      e.sNom = TexteColonne(r, "EXE_NOM");
      e.sMachine = TexteColonne(r, "EXE_LIBELLE_MACHINE");
      e.sNomAnglais = TexteColonne(r, "EXE_LIBELLE_ANGLAIS");
      e.sNotes = TexteColonne(r, "EXE_NOTES");
      e.cChargeHommes = MontantColonne(r, "EXE_CHARGEOPT_H");
      e.cChargeFemmes = MontantColonne(r, "EXE_CHARGEOPT_F");
      e.iType = Entier32Colonne(r, "EXE_TYPE");
      e.cPoidsPlaque = MontantColonne(r, "EXE_POIDS_PLAQ_DEF");
      e.iCentreCreation = Entier32Colonne(r, "EXE_CREATION_IDCTR");
      liste.push_back(std::move(e));
    }
  }
  return liste;
}

std::vector<TEnr_FicheTypeTEP> LireFichesType(soci::session& sql) {
  std::vector<TEnr_FicheTypeTEP> liste;
  {
    // NBJOUR is the highest day number, not a count of distinct days: lines on days 1 and 3 give
    // 3. Over no lines MAX gives NULL and COUNT gives 0, hence an optional for one and a plain
    // number for the other.
    soci::rowset<soci::row> lignes = sql.prepare
        << "SELECT FET_ID, FET_NOM, FET_DESCRIPTION, FET_PHOTO_EXTENSION, FET_TAGS, FET_IDENIV, ENIV_LIBELLE, "
           "(SELECT MAX(FTD_JOUR) FROM FICHE_TYPE_DETAIL WHERE FTD_IDFET = FET_ID) AS NBJOUR, "
           "(SELECT COUNT(*) FROM FICHE_TYPE_DETAIL WHERE FTD_IDFET = FET_ID) AS NBEXE "
           "FROM FICHE_TYPE INNER JOIN EXERCICE_NIVEAU ON (ENIV_ID = FET_IDENIV) ORDER BY FET_NOM";
    for (const soci::row& r : lignes) {
      TEnr_FicheTypeTEP f;
      f.id = EntierColonne(r, "FET_ID");
      f.sNom = TexteColonne(r, "FET_NOM");
      f.sDescription = TexteColonne(r, "FET_DESCRIPTION");
      f.sExtensionPhoto = TexteColonne(r, "FET_PHOTO_EXTENSION");
      f.sTags = TexteColonne(r, "FET_TAGS");
      f.idNiveau = EntierColonne(r, "FET_IDENIV");
      f.sNiveau = TexteColonne(r, "ENIV_LIBELLE");
      f.iNombreJours = Entier32Optionnel(r, "NBJOUR");
      f.iNombreExercices = EntierColonne(r, "NBEXE");
      liste.push_back(std::move(f));
    }
  }
  return liste;
}

std::vector<TEnr_LigneFicheTypeTEP> LireLignesFicheType(soci::session& sql, std::int64_t idFicheType) {
  std::string colonnes;
  for (const char* prefixe : {"FTD_REP", "FTD_POURC", "FTD_REPOS"}) {
    // Adds 24 columns, from FTD_REP1 to FTD_REPOS8. Each name brings its own leading comma, so the
    // text can be appended straight after FTD_CONCENTRIQUE and be followed by ", FTD_F1".
    for (int n = 1; n <= 8; ++n) colonnes += std::string(", ") + prefixe + std::to_string(n);
  }
  return LireLignes(sql,
                    "SELECT FTD_ID, FTD_IDEXE, EXE_NOM, EXE_PHOTO_EXTENSION, FTD_COMMENTAIRE, FTD_JOUR, "
                    "FTD_CARDIO, FTD_CONCENTRIQUE" + colonnes +
                        ", FTD_F1, FTD_F2, FTD_F3, FTD_F4, FTD_TEMPS1, FTD_TEMPS2, FTD_TYPE "
                        "FROM FICHE_TYPE_DETAIL INNER JOIN EXERCICE ON EXE_ID = FTD_IDEXE "
                        "WHERE FTD_IDFET = :id ORDER BY FTD_ORDRE",
                    idFicheType, LigneFicheTypeDepuisLigne);
}

ChampImage PhotoExercice(soci::session& sql, std::int64_t idExercice) {
  return LireImage(sql, "SELECT EXE_PHOTO FROM EXERCICE WHERE EXE_ID = :id", idExercice);
}

// The template list calls this from its photo callback after LireFichesType has returned, so the
// statement does not run inside that list's open row set.
ChampImage PhotoFicheType(soci::session& sql, std::int64_t idFicheType) {
  return LireImage(sql, "SELECT FET_PHOTO FROM FICHE_TYPE WHERE FET_ID = :id", idFicheType);
}

}  // namespace valdrix
