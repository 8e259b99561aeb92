#pragma once
// What the planning TV reads from its rows beyond row_reader: pictures (BLOBs, which SOCI reads
// only into blob objects), timestamps, and the date and time texts the television shows.

#include "host/date_time.hpp"
#include "host/image_export.hpp"

#include <soci/blob.h>
#include <soci/row.h>

#include <string>

namespace valdrix {

// A TIMESTAMP column; the empty date for NULL.
DateHeure DateColonneTV(const soci::row& r, const std::string& nom);
// "hh:nn:ss".
std::string HeureTexteTV(DateHeure date);

}  // namespace valdrix
