/*
 * Builds the JSON pieces for a member's tests: measured values, the goals that applied to them and
 * the values in between. The constructor reads the goals and the measurements of two tests once,
 * and the methods then search those lists in memory. Intermediate values are read on first demand
 * and kept with the period they cover. A reading that fails is logged and turns its own piece into
 * null, while the others still go out.
 */
#include "fitness/tep_fragments.hpp"

#include "base/image_export.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/date_texts.hpp"
#include "db/sql_errors.hpp"

#include <algorithm>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// What `lire` returns, or nullopt with "<piece>: <message>" logged.
template <class Lecture>
auto LirePiece(const char* piece, Lecture&& lire) -> std::optional<decltype(lire())> {
  // The return type follows `lire`, so an empty list that was read properly stays distinct from a
  // failed reading.
  try {
    return lire();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(piece) + ": " + MessageErreurSql(e));
    return std::nullopt;
  }
}

}  // namespace

ordered_json EmployeTEP_JSON(soci::session& sql, PhotosEmployes& photos, const TEnr_EmployeTEP& employe,
                             const char* prefixe, std::int64_t idPhoto) {
  ordered_json e = ordered_json::object();
  e["id"] = employe.id;
  e["name"] = ValeurTexteJSON(employe.sNom, true);
  e["photo"] = ValeurImageJSON(prefixe, ".jpg", idPhoto, [&] {
    // The cache key is the employee, whereas idPhoto only goes to ValeurImageJSON. A coach who
    // supervised ten measurements is thus queried once, even though each call passes another
    // idPhoto.
    auto photo = photos.find(employe.id);
    if (photo == photos.end()) photo = photos.emplace(employe.id, PhotoEmploye(sql, employe.id)).first;
    return photo->second;
  });
  return e;
}

TDossierTEP::TDossierTEP(soci::session& sql, std::int64_t idClient, std::int64_t idTestA, std::int64_t idTestB)
    : sql_(sql), idClient_(idClient) {
  // The two readings are caught separately, so losing the goals does not lose the measurements.
  buts_ = LirePiece("TEP_JSON_BUT", [&] { return LireButsMembre(sql, idClient); });
  mesures_ = LirePiece("TEP_JSON_OTV_TEST", [&] { return LireMesuresTests(sql, idTestA, idTestB); });
}

ordered_json TDossierTEP::TEP_JSON_BUT(DateHeure date, std::int64_t idParametre) {
  if (!buts_) return nullptr;
  // Goals run from day to day.
  const DateHeure jour = date.Jour();
  // Both ends are inclusive and compared without the time: a goal starting on 3 March at 14:00
  // covers a measurement made that day at 09:00. An empty end date means still running. If several
  // goals fit, the first in the list is taken.
  const auto but = std::find_if(buts_->begin(), buts_->end(), [&](const TEnr_ButTEP& b) {
    return b.idParametre == idParametre && b.dtDebut.Jour() <= jour && (b.dtFin.EstVide() || b.dtFin.Jour() >= jour);
  });
  if (but == buts_->end()) return nullptr;
  ordered_json g = ordered_json::object();
  g["id"] = but->id;
  g["date"] = TexteDate(but->dtDebut);
  g["value"] = MontantJSON(but->cValeur);
  g["isCertified"] = but->coach.has_value();
  g["expectedReachDate"] = but->dtFin.EstVide() ? ordered_json(nullptr) : ordered_json(TexteDate(but->dtFin));
  g["testId"] = but->idTest ? ordered_json(*but->idTest) : ordered_json(nullptr);
  g["superviser"] = but->coach ? EmployeTEP_JSON(sql_, photos_, *but->coach, "but", but->coach->id) : ordered_json(nullptr);
  return g;
}

ordered_json TDossierTEP::TEP_JSON_OTV_TEST(std::int64_t idTest, std::int64_t idParametre) {
  if (!mesures_) return nullptr;
  const auto mesure = std::find_if(mesures_->begin(), mesures_->end(), [&](const TEnr_MesureTEP& m) {
    return m.idTest == idTest && m.idParametre == idParametre;
  });
  if (mesure == mesures_->end()) return nullptr;
  ordered_json v = ordered_json::object();
  v["id"] = mesure->id;
  v["date"] = TexteDate(mesure->dtMesure);
  v["time"] = TexteHeure(mesure->dtMesure);
  v["value"] = MontantJSON(mesure->cValeur);
  v["classification"] = nullptr;
  v["testId"] = idTest;
  v["source"] = 2;
  // The minimum alone decides whether a range is sent.
  if (mesure->cMinimum) {
    v["standardRange"] = {{"min", MontantJSON(*mesure->cMinimum)}, {"max", MontantJSON(mesure->cMaximum)}};
  } else {
    v["standardRange"] = nullptr;
  }
  v["superviser"] = mesure->superviseur ? EmployeTEP_JSON(sql_, photos_, *mesure->superviseur, "testdetail", mesure->id)
                                        : ordered_json(nullptr);
  // The goal is looked up for the day of the measurement, not for today.
  v["goal"] = TEP_JSON_BUT(mesure->dtMesure, idParametre);
  return v;
}

ordered_json TDossierTEP::TEP_JSON_ValeursIntermediaires(std::int64_t idParametre, DateHeure debut, DateHeure fin) {
  // One reading for every parameter of the answer: from the earliest to the latest day any
  // value of the tests was measured, widened when a demand falls outside.
  if (!fenetre_ || debut < fenetre_->first || fin > fenetre_->second) {
    // The new period joins the old one and the demand: 1 to 10 March with a demand for 5 to 20
    // March becomes 1 to 20 March, and the whole period is read again.
    DateHeure premier = fenetre_ ? std::min(fenetre_->first, debut) : debut;
    DateHeure dernier = fenetre_ ? std::max(fenetre_->second, fin) : fin;
    for (const TEnr_MesureTEP& m : mesures_.value_or(std::vector<TEnr_MesureTEP>{})) {
      premier = std::min(premier, m.dtMesure);
      dernier = std::max(dernier, m.dtMesure);
    }
    // Recorded before the reading, so after a failure later demands inside the period return null
    // without querying again.
    fenetre_ = std::pair{premier, dernier};
    valeurs_ = LirePiece("TEP_JSON_ValeursIntermediaires",
                         [&] { return LireValeursEntre(sql_, idClient_, premier, dernier); });
  }
  if (!valeurs_) return nullptr;
  // One day past fin, so a value measured later on fin's own day passes the test below.
  const DateHeure limite(fin.Jours() + 1);
  ordered_json liste = ordered_json::array();
  for (const TEnr_ValeurTEP& v : *valeurs_) {
    if (v.idParametre == idParametre && v.dtMesure >= debut && v.dtMesure <= limite) {
      liste.push_back(MontantJSON(v.cValeur));
    }
  }
  if (liste.empty()) return nullptr;
  return liste;
}

}  // namespace valdrix
