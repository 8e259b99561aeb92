#pragma once
// The banks and cities of the registration forms: the list of banks, and a bank or a city the
// person adds when the form's lists lack it. Open to anyone, as the registration itself.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 21016 LISTE_DES_BANQUES: `banques`.
TResultatWeb Banque_Lister(TServeurWeb& web, const ParametresWeb& p);
// 21017 CREATION_DUNE_BANQUE: `id` of the bank, the known one for a known code and BIC.
TResultatWeb Banque_Ajouter(TServeurWeb& web, const ParametresWeb& p);
// 21018 CREATION_DUNE_VILLE: `id` of the city, the known one for a known name and postal code.
TResultatWeb Ville_Ajouter(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
