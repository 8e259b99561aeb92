#pragma once
// What the kiosk does with a serial its reader gave: the common start of card processing.

#include <cstdint>
#include <string>

namespace valdrix::cardkiosk {

enum class SuiteCarte {
  Ignoree,    // a previous card is still being processed
  Illisible,  // not a hexadecimal number: the kiosk says so
  AEcran,     // the card already on screen, read again while it lies on the reader
  Nouvelle,   // open the account of `numero`
};

struct DecisionCarte {
  SuiteCarte suite = SuiteCarte::Ignoree;
  std::int64_t numero = 0;
};

// `idCarteAffichee` is the card on screen, 0 when none.
DecisionCarte DeciderCarte(bool bTraitementCarte, std::int64_t idCarteAffichee,
                           const std::string& serie);

}  // namespace valdrix::cardkiosk
