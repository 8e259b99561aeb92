#pragma once
// What the club's fitness catalogue holds: units, parameters and their groups, exercise levels,
// exercises and workout templates. Plain functions on a connection the caller holds in a
// transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// A unit, a group of parameters or an exercise level.
struct TEnr_LibelleTEP {
  std::int64_t id = 0;
  std::string sLibelle;
};
std::vector<TEnr_LibelleTEP> LireUnites(soci::session& sql);
std::vector<TEnr_LibelleTEP> LireGroupesParametre(soci::session& sql);
// In label order.
std::vector<TEnr_LibelleTEP> LireNiveauxExercice(soci::session& sql);

struct TEnr_ParametreTEP {
  std::int64_t id = 0;
  std::optional<std::int64_t> idUnite;
  std::string sLibelle;
  std::vector<std::int64_t> groupes;
};
std::vector<TEnr_ParametreTEP> LireParametres(soci::session& sql);

// Which exercises to list; a filter left empty does not filter.
struct TFiltreExercices {
  std::optional<std::int32_t> iNumeroMachine;
  std::optional<std::int32_t> iType;
  std::vector<std::int32_t> muscles;  // built-in muscle codes of the exercise's groups
};

struct TEnr_ExerciceTEP {
  std::int64_t id = 0;
  std::int64_t idNiveau = 0;
  std::string sNiveau;
  std::optional<std::int32_t> iNumero;
  std::string sExtensionPhoto;
  std::string sNom;
  std::string sMachine;
  std::string sNomAnglais;
  std::string sNotes;
  Montant cChargeHommes;
  Montant cChargeFemmes;
  std::int32_t iType = 0;
  Montant cPoidsPlaque;
  std::int32_t iCentreCreation = 0;
};
// In name order.
std::vector<TEnr_ExerciceTEP> LireExercices(soci::session& sql, const TFiltreExercices& filtre);

struct TEnr_FicheTypeTEP {
  std::int64_t id = 0;
  std::string sNom;
  std::string sDescription;
  std::string sExtensionPhoto;
  std::string sTags;
  std::int64_t idNiveau = 0;
  std::string sNiveau;
  std::optional<std::int32_t> iNombreJours;  // none without exercise lines
  std::int64_t iNombreExercices = 0;
};
// In name order.
std::vector<TEnr_FicheTypeTEP> LireFichesType(soci::session& sql);

// One exercise line of a template. A strength line has up to eight series; a cardio line
// (iType 1) four settings and two durations.
struct TEnr_LigneFicheTypeTEP {
  std::int64_t id = 0;
  std::int64_t idExercice = 0;
  std::string sExercice;
  std::string sExtensionPhoto;
  std::string sCommentaire;
  std::int32_t iJour = 0;
  bool bConcentrique = false;
  std::int32_t iType = 0;
  std::array<std::optional<Montant>, 4> reglages;
  std::array<std::optional<DateHeure>, 2> durees;
  std::array<std::optional<std::int32_t>, 8> repetitions;
  std::array<std::optional<std::int32_t>, 8> pourcentages;
  std::array<std::string, 8> repos;
};
// In line order.
std::vector<TEnr_LigneFicheTypeTEP> LireLignesFicheType(soci::session& sql, std::int64_t idFicheType);

// The pictures, each in a statement of its own (SOCI reads BLOBs only one row at a time).
ChampImage PhotoExercice(soci::session& sql, std::int64_t idExercice);
ChampImage PhotoFicheType(soci::session& sql, std::int64_t idFicheType);

}  // namespace valdrix
