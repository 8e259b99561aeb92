#pragma once
// Log-in, code recovery and the e-mail presence test of the web space: the commands a person
// uses before being logged in.

#include "base/attempt_limiter.hpp"
#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// What the log-ins of every web session share, so that a new session per attempt gains
// nothing: failed log-ins by member and by outside address, recovery mails by member (3 an
// hour: the fourth within the hour is refused).
struct TProtectionsConnexion {
  TLimiteurTentatives membres{REGLE_CONNEXION_MEMBRE};
  TLimiteurTentatives adresses{REGLE_CONNEXION_ADRESSE};
  TLimiteurTentatives demandesCode{
      {3, std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)}};
};


// 20001 IDENTIFICATION: by e-mail or member identifier, and personal code.
TResultatWeb Identification(TServeurWeb& web, const ParametresWeb& p);
// 20401 DEMANDE_DE_CODE: queues the mail with the link where the person chooses a new code.
// An address nobody has gets the same answer, and no mail.
TResultatWeb DemandeDeCode(TServeurWeb& web, const ParametresWeb& p);
// 21019 TESTER_LA_PRESENCE_DUN_EMAIL: 14 when a member already has this e-mail.
TResultatWeb Email_TesterPresence(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
