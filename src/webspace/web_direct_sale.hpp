#pragma once
// A sale written straight into the sales and payments of the club, without card payment: for
// staff who record in the web space what was sold at the desk.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 20302 AjouterVente: `vente` and `reglement`, each a JSON text. Employees only, since it writes
// sales and payments nobody paid through the server.
TResultatWeb AjouterVente(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
