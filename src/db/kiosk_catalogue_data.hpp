#pragma once
// What the kiosk catalogue reads in the club database: the pictures to export, the predefined
// sheets offered at kiosks level by level, and the class videos current today. Plain functions
// on a connection the caller holds in a transaction; they throw the database's errors.

#include "base/image_export.hpp"
#include "db/kiosk_catalogue.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// An exercise that has a picture, with the extension the back office stored for it.
struct TEnr_PhotoExercice {
  std::int64_t idExercice = 0;
  std::string sExtension;
};

std::vector<TEnr_PhotoExercice> ExercicesAvecPhoto(soci::session& sql);
ChampImage LirePhotoExercice(soci::session& sql, std::int64_t idExercice);
std::vector<std::int64_t> VideosAvecImage(soci::session& sql);
ChampImage LireImageVideoCours(soci::session& sql, std::int64_t idVideo);

// How many sheets the kiosks offer.
std::int32_t NombreFichesTypeBorne(soci::session& sql);
// The sheets the kiosks offer, by name, without their days.
std::vector<TEnr_FicheType> LireFichesTypeBorne(soci::session& sql);
std::vector<TEnr_FicheJour> LireJoursFiche(soci::session& sql, std::int64_t idFiche);
std::vector<TEnr_FicheSequence> LireSequencesJour(soci::session& sql, std::int64_t idJour);
std::vector<TEnr_FicheDetail> LireDetailsSequence(soci::session& sql, std::int64_t idSequence);
std::vector<TEnr_FicheSerie> LireSeriesDetail(soci::session& sql, std::int64_t idDetail);

// The file name a sheet line gives its exercise's picture: "exercice", the id, then ".jpg" for no
// extension, "." and the extension when it has no dot, else the extension as stored.
std::string NomPhotoExercice(std::int64_t idExercice, const std::string& sExtension);

// The videos current today (activation and expiry inclusive), by title, without their kiosks,
// category or picture.
std::vector<TEnr_VideoDeCours> LireVideosEnCours(soci::session& sql);
std::vector<std::int64_t> LireBornesVideo(soci::session& sql, std::int64_t idVideo);
std::vector<std::int64_t> LireCategorieVideo(soci::session& sql, std::int64_t idVideo);

}  // namespace valdrix
