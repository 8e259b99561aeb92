#pragma once
// What the online card payment reads and writes: the tariffs a basket is paid by, the baskets
// waiting for the gateway's word, the accepted card payments, and the move of a person
// registered on the web into the club's members. Plain functions on the caller's connection and
// transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

// The tariff's price; 0 for an unknown tariff.
Montant TarifArticle_Montant(soci::session& sql, std::int64_t idTarif);
// The tariff's VAT; -1 for an unknown tariff.
std::int64_t TarifArticle_IDTVA(soci::session& sql, std::int64_t idTarif);
// What is paid today for one of the tariff: the direct-debit instalments due at once, or the
// price when its plan has none.
Montant TarifArticle_MontantInitial(soci::session& sql, std::int64_t idTarif);

// A basket sent to the gateway, until its notification records it.
struct TEnr_PaiementEnAttente {
  std::int64_t Reference = -1;
  std::int64_t idClient = -1;
  std::int32_t iCodeCentre = 0;
  std::int64_t idMode = -1;  // the centre's card payment mode
  std::string sLignes;       // the paid lines as JSON
  Montant cTotal;
  DateHeure dtCreation;
  std::optional<std::int64_t> idReglement;  // the card payment's row once recorded
};

void EnregistrerPaiementEnAttente(soci::session& sql, const TEnr_PaiementEnAttente& paiement);
// Forgets the baskets made before `limite`, recorded or not.
void PurgerPaiementsEnAttente(soci::session& sql, DateHeure limite);
std::optional<TEnr_PaiementEnAttente> LirePaiementEnAttente(soci::session& sql, std::int64_t reference);
// Marks the basket paid by card payment `idReglement`; false when it is unknown, already
// recorded or made before `limite`. A second transaction marking it at the same time waits for
// this one and then fails: one of them records it.
bool MarquerPaiementEnregistre(soci::session& sql, std::int64_t reference, std::int64_t idReglement,
                               DateHeure limite);

// One accepted card payment as the back office lists them.
struct TEnr_ReglementCarte {
  std::int64_t idReglement = 0;
  std::int64_t idClient = 0;
  Montant cMontant;
  std::string sReponse;  // the gateway's answer text
  std::string sAutorisation;
  std::string sTransaction;
  std::int32_t iCodeErreur = 0;
  std::int32_t iCodeCentre = 0;
};

void InsererReglementCarte(soci::session& sql, const TEnr_ReglementCarte& reglement);

// Where a person who pays is recorded.
enum class FichePersonne { Membre, Internet, Inconnue };
FichePersonne TrouverFichePersonne(soci::session& sql, std::int64_t idClient);
// The person registered on the web becomes a member under the same identifier.
void TransfererClientInternet(soci::session& sql, std::int64_t idClient, std::int32_t codeCentre);

struct TEnr_NomClient {
  std::string sNom;
  std::string sPrenom;
};
std::optional<TEnr_NomClient> LireNomClient(soci::session& sql, std::int64_t idClient);

}  // namespace valdrix
