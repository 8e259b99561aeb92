#pragma once
// The command numbers of the web space: which exist, which may run without a member logged in,
// and the number each answer carries back.

#include <string_view>

namespace valdrix {

enum class AccesCommande {
  Ouverte,  // served on any session
  Membre,   // needs a member logged in
};

struct TCommandeWeb {
  int numero;
  AccesCommande acces;
  std::string_view nom;  // the browser applications' name of the command; "" for those without
};

// The command of a number (after NumeroDispatch); null for an unknown number.
const TCommandeWeb* ChercherCommandeWeb(int numero);

// The browser applications number their commands from 1: below 20000 the server adds 20000.
int NumeroDispatch(int recu);

// The "type" an answer carries: commands up to 20999 echo the number as it was received,
// from 21001 on the full number.
int TypeRenvoye(int recu, int numero);

}  // namespace valdrix
