#pragma once
// The rows a recorded sale writes: access rights with their usage configuration, direct-debit
// schedules, deferred revenue, insurance, sales rows with their stock movements, payments, and
// the gift vouchers it uses. Plain functions on the connection that holds the sale's one
// transaction; they throw the database's errors, so a sale fails whole.

#include "base/amount.hpp"
#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

// A VENTE row.
struct TEnr_LigneVENTE {
  std::int64_t idVTE = 0;
  std::int64_t idCLI = 0;
  std::int64_t idEmploye = 0;  // operator and seller
  std::string idDEV;
  std::int64_t idTVA = 0;
  DateHeure dtDate;
  std::int32_t iQuantite = 1;
  Montant cPrixUnitaire;
  Montant cRemise;
  std::int64_t idART = 0;
  std::int64_t idOPE = 0;
  std::int64_t idACT = 0;
  std::string sLibelle;
  Montant cTTC;
  Montant cHT;
  Montant cTauxTVA;
  std::int64_t idStation = 0;
  std::int64_t idATA = 0;
  bool bInternet = false;
  std::optional<std::int64_t> idVenteLien;  // the pack's row
  std::int32_t iCodeCentre = 0;
};
void InsererVente(soci::session& sql, const TEnr_LigneVENTE& v);
// The stock movement of a sales row.
void InsererStock(soci::session& sql, std::int64_t idART, DateHeure dtDate,
                  const std::string& sOperation, std::int32_t iQuantite, std::int64_t idVTE,
                  std::int32_t iCodeCentre);

// A CLIENTS_ACTIVITE row.
struct TEnr_LigneACTIVITE {
  std::int64_t idACT = 0;
  std::int64_t idCLI = 0;
  std::int64_t idART = 0;
  DateHeure dtDebut;
  DateHeure dtFin;  // empty: NULL
  bool bRenouvellement = false;
  std::int64_t idATA = 0;
  std::int64_t idCPN = 0;
  std::int64_t idOPE = 0;
  std::int64_t idTransformation = 0;
  bool bInternet = false;
  DateHeure dtValidation;  // empty: NULL
  std::int32_t iCodeCentre = 0;
  std::string sNumeroContrat;  // empty: NULL
};
void InsererActivite(soci::session& sql, const TEnr_LigneACTIVITE& a);
// Copies the article's usage configuration onto the access.
void CopierConfiguration(soci::session& sql, std::int64_t idACT, std::int64_t idART,
                         std::int32_t iCodeCentre);

// An ECHEANCIER row, monthly.
struct TEnr_LigneECHEANCIER {
  std::int64_t idCLI = 0;
  std::int64_t idTVA = 0;
  std::int64_t idMOD = 0;
  std::int64_t idCAP = 0;
  std::string idDEV;
  std::int64_t idART = 0;
  std::int64_t idACT = 0;
  DateHeure dtProchaine;
  DateHeure dtDerniere;  // empty: no last instalment
  Montant cMontant;
  std::int32_t iPoint = 0;
  std::string sLibelle;
  std::int32_t iCodeCentre = 0;
};
void InsererEcheancier(soci::session& sql, const TEnr_LigneECHEANCIER& e);

// Deferred revenue: one PCA row spread by day, or one PCA_MENSUEL row per month.
struct TEnr_LignePCA {
  std::int64_t idACT = 0;
  std::int64_t idTVA = 0;
  std::string idDEV;
  DateHeure dtDebut;
  DateHeure dtFin;
  Montant cTTC, cHT, cTTCJour, cTTCArrondi, cHTJour, cHTArrondi;
  std::int32_t iCodeCentre = 0;
};
void InsererPCA(soci::session& sql, const TEnr_LignePCA& p);
struct TEnr_LignePCAMensuel {
  std::int64_t idACT = 0;
  std::int64_t idTVA = 0;
  std::string idDEV;
  DateHeure dtDate;
  Montant cTTC, cHT;
  std::int32_t iCodeCentre = 0;
};
void InsererPCAMensuel(soci::session& sql, const TEnr_LignePCAMensuel& p);

void InsererAssurance(soci::session& sql, std::int64_t idACT, const std::string& idDEV,
                      DateHeure dtDate, Montant cMontant, std::int32_t iCodeCentre);
// The article (category 128) whose sale records an access's insurance, at its default tariff.
struct TEnr_ArticleAssurance {
  std::int64_t idART = 0;
  std::string sNom;
  std::int64_t idTVA = 0;
  std::string idDEV;
  std::int64_t idATA = 0;
};
std::optional<TEnr_ArticleAssurance> LireArticleAssurance(soci::session& sql);

// A REGLEMENT row.
struct TEnr_LigneREGLEMENT {
  std::int64_t idREG = 0;
  std::int64_t idMOD = 0;
  std::int64_t idCLI = 0;
  std::int64_t idEmploye = 0;
  std::string idDEV;
  DateHeure dtDate;
  Montant cMontant;
  std::int64_t idOPE = 0;
  std::int64_t idACT = 0;
  std::string sLibelle;  // empty: NULL
  std::int32_t iType = 0;  // 2 an instalment
  DateHeure dtPaiement;    // empty: not paid yet
  bool bInternet = false;
  std::int64_t idStation = 0;
  std::int32_t iCodeCentre = 0;
};
void InsererReglement(soci::session& sql, const TEnr_LigneREGLEMENT& r);

// Gives the gift voucher to the member today; its real value less its face value.
Montant AffecterCadeau(soci::session& sql, std::int64_t idCadeau, std::int64_t idCLI);

}  // namespace valdrix
