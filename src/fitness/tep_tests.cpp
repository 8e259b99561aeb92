// A member's fitness record: the profile, the tests by year and month, one test in detail, two
// tests compared, and the changes a member makes to profile and goals.

#include "base/json_helpers.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "fitness/tep_fragments.hpp"
#include "fitness/tep_frame.hpp"
#include "fitness/tep_functions.hpp"
#include "fitness/tep_tests_data.hpp"

#include <algorithm>
#include <cmath>
#include <regex>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// More years than a person looks at in one screen are a request built to load the database.
constexpr std::size_t ANNEES_MAX = 20;

// The years "years" asks for: its JSON text without one leading "[" or quote and one trailing
// "]" or quote, split at commas, each whole number of 0 or more once, in the order given.
std::vector<std::int32_t> AnneesDemandees(const ParametresCommande& p) {
  std::vector<std::int32_t> annees;
  if (p.Json().contains("years")) {
    std::string texte(Rogner(EcrireJSON(p.Json().at("years"))));
    if (!texte.empty() && (texte.front() == '[' || texte.front() == '"')) texte.erase(0, 1);
    if (!texte.empty() && (texte.back() == ']' || texte.back() == '"')) texte.pop_back();
    std::size_t debut = 0;
    // When no comma is left, `virgule` is the length of the text and `debut` becomes one more,
    // which ends the loop. "[2023,2024,2023]" is cut to "2023,2024,2023" and gives 2023 and 2024.
    while (debut <= texte.size() && annees.size() < ANNEES_MAX) {
      const std::size_t virgule = std::min(texte.find(',', debut), texte.size());
      const auto annee = LireEntier(std::string_view(texte).substr(debut, virgule - debut));
      // A piece that is no number, is negative or exceeds 9999 is dropped without failing the
      // request. A repeated year is dropped too: it would run the same query again and use up one
      // of the 20 places.
      if (annee && *annee >= 0 && *annee <= 9999 &&
          std::find(annees.begin(), annees.end(), *annee) == annees.end()) {
        annees.push_back(static_cast<std::int32_t>(*annee));
      }
      debut = virgule + 1;
    }
  }
  // A missing list, or one without a usable year, means the current year, so the result is never
  // empty.
  if (annees.empty()) annees.push_back(DateHeure::Maintenant().Decomposer().annee);
  return annees;
}

// One parameter of a test, or of two compared: {"<cle>":id,"unit":..,"values":[..], then the
// pieces the caller adds}.
ordered_json ParametreMesure(const char* cle, const TEnr_ParametreMesureTEP& p, ordered_json valeurs) {
  ordered_json o = ordered_json::object();
  o[cle] = p.idParametre;
  // Unit id 0 marks a parameter without unit, which LireParametresMesures keeps through its LEFT
  // JOIN; the answer then holds null, not an empty text.
  o["unit"] = p.idUnite == 0 ? ordered_json(nullptr) : ordered_json(p.sUnite);
  o["values"] = std::move(valeurs);
  return o;
}

// The test's member when the caller may see the test; nullopt otherwise (or when there is no
// such test).
std::optional<std::int64_t> MembreDuTestAccessible(soci::session& sql, std::int64_t idTest,
                                                   const TContexteTEP& contexte) {
  // A test that does not exist and a test of another member both give nullopt, hence the same 107:
  // the answer does not tell which it was.
  const auto membre = MembreDuTest(sql, idTest);
  if (!membre || !MembreAccessible(*membre, contexte)) return std::nullopt;
  return membre;
}

// A member read as an amount: numbers as they are, texts as people type them; a text that
// does not read is not a value.
Montant MontantDemande(const ParametresCommande& p, const std::string& cle) {
  // The text is dereferenced unchecked, so the member must be known to be there: TEP_AjoutBut
  // tests Present before calling.
  const std::string texte = *p.Texte(cle);
  static const std::regex FORME(R"(^-?\s*[0-9][0-9 ]*([.,][0-9]+)?\s*$)");
  // The whole text must match: an optional minus, digits with spaces among them, then at most one
  // comma or point followed by digits. "1 250,5" passes; "12 kg", "5." and ",5" throw, and the
  // request answers 114.
  if (!std::regex_match(texte, FORME)) throw ParametreIllisible(cle);
  return TexteVersMontant(texte);
}

}  // namespace

