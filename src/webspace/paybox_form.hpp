#pragma once
// The payment form the shop hands to the browser: the gateway's variables in the order it
// signs them, the merchant's HMAC over them, and the HTML form that posts them to the gateway.

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "webspace/web_basket.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace valdrix {

// A payment being prepared for the gateway.
struct TEnr_Transaction {
  std::int64_t Reference = -1;  // -1: none
  std::string sURLRetour;       // where the browser comes back
  std::string sURLRepondreA;    // where the gateway notifies the result
  std::string sClasseBouton;    // the CSS class of the pay button
  Montant cTotalTransaction;
  std::vector<TEnr_FichierJSON_Vente> lstVente;
};

// What the form needs beside the transaction.
struct TEnr_ComptePaybox {
  std::string sPage;  // the gateway's payment page
  std::string sSite;
  std::string sRang;
  std::string sDevise;  // empty: euros
  std::string sCleHmac;
};

using VariablesPaybox = std::vector<std::pair<std::string, std::string>>;

// The variables the gateway signs, in order (PBX_SOURCE only for a phone), without PBX_HMAC.
VariablesPaybox VariablesFormulaire(const TEnr_Transaction& t, const TEnr_ComptePaybox& compte,
                                    const std::string& sEmail, DateHeure maintenant, bool bMobile);
// "NAME=value" of each variable joined by "&", values as they are: the signed message.
std::string MessageSigne(const VariablesPaybox& variables);
// The whole form: hidden inputs, PBX_HMAC last, then the submit button labelled `sBouton`.
// Throws what CalculerHMAC256 throws.
std::string FormulairePaybox(const TEnr_Transaction& t, const TEnr_ComptePaybox& compte, const VariablesPaybox& variables,
                             const std::string& sBouton);

// The amount in cents the gateway takes, truncated: 10.0050 is 1000.
std::int64_t MontantEnCentimes(Montant total);

}  // namespace valdrix
