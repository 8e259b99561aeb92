/*
 * Turns a prepared transaction and the merchant's account into the page fragment that sends the
 * buyer to pay. VariablesFormulaire fixes one ordered list, which FormulairePaybox both signs
 * through MessageSigne and writes out as inputs, so the signature and the posted fields come from
 * the same data. Nothing is kept between calls.
 */
#include "webspace/paybox_form.hpp"

#include "http/http_message.hpp"
#include "webspace/paybox_signature.hpp"

#include <cstdio>

namespace valdrix {
namespace {

// The variables the gateway sends back, with their codes, in the order it returns them; the
// signature comes last so that everything before it is what it signs.
constexpr const char* RETOUR = "reference:R;autorisation:A;identification:T;transaction:S;erreur:E;hmac:K";

std::string Horodatage(DateHeure maintenant) {
  const DateDecomposee d = maintenant.Decomposer();
  char texte[32];
  std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d", d.annee, d.mois, d.jour, d.heure, d.minute,
                d.seconde);
  return texte;
}

}  // namespace

// Integer division drops the part below a cent: 10.0050 is 100050 ten-thousandths, and 100050 /
// 100 gives 1000.
std::int64_t MontantEnCentimes(Montant total) { return total.DixMilliemes() / 100; }

VariablesPaybox VariablesFormulaire(const TEnr_Transaction& t, const TEnr_ComptePaybox& compte,
                                    const std::string& sEmail, DateHeure maintenant, bool bMobile) {
  // List order is signing order, so moving an entry changes the message that is signed. The last
  // three addresses are the same, so the address alone does not tell the page how the payment
  // ended.
  VariablesPaybox v{
      {"PBX_SITE", compte.sSite},
      {"PBX_RANG", compte.sRang},
      {"PBX_IDENTIFIANT", ""},
      {"PBX_TOTAL", std::to_string(MontantEnCentimes(t.cTotalTransaction))},
      {"PBX_DEVISE", compte.sDevise.empty() ? "978" : compte.sDevise},
      {"PBX_CMD", std::to_string(t.Reference)},
      {"PBX_PORTEUR", sEmail},
      {"PBX_RETOUR", RETOUR},
      {"PBX_HASH", "SHA256"},
      {"PBX_TIME", Horodatage(maintenant)},
      {"PBX_REPONDRE_A", t.sURLRepondreA},
      {"PBX_EFFECTUE", t.sURLRetour},
      {"PBX_REFUSE", t.sURLRetour},
      {"PBX_ANNULE", t.sURLRetour},
      {"PBX_RUF1", "POST"},
  };
  if (bMobile) v.emplace_back("PBX_SOURCE", "XHTML");
  return v;
}

std::string MessageSigne(const VariablesPaybox& variables) {
  std::string message;
  for (const auto& [nom, valeur] : variables) {
    if (!message.empty()) message += '&';
    message += nom + "=" + valeur;
  }
  return message;
}

std::string FormulairePaybox(const TEnr_Transaction& t, const TEnr_ComptePaybox& compte, const VariablesPaybox& variables,
                             const std::string& sBouton) {
  // Signed over the raw values, while the inputs below hold them HTML-escaped; the browser undoes
  // that escaping before posting, so the values sent are the ones signed here.
  const std::string hmac = CalculerHMAC256(compte.sCleHmac, MessageSigne(variables));
  std::string html = "<form action=\"" + EchapperHTML(compte.sPage) +
                     "\" method=\"POST\" enctype=\"application/x-www-form-urlencoded\">";
  const auto champ = [&html](const std::string& nom, const std::string& valeur) {
    html += "<input type=\"hidden\" name=\"" + nom + "\" value=\"" + EchapperHTML(valeur) + "\"/>";
  };
  for (const auto& [nom, valeur] : variables) champ(nom, valeur);
  champ("PBX_HMAC", hmac);
  html += "<button type=\"submit\"";
  if (!t.sClasseBouton.empty()) html += " class=\"" + EchapperHTML(t.sClasseBouton) + "\"";
  html += ">" + EchapperHTML(sBouton) + "</button></form>";
  return html;
}

}  // namespace valdrix