// Access is settled before ExecuterTEP, so a refused request opens no transaction.
TEnr_ReponseFonction TEP_InformationClient(const RequeteTEP& requete, const TContexteTEP& contexte) {
  const auto membre = LireRequeteTEP("TEP_InformationClient", requete,
                                     [&](const ParametresCommande& p) { return MembreDemande(p, contexte); });
  if (!membre) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  if (!MembreAccessible(*membre, contexte)) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_InformationClient", ModeTransaction::Lecture, [&](soci::session& sql) {
    const auto profil = LireProfilTEP(sql, *membre);
    // A member without a row answers 0 with an empty payload, not 107.
    if (!profil) return TEnr_ReponseFonction{};
    // Rounding comes before the integer part, so 179.6 gives 180 and not 179. A height of 0 means
    // that none was measured and is answered as null.
    const std::int64_t taille = profil->cTaille.Arrondi(0).PartieEntiere();
    ordered_json charge = ordered_json::object();
    charge["height"] = taille == 0 ? ordered_json(nullptr) : ordered_json(taille);
    charge["age"] = CalculerAge(profil->dtNaissance);
    charge["birthDate"] =
        profil->dtNaissance.EstVide() ? ordered_json(nullptr) : ordered_json(TexteDate(profil->dtNaissance));
    // The optional is tested, not the number in it, so a sex coded 0 is answered as 0 and only an
    // unknown one as null.
    charge["sex"] = profil->iSexe ? ordered_json(*profil->iSexe) : ordered_json(nullptr);
    charge["testCount"] = profil->iNombreTests;
    charge["measureCount"] = profil->iNombreMesures;
    return ReponseTEP(charge);
  });
}

// The request names only the test, so its member is looked up first and access is checked against
// that member. Passing the same id as A and B lets the readers made for two tests serve a single
// one.
TEnr_ReponseFonction TEP_DetailTest(const RequeteTEP& requete, const TContexteTEP& contexte) {
  const auto test =
      LireRequeteTEP("TEP_DetailTest", requete, [](const ParametresCommande& p) { return p.Entier("testID"); });
  if (!test) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  if (*test == -1) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_DetailTest", ModeTransaction::Lecture, [&](soci::session& sql) {
    const auto membre = MembreDuTestAccessible(sql, *test, contexte);
    if (!membre) return ErreurTEP(TEP_IDENTIFIANT);
    const DateHeure aujourdhui = DateHeure::Maintenant();
    TDossierTEP dossier(sql, *membre, *test, *test);
    auto parametre = [&](const TEnr_ParametreMesureTEP& p) {
      ordered_json o = ParametreMesure("otvId", p, ordered_json::array({dossier.TEP_JSON_OTV_TEST(*test, p.idParametre)}));
      // This is the goal current today, while the one inside the value is the goal current on the
      // day of the test; the two can differ.
      o["goal"] = dossier.TEP_JSON_BUT(aujourdhui, p.idParametre);
      return o;
    };
    ordered_json charge = ordered_json::object();
    charge["id"] = *test;
    ordered_json mesures = ordered_json::object();
    // Parameters below 10000 become members keyed by their id, and those from 10000 up go into the
    // list "otherOtvs", so between them the two calls cover what the test measured.
    for (const auto& p : LireParametresMesures(sql, *test, *test, false)) {
      mesures[std::to_string(p.idParametre)] = parametre(p);
    }
    charge["measures"] = std::move(mesures);
    ordered_json autres = ordered_json::array();
    for (const auto& p : LireParametresMesures(sql, *test, *test, true)) autres.push_back(parametre(p));
    charge["otherOtvs"] = std::move(autres);
    return ReponseTEP(charge);
  });
}

