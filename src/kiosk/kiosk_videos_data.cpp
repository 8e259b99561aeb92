/*
 * Runs the kiosk's video queries on the session the caller passes and turns the rows into plain
 * structs, flags and times. Categories come from one of two queries, chosen by whether BORNE_VIDEO
 * has a row for the kiosk, and both go through one row mapper. Access is checked in two
 * independent steps: whether a category is restricted, then whether a client's activity unlocks
 * it, and combining them is left to the caller. Nothing is kept between calls.
 */
#include "kiosk/kiosk_videos_data.hpp"

#include "base/json_helpers.hpp"
#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

namespace valdrix {

namespace {

// Shared by both category queries, so each must select these five columns under these names.
TEnr_CategorieVideo CategorieDepuisLigne(const soci::row& r) {
  TEnr_CategorieVideo c;
  c.ID = EntierColonne(r, "VCAT_ID");
  c.sLibelle = TexteColonne(r, "VCAT_LIBELLE");
  // Only -1 means restricted; 0 or another number reads as open.
  c.bAcces = Entier32Colonne(r, "VCAT_ACCES") == -1;
  c.sDescription = TexteColonne(r, "VCAT_DESCRIPTION");
  c.sExtension = std::string(Rogner(TexteColonne(r, "VCAT_PHOTO_EXTENSION")));
  return c;
}

}  // namespace

std::vector<TEnr_CategorieVideo> LireCategoriesVideo(soci::session& sql, std::int64_t idBorne) {
  // SOCI binds by exact C++ type and std::int64_t may be `long`, hence the long long copy; it must
  // live until the statement has run.
  const long long borne = idBorne;
  int assignee = 0;
  sql << "SELECT FIRST 1 1 FROM BORNE_VIDEO WHERE BVID_IDBINT = :borne", soci::into(assignee),
      soci::use(borne, "borne");
  std::vector<TEnr_CategorieVideo> categories;
  // got_data() speaks of the last query run directly on the session, so it is tested before
  // another one is sent.
  if (sql.got_data()) {
    // DISTINCT keeps a category with three assigned videos from appearing three times. If the
    // assigned videos have no category above 0 the list is empty; it does not fall back to every
    // category.
    categories = LireLignes(sql,
                            "SELECT DISTINCT VCAT_ID, VCAT_LIBELLE, VCAT_ACCES, VCAT_DESCRIPTION, "
                            "VCAT_PHOTO_EXTENSION FROM VIDEO_CATEGORIE "
                            "INNER JOIN VIDEO ON (VIDE_IDVCAT = VCAT_ID) "
                            "INNER JOIN BORNE_VIDEO ON (BVID_IDVIDE = VIDE_ID) "
                            "WHERE (BVID_IDBINT = :id) AND (VCAT_ID > 0) ORDER BY VCAT_LIBELLE",
                            idBorne, CategorieDepuisLigne);
  } else {
    soci::rowset<soci::row> lignes =
        (sql.prepare << "SELECT VCAT_ID, VCAT_LIBELLE, VCAT_ACCES, VCAT_DESCRIPTION, VCAT_PHOTO_EXTENSION "
                        "FROM VIDEO_CATEGORIE WHERE (VCAT_ID > 0) ORDER BY VCAT_LIBELLE");
    for (const soci::row& r : lignes) categories.push_back(CategorieDepuisLigne(r));
  }
  return categories;
}

bool CategorieVideoRestreinte(soci::session& sql, std::int64_t idCategorie) {
  const long long categorie = idCategorie;
  int acces = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT VCAT_ACCES FROM VIDEO_CATEGORIE WHERE VCAT_ID = :categorie", soci::into(acces, ind),
      soci::use(categorie, "categorie");
  // A missing row, a null and a value other than -1 all give false.
  return sql.got_data() && ind != soci::i_null && acces == -1;
}

bool CategorieVideoOuverte(soci::session& sql, std::int64_t idCategorie, std::int64_t idClient) {
  const long long categorie = idCategorie;
  const long long client = idClient;
  long long acces = 0;
  // One matching activity is enough. Both ends count: one running from the 1st to the 10th still
  // unlocks on the 10th, and a null end never expires.
  sql << "SELECT FIRST 1 VCAC_ID FROM VIDEO_CATEGORIE_ACCES "
         "INNER JOIN CLIENTS_ACTIVITE ON (ACT_IDART = VCAC_IDART) "
         "WHERE (VCAC_IDVCAT = :categorie) AND (ACT_IDCLI = :client) AND (ACT_DEBUT <= CURRENT_DATE) "
         "AND ((ACT_FIN >= CURRENT_DATE) OR (ACT_FIN IS NULL)) AND (ACT_ARCHIVE_DATE IS NULL)",
      soci::into(acces), soci::use(categorie, "categorie"), soci::use(client, "client");
  return sql.got_data();
}

// The day is matched as a bit: a row with BVPL_JOUR 5 (1 + 4, Monday and Wednesday) is found for
// `bitJour` 4 and not for 2.
std::vector<TEnr_PlanningVideo> LireVideosPlanifiees(soci::session& sql, std::int64_t idBorne, int bitJour,
                                                      DateHeure depuis) {
  const long long borne = idBorne;
  // A planning row may hold several days.
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT BVPL_HEURE, VIDE_LIBELLE, VIDE_DUREE, VIDE_ID FROM BORNE_VIDEO_PLANNING "
                      "INNER JOIN VIDEO ON (VIDE_ID = BVPL_IDVIDE) "
                      "WHERE (BIN_AND(BVPL_JOUR, :jour) <> 0) AND (BVPL_IDBINT = :borne) ORDER BY BVPL_HEURE",
       soci::use(bitJour, "jour"), soci::use(borne, "borne"));
  std::vector<TEnr_PlanningVideo> videos;
  for (const soci::row& r : lignes) {
    TEnr_PlanningVideo v;
    v.dtHeure = HeureColonne(r, "BVPL_HEURE");
    // Compares starts only: with `depuis` at 14:00, a video starting at 14:00 is kept and one
    // started at 13:59 is dropped, even if it is still running.
    if (v.dtHeure < depuis) continue;
    v.sLibelle = TexteColonne(r, "VIDE_LIBELLE");
    v.dtDuree = HeureColonne(r, "VIDE_DUREE");
    v.idVideo = EntierColonne(r, "VIDE_ID");
    videos.push_back(std::move(v));
  }
  return videos;
}

ChampImage LireImageCategorieVideo(soci::session& sql, std::int64_t idCategorie) {
  return LireImage(sql, "SELECT VCAT_PHOTO FROM VIDEO_CATEGORIE WHERE VCAT_ID = :id", idCategorie);
}

std::optional<DateHeure> LireHeureFermeture(soci::session& sql, int jour) {
  soci::row r;
  // With ranges ending at 12:00 and 21:00 the result is 21:00. MAX returns one row even when
  // nothing matches, so it is the null indicator that reveals a day without hours.
  sql << "SELECT MAX(CHO_FIN) AS FIN FROM CENTRE_HORAIRE WHERE CHO_JOUR = :jour", soci::use(jour, "jour"),
      soci::into(r);
  if (!sql.got_data() || r.get_indicator("FIN") == soci::i_null) return std::nullopt;
  return HeureColonne(r, "FIN");
}

}  // namespace valdrix
