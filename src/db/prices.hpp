#pragma once
// Rounding, prices and VAT, and the reference lookups that the sale engine and the web shop
// share, so every caller rounds the same way and reads the same tables.

#include "base/amount.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

// To the cent, halves away from zero.
Montant CalculerArrondi(Montant dMontant);
// The amount without tax at the rate of `idTVA`, to the cent (half a cent added, then
// truncated toward zero, for negative amounts too).
Montant CalculerHT(Montant dMontant, std::int64_t idTVA);
Montant MontantHorsTaxe(Montant dMontant, Montant taux);
// Rate in percent; 0 when unknown or on failure (logged).
Montant TrouverTauxTVA(std::int64_t idTVA);
// The club's discounted price of an article for a client, to the cent; 0 when the database
// gives no price. nullopt when the database could not be asked (logged): the sale takes the
// discount as the tariff minus this price, so a failure read as 0 would give the line away.
[[nodiscard]] std::optional<Montant> PrixAvecRemise(std::int64_t idART, std::int64_t idCLI,
                                                    std::int64_t idATA, Montant cPrixInitial);
std::string TrouverNomArticle(std::int64_t idArticle);
std::string TrouverNomMode(std::int64_t idMode);
// A payment mode in use of that type, else the centre's default mode.
std::int64_t TrouverModeType(int TypeMode, int IndiceCentre);

// The lookups on a connection the caller holds in its own transaction (a sale reads and writes
// on one): they throw the database's errors instead of answering a neutral value.
Montant CalculerHT(soci::session& sql, Montant dMontant, std::int64_t idTVA);
Montant TrouverTauxTVA(soci::session& sql, std::int64_t idTVA);
Montant PrixAvecRemise(soci::session& sql, std::int64_t idART, std::int64_t idCLI,
                       std::int64_t idATA, Montant cPrixInitial);
std::string TrouverNomMode(soci::session& sql, std::int64_t idMode);
std::string TrouverNomArticle(soci::session& sql, std::int64_t idArticle);
std::int64_t TrouverModeType(soci::session& sql, int TypeMode, int IndiceCentre);

}  // namespace valdrix
