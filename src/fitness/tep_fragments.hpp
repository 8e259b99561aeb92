#pragma once
// The pieces of a member's fitness record that the detail of a test and the comparison of two
// share: a goal, one measured value of a test, and the values measured between two dates. The
// record is read once per answer (a test of 47 measures would otherwise cost a few hundred
// statements); a piece whose reading failed is null, logged under the piece's name, and the
// answer goes on.

#include "base/date_time.hpp"
#include "base/image_export.hpp"
#include "fitness/tep_tests_data.hpp"

#include <nlohmann/json.hpp>
#include <soci/session.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace valdrix {

// The employees' photos an answer has read, by employee: an answer names the same coach many
// times, and a coach without photo would otherwise be asked for it each time.
using PhotosEmployes = std::map<std::int64_t, ChampImage>;

// {"id","name","photo"} of the employee who supervised a test or set a goal, the photo exported
// under `prefixe` and `idPhoto`.
nlohmann::ordered_json EmployeTEP_JSON(soci::session& sql, PhotosEmployes& photos, const TEnr_EmployeTEP& employe,
                                       const char* prefixe, std::int64_t idPhoto);

class TDossierTEP {
 public:
  // The member's goals and what tests A and B measured (the same test twice for one).
  TDossierTEP(soci::session& sql, std::int64_t idClient, std::int64_t idTestA, std::int64_t idTestB);

  // The member's goal for the parameter current on `date`: {"id","date","value","isCertified",
  // "expectedReachDate","testId","superviser"}, or null.
  nlohmann::ordered_json TEP_JSON_BUT(DateHeure date, std::int64_t idParametre);

  // The value the test measured for the parameter, with its normal range, the employee who
  // supervised the test and the goal current on the day: {"id","date","time","value",
  // "classification","testId","source","standardRange","superviser","goal"}, or null.
  nlohmann::ordered_json TEP_JSON_OTV_TEST(std::int64_t idTest, std::int64_t idParametre);

  // The member's values of the parameter from `debut` to the end of the day `fin`, in date
  // order, or null when there is none. `debut` and `fin` lie within the dates of the tests.
  nlohmann::ordered_json TEP_JSON_ValeursIntermediaires(std::int64_t idParametre, DateHeure debut, DateHeure fin);

 private:
  soci::session& sql_;
  std::int64_t idClient_;
  std::optional<std::vector<TEnr_ButTEP>> buts_;
  std::optional<std::vector<TEnr_MesureTEP>> mesures_;
  // The member's values of the days `fenetre_` spans, read at the first demand.
  std::optional<std::pair<DateHeure, DateHeure>> fenetre_;
  std::optional<std::vector<TEnr_ValeurTEP>> valeurs_;
  PhotosEmployes photos_;
};

}  // namespace valdrix
