#pragma once
// A visitor of the web space or of the contact form registers: a web prospect, or a person of
// the club's records with its parameters, sponsor, bank account and photo. Open to anyone; the
// person created is named in the answer but not logged in.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 20303 CREATION_DUNE_FICHE_CLIENT.
TResultatWeb AjouterClient(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
