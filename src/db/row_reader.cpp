/*
 * Converts the columns of a SOCI row to the program's own types. The readers test for NULL first,
 * then switch on the type SOCI reports for the column, because `get` must be asked for a type that
 * suits it. A type a reader does not handle gives its neutral value, not an error. BLOBs take
 * another path: `LireImage` runs a prepared statement and fetches the bytes by position.
 */
#include "db/row_reader.hpp"

#include "db/prepared_statement.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace valdrix {
namespace {

// A column name missing from the row makes SOCI throw, so a misspelt name is not mistaken for a
// NULL.
bool EstNul(const soci::row& r, const std::string& nom) {
  return r.get_indicator(nom) == soci::i_null;
}

}  // namespace

bool ColonneNulle(const soci::row& r, const std::string& nom) { return EstNul(r, nom); }

// `siNul` also answers for text that does not parse as an integer and for types such as dates.
std::int64_t EntierColonne(const soci::row& r, const std::string& nom, std::int64_t siNul) {
  if (EstNul(r, nom)) return siNul;
  switch (r.get_properties(nom).get_data_type()) {
    case soci::dt_integer: return r.get<int>(nom);
    case soci::dt_long_long: return r.get<long long>(nom);
    case soci::dt_unsigned_long_long:
      return static_cast<std::int64_t>(r.get<unsigned long long>(nom));
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3, where a cast would
    // give 2.
    case soci::dt_double: return std::llround(r.get<double>(nom));
    case soci::dt_string: return LireEntier(r.get<std::string>(nom)).value_or(siNul);
    default: return siNul;
  }
}

// Doubles and dates have no text form here and give an empty string.
std::string TexteColonne(const soci::row& r, const std::string& nom) {
  if (EstNul(r, nom)) return {};
  switch (r.get_properties(nom).get_data_type()) {
    case soci::dt_string: return r.get<std::string>(nom);
    case soci::dt_integer: return std::to_string(r.get<int>(nom));
    case soci::dt_long_long: return std::to_string(r.get<long long>(nom));
    default: return {};
  }
}

// NULL reads as 0 and so is false; a column holding 1 is false too.
bool BooleenColonne(const soci::row& r, const std::string& nom) {
  return EntierColonne(r, nom) == -1;
}

// Integer columns count as whole units, not ten-thousandths. Text is not parsed, unlike in
// `EntierColonne`.
Montant MontantColonne(const soci::row& r, const std::string& nom) {
  if (EstNul(r, nom)) return {};
  switch (r.get_properties(nom).get_data_type()) {
    case soci::dt_double: return Montant::DepuisDouble(r.get<double>(nom)).value_or(Montant{});
    case soci::dt_integer: return Montant::DepuisUnites(r.get<int>(nom));
    case soci::dt_long_long: return Montant::DepuisUnites(r.get<long long>(nom));
    default: return {};
  }
}

std::optional<double> ReelNullable(const soci::row& r, const std::string& nom) {
  if (EstNul(r, nom)) return std::nullopt;
  switch (r.get_properties(nom).get_data_type()) {
    case soci::dt_double: return r.get<double>(nom);
    case soci::dt_integer: return r.get<int>(nom);
    case soci::dt_long_long: return static_cast<double>(r.get<long long>(nom));
    case soci::dt_unsigned_long_long: return static_cast<double>(r.get<unsigned long long>(nom));
    default: return std::nullopt;
  }
}

double ReelColonne(const soci::row& r, const std::string& nom) { return ReelNullable(r, nom).value_or(0.0); }

std::int32_t Entier32Colonne(const soci::row& r, const std::string& nom) {
  return static_cast<std::int32_t>(EntierColonne(r, nom));
}

DateHeure DateColonne(const soci::row& r, const std::string& nom) {
  if (EstNul(r, nom)) return DateHeure();
  if (r.get_properties(nom).get_data_type() != soci::dt_date) return DateHeure();
  return DateDepuisTm(r.get<std::tm>(nom));
}

// Only the clock fields are used, so a date carried in the same value is dropped: 18:00:00 gives
// 64800 / 86400 = 0.75.
DateHeure HeureColonne(const soci::row& r, const std::string& nom) {
  if (EstNul(r, nom)) return DateHeure();
  if (r.get_properties(nom).get_data_type() != soci::dt_date) return DateHeure();
  const std::tm t = r.get<std::tm>(nom);
  return DateHeure((t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec) / 86400.0);
}

// The indicator is tested before the blob is touched. A BLOB that is present but has no bytes
// gives an empty string, distinct from the `nullopt` of NULL.
ChampImage LireBlob(soci::blob& blob, soci::indicator indicateur) {
  if (indicateur == soci::i_null) return std::nullopt;
  std::string octets(blob.get_len(), '\0');
  // The Firebird backend reads by offset only.
  if (!octets.empty()) blob.read(0, octets.data(), octets.size());
  return octets;
}

// Just the first row is read. The index from `SortieBlob` names the output for `Blob`, which must
// be called while `q` still holds the statement.
ChampImage LireImage(soci::session& sql, const std::string& requete, std::int64_t id) {
  TRequetePreparee q(sql, requete);
  q.Entier("id", id);
  const std::size_t image = q.SortieBlob();
  if (!q.Lire()) return std::nullopt;
  return q.Blob(image);
}

}  // namespace valdrix
