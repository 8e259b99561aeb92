#pragma once
// The fitness-test and training commands of the web space (23090-23104): each hands the request
// to the function the kiosk shares, with the session's member, and answers its code and
// payload as they are.

#include "fitness/tep_functions.hpp"
#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

using FonctionTEP = TEnr_ReponseFonction (*)(const RequeteTEP&, const TContexteTEP&);

// The session's member as the functions know their caller; an employee logged in is staff.
TContexteTEP ContexteTEPWeb(const TServeurWeb& web);

TResultatWeb TransmettreTEPWeb(TServeurWeb& web, const ParametresWeb& p, FonctionTEP fonction);

template <FonctionTEP Fonction>
TResultatWeb CommandeTEP(TServeurWeb& web, const ParametresWeb& p) {
  return TransmettreTEPWeb(web, p, Fonction);
}

}  // namespace valdrix
