/*
 * Resets a print request by filling a fresh record and moving it over the old one, so fields not
 * set here take their defaults.
 */
#include "reports/print_request.hpp"

#include <utility>

namespace valdrix {

void InitialiserImpression(TEnr_Impression& req, std::int32_t iIndiceCentre) {
  TEnr_Impression neuve;
  neuve.sSignature = std::move(req.sSignature);
  neuve.Doc_Type = req.Doc_Type;
  neuve.iIndiceCentre = iIndiceCentre;
  const DateHeure aujourdhui = DateHeure::Maintenant().Jour();
  neuve.Etat_Debut = aujourdhui;
  neuve.Etat_Fin = aujourdhui;
  req = std::move(neuve);
}

}  // namespace valdrix
