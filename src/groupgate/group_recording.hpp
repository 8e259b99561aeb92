#pragma once
// A group's passage: the number typed on the keypad, and its recording. The passages and the
// sensor's count are one transaction: either the group is in the database with its count or
// nothing is, so that validating again after an error never records the group twice.

#include "cardkiosk/kiosk_database.hpp"
#include "groupgate/group_data.hpp"

#include <optional>
#include <string>

namespace valdrix::groupgate {

inline constexpr int NOMBRE_MAX = 999;

// The keypad: a digit appended (kept at 999 from 1000 on), the erase key (one digit less), and
// the counter's three digits.
int AjouterChiffre(int nombre, int chiffre);
int EffacerChiffre(int nombre);
std::string TexteCompteur(int nombre);

enum class SensPassage { Entree, Sortie };

struct TEnr_Groupe {
  TEnr_PassageGroupe passage;
  DateHeure TempsPresence;
  int iNombre = 0;
  std::int64_t idCapteur = -1;  // -1: no count
};

// Whether the group may be recorded: some people and a member on screen.
bool GroupeValide(const TEnr_Groupe& groupe);

// Records the group. On failure, returns the text to log ("<routine>: <message>"), everything
// rolled back; the message alone is what the kiosk shows.
struct EchecEnregistrement {
  std::string sJournal;
  std::string sMessage;
};
std::optional<EchecEnregistrement> EnregistrerGroupe(cardkiosk::TLienBase& lien,
                                                     const TEnr_Groupe& groupe, SensPassage sens);

}  // namespace valdrix::groupgate
