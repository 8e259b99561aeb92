// A member's training sheets: a workout template copied into a new sheet, and the days a sheet
// is current.

#include "base/json_helpers.hpp"
#include "fitness/tep_frame.hpp"
#include "fitness/tep_functions.hpp"
#include "fitness/tep_tests_data.hpp"

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// How long a sheet runs when nobody says, or says an end before its start.
constexpr double JOURS_FICHE = 60.0;

}  // namespace

// Once the request has been read, each failure carries an id of -1 in its payload, a database
// error included, so the caller finds "id" whatever the code. A request that does not read answers
// 114 without payload.
TEnr_ReponseFonction TEP_AttributionFicheType(const RequeteTEP& requete, const TContexteTEP& contexte) {
  const auto demande = LireRequeteTEP("TEP_AttributionFicheType", requete, [&](const ParametresCommande& p) {
    return std::pair{MembreDemande(p, contexte), p.Entier("idWorkout")};
  });
  if (!demande) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  const auto membre = demande->first;
  const auto fiche = demande->second;
  const ordered_json sansFiche = {{"id", -1}};
  if (!MembreAccessible(membre, contexte) || fiche == -1) return {TEP_IDENTIFIANT, MembresJSON(sansFiche)};
  return ExecuterTEP(
      "TEP_AttributionFicheType", ModeTransaction::Ecriture,
      [&](soci::session& sql) {
        const auto nouvelle = AffecterFicheType(sql, fiche, membre, CodeCentreTEP(contexte));
        // The code is not 0, so ExecuterTEP does not commit and what the statement did is rolled
        // back.
        if (!nouvelle) return TEnr_ReponseFonction{TEP_IDENTIFIANT, MembresJSON(sansFiche)};
        return ReponseTEP({{"id", *nouvelle}});
      },
      MembresJSON(sansFiche));
}

// The request names a sheet and no member, so access can only be checked inside the transaction,
// once the sheet's member has been read.
TEnr_ReponseFonction TEP_DatesFicheClient(const RequeteTEP& requete, const TContexteTEP& contexte) {
  struct Demande {
    std::int64_t fiche;
    std::optional<DateHeure> activation;
    std::optional<DateHeure> expiration;
  };
  const auto demande = LireRequeteTEP("TEP_AttributionFicheType", requete, [](const ParametresCommande& p) {
    return Demande{p.Entier("idWorkout"), DateDemandee(p, "activationDate"), DateDemandee(p, "expirationDate")};
  });
  if (!demande) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  if (demande->fiche == -1) return ErreurTEP(TEP_IDENTIFIANT);
  const DateHeure aujourdhui = DateHeure::Maintenant().Jour();
  const DateHeure activation = demande->activation.value_or(aujourdhui);
  DateHeure expiration = demande->expiration.value_or(DateHeure(aujourdhui.Jours() + JOURS_FICHE));
  // An end before the start gives way to 60 days after the start: an activation on 1 March with an
  // expiration on 20 February ends on 30 April. It also covers a start more than 60 days ahead
  // with no end given. An end equal to the start is kept.
  if (expiration < activation) expiration = DateHeure(activation.Jours() + JOURS_FICHE);
  return ExecuterTEP("TEP_AttributionFicheType", ModeTransaction::Ecriture, [&](soci::session& sql) {
    const auto membre = MembreDeLaFiche(sql, demande->fiche);
    if (!membre || !MembreAccessible(*membre, contexte)) return ErreurTEP(TEP_IDENTIFIANT);
    ChangerDatesFiche(sql, demande->fiche, activation, expiration);
    return TEnr_ReponseFonction{};
  });
}

}  // namespace valdrix
