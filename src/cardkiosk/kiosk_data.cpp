/*
 * Runs the kiosk's start-up queries on a session the caller supplies, with a null or absent result
 * turned into -1 or nothing.
 */
#include "cardkiosk/kiosk_data.hpp"

#include "db/row_reader.hpp"

#include <soci/soci.h>

#include <cctype>

namespace valdrix::cardkiosk {

std::int32_t CentreDeLaBase(soci::session& sql) {
  int centre = -1;
  soci::indicator ind = soci::i_null;
  // RDB$DATABASE is Firebird's one-row system table, so the function is evaluated once.
  sql << "SELECT F_CENTRE_BASE() FROM RDB$DATABASE", soci::into(centre, ind);
  if (!sql.got_data() || ind == soci::i_null) return -1;
  return centre;
}

ChampImage LogoCentre(soci::session& sql, std::int32_t codeCentre) {
  return LireImage(sql, "SELECT CTR_LOGO FROM CENTRE WHERE CTR_ID = :id", codeCentre);
}

std::string NomStation(const std::string& nomOrdinateur) {
  std::string nom = nomOrdinateur.substr(0, 50);
  // toupper is undefined for negative values, which accented bytes can be where char is signed,
  // hence the cast.
  for (auto& c : nom) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return nom;
}

std::optional<std::int64_t> VerifierStation(soci::session& sql, const std::string& nom,
                                            std::int32_t codeCentre, const std::string& chemin) {
  // SOCI binds by reference, so these locals must outlive the statement, which runs at the end of
  // its full expression.
  const std::string station = NomStation(nom);
  const int centre = codeCentre;
  long long id = -1;
  soci::indicator ind = soci::i_null;
  sql << "SELECT IDSTATION FROM STATION_VERIFICATION(:nom, :centre, :chemin)",
      soci::into(id, ind), soci::use(station, "nom"), soci::use(centre, "centre"),
      soci::use(chemin, "chemin");
  if (!sql.got_data() || ind == soci::i_null) return std::nullopt;
  return id;
}

}  // namespace valdrix::cardkiosk