TEnr_ReponseFonction TEP_ListerTest(const RequeteTEP& requete, const TContexteTEP& contexte) {
  struct Demande {
    std::int64_t membre;
    std::vector<std::int32_t> annees;
  };
  // This function's unreadable requests have always been logged under the detail's name.
  const auto demande = LireRequeteTEP("TEP_DetailTest", requete, [&](const ParametresCommande& p) {
    return Demande{MembreDemande(p, contexte), AnneesDemandees(p)};
  });
  if (!demande) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  if (!MembreAccessible(demande->membre, contexte)) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_ListerTest", ModeTransaction::Lecture, [&](soci::session& sql) {
    ordered_json charge = ordered_json::object();
    // Declared outside the loop over the years, so a photo read for one year serves the next ones
    // too.
    PhotosEmployes photos;
    for (const std::int32_t annee : demande->annees) {
      ordered_json mois = ordered_json::object();
      // The twelve months are created first, so a month without test is null rather than missing
      // and the keys stay in the order 1 to 12. No key is added afterwards, which keeps the
      // reference `liste` valid while a test is filled in.
      for (int m = 1; m <= 12; ++m) mois[std::to_string(m)] = nullptr;
      // The tests arrive as a complete vector, so their statement has ended before EmployeTEP_JSON
      // uses the same connection for a photo.
      for (const TEnr_TestTEP& t : LireTestsAnnee(sql, demande->membre, annee)) {
        ordered_json& liste = mois[std::to_string(t.dtCreation.Decomposer().mois)];
        // The first test of a month turns its null into a list: one of 5 March 2024 opens "3"
        // under "2024". Later ones are appended, and the query's sort keeps them in date order.
        if (liste.is_null()) liste = ordered_json::array();
        ordered_json o = ordered_json::object();
        o["id"] = t.id;
        o["date"] = TexteDate(t.dtCreation);
        o["hour"] = nullptr;
        o["superviser"] = t.superviseur ? EmployeTEP_JSON(sql, photos, *t.superviseur, "TEP_ListerTest", t.superviseur->id)
                                        : ordered_json(nullptr);
        liste.push_back(std::move(o));
      }
      charge[std::to_string(annee)] = std::move(mois);
    }
    return ReponseTEP(charge);
  });
}

// A number left out reads as -1 and a date left out as nullopt; neither is written. A value equal
// to the current one is not written either, and the answer is 0 all the same.
TEnr_ReponseFonction TEP_MiseAJourProfil(const RequeteTEP& requete, const TContexteTEP& contexte) {
  struct Demande {
    std::int64_t membre;
    std::int64_t taille;
    std::optional<DateHeure> naissance;
    std::int64_t sexe;
  };
  const auto demande = LireRequeteTEP("TEP_MiseAJourProfil", requete, [&](const ParametresCommande& p) {
    return Demande{MembreDemande(p, contexte), p.Entier("height"), DateDemandee(p, "birthDate"), p.Entier("sex")};
  });
  if (!demande) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  if (!MembreAccessible(demande->membre, contexte)) return ErreurTEP(TEP_IDENTIFIANT);
  // Every change or none: a profile half changed is worse than the old one.
  return ExecuterTEP("TEP_MiseAJourProfil", ModeTransaction::Ecriture, [&](soci::session& sql) {
    // The caller holds its own member's values; another member's (staff at work) are read.
    std::int64_t sexe = contexte.iSexe;
    // The context must hold the values of its own idClient, since they alone decide which of the
    // writes below take place.
    std::int64_t taille = contexte.iTaille;
    DateHeure naissance = contexte.dtNaissance;
    if (demande->membre != contexte.idClient) {
      const auto profil = LireProfilTEP(sql, demande->membre);
      if (!profil) return ErreurTEP(TEP_IDENTIFIANT);
      // An unknown sex becomes -1, which no requested sex can equal once -1 is ruled out below, so
      // the first sex given is written.
      sexe = profil->iSexe.value_or(-1);
      // Rounded the same way as in TEP_InformationClient, so staff who send back the height they
      // were shown add no measure: a stored 179.6 is shown as 180 and compares equal to 180.
      taille = profil->cTaille.Arrondi(0).PartieEntiere();
      naissance = profil->dtNaissance;
    }
    if (demande->sexe != -1 && demande->sexe != sexe) {
      // The sex is not a column of the member but follows from the civility, so a change of sex
      // gives the member a civility of that sex. When no civility has it, nothing is written.
      if (const auto civilite = CiviliteDuSexe(sql, static_cast<std::int32_t>(demande->sexe))) {
        ChangerCivilite(sql, demande->membre, *civilite);
      }
    }
    // AjouterTaille inserts a row each time, so without this comparison each saving of an
    // unchanged profile would add a measure.
    if (demande->taille != -1 && demande->taille != taille) {
      AjouterTaille(sql, demande->membre, static_cast<std::int32_t>(demande->taille), CodeCentreTEP(contexte));
    }
    // Only the days are compared, so a time of day carried by either date does not count as a
    // change.
    if (demande->naissance && demande->naissance->Jour() != naissance.Jour()) {
      ChangerNaissance(sql, demande->membre, *demande->naissance);
    }
    return TEnr_ReponseFonction{};
  });
}

