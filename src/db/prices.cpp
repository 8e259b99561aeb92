/*
 * Rounds amounts to the cent, takes tax out of them, and looks up rates, discounted prices, names
 * and payment modes. Each lookup has a form that runs its query on the caller's session and lets
 * errors through. The form without a session opens a read operation of its own, calls the first
 * form inside `Lire`, and lets that operation roll back when it ends. The arithmetic stays in
 * integers from the SQL text to the final rounding.
 */
#include "db/prices.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

// Amounts cross the SQL boundary as whole ten-thousandths, scaled in SQL, so no value ever
// passes through a binary fraction.
constexpr const char* EN_DIX_MILLIEMES = " * 10000 AS BIGINT)";

// The type of `neutre` follows from what `lecture` returns, so it is converted and not deduced:
// `std::nullopt` or an empty `Montant` can be passed directly. The operation is opened inside
// `lecture`, which puts a failed lease or transaction start under the same catch as a failed
// query.
template <class Lecture>
auto Lire(const char* routine, Lecture lecture, decltype(lecture()) neutre) -> decltype(lecture()) {
  try {
    return lecture();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(routine) + ": " + e.what());
    return neutre;
  }
}

// No row, a NULL column and an empty name all come back as the empty string. `ind` starts as NULL,
// and the text is returned only if the fetch set it to `i_ok`.
std::string TexteParId(soci::session& sql, const char* requete, std::int64_t id) {
  std::string texte;
  soci::indicator ind = soci::i_null;
  long long cle = id;
  sql << requete, soci::use(cle, "id"), soci::into(texte, ind);
  return sql.got_data() && ind == soci::i_ok ? texte : std::string();
}

std::string TexteParId(const char* routine, const char* requete, std::int64_t id) {
  return Lire(
      routine,
      [&] {
        TOperation op(ModeTransaction::Lecture);
        return TexteParId(op.sql(), requete, id);
      },
      std::string());
}

// `TexteParId` binds its key under the name "id" and fetches one text column, so a query given to
// it must keep both.
constexpr const char* NOM_MODE = "SELECT MOD_LIBELLE FROM MODE_PAIEMENT WHERE MOD_ID = :id";
constexpr const char* NOM_ARTICLE = "SELECT ART_NOM FROM ARTICLE WHERE ART_ID = :id";

// An index outside the centre list, negative ones included, gives 0 instead of reading past the
// list.
std::int64_t ModeDefautCentre(int IndiceCentre) {
  const auto& centres = ListeCentre();
  return IndiceCentre >= 0 && static_cast<std::size_t>(IndiceCentre) < centres.size()
             ? centres[static_cast<std::size_t>(IndiceCentre)].Defaut_Mode
             : 0;
}

}  // namespace

// The sign is taken out before halving because integer division truncates toward zero: 12350 gives
// 12400 / 100 = 124 cents, and -12350 gives -124.
Montant CalculerArrondi(Montant dMontant) {
  const std::int64_t x = dMontant.DixMilliemes();
  const std::int64_t centimes = x >= 0 ? (x + 50) / 100 : -((50 - x) / 100);
  return Montant::DepuisCentimes(centimes);
}

// 128 bits keep the exact ratio of any 64-bit amount.
__extension__ typedef __int128 Entier128;

// With a rate of 20, `diviseur` is 1000000 + 200000 = 1200000, and 12.00 (x = 120000) gives
// 1000.5, truncated to 1000 cents. The half cent is added whatever the sign, so -12.00 gives
// -999.5, truncated to -999 cents, unlike `CalculerArrondi`.
Montant MontantHorsTaxe(Montant dMontant, Montant taux) {
  // y = x / (1 + taux / 100), then (y + 50) / 100 truncated: done as one exact ratio.
  const Entier128 x = dMontant.DixMilliemes();
  const Entier128 diviseur = 1000000 + static_cast<Entier128>(taux.DixMilliemes());
  // A rate of -100 % or lower would divide by zero or turn the sign round; the amount is then just
  // rounded.
  if (diviseur <= 0) return CalculerArrondi(dMontant);
  const Entier128 centimes = (x * 1000000 + 50 * diviseur) / (100 * diviseur);
  return Montant::DepuisCentimes(static_cast<std::int64_t>(centimes));
}

// A rate that is unknown or could not be read counts as 0, so the amount comes back with no tax
// removed.
Montant CalculerHT(Montant dMontant, std::int64_t idTVA) {
  return MontantHorsTaxe(dMontant, TrouverTauxTVA(idTVA));
}

