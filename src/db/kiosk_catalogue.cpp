#include "db/kiosk_catalogue.hpp"

#include "base/image_export.hpp"
#include "base/log.hpp"
#include "db/kiosk_catalogue_data.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

namespace valdrix {

namespace {

// The lists are swapped whole under the lock; a reader keeps the list it took for as long as it
// needs it, whatever a restart installs meanwhile.
struct ListesBorne {
  std::mutex verrou;
  std::shared_ptr<const ListeFichesType> fiches = std::make_shared<const ListeFichesType>();
  std::shared_ptr<const ListeVideosDeCours> videos = std::make_shared<const ListeVideosDeCours>();
};

ListesBorne& Listes() {
  static ListesBorne listes;
  return listes;
}

void ExporterPhotosExercices(soci::session& sql) {
  for (const TEnr_PhotoExercice& e : ExercicesAvecPhoto(sql)) {
    if (ImageEnCache("exercice", e.sExtension, e.idExercice)) continue;
    EcrireFichierLog("Exercice N°" + std::to_string(e.idExercice) + " création de l'image");
    ExporterImageJSON(LirePhotoExercice(sql, e.idExercice), "exercice", e.sExtension, false, e.idExercice);
  }
}

void ExporterImagesVideos(soci::session& sql) {
  for (const std::int64_t id : VideosAvecImage(sql)) {
    if (ImageEnCache("video", ".jpg", id)) continue;
    EcrireFichierLog("Vidéo N°" + std::to_string(id) + " création de l'image");
    ExporterImage(LireImageVideoCours(sql, id), "video", ".jpg", id);
  }
}

ListeFichesType ChargerFichesType(soci::session& sql) {
  const std::int32_t nombre = NombreFichesTypeBorne(sql);
  ListeFichesType fiches = LireFichesTypeBorne(sql);
  for (TEnr_FicheType& fiche : fiches) {
    fiche.iNombre = nombre;
    fiche.lstJour = LireJoursFiche(sql, fiche.ID);
    for (TEnr_FicheJour& jour : fiche.lstJour) {
      jour.lstSequence = LireSequencesJour(sql, jour.idJour);
      for (TEnr_FicheSequence& sequence : jour.lstSequence) {
        sequence.lstDetail = LireDetailsSequence(sql, sequence.idSequence);
        for (TEnr_FicheDetail& detail : sequence.lstDetail) {
          detail.lstSerie = LireSeriesDetail(sql, detail.idDetail);
        }
      }
    }
  }
  return fiches;
}

// Whether a local video can be played. The back office on Windows writes either a full path
// with a drive letter, which must then exist, or a bare name that each kiosk looks up later in
// its own film folder. Here a full path is an absolute one; a text with a drive letter names
// nothing on this system and is left out as well, unless such a file happens to exist.
bool FichierVideoUtilisable(const std::string& fichier) {
  std::error_code ec;
  if (std::filesystem::exists(fichier, ec)) return true;
  return (fichier.empty() || fichier.front() != '/') && fichier.find(':') == std::string::npos;
}

// The exported picture's file name; the kiosk pages prefix the slash themselves.
std::string PhotoVideo(std::int64_t id) {
  const std::optional<std::string> chemin = CheminImageEnCache("video", ".jpg", id);
  if (!chemin) return {};
  return chemin->front() == '/' ? chemin->substr(1) : *chemin;
}

ListeVideosDeCours ChargerVideos(soci::session& sql) {
  ListeVideosDeCours videos;
  for (TEnr_VideoDeCours& video : LireVideosEnCours(sql)) {
    // A streamed video's text is an address, never a file of this machine.
    if (video.iFournisseur != FOURNISSEUR_DIFFUSE && !FichierVideoUtilisable(video.sVideo)) continue;
    video.sPhoto = PhotoVideo(video.ID);
    video.lstBorne = LireBornesVideo(sql, video.ID);
    video.lstCategorie = LireCategorieVideo(sql, video.ID);
    videos.push_back(std::move(video));
  }
  return videos;
}

}  // namespace

std::shared_ptr<const ListeFichesType> FichesTypeBorne() {
  ListesBorne& l = Listes();
  const std::lock_guard<std::mutex> verrou(l.verrou);
  return l.fiches;
}

std::shared_ptr<const ListeVideosDeCours> CatalogueVideos() {
  ListesBorne& l = Listes();
  const std::lock_guard<std::mutex> verrou(l.verrou);
  return l.videos;
}

void InstallerFichesTypeBorne(ListeFichesType liste) {
  auto nouvelle = std::make_shared<const ListeFichesType>(std::move(liste));
  ListesBorne& l = Listes();
  const std::lock_guard<std::mutex> verrou(l.verrou);
  l.fiches = std::move(nouvelle);
}

void InstallerCatalogueVideos(ListeVideosDeCours liste) {
  auto nouvelle = std::make_shared<const ListeVideosDeCours>(std::move(liste));
  ListesBorne& l = Listes();
  const std::lock_guard<std::mutex> verrou(l.verrou);
  l.videos = std::move(nouvelle);
}

void ViderCatalogueBorne() {
  InstallerFichesTypeBorne({});
  InstallerCatalogueVideos({});
}

void MiseEnCacheImageTep(soci::session& dbBrenk) {
  // Each list is emptied, built aside and installed whole: an error halfway leaves it empty
  // rather than half a catalogue the kiosks would take for the whole one. A list finished before
  // the error stays installed.
  try {
    TTransaction transaction(dbBrenk, ModeTransaction::Lecture);
    ExporterPhotosExercices(dbBrenk);
    ExporterImagesVideos(dbBrenk);
    InstallerFichesTypeBorne({});
    InstallerFichesTypeBorne(ChargerFichesType(dbBrenk));
    InstallerCatalogueVideos({});
    InstallerCatalogueVideos(ChargerVideos(dbBrenk));
  } catch (const std::exception& e) {
    EcrireFichierLog("MiseEnCacheImageTep: " + MessageErreurSql(e));
  }
}

}  // namespace valdrix
