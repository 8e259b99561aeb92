// The club's fitness catalogue as the browser applications list it: units, parameters and their
// groups, exercise levels, exercises, workout templates and a template's exercise lines.

#include "base/json_helpers.hpp"
#include "base/image_export.hpp"
#include "db/date_texts.hpp"
#include "fitness/tep_catalogue_data.hpp"
#include "fitness/tep_frame.hpp"
#include "fitness/tep_functions.hpp"
#include "fitness/tep_tests_data.hpp"

#include <cctype>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// A request these functions do not read must still be an object.
template <class Corps>
TEnr_ReponseFonction ListeSansMembre(const char* nom, const char* journal, const RequeteTEP& requete, Corps&& corps) {
  // The reader takes nothing from the parameters and returns true, so only a request that cannot
  // be read fails here, before a transaction is opened. `nom` goes to the request reader and
  // `journal` to ExecuterTEP, which lets the two differ.
  if (!LireRequeteTEP(nom, requete, [](const ParametresCommande&) { return true; })) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  return ExecuterTEP(journal, ModeTransaction::Lecture, [&](soci::session& sql) { return ReponseTEP(corps(sql)); });
}

// Gives an object with a single member, such as {"units":[{"id":1,"label":"kg"}]}. An empty list
// gives an empty array, not null.
ordered_json Libelles(const char* cle, const std::vector<TEnr_LibelleTEP>& liste) {
  ordered_json tableau = ordered_json::array();
  for (const TEnr_LibelleTEP& l : liste) {
    tableau.push_back({{"id", l.id}, {"label", ValeurTexteJSON(l.sLibelle, true)}});
  }
  // The inner braces hold a string and a value, which nlohmann reads as a key with its value,
  // hence an object and not an array.
  return {{cle, std::move(tableau)}};
}

ordered_json Niveau(std::int64_t id, const std::string& libelle) {
  return {{"id", id}, {"label", ValeurTexteJSON(libelle, true)}};
}

// Keeps a missing number apart from a real 0. Both branches are spelled as ordered_json because
// the conditional operator needs one common type.
ordered_json EntierOuNull(const std::optional<std::int32_t>& valeur) {
  return valeur ? ordered_json(*valeur) : ordered_json(nullptr);
}

// "muscles" as the browser sends it ("3,5"): the whole numbers between its commas; anything else
// in it is dropped.
std::vector<std::int32_t> Muscles(const std::string& texte) {
  std::vector<std::int32_t> muscles;
  std::string chiffres;
  auto finir = [&] {
    // Nine digits always fit in an int, while ten may not and would make std::stoi throw; a longer
    // number is therefore left out. The empty check covers doubled or trailing commas: "3,,5,"
    // gives 3 and 5.
    if (!chiffres.empty() && chiffres.size() <= 9) muscles.push_back(std::stoi(chiffres));
    chiffres.clear();
  };
  for (const char c : texte) {
    // The cast matters for accented text: a negative char passed to std::isdigit is undefined
    // behaviour.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      chiffres += c;
    } else if (c == ',') {
      finir();
    }
  }
  // The last number has no comma after it; without this call "3,5" would give 3 alone.
  finir();
  return muscles;
}