TEnr_ReponseFonction TEP_AjoutBut(const RequeteTEP& requete, const TContexteTEP& contexte) {
  struct Demande {
    std::int64_t membre;
    std::int64_t parametre;
    std::optional<Montant> valeur;
    std::optional<DateHeure> fin;
  };
  const auto demande = LireRequeteTEP("TEP_AjoutBut", requete, [&](const ParametresCommande& p) {
    std::optional<Montant> valeur;
    // A value left out stays nullopt and leads to 107 below; one that is there but does not read
    // throws here and leads to 114.
    if (p.Present("desiredValue")) valeur = MontantDemande(p, "desiredValue");
    return Demande{MembreDemande(p, contexte), p.Entier("otvId"), valeur, DateDemandee(p, "expectedReachDate")};
  });
  if (!demande) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  // A goal without a value would be stored as -1, a goal nobody set.
  if (!MembreAccessible(demande->membre, contexte) || demande->parametre == -1 || !demande->valeur) {
    return ErreurTEP(TEP_IDENTIFIANT);
  }
  return ExecuterTEP("TEP_AjoutBut", ModeTransaction::Ecriture, [&](soci::session& sql) {
    // Without an end date the new goal stays open. The closing of the old goal and the insertion
    // share this transaction, so if the insertion fails the old goal keeps its end.
    RemplacerBut(sql, demande->membre, demande->parametre, *demande->valeur, demande->fin, CodeCentreTEP(contexte));
    return TEnr_ReponseFonction{};
  });
}

TEnr_ReponseFonction TEP_Comparaison(const RequeteTEP& requete, const TContexteTEP& contexte) {
  const auto tests = LireRequeteTEP("TEP_Comparaison", requete, [](const ParametresCommande& p) {
    return std::pair{p.Entier("testA"), p.Entier("testB")};
  });
  if (!tests) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  const auto testA = tests->first;
  const auto testB = tests->second;
  if (testA == -1 || testB == -1) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_Comparaison", ModeTransaction::Lecture, [&](soci::session& sql) {
    // Both tests must be the caller's to see; the record compared is test A's member's.
    const auto membre = MembreDuTestAccessible(sql, testA, contexte);
    if (!membre || !MembreDuTestAccessible(sql, testB, contexte)) return ErreurTEP(TEP_IDENTIFIANT);
    const DateHeure aujourdhui = DateHeure::Maintenant();
    TDossierTEP dossier(sql, *membre, testA, testB);
    auto parametre = [&](const TEnr_ParametreMesureTEP& p) {
      // The values stand in the order of the request, A then B, even when B is the older test. A
      // test that did not measure the parameter leaves a null in its place, so the position still
      // tells the test.
      ordered_json o = ParametreMesure("ovtId", p,
                                       ordered_json::array({dossier.TEP_JSON_OTV_TEST(testA, p.idParametre),
                                                            dossier.TEP_JSON_OTV_TEST(testB, p.idParametre)}));
      // The span follows the dates, not the order of A and B: with A on 10 June and B on 2 March
      // it runs from 2 March to 10 June. If only one test measured the parameter, both ends are
      // that test's date.
      o["intermediaryValues"] = dossier.TEP_JSON_ValeursIntermediaires(p.idParametre, p.dtPremierTest, p.dtDernierTest);
      o["goal"] = dossier.TEP_JSON_BUT(aujourdhui, p.idParametre);
      return o;
    };
    ordered_json charge = ordered_json::object();
    ordered_json mesures = ordered_json::object();
    // A parameter measured by either test is included, so those the two tests do not share appear
    // as well.
    for (const auto& p : LireParametresMesures(sql, testA, testB, false)) {
      mesures[std::to_string(p.idParametre)] = parametre(p);
    }
    charge["measures"] = std::move(mesures);
    ordered_json autres = ordered_json::array();
    for (const auto& p : LireParametresMesures(sql, testA, testB, true)) autres.push_back(parametre(p));
    charge["otherOtvs"] = std::move(autres);
    return ReponseTEP(charge);
  });
}

}  // namespace valdrix
