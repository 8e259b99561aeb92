#pragma once
// The second screen's decisions, apart from its window: when the next planned video starts and
// from which file, which advertising picture comes next, what the external players are given.

#include "video/video_data.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

// How far ahead the scheduler looks, and how long it waits when nothing is due sooner.
constexpr int DELAI_PLANNING_SECONDES = 300;

// The weekday as the planning stores it: Monday 1, Tuesday 2 ... Sunday 64 (`iJour` 1..7).
std::int32_t BitJour(int iJour);

struct DecisionPlanning {
  enum class Etat {
    Aucune,       // nothing planned later today
    Lointaine,    // planned beyond the scheduler's look-ahead
    EnFile,       // queued: starts in iDelaiSecondes
    Introuvable,  // due, but its file exists nowhere
  };
  Etat etat = Etat::Aucune;
  int iDelaiSecondes = DELAI_PLANNING_SECONDES;
  TEnr_ProchaineVideo video;  // EnFile: the file to play, completed with the film folder
  std::string sMessage;       // what the operator is told
};

using FichierExiste = std::function<bool(const std::string&)>;

// The scheduler's decision at the time of day `maintenant` for the next planned row.
DecisionPlanning DeciderPlanning(DateHeure maintenant,
                                 const std::optional<TEnr_VideoPlanifiee>& ligne,
                                 const FichierExiste& existe);

// The advertising picture to show after `iActuel` among `iNombre`: -1 when there is none, the
// only one again, else a different one at random.
int ChoisirPublicite(int iNombre, int iActuel, std::mt19937& generateur);

// "SecondPub<n>" with the stored extension when it is a plain one (letters and digits, an
// optional leading "."), else ".jpeg": the extension comes from the database and ends up in a
// file name.
std::string NomFichierPublicite(int n, std::string_view sExtension);

// One advertising picture ready to show.
struct TEnr_Publicite {
  std::string sImage;  // path of the picture file
  DateHeure dtDuree;   // display time, as a time of day
};

// Writes the pictures into `dossier` as "SecondPub<n>..." and lists them in order. A picture
// that cannot be written is left out (and logged).
std::vector<TEnr_Publicite> ExporterPublicites(const std::vector<TEnr_LignePublicite>& lignes,
                                               const std::filesystem::path& dossier);

// The display time of a picture in milliseconds (its time of day, rounded).
int DureeAffichageMs(DateHeure dtDuree);

// The configuration file the club's class-video player is started with.
std::string ContenuConfigurationLecteur(const std::string& sLogin, const std::string& sMotDePasse,
                                        const std::string& sFichier);

// Where the encrypted-video player window goes and how large it is.
struct CadreLecteur {
  int x = 0;
  int y = 0;
  int largeur = 0;
  int hauteur = 0;
};
// The arguments (without the program) of the encrypted-video player.
std::vector<std::string> ArgumentsFfplay(const std::string& sCle, const CadreLecteur& cadre,
                                         const std::string& sFichier);

// The sound level 0-100 of the club as the player's linear 0-1; a level of 100 or more, or
// none (negative), is full volume.
float VolumeLineaire(int iVolume);

}  // namespace valdrix
