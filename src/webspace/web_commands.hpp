#pragma once
// The command table of the web space: which numbers exist, which may run without a member
// logged in, what runs each, and the number each answer carries back.

#include "http/command.hpp"
#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

#include <span>


namespace valdrix {

class TServeurWeb;

// What runs a command; null in the table for those not served yet.
using TraitementWeb = TResultatWeb (*)(TServeurWeb& web, const ParametresWeb& p);
using TCommandeWeb = EntreeCommande<TraitementWeb>;

// The whole table, sorted by number.
std::span<const TCommandeWeb> CommandesWeb();
// The command of a number (after NumeroDispatch); null for an unknown number.
const TCommandeWeb* ChercherCommandeWeb(int numero);

// The browser applications number their commands from 1: below 20000 the server adds 20000.
int NumeroDispatch(int recu);

// The "type" an answer carries: commands up to 20999 echo the number as it was received,
// from 21001 on the full number.
int TypeRenvoye(int recu, int numero);

}  // namespace valdrix
