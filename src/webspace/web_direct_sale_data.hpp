#pragma once
// The rows of a sale written directly by an employee from the web space: sale lines and payment
// lines under one operation number, as the back office reads them. Plain functions on the
// caller's transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>

namespace valdrix {

// Who writes the rows and for whom.
struct TEnr_AuteurVente {
  std::int64_t idClient = 0;
  std::int64_t idEmploye = 0;
  std::string idDevise;
  std::int32_t iCodeCentre = 0;
  std::int64_t idOperation = 0;
};

struct TEnr_LigneVenteDirecte {
  std::int64_t idTva = 0;
  std::int64_t idArticle = 0;
  std::int32_t iQuantite = 0;
  Montant cPrixUnitaire;
  std::string sLibelle;
  Montant cTTC;
  Montant cHT;
  Montant cTauxTva;
};

struct TEnr_ReglementDirect {
  std::int64_t idMode = 0;
  Montant cMontant;
  std::string sLibelle;
  DateHeure dtPaiement;
};

void InsererVenteDirecte(soci::session& sql, const TEnr_AuteurVente& auteur, const TEnr_LigneVenteDirecte& ligne);
void InsererReglementDirect(soci::session& sql, const TEnr_AuteurVente& auteur, const TEnr_ReglementDirect& reglement);

}  // namespace valdrix
