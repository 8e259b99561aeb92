/*
 * Holds the second screen's rules as functions without a window or a database, so that time,
 * random generator and file test come in as arguments. DeciderPlanning turns the next planned row
 * into a state, a delay and a message, on which the window sets its timer. The advertising
 * functions write the stored pictures to files and then pick among them by index. The remaining
 * ones prepare what the players receive.
 */
#include "video/video_schedule.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/date_texts.hpp"

#include <cctype>
#include <cmath>
#include <fstream>

namespace valdrix {

namespace {

// Both times are rounded to whole seconds before they are subtracted, so fractions of a second do
// not disturb the comparison with the look-ahead. The modulo keeps the result within 0..86399.
int SecondesDuJour(DateHeure heure) {
  const double fraction = HeureDuJour(heure).Jours();
  return static_cast<int>(std::lround(fraction * 86400.0)) % 86400;
}

std::string AvecSeparateur(std::string dossier) {
  if (!dossier.empty() && dossier.back() != '/') dossier += '/';
  return dossier;
}

}  // namespace

// Wednesday, 3, gives 1 << 2 = 4. A day out of range gives 0, which no planning mask matches.
std::int32_t BitJour(int iJour) { return iJour < 1 || iJour > 7 ? 0 : 1 << (iJour - 1); }

DecisionPlanning DeciderPlanning(DateHeure maintenant,
                                 const std::optional<TEnr_VideoPlanifiee>& ligne,
                                 const FichierExiste& existe) {
  DecisionPlanning d;
  if (!ligne) {
    d.sMessage = Traductions()[6575];
    return d;
  }
  const TEnr_ProchaineVideo& v = ligne->video;
  const std::string heure = TexteHeure(v.dtHeure);
  // At 18:00:00 (64800) a start at 18:04:00 (65040) gives 240 and is queued with that delay. A
  // start at 18:06:00 gives 360, beyond 300: the delay keeps its default and the planning is read
  // again after 300 seconds.
  const int ecart = SecondesDuJour(v.dtHeure) - SecondesDuJour(maintenant);
  if (ecart > DELAI_PLANNING_SECONDES) {
    d.etat = DecisionPlanning::Etat::Lointaine;
    d.sMessage = v.sLibelle + " à " + heure;
    return d;
  }
  // The row is later than now by the query; a start within the second gives 0 and fires at once.
  d.iDelaiSecondes = ecart < 0 ? 0 : ecart;
  d.video = v;
  // The name is tried as stored first, then inside the kiosk's film folder.
  if (!existe(v.sFichier)) {
    const std::string dossier = AvecSeparateur(ligne->sDossierFilms);
    if (existe(dossier + v.sFichier)) {
      d.video.sFichier = dossier + v.sFichier;
    } else {
      // The record is emptied so that its id is -1 and nothing can be queued from it. The delay
      // still runs to the planned start, so the next look comes around then.
      d.etat = DecisionPlanning::Etat::Introuvable;
      d.video = TEnr_ProchaineVideo{};
      d.sMessage = "Vidéo non trouvée: " + dossier + v.sFichier + " ou " + v.sFichier;
      return d;
    }
  }
  d.etat = DecisionPlanning::Etat::EnFile;
  d.sMessage = "Prochaine vidéo: " + d.video.sFichier + " à " + heure;
  return d;
}

int ChoisirPublicite(int iNombre, int iActuel, std::mt19937& generateur) {
  if (iNombre <= 0) return -1;
  if (iNombre == 1) return 0;
  std::uniform_int_distribution<int> tirage(0, iNombre - 1);
  // With two pictures or more the redraw must end, since another index exists. An iActuel of -1,
  // before the first picture, accepts any draw.
  int indice = tirage(generateur);
  while (indice == iActuel) indice = tirage(generateur);
  return indice;
}

// For n = 2, ".png" and "png" both give "SecondPub2.png", while "a/b" or an empty extension gives
// "SecondPub2.jpeg".
std::string NomFichierPublicite(int n, std::string_view sExtension) {
  std::string_view nom = sExtension;
  if (!nom.empty() && nom.front() == '.') nom.remove_prefix(1);
  bool simple = !nom.empty();
  // The cast is needed because isalnum is undefined for negative char values, which accented bytes
  // can be.
  for (const char c : nom) simple = simple && std::isalnum(static_cast<unsigned char>(c));
  return "SecondPub" + std::to_string(n) + (simple ? "." + std::string(nom) : std::string(".jpeg"));
}

std::vector<TEnr_Publicite> ExporterPublicites(const std::vector<TEnr_LignePublicite>& lignes,
                                               const std::filesystem::path& dossier) {
  std::vector<TEnr_Publicite> publicites;
  for (std::size_t n = 0; n < lignes.size(); ++n) {
    const auto& l = lignes[n];
    if (!l.image) continue;
    // The number is the row's index, not the position in the result: if row 1 has no picture, the
    // files are numbered 0 and 2.
    const auto fichier = dossier / NomFichierPublicite(static_cast<int>(n), l.sExtension);
    std::ofstream sortie(fichier, std::ios::binary | std::ios::trunc);
    sortie.write(l.image->data(), static_cast<std::streamsize>(l.image->size()));
    if (!sortie) {
      EcrireFichierLog("LirePublicite: " + fichier.string());
      continue;
    }
    publicites.push_back({fichier.string(), l.dtTemps});
  }
  return publicites;
}

// Ten seconds give 10000. A full day is 86400000, which still fits an int.
int DureeAffichageMs(DateHeure dtDuree) {
  const double fraction = HeureDuJour(dtDuree).Jours();
  return static_cast<int>(std::lround(fraction * 86400000.0));
}

std::string ContenuConfigurationLecteur(const std::string& sLogin, const std::string& sMotDePasse,
                                        const std::string& sFichier) {
  return "login=" + sLogin + "\n" + "pass=" + sMotDePasse + "\n" +
         "instantplay=" + std::filesystem::path(sFichier).filename().string() + "\n" +
         "enable_update=0\nexit_on_end_play=1\nenabledSecondScreen=0\n\n";
}

std::vector<std::string> ArgumentsFfplay(const std::string& sCle, const CadreLecteur& cadre,
                                         const std::string& sFichier) {
  // Each option and its value are separate elements and no shell splits them, so a path with
  // spaces needs no quotes.
  return {"-decryption_key",
          sCle,
          "-autoexit",
          "-x",
          std::to_string(cadre.largeur),
          "-y",
          std::to_string(cadre.hauteur),
          "-left",
          std::to_string(cadre.x),
          "-top",
          std::to_string(cadre.y),
          "-noborder",
          "-i",
          sFichier};
}

// 50 gives 0.5. The -1 passed for planned videos gives 1.0.
float VolumeLineaire(int iVolume) {
  if (iVolume < 0 || iVolume >= 100) return 1.0f;
  return static_cast<float>(iVolume) / 100.0f;
}

}  // namespace valdrix
