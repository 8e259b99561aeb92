#pragma once
// The rules of the kiosk's class videos, apart from the session: which catalogue videos a kiosk
// lists, which file a video plays, whether it may start now, and how videos read in JSON.

#include "base/date_time.hpp"
#include "base/video_display.hpp"
#include "db/kiosk_catalogue.hpp"
#include "kiosk/kiosk_videos_data.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// A file the kiosk's browser may fetch, by the number it was told.
struct TEnr_Video {
  std::int64_t ID = 0;
  std::string sChemin;
};

// The file of a local video: `sVideo` when that file exists, else the kiosk's film folder +
// `sVideo` when that one does; nullopt when neither.
std::optional<std::string> FichierVideoExistant(const std::string& sVideo, const std::string& sDossierFilm);

// The catalogue's videos of a category (0: all) that the kiosk shows: a kiosk named by any video
// shows only the videos naming it.
std::vector<const TEnr_VideoDeCours*> VideosPourCategorie(const ListeVideosDeCours& catalogue,
                                                          std::int64_t idCategorie, std::int64_t idBorne);

const TEnr_VideoDeCours* ChercherVideoDeCours(const ListeVideosDeCours& catalogue, std::int64_t id);

// Whether a video of length `duree` may start at `maintenant`: VIDEO_LANCEE when it may,
// VIDEO_CHEVAUCHEMENT when it would still run when a video planned later today starts,
// VIDEO_FERMETURE when it would still run at the closing time.
int RegleDemarrageVideo(DateHeure maintenant, DateHeure duree, const std::vector<TEnr_PlanningVideo>& planifiees,
                        std::optional<DateHeure> fermeture);

// A catalogue video as the kiosk lists it; `nomJouable` is the name the browser fetches it by.
nlohmann::ordered_json VideoDeCoursJSON(const TEnr_VideoDeCours& video, const std::optional<std::string>& nomJouable);

// A running video as staff see it, `indice` being its place in the kiosk's list.
nlohmann::ordered_json VideoActiveJSON(const TEnr_VideoActive& video, int indice, DateHeure maintenant);

}  // namespace valdrix