// Strength and cardio lines go out with the same set of keys. The keys that belong to the other
// kind are filled with 0 or null, so the browser finds them whatever the line is.
ordered_json LigneFicheType(soci::session& sql, const TEnr_LigneFicheTypeTEP& l) {
  ordered_json e = ordered_json::object();
  e["id"] = l.id;
  e["exercise"] = {{"id", l.idExercice},
                   {"label", ValeurTexteJSON(l.sExercice, true)},
                   {"photo", ValeurImageJSON("", l.sExtensionPhoto, l.idExercice,
                                             [&] { return PhotoExercice(sql, l.idExercice); })}};
  e["comment"] = ValeurTexteJSON(l.sCommentaire, true);
  e["jour"] = l.iJour;
  e["concentric"] = l.bConcentrique;
  const bool cardio = l.iType == 1;
  e["cardio"] = cardio;
  for (int n = 0; n < 4; ++n) {
    const std::string cle = "cardioValue" + std::to_string(n + 1);
    // A strength line gets 0 in the four settings, whereas a cardio line with a setting missing
    // gets null. The two cases must stay distinct.
    if (!cardio) {
      e[cle] = 0;
    } else {
      e[cle] = l.reglages[n] ? MontantJSON(*l.reglages[n]) : ordered_json(nullptr);
    }
  }
  for (int n = 0; n < 2; ++n) {
    const std::string cle = "cardioTime" + std::to_string(n + 1);
    // The condition groups as (cardio and duration present), so a strength line gives null here
    // even if the row holds a duration.
    e[cle] = cardio && l.durees[n] ? ordered_json(TexteHeure(*l.durees[n])) : ordered_json(nullptr);
  }
  for (int n = 0; n < 8; ++n) {
    const std::string suffixe = std::to_string(n + 1);
    // Series are numbered from 1 in the keys and from 0 in the arrays: n = 0 fills repetition1,
    // work1 and rest1. On a cardio line the stored series are not looked at.
    if (cardio) {
      e["repetition" + suffixe] = 0;
      e["work" + suffixe] = 0;
      e["rest" + suffixe] = nullptr;
    } else {
      e["repetition" + suffixe] = EntierOuNull(l.repetitions[n]);
      e["work" + suffixe] = EntierOuNull(l.pourcentages[n]);
      e["rest" + suffixe] = l.repos[n];
    }
  }
  return e;
}

}  // namespace

TEnr_ReponseFonction TEP_ListerUnite(const RequeteTEP& requete, const TContexteTEP&) {
  return ListeSansMembre("TEP_ListerUnite", "TEP_ListerUnite", requete,
                         [](soci::session& sql) { return Libelles("units", LireUnites(sql)); });
}

TEnr_ReponseFonction TEP_ListerGroupeParametre(const RequeteTEP& requete, const TContexteTEP&) {
  return ListeSansMembre("TEP_ListerGroupeParametre", "TEP_ListerGroupeParametre", requete,
                         [](soci::session& sql) { return Libelles("groups", LireGroupesParametre(sql)); });
}

TEnr_ReponseFonction TEP_ListerParametre(const RequeteTEP& requete, const TContexteTEP&) {
  return ListeSansMembre("TEP_ListerParametre", "TEP_ListerParametre", requete, [](soci::session& sql) {
    ordered_json parametres = ordered_json::array();
    for (const TEnr_ParametreTEP& p : LireParametres(sql)) {
      ordered_json o = ordered_json::object();
      o["id"] = p.id;
      o["idUnit"] = p.idUnite ? ordered_json(*p.idUnite) : ordered_json(nullptr);
      o["label"] = ValeurTexteJSON(p.sLibelle, true);
      // Parameters numbered below PREMIER_PARAMETRE_CLUB are flagged static; the constant itself
      // is the first identifier that is not.
      o["static"] = p.id < PREMIER_PARAMETRE_CLUB;
      // A parameter in no group gives an empty array.
      o["groups"] = p.groupes;
      parametres.push_back(std::move(o));
    }
    return ordered_json{{"parameters", std::move(parametres)}};
  });
}

