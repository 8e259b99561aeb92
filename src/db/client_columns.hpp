#pragma once
// What the records of a person of CLIENTS read beside the row's own columns, written once: each
// is a sub-select on the row of the statement's CLIENTS and names its column, so a statement
// needs no join for it and a person without an employee link, a measurement or a civility is
// still found.

namespace valdrix {

// EMP_ID: the person's employee, NULL when the person is not one.
inline constexpr const char* SQL_EMPLOYE_DU_CLIENT =
    "(SELECT FIRST 1 EMP_ID FROM EMPLOYE WHERE EMP_IDCLI = CLI_ID) AS EMP_ID";

// TAILLE: the latest height (measurement parameter 18), 0 when never measured.
inline constexpr const char* SQL_TAILLE_DU_CLIENT =
    "COALESCE((SELECT FIRST 1 CMES_VALEUR FROM CLIENTS_MESURE WHERE (CMES_IDCLI = CLI_ID) AND "
    "(CMES_IDTPAR = 18) ORDER BY CMES_DATE DESC), 0) AS TAILLE";

// CIV_SEXE: the sex of the person's civility, NULL without one. The civility table has its own
// name here, so that a statement may also join CIVILITE.
inline constexpr const char* SQL_SEXE_DU_CLIENT =
    "(SELECT FIRST 1 CIV_SEXE_CLIENT.CIV_SEXE FROM CIVILITE CIV_SEXE_CLIENT WHERE "
    "CIV_SEXE_CLIENT.CIV_ID = CLI_IDCIV) AS CIV_SEXE";

}  // namespace valdrix
