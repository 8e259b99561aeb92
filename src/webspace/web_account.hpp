#pragma once
// The account of the person logged in on the web space: personal code, record and the club's
// parameter lists. A member reads and changes only their own record; an employee may name
// another person's.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;


// 20201 MOT_DE_PASSE: the person changes their own code.
TResultatWeb ModifierMDP(TServeurWeb& web, const ParametresWeb& p);
// 21005 CHANGEMENT_DU_MOT_DE_PASSE_DUN_CLIENT: an employee sets a member's code.
TResultatWeb ChangerMDPClient(TServeurWeb& web, const ParametresWeb& p);
// 20016 FICHE_CLIENT_SEULE: the record, as `fiche`.
TResultatWeb FicheClient(TServeurWeb& web, const ParametresWeb& p);
// 20203 MODIFICATION_DE_LA_FICHE_CLIENT: changes the fields given.
TResultatWeb ModifierFicheClient(TServeurWeb& web, const ParametresWeb& p);
// 20126 AjouterParametreClient: links the person to a parameter of the club's lists.
TResultatWeb AjouterParametreClient(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
