/*
 * Keeps the select list of a member record beside its reader. The reader finds columns by name, so
 * a change to one must be matched in the other.
 */
#include "push/client_information_data.hpp"

#include "base/value_helpers.hpp"
#include "db/client_columns.hpp"
#include "db/row_reader.hpp"

namespace valdrix {

const std::string& ColonnesInformationClient() {
  static const std::string colonnes =
      std::string("CLI_ID, CLI_NOM, CLI_PRENOM, CLI_PORTABLE, CLI_EMAIL, CLI_NAISSANCE, ") +
      SQL_EMPLOYE_DU_CLIENT + ", " + SQL_TAILLE_DU_CLIENT + ", " + SQL_SEXE_DU_CLIENT;
  return colonnes;
}

TEnr_InformationClient InformationClientDepuisLigne(const soci::row& r) {
  TEnr_InformationClient c;
  c.ID = EntierColonne(r, "CLI_ID", -1);
  c.Nom = TexteColonne(r, "CLI_NOM");
  c.Prenom = TexteColonne(r, "CLI_PRENOM");
  c.Portable = TexteColonne(r, "CLI_PORTABLE");
  c.Email = TexteColonne(r, "CLI_EMAIL");
  // Any employee identifier, whatever its value, makes the member an employee; only NULL means
  // none.
  c.Employe = r.get_indicator("EMP_ID") != soci::i_null;
  c.Taille = Entier32Colonne(r, "TAILLE");
  c.Sexe = Entier32Colonne(r, "CIV_SEXE");
  c.DateNaissance = DateColonne(r, "CLI_NAISSANCE");
  // Derived from the date read just above, so it must follow it.
  c.Age = CalculerAge(c.DateNaissance);
  return c;
}

}  // namespace valdrix
