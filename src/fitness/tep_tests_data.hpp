#pragma once
// What the club database holds of a member's fitness: tests and their measures, goals, the
// profile values they are judged by, and the member's training sheets. Plain functions on a
// connection the caller holds in a transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// Parameter 18: the height in centimetres.
inline constexpr std::int64_t PARAMETRE_TAILLE = 18;
// Parameters from here up are the club's own.
inline constexpr std::int64_t PREMIER_PARAMETRE_CLUB = 10000;

struct TEnr_ProfilTEP {
  Montant cTaille;  // the latest height measured, 0 when none
  DateHeure dtNaissance;
  std::optional<std::int32_t> iSexe;  // none without a civility
  std::int64_t iNombreTests = 0;
  std::int64_t iNombreMesures = 0;
};
std::optional<TEnr_ProfilTEP> LireProfilTEP(soci::session& sql, std::int64_t idClient);

// The member a test or a training sheet belongs to; nullopt when there is no such record.
std::optional<std::int64_t> MembreDuTest(soci::session& sql, std::int64_t idTest);
std::optional<std::int64_t> MembreDeLaFiche(soci::session& sql, std::int64_t idFiche);

// An employee as a test or a goal names them.
struct TEnr_EmployeTEP {
  std::int64_t id = 0;
  std::string sNom;
};
ChampImage PhotoEmploye(soci::session& sql, std::int64_t idEmploye);

struct TEnr_TestTEP {
  std::int64_t id = 0;
  DateHeure dtCreation;
  std::optional<TEnr_EmployeTEP> superviseur;
};
// A member's tests of one year, in month order.
std::vector<TEnr_TestTEP> LireTestsAnnee(soci::session& sql, std::int64_t idClient, std::int32_t annee);

// A parameter measured in a test (or in either of two), with its unit and, for two tests, the
// dates of the earliest and latest of them.
struct TEnr_ParametreMesureTEP {
  std::int64_t idParametre = 0;
  std::string sUnite;
  std::int64_t idUnite = 0;
  DateHeure dtPremierTest;
  DateHeure dtDernierTest;
};
// The built-in parameters (bClub false) or the club's own (true), in parameter order.
std::vector<TEnr_ParametreMesureTEP> LireParametresMesures(soci::session& sql, std::int64_t idTestA,
                                                           std::int64_t idTestB, bool bClub);

struct TEnr_MesureTEP {
  std::int64_t id = 0;
  std::int64_t idTest = 0;
  std::int64_t idParametre = 0;
  std::int64_t idClient = 0;  // the test's member
  DateHeure dtMesure;
  Montant cValeur;
  std::optional<Montant> cMinimum;
  Montant cMaximum;
  std::optional<TEnr_EmployeTEP> superviseur;
};
// Every value the two tests (or the one, twice) measured, in the order they were stored.
std::vector<TEnr_MesureTEP> LireMesuresTests(soci::session& sql, std::int64_t idTestA, std::int64_t idTestB);

struct TEnr_ButTEP {
  std::int64_t id = 0;
  std::int64_t idParametre = 0;
  DateHeure dtDebut;
  Montant cValeur;
  std::optional<std::int64_t> idTest;
  DateHeure dtFin;  // empty for a goal without end
  std::optional<TEnr_EmployeTEP> coach;
};
// Every goal of the member's, the latest set first.
std::vector<TEnr_ButTEP> LireButsMembre(soci::session& sql, std::int64_t idClient);

struct TEnr_ValeurTEP {
  std::int64_t idParametre = 0;
  DateHeure dtMesure;
  Montant cValeur;
};
// The member's values of any parameter from `debut` to the end of the day `fin`, in date order.
std::vector<TEnr_ValeurTEP> LireValeursEntre(soci::session& sql, std::int64_t idClient, DateHeure debut,
                                             DateHeure fin);

// Profile changes.
std::optional<std::int64_t> CiviliteDuSexe(soci::session& sql, std::int32_t iSexe);
void ChangerCivilite(soci::session& sql, std::int64_t idClient, std::int64_t idCivilite);
void AjouterTaille(soci::session& sql, std::int64_t idClient, std::int32_t iTaille, std::int32_t codeCentre);
void ChangerNaissance(soci::session& sql, std::int64_t idClient, DateHeure naissance);

// A new goal for a parameter, from today; the member's goals for it that are still running
// (those without end too) end yesterday.
void RemplacerBut(soci::session& sql, std::int64_t idClient, std::int64_t idParametre, Montant valeur,
                  std::optional<DateHeure> fin, std::int32_t codeCentre);

// A template copied to the member as a new sheet; nullopt when the template does not exist.
std::optional<std::int64_t> AffecterFicheType(soci::session& sql, std::int64_t idFicheType,
                                              std::int64_t idClient, std::int32_t codeCentre);
void ChangerDatesFiche(soci::session& sql, std::int64_t idFiche, DateHeure activation, DateHeure expiration);

}  // namespace valdrix
