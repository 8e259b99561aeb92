#pragma once
// The e-mails and text messages of the club are not sent from here: they are queued as rows of
// CLIENTS_EMAIL and SMS, which the back office sends.

#include <cstdint>
#include <string>

namespace valdrix {

// Queues one e-mail for the centre at `iIndiceCentre` of ListeCentre (its code is written as the
// creating centre, and as the client when `idClient` <= 0). True when the row was committed;
// a failure is logged ("StockerEmail: ...") and rolled back. The address is not checked here.
bool StockerEmail(int iIndiceCentre, const std::string& sEmail, const std::string& sSujet,
                  const std::string& sMessage, std::int64_t idClient);

// The same for a text message; `sSujet` is not stored.
bool StockerSMS(int iIndiceCentre, const std::string& sTelephone, const std::string& sSujet,
                const std::string& sMessage, std::int64_t idClient);

}  // namespace valdrix
