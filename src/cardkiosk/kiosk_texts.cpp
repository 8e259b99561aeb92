/*
 * Loads a language table, then blanks each entry above the program's last one, whatever the load
 * put there.
 */
#include "cardkiosk/kiosk_texts.hpp"

namespace valdrix::cardkiosk {

void ChargerTextesKiosque(TTraductions& table, int langueId, const std::filesystem::path& dossier,
                          int dernier) {
  ChargerTraduction(table, langueId, dossier);
  for (int id = dernier + 1; id < TTraductions::NOMBRE; ++id) table.Definir(id, {});
}

}  // namespace valdrix::cardkiosk
