#pragma once
// What the sale engine reads of the club database: an article with its tariff, a pack's
// components, sale periods, validity rows, a tariff's payment plan and its periods. Plain
// functions on a connection the caller holds in a transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "sale/sale_dates.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// An article with one of its tariffs, as a sale line takes it.
struct TEnr_ArticleTarif {
  std::int64_t idART = 0;
  std::string sNom;
  std::int32_t iCategorie = 0;
  std::int64_t idASE = 0;
  std::string idDEV;
  std::int64_t idTVA = 0;
  Montant cPrix;
  Montant cAssPourcentage;
  Montant cAssFixe;
  std::int32_t iPCA = 0;
  std::int64_t idATA = 0;
  std::int32_t iCout = 0;
  std::int32_t iGain = 0;
  std::int64_t idCAP_Cout = 0;
  std::int64_t idCAP_Gain = 0;
  std::int32_t iContratNombre = 0;
  std::int64_t idContratDoc = 0;
  bool bLimiteActive = false;
  std::int32_t iLimiteAvant = 0;
  std::int32_t iLimiteApres = 0;
  std::int32_t iValidite = 0;  // days an access sold on the Internet stays to be validated
  // A pack's component only.
  std::int32_t iQuantite = 1;
  bool bPrincipal = false;
};

inline constexpr std::int32_t CATEGORIE_ARTICLE = 1;
inline constexpr std::int32_t CATEGORIE_ACCES = 2;
inline constexpr std::int32_t CATEGORIE_PACK = 4;
inline constexpr std::int32_t CATEGORIE_ASSURANCE = 128;

// The article with the tariff sold on the Internet (place bit 4) or the till's default tariff;
// `idTarif` chooses one tariff among those, on the Internet the contact form's too (bit 8).
// nullopt when there is none.
std::optional<TEnr_ArticleTarif> LireArticleTarif(soci::session& sql, std::int64_t idArticle,
                                                  bool bInternet,
                                                  std::optional<std::int64_t> idTarif);
// The components of a pack at their default tariffs, without those barred from sale in the
// centre `codeCentre`.
std::vector<TEnr_ArticleTarif> LireComposants(soci::session& sql, std::int64_t idArticle,
                                              std::int32_t codeCentre);

// The access dates of the article's sale periods that hold `date`.
struct TEnr_PeriodeVente {
  DateHeure dtAccesDebut;
  DateHeure dtAccesFin;
};
std::vector<TEnr_PeriodeVente> LirePeriodesVente(soci::session& sql, std::int64_t idArticle,
                                                 DateHeure date);

// The article's validity rows in their order.
std::vector<TEnr_ValiditeArticle> LireValidites(soci::session& sql, std::int64_t idArticle);

// One row of a tariff's payment plan, with its payment mode.
struct TEnr_LignePlan {
  bool bDirect = false;  // paid at once, else a direct-debit schedule
  std::int64_t idMOD = 0;
  std::string idDEV;
  std::int64_t idCAP = 0;
  Montant cMontant;
  std::int32_t iDecalage = 0;  // first month
  std::int32_t iNombre = 0;    // last month (at once) or months to the last instalment
  bool bInfini = false;
  std::string sJours;
  std::int32_t iPoint = 0;
  bool bModeRIB = false;
  std::int32_t iModeType = 0;
};
std::vector<TEnr_LignePlan> LirePlanPaiement(soci::session& sql, std::int64_t idATA);

// A tariff's days of the month whose direct debits start a month later.
struct TEnr_PeriodeTarif {
  bool bAcces = false;  // the day of the access start, else of the sale
  std::int32_t iDebut = 0;
  std::int32_t iFin = 0;
  bool bCourant = false;
};
std::vector<TEnr_PeriodeTarif> LirePeriodesTarif(soci::session& sql, std::int64_t idATA);

}  // namespace valdrix
