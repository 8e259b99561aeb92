#pragma once
// What the commands used before logging in read and write in the club database: the person
// asking for a new code with the recovery token, the recovery mail's template, and whether a
// member has an e-mail. Plain functions on the caller's connection and transaction; they throw
// the database's errors.

#include "base/date_time.hpp"
#include "webspace/web_types.hpp"

#include <soci/session.h>

#include <optional>
#include <string>

namespace valdrix {

// The person of a code recovery, from CLIENTS or INTERNET_CLIENTS.
struct TEnr_DemandeurCode {
  TEnr_Client client;
  bool bInternet = false;
  std::string sCode;  // as stored: a digest, a code in clear, or empty
  std::string sJeton;  // recovery token; empty when none was given
  DateHeure dtExpiration;
  bool bColonnesJeton = true;  // the table has the recovery columns
};

// The first member whose e-mail, upper-cased, is `emailMajuscules`.
std::optional<TEnr_DemandeurCode> LireDemandeurClient(soci::session& sql,
                                                      const std::string& emailMajuscules);
// The same among the web prospects. Without `bColonnesJeton` the token and its expiry are not
// asked for: a database whose web prospects lack those columns refuses the statement that
// names them.
std::optional<TEnr_DemandeurCode> LireDemandeurInternet(soci::session& sql,
                                                        const std::string& emailMajuscules,
                                                        bool bColonnesJeton);
// Stores `d.sJeton` as the person's token, valid two hours from the database's clock.
void EnregistrerJeton(soci::session& sql, const TEnr_DemandeurCode& d);

// The default template of the recovery mail (document kind 18); empty texts when there is none.
struct TEnr_ModeleEmail {
  std::string sMessage;
  std::string sSujet;
};
TEnr_ModeleEmail LireModeleRecuperation(soci::session& sql);

// Whether a member has this e-mail (compared upper-cased).
bool EmailClientPresent(soci::session& sql, const std::string& emailMajuscules);

}  // namespace valdrix
