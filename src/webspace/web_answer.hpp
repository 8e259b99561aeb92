#pragma once
// The answer envelope of the web space and the contact form, and the error codes the browser
// applications know by name.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

enum ErreurWeb : int {
  NO_ERROR = 0,
  NO_SESSION = 1,
  MISSING_API_SECRET_KEY = 2,
  INVALID_REQUEST_STRUCTURE = 3,
  SQL = 5,
  API_FUNCTION_NOT_FOUND = 6,
  EMPLOYEE_REQUIRED = 7,
  INVALID_ID = 9,
  UNEXPECTED_ERROR = 11,
  PREVENT_CLIENT_DUPLICATION = 14,
  NOTHING_TO_UPDATE = 15,
  INVALID_LOGIN_STRUCTURE = 101,
  INVALID_LOGIN = 102,
  INVALID_OLD_PASSWORD = 103,
  INVALID_PASSWORD_CONFIRMATION = 104,
  PROVIDED_EMAIL_DOESNT_MATCH_THE_CLIENT_EMAIL = 105,
  INVALID_PARAMETER = 107,
  SESSION_NOT_FOUND = 116,
  REQUIRED_FIELD_MISSING = 300,
  DUPLICATED_CLIENT = 301,
  DUPLICATED_EMAIL = 302,
};

// What a command leaves for its answer: the error code and the payload members (an object,
// empty when the command answers none).
struct TResultatWeb {
  int idErreur = NO_ERROR;
  nlohmann::ordered_json charge = nlohmann::ordered_json::object();
  // The person the envelope names when it is not the one logged in (a record just created):
  // nullopt names the session's person.
  std::optional<std::int64_t> idClientReponse = std::nullopt;
};

// {"status":"ok"|"ko","idErreur":..,"idSite":null,"idSession":..,"idClient":..,"type":..,
// then the payload's members}, compact.
std::string ConstruireReponse(std::string_view idSession, std::int64_t idClient, int idErreur,
                              int type, const nlohmann::ordered_json& charge);

}  // namespace valdrix
