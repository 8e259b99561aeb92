#pragma once
// What the members' documents read from the club database: fitness tests with their measures,
// coaches' assessments, and a diet cure phase's menus, lists and food equivalences. Plain
// functions on the connection a report form holds in its read transaction; the identifier is
// always a bound parameter; they throw the database's errors.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// A test as its documents head it (the comparison also reads the expiration and the weight).
struct TEnr_EnteteTest {
  std::int64_t id = 0;
  std::int64_t idEmploye = 0;
  DateHeure dtCreation;
  std::string sNiveau;  // CTE_NPC
  double dTaille = 0;   // the member's latest height measured, 0 when none
  std::string sNom;     // "SURNAME First name"
  DateHeure dtNaissance;
  DateHeure dtExpiration;
  double dPoids = 0;
};
// The test `idTest`; empty when there is no such test.
std::vector<TEnr_EnteteTest> LireEnteteTest(soci::session& sql, std::int64_t idTest);
// Every test of the member, oldest first.
std::vector<TEnr_EnteteTest> LireTestsMembre(soci::session& sql, std::int64_t idClient);

// One value of a test, with what it measures.
struct TEnr_MesureTest {
  std::int64_t idTest = 0;
  std::int64_t idParametre = 0;
  std::string sParametre;
  std::string sUnite;  // empty for a parameter without unit
  double dValeur = 0;
  std::optional<double> dMinimum;  // the normal range, when the analyser gave one
  std::optional<double> dMaximum;
};
// The measures of one test, in parameter order.
std::vector<TEnr_MesureTest> LireMesuresTest(soci::session& sql, std::int64_t idTest);
// The measures of every test of the member, in parameter order.
std::vector<TEnr_MesureTest> LireMesuresTestsMembre(soci::session& sql, std::int64_t idClient);

// "SURNAME First name" of an employee; empty for none.
std::string NomEmploye(soci::session& sql, std::int64_t idEmploye);

// A coach's assessment. Girths and height in centimetres, weights in kilograms, energies in
// kilocalories a day.
struct TEnr_Bilan {
  std::int64_t id = 0;
  std::int64_t idEmploye = 0;
  DateHeure dtCreation;
  DateHeure dtExpiration;
  std::string sNotes;
  std::string sNom;
  DateHeure dtNaissance;
  double dTaille = 0, dHanches = 0, dThorax = 0, dAvantBras = 0, dTourBras = 0, dVentre = 0, dCuisse = 0,
         dMollet = 0;
  double dNap = 0, dPoids = 0, dPoidsIdeal = 0, dBasal = 0, dBasalIdeal = 0, dImc = 0;
  double dActivite = 0, dActiviteIdeal = 0, dCalories = 0, dCaloriesIdeal = 0;
  double dProteines = 0, dGlucides = 0, dLipides = 0;
  double dPetitDejeuner = 0, dDejeuner = 0, dDiner = 0, dCollation = 0;
};
// The assessment `idBilan`; empty when there is no such assessment.
std::vector<TEnr_Bilan> LireBilan(soci::session& sql, std::int64_t idBilan);
// The member's dated assessments, oldest first.
std::vector<TEnr_Bilan> LireBilansMembre(soci::session& sql, std::int64_t idClient);

// One food of one meal of one day of a diet cure phase. A phase without menus gives one row with
// its dates and label and no meal (iJour 0).
struct TEnr_MenuPhase {
  DateHeure dtDebut;
  DateHeure dtFin;
  std::string sPhase;
  std::int32_t iRepas = 0;  // 1 breakfast, 2 lunch, 3 dinner, 4 snack
  std::int64_t idMenu = 0;
  std::string sNom;  // the member
  std::string sAliment;
  double dQuantite = 0;
  std::string sUnite;
  double dProtides = 0, dGlucides = 0, dLipides = 0, dCalories = 0;
  std::int32_t iJour = 0;
};
std::vector<TEnr_MenuPhase> LireMenusPhase(soci::session& sql, std::int64_t idPhase);

struct TEnr_ListePhase {
  std::string sLibelle;
  std::string sListe;
};
std::vector<TEnr_ListePhase> LireListesPhase(soci::session& sql, std::int64_t idPhase);

struct TEnr_EquivalenceAliment {
  std::string sAlimentChoisi;
  std::string sQuantiteChoisie;
  std::string sAlimentEquivalent;
  std::string sQuantiteEquivalente;
};
std::vector<TEnr_EquivalenceAliment> LireEquivalencesPhase(soci::session& sql, std::int64_t idPhase);

}  // namespace valdrix
