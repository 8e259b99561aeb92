#pragma once
// The reference lists a person's record chooses from, open to anyone (the registration form
// needs them before any log-in). Only the cities are served yet.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 20103 VILLE: every city, as `ville` [{id, codePostal, libelle, pays}].
TResultatWeb ListerVilles(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
