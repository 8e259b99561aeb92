/*
 * Works out the money of a sale line in 128-bit integers. Amounts and percentages enter as
 * ten-thousandths, products are formed over a common denominator, and one division at the end
 * rounds back to a Montant. The due amount feeds the scale, which then multiplies the amounts of a
 * payment plan. The two spreading functions work to the cent and hand back the difference, so
 * their parts add up to the total again.
 */
#include "sale/sale_amounts.hpp"

namespace valdrix {
namespace {

__extension__ typedef __int128 Entier128;

// Percentages are amounts too: S × P / 100 in ten-thousandths is s × p / 1 000 000.
constexpr Entier128 CENT_POUR_CENT = 100 * Montant::ECHELLE;

// num / den rounded to the nearest whole number, halves away from zero.
std::int64_t Diviser(Entier128 num, Entier128 den) {
  // The half-divisor rounding below needs a positive divisor, so a negative one passes its sign to
  // the numerator.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const Entier128 absolu = num < 0 ? -num : num;
  // 5 / 2 gives (10 + 2) / 4 = 3, and -5 / 2 gives -3 once the sign is put back.
  const Entier128 q = (2 * absolu + den) / (2 * den);
  return static_cast<std::int64_t>(num < 0 ? -q : q);
}

Entier128 DixMilliemes(Montant m) { return m.DixMilliemes(); }

}  // namespace

Montant MontantDu(const TEnr_Acces_Vente& l) {
  const Entier128 s = DixMilliemes(l.cMontantSaisie);
  const Entier128 parUnite = CENT_POUR_CENT * (s - DixMilliemes(l.cRemiseMontant) +
                                               DixMilliemes(l.cAssMontant)) +
                             s * (DixMilliemes(l.cAssPourcentage) - DixMilliemes(l.cRemisePourcentage));
  return Montant::DepuisDixMilliemes(Diviser(l.iQuantite * parUnite, CENT_POUR_CENT));
}

TEchelle EchelleTarif(const TEnr_Acces_Vente& l) {
  const Entier128 s = DixMilliemes(l.cMontantSaisie);
  const Entier128 t = DixMilliemes(l.cMontantTarif);
  if (!l.cRemiseMontant.EstNul() || !l.cRemisePourcentage.EstNul()) {
    // q × (T + A + S × AP / 100), in millionths of ten-thousandths like D's numerator.
    const Entier128 diviseur =
        l.iQuantite * (CENT_POUR_CENT * (t + DixMilliemes(l.cAssMontant)) +
                       s * DixMilliemes(l.cAssPourcentage));
    if (diviseur == 0) return {};
    // D and the divisor both hold the quantity, so w is a ratio per unit and Echelonner multiplies
    // by the quantity itself. With T = S = 50 and R = 10, w is 40 / 50.
    return {DixMilliemes(MontantDu(l)) * CENT_POUR_CENT, diviseur};
  }
  if (t != s && t != 0) return {s, t};
  return {};
}

Montant Echelonner(Montant montant, const TEchelle& w, std::int64_t quantite) {
  return Montant::DepuisDixMilliemes(Diviser(DixMilliemes(montant) * w.num * quantite, w.den));
}

Montant MontantNetUnitaire(const TEnr_Acces_Vente& l) {
  const Entier128 s = DixMilliemes(l.cMontantSaisie);
  return Montant::DepuisDixMilliemes(
      Diviser(CENT_POUR_CENT * (s - DixMilliemes(l.cRemiseMontant)) -
                  DixMilliemes(l.cRemisePourcentage) * s,
              CENT_POUR_CENT));
}

Montant MontantAssurance(Montant net, const TEnr_Acces_Vente& l) {
  return Montant::DepuisDixMilliemes(
      Diviser(DixMilliemes(net) * DixMilliemes(l.cAssPourcentage) +
                  CENT_POUR_CENT * DixMilliemes(l.cAssMontant),
              CENT_POUR_CENT));
}

TRepartitionJour RepartirParJour(Montant total, std::int64_t jours) {
  if (jours < 1) return {total, Montant{}};
  // 100.00 over 30 days gives 3.33 a day and leaves 0.10.
  const Montant jour = Montant::DepuisCentimes(Diviser(DixMilliemes(total), Entier128{100} * jours));
  return {jour, total - jour * jours};
}

TRepartitionMois RepartirParMois(Montant total, std::int64_t mois) {
  if (mois < 1) return {total, Montant{}};
  const Entier128 den = Entier128{100} * mois;
  const Entier128 num = DixMilliemes(total);
  Entier128 centimes = num / den;  // toward zero
  const Entier128 reste = num - centimes * den;
  const Entier128 double_reste = 2 * (reste < 0 ? -reste : reste);
  const int signe = num < 0 ? -1 : 1;
  // 0.25 over 2 months is 12.5 cents each: 12 is even and stays, so the first month takes 0.13.
  if (double_reste > den || (double_reste == den && centimes % 2 != 0)) centimes += signe;
  const Montant parMois = Montant::DepuisCentimes(static_cast<std::int64_t>(centimes));
  return {total - parMois * (mois - 1), parMois};
}

}  // namespace valdrix
