#pragma once
// Dates between the club database and the web space's JSON: DATE and TIMESTAMP columns read as
// DateHeure, and the texts the browser applications expect ("dd-mm-yyyy").

#include "host/date_time.hpp"

#include <soci/row.h>

#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// A DATE or TIMESTAMP column; 0 (no date) when NULL.
DateHeure DateColonne(const soci::row& r, const std::string& nom);

// "dd-mm-yyyy"; "" for no date.
std::string TexteDate(DateHeure date);
// "dd/mm/yyyy", "hh:nn" and "dd/mm/yyyy hh:nn", the short forms of mails.
std::string TexteDateCourte(DateHeure date);
std::string TexteHeureCourte(DateHeure date);
std::string TexteDateHeureCourte(DateHeure date);

// A date typed in the browser: "dd-mm-yyyy" or "dd/mm/yyyy", or "yyyy-mm-dd" as date fields
// send it. nullopt when it is not a real date.
std::optional<DateHeure> LireDateSaisie(std::string_view texte);

}  // namespace valdrix
