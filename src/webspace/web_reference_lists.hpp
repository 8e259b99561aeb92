#pragma once
// The reference lists a person's record chooses from, open to anyone (the registration form
// needs them before any log-in), and the club's own parameter lists.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 20103 VILLE: every city, as `ville` [{id, codePostal, libelle, pays}].
TResultatWeb ListerVilles(TServeurWeb& web, const ParametresWeb& p);

// 20101..20116 but the cities: the list the number names, under its own payload key.
TResultatWeb ListerReference(int numero);
template <int Numero>
TResultatWeb Lister_ParametreClient(TServeurWeb& /*web*/, const ParametresWeb& /*p*/) {
  return ListerReference(Numero);
}

// 20118 TVA, 20119 MODE_PAIEMENT, 20120 CATEGORIE_DE_POINT: the values still in use.
TResultatWeb ListerTVA(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ListerModePaiement(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ListerCategoriePoint(TServeurWeb& web, const ParametresWeb& p);
// 20123: the club's parameter lists; 20124: the values of the list `id`; 20125: the values the
// logged-in person holds.
TResultatWeb ListerParametreListe(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ListerParametre(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ListerParametreClient(TServeurWeb& web, const ParametresWeb& p);
// 21026: the centres a member may choose.
TResultatWeb ListeEtablissement(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
