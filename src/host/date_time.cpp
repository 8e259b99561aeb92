/*
 * Converts between the system clock and a count of days held as a double, JOURS_1899_A_1970 being
 * the shift between the two origins.
 */
#include "host/date_time.hpp"

#include <cmath>
#include <ctime>

namespace valdrix {

DateHeure DateHeure::DepuisHeureSysteme(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
  const std::time_t secondes = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secondes, &local);
  const std::int64_t decalage = local.tm_gmtoff;
  // tm_gmtoff counts seconds east of UTC, so an offset of 7200 moves the time two hours forward.
  const double msLocales = static_cast<double>(ms.count()) + static_cast<double>(decalage) * 1000.0;
  return DateHeure(msLocales / 86400000.0 + JOURS_1899_A_1970);
}

std::int64_t DateHeure::MillisecondesUnix() const {
  return static_cast<std::int64_t>(std::llround((jours_ - JOURS_1899_A_1970) * 86400000.0));
}

}  // namespace valdrix
