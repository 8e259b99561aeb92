#include "base/date_time.hpp"

#include <cmath>
#include <ctime>

namespace valdrix {

DateHeure DateHeure::DepuisHeureSysteme(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
  const std::time_t secondes = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secondes, &local);
  const std::int64_t decalage = local.tm_gmtoff;
  const double msLocales = static_cast<double>(ms.count()) + static_cast<double>(decalage) * 1000.0;
  return DateHeure(msLocales / 86400000.0 + JOURS_1899_A_1970);
}

namespace {

constexpr std::chrono::sys_days ORIGINE = std::chrono::year{1899} / 12 / 30;

}  // namespace

std::optional<DateHeure> DateHeure::Composer(const DateDecomposee& d) {
  const std::chrono::year_month_day jour{std::chrono::year{d.annee},
                                         std::chrono::month{static_cast<unsigned>(d.mois)},
                                         std::chrono::day{static_cast<unsigned>(d.jour)}};
  if (d.mois < 1 || d.mois > 12 || d.jour < 1 || !jour.ok()) return std::nullopt;
  if (d.heure < 0 || d.heure > 23 || d.minute < 0 || d.minute > 59 || d.seconde < 0 ||
      d.seconde > 59 || d.milliseconde < 0 || d.milliseconde > 999) {
    return std::nullopt;
  }
  const double jours = static_cast<double>((std::chrono::sys_days{jour} - ORIGINE).count());
  const double fraction =
      (((d.heure * 60.0 + d.minute) * 60.0 + d.seconde) * 1000.0 + d.milliseconde) / 86400000.0;
  // Before the origin the day counts down but the time of day still counts up.
  return DateHeure(jours < 0 ? jours - fraction : jours + fraction);
}

DateDecomposee DateHeure::Decomposer() const {
  double entier = std::trunc(jours_);
  auto ms = static_cast<std::int64_t>(std::llround(std::fabs(jours_ - entier) * 86400000.0));
  if (ms >= 86400000) {  // a time that rounds up to midnight belongs to the next day
    ms -= 86400000;
    entier += jours_ < 0 ? -1 : 1;
  }
  const std::chrono::year_month_day jour{ORIGINE +
                                         std::chrono::days{static_cast<std::int64_t>(entier)}};
  DateDecomposee d;
  d.annee = static_cast<int>(jour.year());
  d.mois = static_cast<int>(static_cast<unsigned>(jour.month()));
  d.jour = static_cast<int>(static_cast<unsigned>(jour.day()));
  d.heure = static_cast<int>(ms / 3600000);
  d.minute = static_cast<int>(ms / 60000 % 60);
  d.seconde = static_cast<int>(ms / 1000 % 60);
  d.milliseconde = static_cast<int>(ms % 1000);
  return d;
}

DateHeure DateHeure::Jour() const { return DateHeure(std::trunc(jours_)); }

std::int64_t DateHeure::MillisecondesUnix() const {
  return static_cast<std::int64_t>(std::llround((jours_ - JOURS_1899_A_1970) * 86400000.0));
}

DateHeure HeureDuJour(DateHeure date) { return DateHeure(date.Jours() - std::floor(date.Jours())); }

int JourSemaine(DateHeure date) {
  // Day 0, 30 December 1899, was a Saturday.
  const auto jour = static_cast<long long>(std::floor(date.Jours()));
  return static_cast<int>(((jour + 5) % 7 + 7) % 7) + 1;
}

int BitJourSemaine(DateHeure date) { return 1 << (JourSemaine(date) - 1); }

}  // namespace valdrix
