/*
 * Does the rounding for money held as whole ten-thousandths. Products, ratios and cuts to fewer
 * decimals share one integer division. Conversion from floating point rounds by itself and refuses
 * non-finite or too large values.
 */
#include "base/amount.hpp"

#include <cmath>
#include <cstdlib>

namespace valdrix {

namespace {

__extension__ typedef __int128 Entier128;

// Quotient rounded half away from zero; 128-bit so that products of two amounts cannot
// overflow before the division.
std::int64_t DiviserArrondi(Entier128 numerateur, Entier128 diviseur) {
  if (diviseur == 0) return 0;
  const bool negatif = (numerateur < 0) != (diviseur < 0);
  const Entier128 a = numerateur < 0 ? -numerateur : numerateur;
  const Entier128 b = diviseur < 0 ? -diviseur : diviseur;
  Entier128 q = a / b;
  // Works on magnitudes: -25 by 10 gives 2 remainder 5, goes up to 3 and returns -3.
  if ((a % b) * 2 >= b) ++q;
  return static_cast<std::int64_t>(negatif ? -q : q);
}

}  // namespace

std::optional<Montant> Montant::DepuisDouble(double valeur) {
  if (!std::isfinite(valeur)) return std::nullopt;
  const double n = std::round(valeur * ECHELLE);
  if (n >= 9.2e18 || n <= -9.2e18) return std::nullopt;
  return Montant(static_cast<std::int64_t>(n));
}

Montant Montant::Arrondi(int decimales) const {
  if (decimales >= 4) return *this;
  if (decimales < 0) decimales = 0;
  std::int64_t pas = 1;
  // For 2 decimals the step is 100, so 12345 (1.2345) becomes 123 steps, 12300.
  for (int i = decimales; i < 4; ++i) pas *= 10;
  return Montant(DiviserArrondi(n_, pas) * pas);
}

Montant operator*(Montant a, Montant b) {
  // The raw product carries the scale twice: 1.5 by 2 is 15000 * 20000, divided back to 30000.
  return Montant(DiviserArrondi(static_cast<Entier128>(a.n_) * b.n_, Montant::ECHELLE));
}

Montant operator/(Montant a, Montant b) {
  return Montant(DiviserArrondi(static_cast<Entier128>(a.n_) * Montant::ECHELLE, b.n_));
}

Montant operator/(Montant a, std::int64_t k) { return Montant(DiviserArrondi(a.n_, k)); }

}  // namespace valdrix
