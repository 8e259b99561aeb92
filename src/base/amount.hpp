#pragma once
// Money as the club database stores it: a signed count of ten-thousandths of the currency unit.
// Sums and differences are exact; products and ratios round once, half away from zero, back to
// four decimals. Never a double on the way.

#include <compare>
#include <cstdint>
#include <optional>

namespace valdrix {

class Montant {
 public:
  static constexpr std::int64_t ECHELLE = 10000;  // ten-thousandths per unit

  constexpr Montant() = default;

  static constexpr Montant DepuisDixMilliemes(std::int64_t n) { return Montant(n); }
  static constexpr Montant DepuisUnites(std::int64_t unites) { return Montant(unites * ECHELLE); }
  static constexpr Montant DepuisCentimes(std::int64_t centimes) { return Montant(centimes * 100); }
  // For values that arrive as floating point (rates read from old columns); rounded to the
  // nearest ten-thousandth, half away from zero. Nothing outside 64 bits: nullopt.
  static std::optional<Montant> DepuisDouble(double valeur);

  constexpr std::int64_t DixMilliemes() const { return n_; }
  // Whole units, truncated towards zero, and the four decimals that remain (same sign).
  constexpr std::int64_t PartieEntiere() const { return n_ / ECHELLE; }
  constexpr std::int64_t PartieDecimale() const { return n_ % ECHELLE; }
  // For display and the formulas that need it; not for further money arithmetic.
  constexpr double EnDouble() const { return static_cast<double>(n_) / ECHELLE; }
  constexpr bool EstNul() const { return n_ == 0; }
  constexpr bool EstNegatif() const { return n_ < 0; }

  // Rounds to `decimales` (0 to 4) decimals, half away from zero.
  Montant Arrondi(int decimales) const;

  constexpr Montant operator-() const { return Montant(-n_); }
  constexpr Montant& operator+=(Montant m) { n_ += m.n_; return *this; }
  constexpr Montant& operator-=(Montant m) { n_ -= m.n_; return *this; }
  constexpr Montant& operator*=(std::int64_t k) { n_ *= k; return *this; }
  friend constexpr Montant operator+(Montant a, Montant b) { return a += b; }
  friend constexpr Montant operator-(Montant a, Montant b) { return a -= b; }
  friend constexpr Montant operator*(Montant a, std::int64_t k) { return a *= k; }
  friend constexpr Montant operator*(std::int64_t k, Montant a) { return a *= k; }
  // Product of two amounts (price by rate, quantity with decimals), rounded to four decimals.
  friend Montant operator*(Montant a, Montant b);
  // Ratio of two amounts as an amount, rounded to four decimals; a zero divisor gives 0.
  friend Montant operator/(Montant a, Montant b);
  // Division by a whole number (instalments), rounded to four decimals; 0 gives 0.
  friend Montant operator/(Montant a, std::int64_t k);

  friend constexpr auto operator<=>(Montant, Montant) = default;

 private:
  constexpr explicit Montant(std::int64_t n) : n_(n) {}
  std::int64_t n_ = 0;
};

}  // namespace valdrix