Montant CalculerHT(soci::session& sql, Montant dMontant, std::int64_t idTVA) {
  return MontantHorsTaxe(dMontant, TrouverTauxTVA(sql, idTVA));
}

// A rate of 5.5 leaves the query as 55000, the unit `DepuisDixMilliemes` takes.
Montant TrouverTauxTVA(soci::session& sql, std::int64_t idTVA) {
  long long taux = 0;
  soci::indicator ind = soci::i_null;
  long long id = idTVA;
  sql << "SELECT CAST(TVA_TAUX" << EN_DIX_MILLIEMES << " FROM TVA WHERE TVA_ID = :id",
      soci::use(id, "id"), soci::into(taux, ind);
  return sql.got_data() && ind == soci::i_ok ? Montant::DepuisDixMilliemes(taux) : Montant{};
}

Montant TrouverTauxTVA(std::int64_t idTVA) {
  return Lire(
      "TrouverTauxTVA",
      [&] {
        TOperation op(ModeTransaction::Lecture);
        return TrouverTauxTVA(op.sql(), idTVA);
      },
      Montant{});
}

Montant PrixAvecRemise(soci::session& sql, std::int64_t idART, std::int64_t idCLI,
                       std::int64_t idATA, Montant cPrixInitial) {
  // The starting price is bound in ten-thousandths and scaled back inside the statement: 12.50
  // travels as 125000.
  long long art = idART, cli = idCLI, ata = idATA, prix = cPrixInitial.DixMilliemes();
  long long final = 0;
  soci::indicator ind = soci::i_null;
  sql << "SELECT CAST(PRIX_FINAL" << EN_DIX_MILLIEMES
      << " FROM PRIX_REMISE(:art, :cli, :ata, CAST(:prix AS BIGINT) * 0.0001)",
      soci::use(art, "art"), soci::use(cli, "cli"), soci::use(ata, "ata"),
      soci::use(prix, "prix"), soci::into(final, ind);
  if (!sql.got_data() || ind != soci::i_ok) return Montant{};
  return CalculerArrondi(Montant::DepuisDixMilliemes(final));
}

std::optional<Montant> PrixAvecRemise(std::int64_t idART, std::int64_t idCLI, std::int64_t idATA,
                                      Montant cPrixInitial) {
  return Lire(
      "PrixAvecRemise",
      [&]() -> std::optional<Montant> {
        // The lambda's explicit return type is needed: without it `Lire` would work with a plain
        // `Montant`, which cannot hold the `nullopt` that marks a failure.
        TOperation op(ModeTransaction::Lecture);
        return PrixAvecRemise(op.sql(), idART, idCLI, idATA, cPrixInitial);
      },
      std::nullopt);
}

std::string TrouverNomArticle(std::int64_t idArticle) {
  return TexteParId("TrouverNomArticle", NOM_ARTICLE, idArticle);
}

std::string TrouverNomArticle(soci::session& sql, std::int64_t idArticle) {
  return TexteParId(sql, NOM_ARTICLE, idArticle);
}

std::string TrouverNomMode(std::int64_t idMode) {
  return TexteParId("TrouverNomMode", NOM_MODE, idMode);
}

std::string TrouverNomMode(soci::session& sql, std::int64_t idMode) {
  return TexteParId(sql, NOM_MODE, idMode);
}

// The centre's default is used only when no row matches; a database error is thrown to the caller.
std::int64_t TrouverModeType(soci::session& sql, int TypeMode, int IndiceCentre) {
  long long mode = 0;
  int type = TypeMode;
  sql << "SELECT FIRST 1 MOD_ID FROM MODE_PAIEMENT WHERE (MOD_TYPE = :type) AND "
         "(MOD_NE_PAS_UTILISER = 0)",
      soci::use(type, "type"), soci::into(mode);
  return sql.got_data() ? static_cast<std::int64_t>(mode) : ModeDefautCentre(IndiceCentre);
}

std::int64_t TrouverModeType(int TypeMode, int IndiceCentre) {
  // Worked out before the query, so that a database failure still answers with the centre's
  // default mode.
  const std::int64_t defaut = ModeDefautCentre(IndiceCentre);
  return Lire(
      "TrouverModeType",
      [&] {
        TOperation op(ModeTransaction::Lecture);
        return TrouverModeType(op.sql(), TypeMode, IndiceCentre);
      },
      defaut);
}

}  // namespace valdrix
