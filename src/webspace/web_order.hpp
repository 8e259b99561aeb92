#pragma once
// A paid basket as a sale of the sale engine: the same filling when the shop checks that a
// basket can be recorded before sending the buyer to the gateway, and when the gateway's
// notification records it.

#include "sale/sale_engine.hpp"
#include "webspace/web_basket.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_Commande {
  std::int32_t iCodeCentre = 0;
  std::int64_t idClient = -1;
  std::string sNom;
  std::string sPrenom;
  std::int64_t idMode = -1;  // the card payment mode that pays the lines
  std::vector<TEnr_FichierJSON_Vente> lignes;
};

// The sale of the basket, each line sold by the tariff it was paid by; nullopt when a line cannot
// be sold (the engine logs why).
std::optional<TVenteAcces> PreparerVenteCommande(const TEnr_Commande& commande);

}  // namespace valdrix
