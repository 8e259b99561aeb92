#pragma once
// The money rules of a sale line: what the member owes for it and the scale that carries its
// discount onto the amounts of the tariff's payment plan. Exact: ratios are kept as fractions
// and rounded once, to four decimals, half away from zero.

#include "base/amount.hpp"
#include "sale/sale_record.hpp"

#include <cstdint>

namespace valdrix {

// Due amount D = q × (S − R − S × P / 100 + A + S × AP / 100): charged price S, discount
// amount R and percentage P, insurance fixed part A and percentage AP.
Montant MontantDu(const TEnr_Acces_Vente& ligne);

// The scale w applied to the plan's amounts, as the fraction num / den (10000 in the plan's
// ten-thousandths is 1 / 1). With a discount: D / (q × (T + A + S × AP / 100)); without one:
// S / T when the tariff price T differs from the charged price; else 1.
struct TEchelle {
  __extension__ __int128 num = 1;
  __extension__ __int128 den = 1;
  bool EstUnite() const { return num == den; }
};
TEchelle EchelleTarif(const TEnr_Acces_Vente& ligne);

// montant × w × quantite, to four decimals.
Montant Echelonner(Montant montant, const TEchelle& w, std::int64_t quantite);

// The net unit amount J = S − R − P / 100 × S, to four decimals.
Montant MontantNetUnitaire(const TEnr_Acces_Vente& ligne);

// Insurance per unit I = J × AP / 100 + A, to four decimals.
Montant MontantAssurance(Montant net, const TEnr_Acces_Vente& ligne);

// Deferred revenue of `total` spread over `jours` days: the daily amount J / n to the cent
// (halves up) and what n days of it leave over.
struct TRepartitionJour {
  Montant cJour;
  Montant cReste;
};
TRepartitionJour RepartirParJour(Montant total, std::int64_t jours);
// Spread over `mois` months: J / m to the cent (a half cent to the even cent) for every month
// but the first, which takes the rest.
struct TRepartitionMois {
  Montant cPremier;
  Montant cMois;
};
TRepartitionMois RepartirParMois(Montant total, std::int64_t mois);

}  // namespace valdrix
