/*
 * Holds the video rules that need neither the session nor the database: which file can be played,
 * which videos a kiosk shows, whether a start fits the timetable, and the JSON sent to the screen.
 * The functions keep no state; the current time, the catalogue and the timetable come in as
 * arguments. Filtering and searching return pointers into the catalogue received, so the caller
 * must keep it alive while using them.
 */
#include "kiosk/kiosk_videos.hpp"

#include "base/json_helpers.hpp"
#include "db/date_texts.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// The error_code overload makes an unreadable path count as absent instead of throwing. A folder
// does not count as a file.
bool FichierExiste(const std::string& chemin) {
  std::error_code ec;
  return !chemin.empty() && std::filesystem::is_regular_file(chemin, ec);
}

bool Contient(const std::vector<std::int64_t>& liste, std::int64_t id) {
  return std::find(liste.begin(), liste.end(), id) != liste.end();
}

ordered_json DateOuNull(DateHeure date) {
  if (date.EstVide()) return nullptr;
  return TexteDate(date);
}

}  // namespace

// Tries the text as a path first, then behind the film folder. The two are joined without a
// separator, so the folder must end with one: "/films/" and "a.mp4" give "/films/a.mp4".
std::optional<std::string> FichierVideoExistant(const std::string& sVideo, const std::string& sDossierFilm) {
  if (sVideo.empty()) return std::nullopt;
  if (FichierExiste(sVideo)) return sVideo;
  if (!sDossierFilm.empty() && FichierExiste(sDossierFilm + sVideo)) return sDossierFilm + sVideo;
  return std::nullopt;
}

std::vector<const TEnr_VideoDeCours*> VideosPourCategorie(const ListeVideosDeCours& catalogue,
                                                          std::int64_t idCategorie, std::int64_t idBorne) {
  // As soon as one video of the whole catalogue names this kiosk, the kiosk shows only videos that
  // name it. If A names kiosk 4 and B names none, kiosk 4 gets A alone, while kiosk 5 gets both.
  const bool restreinte = std::any_of(catalogue.begin(), catalogue.end(), [&](const TEnr_VideoDeCours& v) {
    return Contient(v.lstBorne, idBorne);
  });
  std::vector<const TEnr_VideoDeCours*> videos;
  for (const TEnr_VideoDeCours& v : catalogue) {
    if (idCategorie != 0 && !Contient(v.lstCategorie, idCategorie)) continue;
    if (restreinte && !Contient(v.lstBorne, idBorne)) continue;
    videos.push_back(&v);
  }
  return videos;
}

const TEnr_VideoDeCours* ChercherVideoDeCours(const ListeVideosDeCours& catalogue, std::int64_t id) {
  const auto it = std::find_if(catalogue.begin(), catalogue.end(), [id](const TEnr_VideoDeCours& v) { return v.ID == id; });
  return it == catalogue.end() ? nullptr : &*it;
}

// Times are compared as fractions of a day. A 45-minute video at 10:00 ends at 10:45: one planned
// at 10:30 blocks it, one at 11:00 does not, and closing at 10:40 refuses it. A planned video
// starting at this very moment does not block. The end is not wrapped at midnight: 23:30 plus an
// hour gives about 1.02, later than any closing time.
int RegleDemarrageVideo(DateHeure maintenant, DateHeure duree, const std::vector<TEnr_PlanningVideo>& planifiees,
                        std::optional<DateHeure> fermeture) {
  const double debut = HeureDuJour(maintenant).Jours();
  const double fin = debut + HeureDuJour(duree).Jours();
  for (const TEnr_PlanningVideo& p : planifiees) {
    const double heure = HeureDuJour(p.dtHeure).Jours();
    if (heure > debut && fin >= heure) return VIDEO_CHEVAUCHEMENT;
  }
  if (fermeture && fin >= HeureDuJour(*fermeture).Jours()) return VIDEO_FERMETURE;
  return VIDEO_LANCEE;
}

ordered_json VideoDeCoursJSON(const TEnr_VideoDeCours& v, const std::optional<std::string>& nomJouable) {
  ordered_json j = ordered_json::object();
  j["id"] = v.ID;
  j["libelle"] = ValeurTexteJSON(v.sLibelle);
  j["photo"] = ValeurTexteJSON(v.sPhoto);
  j["duree"] = TexteHeure(v.dtDuree);
  j["description"] = ValeurTexteJSON(v.sDescription);
  j["intervenant"] = ValeurTexteJSON(v.sIntervenant);
  j["video"] = nomJouable ? ordered_json(*nomJouable) : ordered_json(nullptr);
  j["provider"] = ValeurTexteJSON(v.sFournisseurNom);
  j["level"] = v.Niveau;
  j["language"] = ValeurTexteJSON(v.Langue);
  j["category"] = ValeurTexteJSON(v.Categorie_Tag);
  j["subCategory"] = ValeurTexteJSON(v.SousCategorie_Tag);
  j["target"] = v.Cible;
  j["activation"] = DateOuNull(v.Activation);
  j["expiration"] = DateOuNull(v.Expiration);
  return j;
}

ordered_json VideoActiveJSON(const TEnr_VideoActive& v, int indice, DateHeure maintenant) {
  ordered_json j = ordered_json::object();
  j["idVideo"] = v.idVideo;
  j["idActive"] = indice;
  j["libelle"] = ValeurTexteJSON(v.sLibelle);
  j["photo"] = ValeurTexteJSON(v.sPhoto);
  j["lieu"] = ValeurTexteJSON(v.sLieu);
  j["debut"] = TexteHeure(v.dtDebut);
  j["fin"] = TexteHeure(DateHeure(v.dtDebut.Jours() + v.dtDuree.Jours()));
  // A start later than the given time counts as zero elapsed, never as a negative duration.
  const double ecoule = std::max(0.0, maintenant.Jours() - v.dtDebut.Jours());
  // Keeps five characters from the fourth on: "00:12:05" would give "12:05". Hours are dropped, so
  // "01:02:03" would give "02:03".
  j["actifDepuis"] = TexteHeure(DateHeure(ecoule)).substr(3, 5);
  j["description"] = ValeurTexteJSON(v.sDescription);
  j["utilisateur"] = v.sNomClient;
  return j;
}

}  // namespace valdrix
