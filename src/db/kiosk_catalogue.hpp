#pragma once
// What the interactive kiosks show many times a day and the back office changes rarely: the
// predefined training sheets offered at kiosks and the class-video catalogue. Loaded at each start
// of the interfaces (with the exercise and video pictures exported to the working folder),
// emptied when they stop; request threads only read them.

#include "base/date_time.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace valdrix {

struct TEnr_FicheSerie {
  std::int64_t idSerie = 0;
  std::int32_t iOrdre = 0;
  std::int32_t iRepetition = 0;
  std::int32_t iTravail = 0;
  std::int32_t iRepos = 0;
  std::int32_t iTemps = 0;
  std::int32_t iInclinaison = 0;
  std::int32_t iVitesse = 0;
  std::int32_t iRPM = 0;
  std::int32_t iDistance = 0;
  std::int32_t iNiveau_Minimum = 0;
  std::int32_t iNiveau_Maximum = 0;
  std::int32_t iPulsation_Minimum = 0;
  std::int32_t iPulsation_Maximum = 0;
};

struct TEnr_FicheDetail {
  std::int64_t idDetail = 0;
  std::int32_t iOrdre = 0;
  std::string sCommentaire;
  std::vector<TEnr_FicheSerie> lstSerie;
  std::int64_t idExercice = 0;
  std::string sLibelle;
  std::string sLibelleAnglais;
  std::string sLlibelleMachine;
  std::string sDescription;
  std::string sNote;
  std::string sNumero;
  std::int32_t iType = 0;
  std::string sMuscle;
  std::string sNiveau;
  std::string sPhoto;
  std::string sVideo;
};

struct TEnr_FicheSequence {
  std::int64_t idSequence = 0;
  std::int32_t iOrdre = 0;
  std::int32_t iType = 0;
  std::int32_t iModele = 0;
  std::vector<TEnr_FicheDetail> lstDetail;
};

struct TEnr_FicheJour {
  std::int64_t idJour = 0;
  std::int64_t idNiveau = 0;
  std::string sNiveau;
  std::string sLibelle;
  std::string sDescription;
  std::string sPhoto;
  std::int32_t iOrdre = 0;
  std::int32_t iCalorie = 0;
  std::int32_t iDuree = 0;
  std::vector<TEnr_FicheSequence> lstSequence;
};

struct TEnr_FicheType {
  std::int32_t iNombre = 0;
  std::int64_t ID = 0;
  std::string sLibelle;
  std::string sObjectif;
  std::int32_t iNombreExercice = 0;
  std::int32_t iNombreJour = 0;
  std::vector<TEnr_FicheJour> lstJour;
};

// Provider 4: streamed, the address given to the media player; any other: a local file.
constexpr int FOURNISSEUR_DIFFUSE = 4;

struct TEnr_VideoDeCours {
  std::int64_t ID = 0;
  std::string sLibelle;
  std::string sPhoto;  // "video<id>.jpg" when exported, else empty
  DateHeure dtDuree;   // a length, as a time of day
  std::string sDescription;
  std::string sIntervenant;
  std::string sVideo;
  std::int32_t iFournisseur = 0;
  std::int32_t iVolume = 100;
  std::vector<std::int64_t> lstBorne;      // kiosks allowed to show it; empty: all
  std::vector<std::int64_t> lstCategorie;  // the video's category
  std::string sFournisseurNom;
  std::int32_t Niveau = 0;
  std::string Langue;
  std::string Categorie_Tag;
  std::string SousCategorie_Tag;
  std::int32_t Cible = 0;
  DateHeure Activation;
  DateHeure Expiration;
};

using ListeFichesType = std::vector<TEnr_FicheType>;
using ListeVideosDeCours = std::vector<TEnr_VideoDeCours>;

// The lists as they stand; never null (empty before the first start and after a stop).
std::shared_ptr<const ListeFichesType> FichesTypeBorne();
std::shared_ptr<const ListeVideosDeCours> CatalogueVideos();
// Replace a list whole (the start, and tests that need a given catalogue).
void InstallerFichesTypeBorne(ListeFichesType liste);
void InstallerCatalogueVideos(ListeVideosDeCours liste);
// Empties both lists.
void ViderCatalogueBorne();

// Exports the missing exercise and video pictures to the working folder and reloads both lists,
// on `dbBrenk` in a read transaction of its own. Errors are logged, never thrown.
void MiseEnCacheImageTep(soci::session& dbBrenk);

}  // namespace valdrix
