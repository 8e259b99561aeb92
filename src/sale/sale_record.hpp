#pragma once
// The sale as the engine builds it in memory before recording it: its lines, immediate payments
// and direct-debit schedules, each list numbered from 1 and holding at most 50 entries.

#include "base/amount.hpp"
#include "base/date_time.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace valdrix {

inline constexpr int MAX_ENTREES_VENTE = 50;

// Line types (`iTypeVente`).
inline constexpr std::int32_t VENTE_ACCES_PRINCIPAL = 0;
inline constexpr std::int32_t VENTE_ACCES = 1;
inline constexpr std::int32_t VENTE_ARTICLE = 2;
inline constexpr std::int32_t VENTE_PACK = 3;
inline constexpr std::int32_t VENTE_AUTRE = 4;

// One sale line.
struct TEnr_Acces_Vente {
  std::int32_t idLien = 0;  // the pack line this line belongs to; 0 for a line of its own
  std::int32_t iTypeVente = VENTE_ACCES_PRINCIPAL;
  std::int64_t idART = 0;
  DateHeure dtVente;
  DateHeure dtDebut;
  DateHeure dtFin;  // empty: open-ended
  bool bRenouveau = false;
  std::string idDEV;
  std::int64_t idTVA = 0;
  Montant cAssMontant;
  Montant cAssPourcentage;
  std::int32_t iPCA = 0;
  std::string sNomArticle;
  bool bArticleSansFinancier = false;
  Montant cMontantTarif;
  Montant cMontantSaisie;
  Montant cRemiseMontant;
  Montant cRemisePourcentage;
  std::int32_t iNbPoint = 0;
  std::int64_t idCAP_Point = 0;
  std::int32_t iGainPoint = 0;
  std::int64_t idCAP_Gain = 0;
  std::int32_t iQuantite = 1;
  std::int64_t idATA = 0;
  std::int64_t idASE = 0;
  std::int64_t idTransformation = 0;
  std::int32_t iNombre_Contrat = 0;
  std::int64_t idDoc_Contrat = 0;
  std::int64_t idACT = 0;
  std::int64_t idVTE = 0;
  DateHeure dtFinInternet;
  bool bControlerDebut = false;
  std::int32_t iJourAvant = 0;
  std::int32_t ijourApres = 0;
};

// One immediate payment.
struct TEnr_Acces_Reglement {
  std::int32_t idLien = 0;  // 0 marks an unused entry
  DateHeure dtDate;
  std::int64_t idMOD = 0;
  std::int64_t idREG = 0;
  std::string idDEV;
  std::string sBanque;
  std::string sCheque;
  Montant cMontant;
  bool bEcheance = false;
  bool bPaye = true;
  bool bDirect = true;
  std::int32_t iPoint_Cout = 0;
  std::int64_t idCAP_Cout = 0;
  std::int32_t iPoint_Gain = 0;
  std::int64_t idCAP_Gain = 0;
  std::string sModeLibelle;
  bool bModeRIB = false;
  std::int32_t iModeType = 0;  // 7: a gift voucher
  std::int64_t idATA = 0;
  bool bCreditClient = false;
  bool bCreditClientExistant = false;
  std::int32_t iCreditClient_Type = 0;
  std::int64_t iCreditClient_ID = 0;
};

// One direct-debit schedule.
struct TEnr_Acces_Prelevement {
  std::int32_t idLien = 0;
  Montant cMontant;  // each instalment
  std::int64_t idMOD = 0;
  std::string idDEV;
  std::string sJour;  // days of the month, each followed by ";"
  std::int32_t iDebut = 0;
  std::int32_t iFin = 0;
  bool bInfini = false;
  std::int64_t idCAP_Gain = 0;
  std::int32_t iPoint_Gain = 0;
  std::string sModeLibelle;
  bool bModeRIB = false;
  std::int32_t iModeType = 3;
  std::int32_t iDelai = 0;
  std::int64_t idATA = 0;
};

// A sale that would need a 51st line, payment or schedule.
class VentePleine : public std::length_error {
 public:
  using std::length_error::length_error;
};

struct TEnr_VenteComplete {
  std::int64_t idOPE = 0;
  std::int64_t idCLI = 0;
  std::int32_t iNbContrat = 0;
  std::string sNom;
  std::string sPrenom;
  bool bInternet = false;
  std::int64_t idCPN = -1;
  std::int32_t iType_CPN = -1;
  std::string GL_PassCode;
  std::int64_t idART_Echange = -1;
  std::int64_t idART_Avoir = -1;
  Montant cMontant_Avoir;
  std::int64_t idTarif_Echange = -1;
  std::int64_t idACT_Transformee = -1;
  std::int32_t iAccesPrincipal = 0;
  Montant cSommeVente;
  Montant cSommeReglement;
  std::int32_t iSommeVentePoint = 0;
  std::int32_t iSommeReglementPoint = 0;
  bool bVenteEnPoint = false;
  bool bDevis = false;
  std::int32_t iNbAccesVente = 0;
  std::array<TEnr_Acces_Vente, MAX_ENTREES_VENTE> lstAccesVente{};
  std::int32_t iNbAccesReglement = 0;
  std::array<TEnr_Acces_Reglement, MAX_ENTREES_VENTE> lstAccesReglement{};
  std::int32_t iNbAccesPrelevement = 0;
  std::array<TEnr_Acces_Prelevement, MAX_ENTREES_VENTE> lstAccesPrelevement{};

  // Entries by their number, 1 to 50; std::out_of_range outside.
  TEnr_Acces_Vente& Vente(int numero) { return lstAccesVente.at(Position(numero)); }
  const TEnr_Acces_Vente& Vente(int numero) const { return lstAccesVente.at(Position(numero)); }
  TEnr_Acces_Reglement& Reglement(int numero) { return lstAccesReglement.at(Position(numero)); }
  const TEnr_Acces_Reglement& Reglement(int numero) const {
    return lstAccesReglement.at(Position(numero));
  }
  TEnr_Acces_Prelevement& Prelevement(int numero) { return lstAccesPrelevement.at(Position(numero)); }
  const TEnr_Acces_Prelevement& Prelevement(int numero) const {
    return lstAccesPrelevement.at(Position(numero));
  }

 private:
  static std::size_t Position(int numero) {
    if (numero < 1) throw std::out_of_range("numéro d'entrée de vente " + std::to_string(numero));
    return static_cast<std::size_t>(numero - 1);
  }
};

}  // namespace valdrix
