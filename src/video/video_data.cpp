/*
 * Runs the second screen's read queries over a session the caller supplies and turns the rows into
 * plain records. The kiosk id found by the first query is the filter of the planning query, while
 * the advertising query depends on the centre alone. Nothing is kept between calls, and no
 * transaction is opened here: that is the caller's part.
 */
#include "video/video_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

#include <cmath>
#include <ctime>

namespace valdrix {

namespace {

// Turns a day fraction into the whole-second time that SOCI binds. 0.75 gives 64800 s, hence
// 18:00:00. A time within half a second of midnight rounds to 86400, and the modulo brings it back
// to 0 so that the hour never reaches 24.
std::tm TmDepuisHeure(DateHeure heure) {
  const double fraction = HeureDuJour(heure).Jours();
  const int secondes = static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
  std::tm tm{};
  tm.tm_hour = secondes / 3600;
  tm.tm_min = secondes / 60 % 60;
  tm.tm_sec = secondes % 60;
  // A valid calendar day, which the driver's encoder expects even for a time.
  tm.tm_mday = 1;
  // tm_year counts from 1900, so this is the year 2000; tm_mon stays 0, January.
  tm.tm_year = 100;
  return tm;
}

}  // namespace

std::int64_t LireBorneEcran(soci::session& sql, const std::string& sAdresse,
                            const std::string& sNom) {
  long long id = -1;
  // The address list is free text: the machine is named somewhere in it.
  sql << "SELECT FIRST 1 BINT_ID FROM BORNE_INTERACTIVE WHERE (BINT_ADRESSE_IP IS NOT NULL) AND "
         "((POSITION(CAST(:adresse AS VARCHAR(1000)), BINT_ADRESSE_IP) > 0) OR "
         "(POSITION(CAST(:nom AS VARCHAR(1000)), BINT_ADRESSE_IP) > 0))",
      soci::use(sAdresse, "adresse"), soci::use(sNom, "nom"), soci::into(id);
  // A kiosk that names this machine wins. The second query runs only when the first found no row,
  // and takes a kiosk whose address list is null or blank.
  if (sql.got_data()) return id;
  sql << "SELECT FIRST 1 BINT_ID FROM BORNE_INTERACTIVE "
         "WHERE (BINT_ADRESSE_IP IS NULL) OR (TRIM(BINT_ADRESSE_IP) = '')",
      soci::into(id);
  return sql.got_data() ? id : -1;
}

std::vector<TEnr_LignePublicite> LireLignesPublicite(soci::session& sql, std::int32_t iCodeCentre) {
  const int centre = iCodeCentre;
  // The record has no id field, so the id travels beside it until the picture has been read.
  std::vector<std::pair<std::int64_t, TEnr_LignePublicite>> lignes;
  const soci::rowset<soci::row> rs =
      (sql.prepare << "SELECT PUB_ID, PUB_IMAGE_EXTENSION, PUB_TEMPS FROM PUBLICITE "
                      "WHERE (PUB_TYPE = 1) AND (PUB_ACTIVATION <= CURRENT_DATE) AND "
                      "((PUB_EXPIRATION IS NULL) OR (PUB_EXPIRATION >= CURRENT_DATE)) AND "
                      "(BIT_LENGTH(PUB_IMAGE) > 0) AND (PUB_CREATION_IDCTR = :centre) "
                      "ORDER BY PUB_ORDRE",
       soci::use(centre, "centre"));
  for (const auto& r : rs) {
    TEnr_LignePublicite l;
    l.sExtension = TexteColonne(r, "PUB_IMAGE_EXTENSION");
    l.dtTemps = HeureColonne(r, "PUB_TEMPS");
    lignes.emplace_back(EntierColonne(r, "PUB_ID"), std::move(l));
  }
  // Pictures are BLOBs, read one by one once the list statement is done.
  std::vector<TEnr_LignePublicite> resultat;
  // The list order is kept. A row goes into the result whatever LireImage gave; ExporterPublicites
  // passes over those without a picture.
  for (auto& [id, l] : lignes) {
    l.image = LireImage(sql, "SELECT PUB_IMAGE FROM PUBLICITE WHERE PUB_ID = :id", id);
    resultat.push_back(std::move(l));
  }
  return resultat;
}

// BVPL_JOUR is a mask of weekdays: a row holding 5 (Monday 1 + Wednesday 4) matches iJourBit 4,
// and a bit of 0 matches nothing. The inner joins drop a planning row whose video or kiosk is
// gone. No row gives nullopt, which DeciderPlanning reads as nothing planned.
std::optional<TEnr_VideoPlanifiee> LireProchaineVideo(soci::session& sql, std::int32_t iJourBit,
                                                      std::int64_t idBorne, DateHeure heure) {
  const int jour = iJourBit;
  const long long borne = idBorne;
  std::tm apres = TmDepuisHeure(heure);
  soci::row r;
  sql << "SELECT FIRST 1 BVPL_HEURE, VIDE_ID, VIDE_LIBELLE, VIDE_FICHIER, VIDE_DUREE, "
         "BINT_DOSSIER_FILMS, VIDE_FOURNISSEUR FROM BORNE_VIDEO_PLANNING "
         "INNER JOIN VIDEO ON (VIDE_ID = BVPL_IDVIDE) "
         "INNER JOIN BORNE_INTERACTIVE ON (BINT_ID = BVPL_IDBINT) "
         "WHERE (BIN_AND(BVPL_JOUR, :jour) <> 0) AND (BVPL_HEURE > CAST(:heure AS TIME)) AND (BVPL_IDBINT = "
         ":borne) "
         "ORDER BY BVPL_HEURE",
      soci::use(jour, "jour"), soci::use(apres, "heure"), soci::use(borne, "borne"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_VideoPlanifiee p;
  p.video.idVideo = EntierColonne(r, "VIDE_ID", -1);
  p.video.dtHeure = HeureColonne(r, "BVPL_HEURE");
  p.video.dtDuree = HeureColonne(r, "VIDE_DUREE");
  p.video.sLibelle = TexteColonne(r, "VIDE_LIBELLE");
  p.video.iFournisseur = Entier32Colonne(r, "VIDE_FOURNISSEUR");
  p.video.sFichier = TexteColonne(r, "VIDE_FICHIER");
  p.sDossierFilms = TexteColonne(r, "BINT_DOSSIER_FILMS");
  return p;
}

}  // namespace valdrix
