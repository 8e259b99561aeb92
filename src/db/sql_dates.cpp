#include "db/sql_dates.hpp"

namespace valdrix {

// Both sides are wall-clock times: going through UTC functions keeps them free of any zone.
std::tm TmDepuisDate(DateHeure date) {
  const std::int64_t ms = date.MillisecondesUnix();
  std::time_t secondes = static_cast<std::time_t>(ms / 1000);
  if (ms % 1000 < 0) --secondes;
  std::tm tm{};
  gmtime_r(&secondes, &tm);
  return tm;
}

DateHeure DateDepuisTm(const std::tm& tm) {
  std::tm copie = tm;
  return DateHeure::DepuisSecondesUnix(static_cast<std::int64_t>(timegm(&copie)));
}

}  // namespace valdrix