TEnr_ReponseFonction TEP_ListerExercice(const RequeteTEP& requete, const TContexteTEP&) {
  // The result is an optional inside an optional. The outer one is empty when the request cannot
  // be read, the inner one when it was read but names no filter, and each case has its own error
  // code below.
  const auto filtre = LireRequeteTEP("TEP_ListerExercice", requete, [](const ParametresCommande& p) {
    std::optional<TFiltreExercices> f;
    const std::int64_t machine = p.Entier("machineNumber");
    const std::int64_t type = p.Entier("exerciseType");
    const auto muscles = p.Texte("muscles");
    // The two numbers use -1 for "not given", so 0 counts as a filter. The text is tested by its
    // presence.
    if (machine == -1 && type == -1 && !muscles) return f;
    f.emplace();
    if (machine != -1) f->iNumeroMachine = static_cast<std::int32_t>(machine);
    if (type != -1) f->iType = static_cast<std::int32_t>(type);
    // "3,5" becomes the codes 3 and 5, and an exercise tied to either one is kept.
    if (muscles) f->muscles = Muscles(*muscles);
    return f;
  });
  if (!filtre) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  // Without any filter the whole catalogue would go out, pictures and all.
  if (!*filtre) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_ListerExercice", ModeTransaction::Lecture, [&](soci::session& sql) {
    ordered_json exercices = ordered_json::array();
    // LireExercices returns a complete list with its row set already closed, so the picture
    // queries in the loop can use the same session.
    for (const TEnr_ExerciceTEP& e : LireExercices(sql, **filtre)) {
      ordered_json o = ordered_json::object();
      o["id"] = e.id;
      o["level"] = Niveau(e.idNiveau, e.sNiveau);
      o["number"] = EntierOuNull(e.iNumero);
      o["photo"] = ValeurImageJSON("", e.sExtensionPhoto, e.id, [&] { return PhotoExercice(sql, e.id); });
      o["name"] = ValeurTexteJSON(e.sNom, true);
      o["machine"] = ValeurTexteJSON(e.sMachine, true);
      o["nameEn"] = ValeurTexteJSON(e.sNomAnglais, true);
      // Film and notice are sent as null for each exercise, which keeps the keys in the answer
      // without reading anything.
      o["film"] = nullptr;
      o["notes"] = ValeurTexteJSON(e.sNotes, true);
      o["idealWeightMen"] = MontantJSON(e.cChargeHommes);
      o["idealWeightWomen"] = MontantJSON(e.cChargeFemmes);
      o["type"] = e.iType;
      o["weightPlateLoad"] = MontantJSON(e.cPoidsPlaque);
      o["notice"] = nullptr;
      o["creationIdCtr"] = e.iCentreCreation;
      exercices.push_back(std::move(o));
    }
    return ReponseTEP({{"exercises", std::move(exercices)}});
  });
}

TEnr_ReponseFonction TEP_ListeNiveauExercice(const RequeteTEP& requete, const TContexteTEP&) {
  return ListeSansMembre("TEP_ListeNiveauExercice", "TEP_ListeNiveauExercice", requete,
                         [](soci::session& sql) { return Libelles("levels", LireNiveauxExercice(sql)); });
}

TEnr_ReponseFonction TEP_ListerFicheType(const RequeteTEP& requete, const TContexteTEP&) {
  // Its database errors have always been logged under the level list's name.
  return ListeSansMembre("TEP_ListerFicheType", "TEP_ListeNiveauExercice", requete, [](soci::session& sql) {
    ordered_json fiches = ordered_json::array();
    for (const TEnr_FicheTypeTEP& f : LireFichesType(sql)) {
      ordered_json o = ordered_json::object();
      o["id"] = f.id;
      o["label"] = ValeurTexteJSON(f.sNom, true);
      o["description"] = ValeurTexteJSON(f.sDescription, true);
      o["photo"] = ValeurImageJSON("", f.sExtensionPhoto, f.id, [&] { return PhotoFicheType(sql, f.id); });
      o["tag"] = ValeurTexteJSON(f.sTags, true);
      o["level"] = Niveau(f.idNiveau, f.sNiveau);
      // For a template without lines days is null while exercises is 0, because the first comes
      // from a maximum and the second from a count.
      o["days"] = EntierOuNull(f.iNombreJours);
      o["exercises"] = f.iNombreExercices;
      fiches.push_back(std::move(o));
    }
    return ordered_json{{"workouts", std::move(fiches)}};
  });
}

TEnr_ReponseFonction TEP_ListeFicheTypeDetail(const RequeteTEP& requete, const TContexteTEP&) {
  const auto fiche =
      LireRequeteTEP("TEP_ListeFicheTypeDetail", requete, [](const ParametresCommande& p) { return p.Entier("id"); });
  if (!fiche) return ErreurTEP(TEP_REQUETE_ILLISIBLE);
  // The value -1 stands for a missing identifier and is refused before the database is used. An
  // identifier without lines is not an error: it gives an empty "exercises" array.
  if (*fiche == -1) return ErreurTEP(TEP_IDENTIFIANT);
  return ExecuterTEP("TEP_ListeFicheTypeDetail", ModeTransaction::Lecture, [&](soci::session& sql) {
    ordered_json lignes = ordered_json::array();
    // Each line asks for its own exercise's picture, so an exercise used on three lines is handled
    // three times.
    for (const TEnr_LigneFicheTypeTEP& l : LireLignesFicheType(sql, *fiche)) lignes.push_back(LigneFicheType(sql, l));
    return ReponseTEP({{"exercises", std::move(lignes)}});
  });
}

}  // namespace valdrix
