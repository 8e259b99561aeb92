#pragma once
// Date-times as the club database and the browser applications count them: days since
// 30 December 1899, the fraction being the time of day (local time, no zone). 0 means no date.

#include <chrono>
#include <cstdint>
#include <optional>

namespace valdrix {

// A date-time taken apart into its calendar fields.
struct DateDecomposee {
  int annee = 1899;
  int mois = 12;  // 1..12
  int jour = 30;  // 1..31
  int heure = 0;
  int minute = 0;
  int seconde = 0;
  int milliseconde = 0;
};

class DateHeure {
 public:
  constexpr DateHeure() = default;
  constexpr explicit DateHeure(double jours) : jours_(jours) {}

  static constexpr double JOURS_1899_A_1970 = 25569.0;

  // Seconds since 1 January 1970 read as a wall-clock time, without any zone conversion.
  static constexpr DateHeure DepuisSecondesUnix(std::int64_t secondes) {
    return DateHeure(static_cast<double>(secondes) / 86400.0 + JOURS_1899_A_1970);
  }
  // The local wall-clock time of a system time point.
  static DateHeure DepuisHeureSysteme(std::chrono::system_clock::time_point t);
  static DateHeure Maintenant() { return DepuisHeureSysteme(std::chrono::system_clock::now()); }
  // The date-time of calendar fields; nullopt when a field is out of its range (31 February,
  // hour 24...).
  static std::optional<DateHeure> Composer(const DateDecomposee& d);

  DateDecomposee Decomposer() const;
  // The day without its time of day.
  DateHeure Jour() const;

  constexpr double Jours() const { return jours_; }
  constexpr bool EstVide() const { return jours_ == 0.0; }
  // The same wall-clock time as seconds since 1970, rounded to the millisecond.
  std::int64_t MillisecondesUnix() const;

  friend constexpr auto operator<=>(const DateHeure&, const DateHeure&) = default;

 private:
  double jours_ = 0.0;
};

// The time of day of a date-time (its fraction of a day), as a date-time of day 0.
DateHeure HeureDuJour(DateHeure date);
// The weekday of a date: 1 Monday .. 7 Sunday.
int JourSemaine(DateHeure date);
// The weekday as the plannings store it in a set of days: Monday 1, Tuesday 2, Wednesday 4 ...
// Sunday 64.
int BitJourSemaine(DateHeure date);

}  // namespace valdrix
