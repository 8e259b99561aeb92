#pragma once
// What the kiosk's class-video commands read in the club database: the video categories, who may
// open a restricted one, the videos planned today on the kiosk's screen and the club's closing
// time. Plain functions on a connection the caller holds in a transaction; they throw the
// database's errors.

#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// A VIDEO_CATEGORIE row. `bAcces`: only members holding a subscription that unlocks it may open
// its videos (VCAT_ACCES -1).
struct TEnr_CategorieVideo {
  std::int64_t ID = 0;
  std::string sLibelle;
  bool bAcces = false;
  std::string sDescription;
  std::string sExtension;  // of its picture
};

// The categories of the videos assigned to the kiosk when it has any, else every category; by
// name. Their pictures come apart (a list names the same pictures at every call).
std::vector<TEnr_CategorieVideo> LireCategoriesVideo(soci::session& sql, std::int64_t idBorne);

// Whether the category is restricted (VCAT_ACCES -1); false for an unknown category.
bool CategorieVideoRestreinte(soci::session& sql, std::int64_t idCategorie);

// Whether the member holds a current subscription (begun, not ended, not archived) that unlocks
// the category.
bool CategorieVideoOuverte(soci::session& sql, std::int64_t idCategorie, std::int64_t idClient);

// A video planned on a kiosk's screen.
struct TEnr_PlanningVideo {
  DateHeure dtHeure;  // its start, as a time of day
  DateHeure dtDuree;
  std::string sLibelle;
  std::int64_t idVideo = 0;
};

// The videos planned on the kiosk on the weekday `bitJour` (Monday 1 .. Sunday 64) from `depuis`
// (a time of day) on, by start.
std::vector<TEnr_PlanningVideo> LireVideosPlanifiees(soci::session& sql, std::int64_t idBorne, int bitJour,
                                                      DateHeure depuis);

// The picture of a category (VCAT_PHOTO); nullopt when none. A video's is the catalogue's
// (db/kiosk_catalogue_data.hpp).
ChampImage LireImageCategorieVideo(soci::session& sql, std::int64_t idCategorie);

// The latest closing time of the club on the weekday `jour` (1 Monday .. 7 Sunday); nullopt
// when no opening hours are set for that day.
std::optional<DateHeure> LireHeureFermeture(soci::session& sql, int jour);

}  // namespace valdrix
