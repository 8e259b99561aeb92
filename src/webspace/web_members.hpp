#pragma once
// The people of the web space in the club database: members and staff of CLIENTS (an EMPLOYE
// row makes a person an employee) and the prospects of INTERNET_CLIENTS who registered on the
// web. Reading only; each function works on the caller's connection and transaction.

#include "webspace/web_types.hpp"

#include <soci/row.h>
#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// How every statement of the web space reads a person as a `TEnr_Client`: one select list and
// one reader per table. The list of CLIENTS needs only CLIENTS in the FROM clause; a statement
// adds its own joins, conditions and columns.
const std::string& ColonnesClient();
// Consent flags, birth date, sex, latest height; an employee link makes the person staff.
TEnr_Client ClientDepuisLigne(const soci::row& ligne);
extern const char* const COLONNES_CLIENT_INTERNET;
// A web prospect: no employee, no height, no sex.
TEnr_Client ClientInternetDepuisLigne(const soci::row& ligne);

// The person of CLIENTS with this identifier (employee link, consent flags, birth date, sex,
// latest height); nullopt when there is none.
std::optional<TEnr_Client> LireClient(soci::session& sql, std::int64_t idClient);
// The prospect of INTERNET_CLIENTS with this identifier.
std::optional<TEnr_Client> LireClientInternet(soci::session& sql, std::int64_t idClient);

// Who opens the web space with `code`: the first person of CLIENTS (by identifier) found by
// e-mail (`emailMajuscules`, "" for none) or by identifier whose stored code matches, in
// clear or as a digest; nullopt when none.
std::optional<TEnr_Client> IdentifierClient(soci::session& sql, const std::string& emailMajuscules,
                                            std::int64_t idClient, const std::string& code);
// The same among the web prospects, whose codes only match as digests.
std::optional<TEnr_Client> IdentifierClientInternet(soci::session& sql,
                                                    const std::string& emailMajuscules,
                                                    std::int64_t idClient, const std::string& code);

// The employee's rights of the web space (categories below 100), ascending.
std::vector<std::string> LireDroits(soci::session& sql, std::int64_t idEmploye);

// Whether the member holds an access valid today.
bool AccesActif(soci::session& sql, std::int64_t idClient);

// Longest e-mail the club database keeps: a longer one cannot be anybody's.
inline constexpr std::size_t LONGUEUR_EMAIL_BASE = 100;

}  // namespace valdrix
