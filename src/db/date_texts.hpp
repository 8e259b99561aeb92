#pragma once
// Dates as the browser applications and the mails write them ("dd-mm-yyyy", "hh:nn:ss"...), and
// the dates people type.

#include "base/date_time.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// "dd-mm-yyyy"; "" for no date.
std::string TexteDate(DateHeure date);
// "hh:nn:ss".
std::string TexteHeure(DateHeure date);
// "dd/mm/yyyy", "hh:nn" and "dd/mm/yyyy hh:nn", the short forms of mails.
std::string TexteDateCourte(DateHeure date);
std::string TexteHeureCourte(DateHeure date);
std::string TexteDateHeureCourte(DateHeure date);

// A date typed in the browser: "dd-mm-yyyy" or "dd/mm/yyyy", or "yyyy-mm-dd" as date fields
// send it. nullopt when it is not a real date.
std::optional<DateHeure> LireDateSaisie(std::string_view texte);

}  // namespace valdrix
