#pragma once
// The basket and payment lines the web space's buyers send: what the shop's "Payer" and a
// direct sale hand over, read from the command's members as the browsers write them.

#include "base/amount.hpp"
#include "webspace/web_params.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// One basket line. The unit price and the VAT are what the browser sent, or the tariff's when
// it sent none (CompleterVentes).
struct TEnr_FichierJSON_Vente {
  std::int64_t idArticle = -1;
  std::int64_t idTva = -1;
  std::int64_t idTarif = -1;  // -1: none named
  std::int32_t iQuantite = 1;
  Montant cPrixUnitaire;
  bool bToken = false;
  bool bTvaLue = false;   // idTva was sent
  bool bPrixLu = false;   // prixUnitaire was sent
};

// One payment line.
struct TEnr_FichierJSON_Reglement {
  std::int64_t idMode = -1;
  Montant cMontant;
};

// How the lines arrive: a JSON text holding {"ventes": [...]} (a direct sale), or the array
// itself (the shop's basket).
enum class FormeVentes { Texte, Tableau };

// The lines of `cle`; empty when the member is absent, is not of the form expected, or its text
// is not JSON. Throws ParametreIllisible when an element's member cannot be read.
std::vector<TEnr_FichierJSON_Vente> LireVentesJSON(const ParametresWeb& p, const std::string& cle,
                                                   FormeVentes forme);
// The payments of `cle`, a JSON text holding {"reglements": [...]}; empty as above.
std::vector<TEnr_FichierJSON_Reglement> LireReglementsJSON(const ParametresWeb& p, const std::string& cle);

// The paid lines kept with a payment waiting for the gateway, as JSON text and back (article,
// tariff, quantity, token); lines that do not read are left out.
std::string TexteLignesPayees(const std::vector<TEnr_FichierJSON_Vente>& lignes);
std::vector<TEnr_FichierJSON_Vente> LireLignesPayees(const std::string& texte);

// An amount as the browsers write it ("12,50", "12.5", 12.5); -1 when it does not read.
Montant LirePrixJSON(const nlohmann::ordered_json& valeur);

}  // namespace valdrix
