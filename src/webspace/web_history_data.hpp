#pragma once
// What the member's history lists read: their fitness tests and their assessments, the latest
// first. Plain functions on a connection the caller holds in a transaction; they throw the
// database's errors.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_TestHistorique {
  std::int64_t id = 0;
  DateHeure dtCreation;
  DateHeure dtExpiration;
};
std::vector<TEnr_TestHistorique> LireTestsHistorique(soci::session& sql, std::int64_t idClient, std::int32_t nombre);

struct TEnr_BilanHistorique {
  std::int64_t id = 0;
  DateHeure dtCreation;
  DateHeure dtExpiration;
  std::string sNotes;
};
// The assessments a coach made (with an employee).
std::vector<TEnr_BilanHistorique> LireBilansHistorique(soci::session& sql, std::int64_t idClient,
                                                       std::int32_t nombre);

}  // namespace valdrix
