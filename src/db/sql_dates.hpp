#pragma once
// Date-times to and from the database's TIMESTAMP columns, which SOCI carries as std::tm.

#include "base/date_time.hpp"

#include <ctime>

namespace valdrix {

std::tm TmDepuisDate(DateHeure date);
DateHeure DateDepuisTm(const std::tm& tm);

}  // namespace valdrix
