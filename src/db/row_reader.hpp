#pragma once
// Reading the columns of a SOCI row by name the way the club database fills them: NULL is the
// neutral value, integers of any width read alike, booleans are -1.

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "base/image_export.hpp"
#include "base/value_helpers.hpp"

#include <soci/blob.h>
#include <soci/row.h>
#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// True when the column is NULL, for the values whose absence means something.
bool ColonneNulle(const soci::row& r, const std::string& nom);
std::int64_t EntierColonne(const soci::row& r, const std::string& nom, std::int64_t siNul = 0);
// An INTEGER or SMALLINT column as the 32-bit value the records keep; 0 when NULL.
std::int32_t Entier32Colonne(const soci::row& r, const std::string& nom);
std::string TexteColonne(const soci::row& r, const std::string& nom);
// True when the column holds -1.
bool BooleenColonne(const soci::row& r, const std::string& nom);
Montant MontantColonne(const soci::row& r, const std::string& nom);
// A measure (DOUBLE PRECISION, NUMERIC or a whole number alike) as a double; nullopt when NULL
// or not a number, 0 in the second form.
std::optional<double> ReelNullable(const soci::row& r, const std::string& nom);
double ReelColonne(const soci::row& r, const std::string& nom);
// A DATE or TIMESTAMP column; the empty date when NULL.
DateHeure DateColonne(const soci::row& r, const std::string& nom);
// A TIME column as a time of day (a fraction of a day, lengths included); 0 when NULL.
DateHeure HeureColonne(const soci::row& r, const std::string& nom);
// The bytes of a BLOB column fetched into `blob` with `indicateur` (SOCI reads BLOBs only into
// blob objects); nullopt for NULL.
ChampImage LireBlob(soci::blob& blob, soci::indicator indicateur);
// The picture `requete` selects (one BLOB column, the record bound as :id); nullopt when there
// is no row or the column is NULL. Pictures come in a statement of their own for that reason.
ChampImage LireImage(soci::session& sql, const std::string& requete, std::int64_t id);

}  // namespace valdrix
