/*
 * Runs the kiosk catalogue's queries and turns their rows into plain records. Most queries pair an
 * SQL text with a small row function that picks columns by name, so a column renamed or dropped in
 * one must change in the other. The sheet tree is read one level at a time: the caller passes the
 * id found at one level to the query of the next, from sheet to day, sequence, line and series.
 * Nothing is kept between calls.
 */
#include "db/kiosk_catalogue_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

namespace valdrix {

namespace {

// Fills only what the sheet's own row holds. iNombre and lstJour are set afterwards by
// ChargerFichesType. NBEXE and NBJOUR are aliases defined in LireFichesTypeBorne, not table
// columns.
TEnr_FicheType FicheTypeDepuisLigne(const soci::row& r) {
  TEnr_FicheType f;
  f.ID = EntierColonne(r, "FET_ID");
  f.sLibelle = TexteColonne(r, "FET_NOM");
  f.iNombreExercice = Entier32Colonne(r, "NBEXE");
  f.iNombreJour = Entier32Colonne(r, "NBJOUR");
  return f;
}

// sPhoto stays empty, as the query selects no picture for a day; lstSequence is filled by the
// caller.
TEnr_FicheJour JourDepuisLigne(const soci::row& r) {
  TEnr_FicheJour j;
  j.idJour = EntierColonne(r, "FTJ_ID");
  j.idNiveau = EntierColonne(r, "FTJ_IDENIV");
  j.sNiveau = TexteColonne(r, "ENIV_LIBELLE");
  j.sLibelle = TexteColonne(r, "FTJ_LIBELLE");
  j.sDescription = TexteColonne(r, "FTJ_DESCRIPTION");
  j.iOrdre = Entier32Colonne(r, "FTJ_ORDRE");
  j.iCalorie = Entier32Colonne(r, "FTJ_CALORIES");
  j.iDuree = Entier32Colonne(r, "FTJ_DUREE");
  return j;
}

TEnr_FicheSequence SequenceDepuisLigne(const soci::row& r) {
  TEnr_FicheSequence s;
  s.idSequence = EntierColonne(r, "FTS_ID");
  s.iOrdre = Entier32Colonne(r, "FTS_ORDRE");
  s.iType = Entier32Colonne(r, "FTS_TYPE");
  s.iModele = Entier32Colonne(r, "FTS_MODELE");
  return s;
}

// Mixes two sources: the FTD_ columns belong to the line of the sheet, the EXE_ columns to the
// exercise it points to. The level is therefore the exercise's own, not the one of the day that
// contains it.
TEnr_FicheDetail DetailDepuisLigne(const soci::row& r) {
  TEnr_FicheDetail d;
  d.idDetail = EntierColonne(r, "FTD_ID");
  d.iOrdre = Entier32Colonne(r, "FTD_ORDRE");
  d.sCommentaire = TexteColonne(r, "FTD_COMMENTAIRE");
  d.idExercice = EntierColonne(r, "FTD_IDEXE");
  d.sLibelle = TexteColonne(r, "EXE_NOM");
  d.sLibelleAnglais = TexteColonne(r, "EXE_LIBELLE_ANGLAIS");
  d.sLlibelleMachine = TexteColonne(r, "EXE_LIBELLE_MACHINE");
  d.sDescription = TexteColonne(r, "EXE_NOTES");
  // Both fields carry the text of EXE_NOTES.
  d.sNote = d.sDescription;
  d.sNumero = TexteColonne(r, "EXE_NUMERO");
  d.iType = Entier32Colonne(r, "EXE_TYPE");
  d.sMuscle = TexteColonne(r, "MUSCLE");
  d.sNiveau = TexteColonne(r, "ENIV_LIBELLE");
  // Built from the id and extension alone; whether the exercise has a picture is not looked at
  // here.
  d.sPhoto = NomPhotoExercice(d.idExercice, TexteColonne(r, "EXE_PHOTO_EXTENSION"));
  d.sVideo = TexteColonne(r, "EXE_FILM");
  return d;
}

TEnr_FicheSerie SerieDepuisLigne(const soci::row& r) {
  TEnr_FicheSerie s;
  s.idSerie = EntierColonne(r, "FTSE_ID");
  s.iOrdre = Entier32Colonne(r, "FTSE_ORDRE");
  s.iRepetition = Entier32Colonne(r, "FTSE_REPETITION");
  s.iTravail = Entier32Colonne(r, "FTSE_TRAVAIL");
  s.iRepos = Entier32Colonne(r, "FTSE_REPOS");
  s.iTemps = Entier32Colonne(r, "FTSE_TEMPS");
  s.iInclinaison = Entier32Colonne(r, "FTSE_INCLINAISON");
  s.iVitesse = Entier32Colonne(r, "FTSE_VITESSE");
  s.iRPM = Entier32Colonne(r, "FTSE_RPM");
  s.iDistance = Entier32Colonne(r, "FTSE_DISTANCE");
  s.iNiveau_Minimum = Entier32Colonne(r, "FTSE_NIVEAU_MINIMUM");
  s.iNiveau_Maximum = Entier32Colonne(r, "FTSE_NIVEAU_MAXIMUM");
  s.iPulsation_Minimum = Entier32Colonne(r, "FTSE_PULSATION_MINIMUM");
  s.iPulsation_Maximum = Entier32Colonne(r, "FTSE_PULSATION_MAXIMUM");
  return s;
}

// sPhoto, lstBorne and lstCategorie are left empty for ChargerVideos to fill, and the two tag
// fields keep their empty defaults because no column is read for them.
TEnr_VideoDeCours VideoDepuisLigne(const soci::row& r) {
  TEnr_VideoDeCours v;
  v.ID = EntierColonne(r, "VIDE_ID");
  v.sLibelle = TexteColonne(r, "VIDE_LIBELLE");
  v.dtDuree = HeureColonne(r, "VIDE_DUREE");
  v.sDescription = TexteColonne(r, "VIDE_DESCRIPTION");
  v.sIntervenant = TexteColonne(r, "VIDE_INTERVENANT");
  v.sVideo = TexteColonne(r, "VIDE_FICHIER");
  v.iFournisseur = Entier32Colonne(r, "VIDE_FOURNISSEUR");
  // The back office leaves the volume at 0 for "not set": full volume.
  v.iVolume = Entier32Colonne(r, "VIDE_VOLUME");
  if (v.iVolume == 0) v.iVolume = 100;
  v.sFournisseurNom = TexteColonne(r, "VIDE_FOURNISSEUR_NOM");
  v.Niveau = Entier32Colonne(r, "VIDE_NIVEAU");
  v.Langue = TexteColonne(r, "VIDE_LANGUE");
  v.Cible = Entier32Colonne(r, "VIDE_CIBLE");
  v.Activation = DateColonne(r, "VIDE_ACTIVATION");
  v.Expiration = DateColonne(r, "VIDE_EXPIRATION");
  return v;
}

// Asks the row for the name of its first column, then reads that column by name. This lets one
// function serve every query that selects a single id, whatever the column is called.
std::int64_t PremiereColonne(const soci::row& r) {
  return EntierColonne(r, r.get_properties(0).get_name());
}

}  // namespace

// Lists ids and extensions without the pictures themselves, so the caller can skip those already
// exported and load the others one at a time with LirePhotoExercice.
std::vector<TEnr_PhotoExercice> ExercicesAvecPhoto(soci::session& sql) {
  return LireLignes(sql, "SELECT EXE_ID, EXE_PHOTO_EXTENSION FROM EXERCICE WHERE EXE_PHOTO IS NOT NULL",
                         [](const soci::row& r) {
                           return TEnr_PhotoExercice{EntierColonne(r, "EXE_ID"),
                                                     TexteColonne(r, "EXE_PHOTO_EXTENSION")};
                         });
}

ChampImage LirePhotoExercice(soci::session& sql, std::int64_t idExercice) {
  return LireImage(sql, "SELECT EXE_PHOTO FROM EXERCICE WHERE EXE_ID = :id", idExercice);
}

// Same two-step scheme as for exercises: ids first, then LireImageVideoCours for each picture
// still to be exported.
std::vector<std::int64_t> VideosAvecImage(soci::session& sql) {
  return LireLignes(sql, "SELECT VIDE_ID FROM VIDEO WHERE VIDE_IMAGE IS NOT NULL", PremiereColonne);
}

ChampImage LireImageVideoCours(soci::session& sql, std::int64_t idVideo) {
  return LireImage(sql, "SELECT VIDE_IMAGE FROM VIDEO WHERE VIDE_ID = :id", idVideo);
}

// The filter must stay the same as in LireFichesTypeBorne, since the result is copied into every
// sheet of that list as its iNombre. COUNT returns one row even when no sheet matches, giving 0.
std::int32_t NombreFichesTypeBorne(soci::session& sql) {
  long long n = 0;
  sql << "SELECT COUNT(*) FROM FICHE_TYPE WHERE (FET_BORNE = -1) ", soci::into(n);
  return static_cast<std::int32_t>(n);
}

// NBEXE counts the lines in all sequences of all days, so an exercise used twice counts twice: two
// days of three lines each give NBEXE 6 and NBJOUR 2. As subqueries, the counts come out as 0 for
// a sheet without days, which is still listed.
std::vector<TEnr_FicheType> LireFichesTypeBorne(soci::session& sql) {
  return LireLignes(
      sql,
      "SELECT FET_ID, FET_NOM, "
      "(SELECT COUNT(*) FROM FICHE_TYPE_DETAIL INNER JOIN FICHE_TYPE_SEQUENCE ON (FTS_ID = FTD_IDFTS) "
      "INNER JOIN FICHE_TYPE_JOUR ON (FTJ_ID = FTS_IDFTJ) WHERE FTJ_IDFET = FET_ID) AS NBEXE, "
      "(SELECT COUNT(*) FROM FICHE_TYPE_JOUR WHERE FTJ_IDFET = FET_ID) AS NBJOUR "
      "FROM FICHE_TYPE WHERE (FET_BORNE = -1) ORDER BY FET_NOM",
      FicheTypeDepuisLigne);
}

// Days sharing the same FTJ_ORDRE are sorted by label. The inner join returns only days whose
// FTJ_IDENIV matches a level.
std::vector<TEnr_FicheJour> LireJoursFiche(soci::session& sql, std::int64_t idFiche) {
  return LireLignes(sql,
                    "SELECT FTJ_ID, FTJ_IDENIV, FTJ_LIBELLE, FTJ_DESCRIPTION, FTJ_ORDRE, FTJ_CALORIES, "
                    "FTJ_DUREE, ENIV_LIBELLE FROM FICHE_TYPE_JOUR "
                    "INNER JOIN EXERCICE_NIVEAU ON (ENIV_ID = FTJ_IDENIV) WHERE (FTJ_IDFET = :id) "
                    "ORDER BY FTJ_ORDRE, FTJ_LIBELLE",
                    idFiche, JourDepuisLigne);
}

std::vector<TEnr_FicheSequence> LireSequencesJour(soci::session& sql, std::int64_t idJour) {
  return LireLignes(sql,
                    "SELECT FTS_ID, FTS_ORDRE, FTS_TYPE, FTS_MODELE FROM FICHE_TYPE_SEQUENCE "
                    "WHERE FTS_IDFTJ = :id ORDER BY FTS_ORDRE",
                    idJour, SequenceDepuisLigne);
}

// MUSCLE is the label of a group linked to the exercise with EGL_PRINCIPAL = -1. FIRST 1 matters:
// a subquery used as a column may yield one row at most, and a second matching link would make the
// whole query fail.
std::vector<TEnr_FicheDetail> LireDetailsSequence(soci::session& sql, std::int64_t idSequence) {
  return LireLignes(
      sql,
      "SELECT FTD_ID, FTD_IDEXE, FTD_ORDRE, FTD_COMMENTAIRE, EXE_NOM, EXE_LIBELLE_ANGLAIS, "
      "EXE_LIBELLE_MACHINE, EXE_NOTES, EXE_NUMERO, EXE_TYPE, EXE_PHOTO_EXTENSION, EXE_FILM, "
      "ENIV_LIBELLE, (SELECT FIRST 1 GEX_LIBELLE FROM EXERCICE_GROUPE "
      "INNER JOIN EXERCICE_GROUPE_LIEN ON (EGL_IDGEX = GEX_ID) "
      "WHERE (EGL_IDEXE = EXE_ID) AND (EGL_PRINCIPAL = -1)) AS MUSCLE "
      "FROM FICHE_TYPE_DETAIL INNER JOIN EXERCICE ON (EXE_ID = FTD_IDEXE) "
      "INNER JOIN EXERCICE_NIVEAU ON (ENIV_ID = EXE_IDENIV) WHERE FTD_IDFTS = :id",
      idSequence, DetailDepuisLigne);
}

std::vector<TEnr_FicheSerie> LireSeriesDetail(soci::session& sql, std::int64_t idDetail) {
  return LireLignes(sql,
                    "SELECT FTSE_ID, FTSE_ORDRE, FTSE_REPETITION, FTSE_TRAVAIL, FTSE_REPOS, FTSE_TEMPS, "
                    "FTSE_INCLINAISON, FTSE_VITESSE, FTSE_RPM, FTSE_DISTANCE, FTSE_NIVEAU_MINIMUM, "
                    "FTSE_NIVEAU_MAXIMUM, FTSE_PULSATION_MINIMUM, FTSE_PULSATION_MAXIMUM "
                    "FROM FICHE_TYPE_SERIE WHERE FTSE_IDFTD = :id",
                    idDetail, SerieDepuisLigne);
}

// For exercise 12, an empty extension gives "exercice12.jpg", while "png" and ".png" both give
// "exercice12.png".
std::string NomPhotoExercice(std::int64_t idExercice, const std::string& sExtension) {
  std::string nom = "exercice" + std::to_string(idExercice);
  if (sExtension.empty()) return nom + ".jpg";
  if (sExtension.find('.') == std::string::npos) nom += '.';
  return nom + sExtension;
}

// A NULL date leaves that side of the period open. The day is the database's at the moment of the
// query, so a list kept in memory still holds a video that expires later, until it is loaded
// again.
std::vector<TEnr_VideoDeCours> LireVideosEnCours(soci::session& sql) {
  return LireLignes(
      sql,
      "SELECT VIDE_ID, VIDE_LIBELLE, VIDE_DUREE, VIDE_DESCRIPTION, VIDE_INTERVENANT, VIDE_FICHIER, "
      "VIDE_FOURNISSEUR, VIDE_VOLUME, VIDE_FOURNISSEUR_NOM, VIDE_NIVEAU, VIDE_LANGUE, VIDE_CIBLE, "
      "VIDE_ACTIVATION, VIDE_EXPIRATION FROM VIDEO "
      "WHERE ((VIDE_ACTIVATION IS NULL) OR (VIDE_ACTIVATION <= CURRENT_DATE)) "
      "AND ((VIDE_EXPIRATION IS NULL) OR (VIDE_EXPIRATION >= CURRENT_DATE)) ORDER BY VIDE_LIBELLE",
      VideoDepuisLigne);
}

// No rows is a meaningful answer, not a failure: an empty list means every kiosk may show the
// video.
std::vector<std::int64_t> LireBornesVideo(soci::session& sql, std::int64_t idVideo) {
  return LireLignes(sql, "SELECT BVID_IDBINT FROM BORNE_VIDEO WHERE BVID_IDVIDE = :id", idVideo,
                    PremiereColonne);
}

// The category sits on the video's own row, so this reads VIDEO again by id; the result is a list
// only to match lstCategorie.
std::vector<std::int64_t> LireCategorieVideo(soci::session& sql, std::int64_t idVideo) {
  return LireLignes(sql, "SELECT VIDE_IDVCAT FROM VIDEO WHERE VIDE_ID = :id", idVideo, PremiereColonne);
}

}  // namespace valdrix
