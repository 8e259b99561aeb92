#pragma once
// The shop's "Payer": the basket checked, kept waiting for the gateway's word, and the signed
// payment form the browser posts to the card payment gateway.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 21006 PAYBOX_FORM.
TResultatWeb Paybox_Vente(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
