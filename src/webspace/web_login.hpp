#pragma once
// Log-in, code recovery and the e-mail presence test of the web space: the commands a person
// uses before being logged in.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;


// 20001 IDENTIFICATION: by e-mail or member identifier, and personal code.
TResultatWeb Identification(TServeurWeb& web, const ParametresWeb& p);
// 20401 DEMANDE_DE_CODE: queues the mail with the link where the person chooses a new code.
TResultatWeb DemandeDeCode(TServeurWeb& web, const ParametresWeb& p);
// 21019 TESTER_LA_PRESENCE_DUN_EMAIL: 14 when a member already has this e-mail.
TResultatWeb Email_TesterPresence(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
