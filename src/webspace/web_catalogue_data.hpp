#pragma once
// What the web shop and the contact form read of the articles they offer. Plain functions on the
// caller's connection and transaction; they throw the database's errors.

#include "base/amount.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// Where a tariff is offered: its bit in ATA_LIEU_VENTE.
enum class LieuVente { Boutique, Contact };

// One sellable tariff of an article, with what the buyer sees of the article.
struct TEnr_ArticleCatalogue {
  std::int64_t idArticle = 0;
  std::string Nom;
  std::string Description;
  std::int32_t Categorie = 0;
  std::int64_t idTarif = 0;
  std::string LibelleTarif;
  Montant Prix;
  // The instalments due at once; zero when the tariff has none.
  Montant PremierPaiement;
  std::int64_t idTva = 0;
  Montant TauxTva;
  std::string Reference;
  std::int32_t Validite = 0;
  std::int32_t Stock = 0;
  std::string Fournisseur;
  std::string CodeBarre;
  std::string Groupe;
  std::int32_t StockAlerte = 0;
  ChampImage Image;
};

// The tariffs offered at `lieu` that the centre may sell, in the shop's order; an article with
// several such tariffs comes once per tariff.
std::vector<TEnr_ArticleCatalogue> LireArticlesCatalogue(soci::session& sql, LieuVente lieu,
                                                         std::int32_t codeCentre);

// True when `idTarif` is a tariff of `idArticle` that the catalogue of `lieu` offers in this
// centre (the same rule as the list above): what a buyer may put in a basket.
bool TarifVendable(soci::session& sql, std::int64_t idArticle, std::int64_t idTarif, LieuVente lieu,
                   std::int32_t codeCentre);

}  // namespace valdrix
