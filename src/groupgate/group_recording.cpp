/*
 * Turns keypad digits into a head count and writes a group's passage to the database. The keypad
 * functions keep no state: each takes the current number and returns the next one or its text.
 * EnregistrerGroupe writes the passages, then the sensor count if there is a sensor, and validates
 * last; an exception on the way comes back as a filled result.
 */
#include "groupgate/group_recording.hpp"

#include "db/sql_errors.hpp"

#include <cstdio>

namespace valdrix::groupgate {

int AjouterChiffre(int nombre, int chiffre) {
  const int suivant = nombre * 10 + chiffre;
  // From 99, the digit 5 gives 995; a further 1 would give 9951 and is held at 999.
  return suivant >= NOMBRE_MAX + 1 ? NOMBRE_MAX : suivant;
}

int EffacerChiffre(int nombre) { return nombre / 10; }

std::string TexteCompteur(int nombre) {
  char texte[8];
  std::snprintf(texte, sizeof texte, "%03d", nombre);
  return texte;
}

bool GroupeValide(const TEnr_Groupe& groupe) {
  return groupe.iNombre > 0 && groupe.passage.idClient > 0;
}

std::optional<EchecEnregistrement> EnregistrerGroupe(cardkiosk::TLienBase& lien,
                                                     const TEnr_Groupe& groupe, SensPassage sens) {
  // The log names the step that failed as support knows it.
  const std::string passages =
      sens == SensPassage::Entree ? "btnEntreeClick (Passage)" : "btnSortieClick";
  std::string routine = passages;
  try {
    cardkiosk::TOperationKiosque op(lien, ModeTransaction::Ecriture);
    if (sens == SensPassage::Entree) {
      InsererEntrees(op.sql(), groupe.passage, groupe.iNombre);
    } else {
      // If 9 of 12 people are closed here, the next call inserts the other 3.
      const int fermes = FermerPassagesDuJour(op.sql(), groupe.passage, groupe.iNombre);
      InsererPassagesComplets(op.sql(), groupe.passage, groupe.iNombre - fermes,
                              groupe.TempsPresence);
    }
    if (groupe.idCapteur != -1) {
      routine = "Maj_FMI";
      const bool entree = sens == SensPassage::Entree;
      CompterCapteur(op.sql(), groupe.idCapteur, entree ? groupe.iNombre : 0,
                     entree ? 0 : groupe.iNombre);
    }
    // A failing validation is logged under the passages' name, not the sensor's.
    routine = passages;
    op.Valider();
  } catch (const std::exception& e) {
    const std::string message = MessageErreurSql(e);
    return EchecEnregistrement{routine + ": " + message, message};
  }
  return std::nullopt;
}

}  // namespace valdrix::groupgate
