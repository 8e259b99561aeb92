#pragma once
// The fitness-test and training functions the kiosk and the web space share: a member's tests,
// measures, goals and profile, the club's exercises and workout templates, and the member's
// training sheets. Each reads its request (a JSON object), works on a pooled connection of its
// own and answers an error code with its payload members; the callers wrap them in their own
// envelopes.
//
// Codes: 0 done; 102 database error; 107 an identifier is missing, is not a number, or names a
// record that is not the caller's own; 114 the request could not be read.

#include "base/date_time.hpp"
#include "base/function_answer.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace valdrix {

// What the caller knows of the person asking.
struct TContexteTEP {
  std::int64_t idClient = -1;  // the member logged in; -1 for nobody
  // That member's sex, height and birth date as the caller holds them: a profile change
  // compares the new values with these.
  std::int32_t iSexe = 0;
  std::int32_t iTaille = 0;
  DateHeure dtNaissance;
  int iIndiceCentre = 0;  // the caller's centre in the centre list
  // Staff look at and change any member's record; a member only their own.
  bool bPersonnel = false;
};

using RequeteTEP = nlohmann::ordered_json;

// The club's catalogue: open to anybody.
TEnr_ReponseFonction TEP_ListerUnite(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListerGroupeParametre(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListerParametre(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListerExercice(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListeNiveauExercice(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListerFicheType(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListeFicheTypeDetail(const RequeteTEP& requete, const TContexteTEP& contexte);

// A member's record: the caller's own member, or the one "idClient" names (staff only).
TEnr_ReponseFonction TEP_InformationClient(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_DetailTest(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_ListerTest(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_MiseAJourProfil(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_AjoutBut(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_Comparaison(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_AttributionFicheType(const RequeteTEP& requete, const TContexteTEP& contexte);
TEnr_ReponseFonction TEP_DatesFicheClient(const RequeteTEP& requete, const TContexteTEP& contexte);

}  // namespace valdrix
