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

template <class Lecture>
auto Lire(const char* routine, Lecture lecture, decltype(lecture()) neutre) -> decltype(lecture()) {
  try {
    return lecture();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(routine) + ": " + e.what());
    return neutre;
  }
}

std::string TexteParId(const char* routine, const char* requete, std::int64_t id) {
  return Lire(
      routine,
      [&] {
        TOperation op(ModeTransaction::Lecture);
        std::string texte;
        soci::indicator ind = soci::i_null;
        long long cle = id;
        op.sql() << requete, soci::use(cle, "id"), soci::into(texte, ind);
        return op.sql().got_data() && ind == soci::i_ok ? texte : std::string();
      },
      std::string());
}

}  // namespace

Montant CalculerArrondi(Montant dMontant) {
  const std::int64_t x = dMontant.DixMilliemes();
  const std::int64_t centimes = x >= 0 ? (x + 50) / 100 : -((50 - x) / 100);
  return Montant::DepuisCentimes(centimes);
}

// 128 bits keep the exact ratio of any 64-bit amount.
__extension__ typedef __int128 Entier128;

Montant MontantHorsTaxe(Montant dMontant, Montant taux) {
  // y = x / (1 + taux / 100), then (y + 50) / 100 truncated: done as one exact ratio.
  const Entier128 x = dMontant.DixMilliemes();
  const Entier128 diviseur = 1000000 + static_cast<Entier128>(taux.DixMilliemes());
  if (diviseur <= 0) return CalculerArrondi(dMontant);
  const Entier128 centimes = (x * 1000000 + 50 * diviseur) / (100 * diviseur);
  return Montant::DepuisCentimes(static_cast<std::int64_t>(centimes));
}

Montant CalculerHT(Montant dMontant, std::int64_t idTVA) {
  return MontantHorsTaxe(dMontant, TrouverTauxTVA(idTVA));
}

Montant TrouverTauxTVA(std::int64_t idTVA) {
  return Lire(
      "TrouverTauxTVA",
      [&] {
        TOperation op(ModeTransaction::Lecture);
        long long taux = 0;
        soci::indicator ind = soci::i_null;
        long long id = idTVA;
        op.sql() << "SELECT CAST(TVA_TAUX" << EN_DIX_MILLIEMES << " FROM TVA WHERE TVA_ID = :id",
            soci::use(id, "id"), soci::into(taux, ind);
        return op.sql().got_data() && ind == soci::i_ok ? Montant::DepuisDixMilliemes(taux)
                                                        : Montant{};
      },
      Montant{});
}

std::optional<Montant> PrixAvecRemise(std::int64_t idART, std::int64_t idCLI, std::int64_t idATA,
                                      Montant cPrixInitial) {
  return Lire(
      "PrixAvecRemise",
      [&]() -> std::optional<Montant> {
        TOperation op(ModeTransaction::Lecture);
        long long art = idART, cli = idCLI, ata = idATA, prix = cPrixInitial.DixMilliemes();
        long long final = 0;
        soci::indicator ind = soci::i_null;
        op.sql() << "SELECT CAST(PRIX_FINAL" << EN_DIX_MILLIEMES
                 << " FROM PRIX_REMISE(:art, :cli, :ata, CAST(:prix AS BIGINT) * 0.0001)",
            soci::use(art, "art"), soci::use(cli, "cli"), soci::use(ata, "ata"),
            soci::use(prix, "prix"), soci::into(final, ind);
        if (!op.sql().got_data() || ind != soci::i_ok) return Montant{};
        return CalculerArrondi(Montant::DepuisDixMilliemes(final));
      },
      std::nullopt);
}

std::string TrouverNomArticle(std::int64_t idArticle) {
  return TexteParId("TrouverNomArticle", "SELECT ART_NOM FROM ARTICLE WHERE ART_ID = :id", idArticle);
}

std::string TrouverNomMode(std::int64_t idMode) {
  return TexteParId("TrouverNomMode", "SELECT MOD_LIBELLE FROM MODE_PAIEMENT WHERE MOD_ID = :id",
                    idMode);
}

std::int64_t TrouverModeType(int TypeMode, int IndiceCentre) {
  const auto& centres = ListeCentre();
  const std::int64_t defaut =
      IndiceCentre >= 0 && static_cast<std::size_t>(IndiceCentre) < centres.size()
          ? centres[static_cast<std::size_t>(IndiceCentre)].Defaut_Mode
          : 0;
  return Lire(
      "TrouverModeType",
      [&] {
        TOperation op(ModeTransaction::Lecture);
        long long mode = 0;
        int type = TypeMode;
        op.sql() << "SELECT FIRST 1 MOD_ID FROM MODE_PAIEMENT WHERE (MOD_TYPE = :type) AND "
                    "(MOD_NE_PAS_UTILISER = 0)",
            soci::use(type, "type"), soci::into(mode);
        return op.sql().got_data() ? static_cast<std::int64_t>(mode) : defaut;
      },
      defaut);
}

}  // namespace valdrix
