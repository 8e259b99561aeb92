/*
 * Turns a serial text into the kiosk's next step, testing for a card in progress before the serial
 * is even parsed.
 */
#include "cardkiosk/card_decision.hpp"

#include "cardkiosk/card_reader.hpp"

namespace valdrix::cardkiosk {

DecisionCarte DeciderCarte(bool bTraitementCarte, std::int64_t idCarteAffichee,
                           const std::string& serie) {
  if (bTraitementCarte) return {SuiteCarte::Ignoree, 0};
  const auto numero = NumeroCarte(serie);
  if (!numero) return {SuiteCarte::Illisible, 0};
  // Numbers are compared, not texts, so "0a" matches "0A".
  if (*numero == idCarteAffichee) return {SuiteCarte::AEcran, *numero};
  return {SuiteCarte::Nouvelle, *numero};
}

}  // namespace valdrix::cardkiosk
