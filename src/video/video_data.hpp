#pragma once
// What the second screen reads from the club database: the kiosk whose planning it follows, its
// advertising pictures and the next video planned for today.

#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// The next planned video. The display fills only the first six fields; the others are there
// for whoever shows the record.
struct TEnr_ProchaineVideo {
  std::int64_t idVideo = -1;  // -1: nothing queued
  DateHeure dtHeure;          // planned start, as a time of day
  DateHeure dtDuree;          // length, as a time of day
  std::string sLibelle;
  std::int32_t iFournisseur = 0;
  std::string sFichier;  // completed with the kiosk's film folder when found there
  std::string sLieu;
  std::int64_t idClient = -1;
  std::string sNomClient;
  std::string sFilm;
  std::int32_t iVolume = 100;
  std::string sDescription;
  std::string sPhoto;
};

// A planned row as read, with the film folder of its kiosk.
struct TEnr_VideoPlanifiee {
  TEnr_ProchaineVideo video;
  std::string sDossierFilms;
};

// An advertising picture as stored.
struct TEnr_LignePublicite {
  ChampImage image;
  std::string sExtension;
  DateHeure dtTemps;  // display time, as a time of day
};

// BINT_ID of the kiosk whose address list names this machine (by address or by name), else of
// the kiosk without addresses; -1 when neither exists.
std::int64_t LireBorneEcran(soci::session& sql, const std::string& sAdresse,
                            const std::string& sNom);

// The centre's active advertising pictures of the second screen, in their order.
std::vector<TEnr_LignePublicite> LireLignesPublicite(soci::session& sql, std::int32_t iCodeCentre);

// The first video planned for the kiosk on the day `iJourBit` (Monday 1 .. Sunday 64) strictly
// after the time of day `heure`.
std::optional<TEnr_VideoPlanifiee> LireProchaineVideo(soci::session& sql, std::int32_t iJourBit,
                                                      std::int64_t idBorne, DateHeure heure);

}  // namespace valdrix
