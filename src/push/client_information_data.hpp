#pragma once
// The member record the kiosk and the turnstile screen show, as both read it from CLIENTS: one
// column list and one reader. What differs between them (a join, the condition that finds the
// member) stays with the statement that uses them.

#include "push/client_information.hpp"

#include <soci/row.h>

#include <string>

namespace valdrix {

// The select list of a `TEnr_InformationClient`; the statement's FROM needs only CLIENTS.
const std::string& ColonnesInformationClient();

// The record from a row of that list, its age counted today.
TEnr_InformationClient InformationClientDepuisLigne(const soci::row& ligne);

}  // namespace valdrix
