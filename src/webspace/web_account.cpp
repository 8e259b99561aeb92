/*
 * Answers the account commands of a logged-in person: changing a code, reading a record, changing
 * it and linking a parameter. Each handler reads its parameters first, then works in one
 * TOperation, and a write counts only once Valider is reached; returning earlier leaves it
 * unvalidated. Results are codes, with data in `charge` where there is some, and a database
 * exception is logged and answered as SQL. The person comes from the session copy `web.unClient`,
 * which ModifierFicheClient brings up to date after its own write.
 */
#include "webspace/web_account.hpp"

#include "base/image_export.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/date_texts.hpp"
#include "db/numbering.hpp"
#include "db/personal_code.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "webspace/web_account_data.hpp"
#include "webspace/web_params.hpp"
#include "webspace/web_server.hpp"

#include <soci/session.h>

#include <utility>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

// Codes are cut to this many characters before their digest is computed, in ModifierMDP for the
// old and the new one and in ChangerMDPClient. Changing it would stop longer codes already stored
// from matching.
constexpr std::size_t LONGUEUR_CODE = 25;

std::string Trim(std::string_view texte) { return std::string(Rogner(texte)); }

// Tells which of the two kinds of person the session holds, a web prospect or a member. The
// database calls take this answer along with the identifier, because the identifier alone does not
// say where the record is.
bool EstInternet(const TServeurWeb& web) { return web.unClient.TypeClient == TYPE_CLIENT_INTERNET; }

void ActiverContexte(soci::session& sql, const TServeurWeb& web) {
  ActiverContexteWeb(sql, web.monCentre.idEMP, web.CodeCentre());
}

// ---------------------------------------------------------------------------------------------
// Record

ordered_json EntierOuNul(const std::optional<std::int64_t>& v) {
  if (!v) return nullptr;
  return *v;
}

// A date that TexteDate writes as empty text becomes a JSON null, so the reader of the record does
// not have to treat "" as a date.
ordered_json DateOuNul(DateHeure date) {
  const std::string texte = TexteDate(date);
  return texte.empty() ? ordered_json(nullptr) : ordered_json(texte);
}

// Writes both keys even without a parameter, as nulls, so the shape of the record stays the same
// for every person.
void AjouterParametre(ordered_json& fiche, const char* libelle, const char* identifiant,
                      const std::optional<TEnr_ParametreFiche>& parametre) {
  if (parametre) {
    fiche[libelle] = ValeurTexteJSON(parametre->sLibelle);
    fiche[identifiant] = parametre->id;
  } else {
    fiche[libelle] = nullptr;
    fiche[identifiant] = nullptr;
  }
}

// `fiche` of 20016. The picture is written again each time so a new one shows; the avatar when
// there is none.
ordered_json FicheJSON(const TEnr_FicheClient& f, std::int64_t id, bool bInternet) {
  ordered_json j = ordered_json::object();
  j["photo"] = CheminImageExportee(f.photo, bInternet ? "internet" : "client", f.sExtensionPhoto, true, id)
                   .value_or("/user-avatar.png");
  j["nom"] = ValeurTexteJSON(f.Nom);
  j["prenom"] = ValeurTexteJSON(f.Prenom);
  j["secondPrenom"] = ValeurTexteJSON(f.SecondPrenom);
  j["civilite"] = ValeurTexteJSON(f.Civilite);
  j["idCivilite"] = EntierOuNul(f.idCivilite);
  j["naissance"] = DateOuNul(f.dtNaissance);
  j["telephone"] = ValeurTexteJSON(f.Telephone);
  j["portable"] = ValeurTexteJSON(f.Portable);
  // The keys count from 1 while the array counts from 0: Adresse[0] goes out as "adresse1", the
  // name LireModification reads back.
  for (std::size_t i = 0; i < f.Adresse.size(); ++i) {
    j["adresse" + std::to_string(i + 1)] = ValeurTexteJSON(f.Adresse[i]);
  }
  j["cpVille"] = ValeurTexteJSON(f.CpVille);
  j["idVille"] = EntierOuNul(f.idVille);
  j["email"] = ValeurTexteJSON(f.Email);
  j["contactSMS"] = f.ContactSMS;
  j["contactEmail"] = f.ContactEmail;
  j["contactCourrier"] = f.ContactCourrier;
  j["contactTelephone"] = f.ContactTelephone;
  // The stored code is a digest that a short code is read back from at once: it never leaves the
  // server, and the record says nothing of whether there is one.
  j["codeReservation"] = "";
  j["sexe"] = f.Sexe;
  j["numeroIdentite"] = ValeurTexteJSON(f.NumeroIdentite);
  j["numeroTVA"] = ValeurTexteJSON(f.NumeroTVA);
  j["idCentre"] = EntierOuNul(f.idCentre);
  j["numeroComptable"] = ValeurTexteJSON(f.NumeroComptable);
  j["creation"] = DateOuNul(f.dtCreation);
  j["utilisationDonnees"] = f.bUtilisationDonnees;
  j["utilisationDonneesPartenaires"] = f.bUtilisationDonneesPartenaires;
  j["typeFiche"] = EntierOuNul(f.TypeFiche);
  AjouterParametre(j, "profession", "idProfession", f.Profession);
  AjouterParametre(j, "situation", "idSituation", f.Situation);
  AjouterParametre(j, "groupeClient", "idGroupeClient", f.GroupeClient);
  AjouterParametre(j, "moyen", "idMoyen", f.Moyen);
  j["passTokenId"] = nullptr;
  return j;
}

// ---------------------------------------------------------------------------------------------
// Record change

// The person whose record a command names: `idClient` when given, else the one logged in. Only
// an employee may name somebody else.
struct Cible {
  std::int64_t id = -1;
  bool bInternet = false;  // the logged-in web prospect's own record
  bool bSoiMeme = false;
};

// Naming oneself is the same as naming nobody: an `idClient` of -1 or equal to the session's own
// gives the logged-in person, with bSoiMeme set. Another identifier needs an employee and is taken
// as a member, since bInternet stays false. nullopt means the right is lacking, which the caller
// answers with EMPLOYEE_REQUIRED.
std::optional<Cible> CibleDemandee(const TServeurWeb& web, const ParametresWeb& p) {
  Cible c;
  const std::int64_t demande = p.Entier("idClient");
  if (demande == -1 || demande == web.unClient.idClient) {
    c.id = web.unClient.idClient;
    c.bSoiMeme = true;
    c.bInternet = EstInternet(web);
    return c;
  }
  if (web.unClient.idEmploye == -1) return std::nullopt;
  c.id = demande;
  return c;
}

// What one request asks to change, gathered before the database is touched. Columns of the record
// and links to the club's lists are kept apart because they are written by different calls, and
// either part may be empty.
struct Modification {
  TEnr_ModificationFiche fiche;
  std::vector<std::pair<std::int64_t, std::int64_t>> lstListes;  // (list, parameter)
};

// Reads the keys present into the change and the list links. The duplicate test compares
// surname and first name always, second first name, birth date and e-mail when bits 2, 3 and 5
// of the centre's `iDoublon` ask. Throws ParametreIllisible.
void LireModification(const ParametresWeb& p, std::int32_t iDoublon, Modification& m) {
  TEnr_ModificationFiche& f = m.fiche;
  // Bits count from 0, so an `iDoublon` of 36 (32 + 4) has bits 2 and 5 set and adds the second
  // first name and the e-mail to the comparison, but not the birth date.
  auto bit = [&](int n) { return ((iDoublon >> n) & 1) != 0; };
  // The name is put in upper case and then cut to 35 characters. ActualiserCopie repeats the same
  // two steps, and the two must stay alike or the session would show another name than the one
  // stored.
  auto nomPropre = [&](const char* cle, TChampModifie<std::string>& champ) {
    if (const auto t = p.Texte(cle)) {
      champ.Donner(PremiersCaracteres(MajusculesUtf8(*t), 35));
      champ.bCompare = true;
    }
  };
  auto entier = [&](const char* cle, TChampModifie<std::int64_t>& champ) {
    if (const auto v = p.EntierStrict(cle)) champ.Donner(*v);
  };
  // An empty text clears the column.
  auto texte = [&](const char* cle, TChampModifie<std::string>& champ, std::size_t longueur) {
    if (const auto t = p.Texte(cle)) {
      champ.Donner(t->empty() ? std::nullopt : std::optional<std::string>(PremiersCaracteres(*t, longueur)));
    }
  };
  // True is stored as -1 and anything else as 0; only the exact lower-case text "true" counts as
  // true.
  auto drapeau = [&](const char* cle, TChampModifie<std::int64_t>& champ) {
    if (const auto t = p.Texte(cle)) champ.Donner(*t == "true" ? -1 : 0);
  };

  nomPropre("nom", f.Nom);
  nomPropre("prenom", f.Prenom);
  if (const auto t = p.Texte("secondPrenom")) {
    const std::string v = PremiersCaracteres(MajusculesUtf8(*t), 35);
    // The comparison comes after the change to upper case, so "null" in any mix of cases clears
    // the second first name, as an empty text does.
    const bool nul = v.empty() || v == "NULL";
    f.SecondPrenom.Donner(nul ? std::nullopt : std::optional<std::string>(v));
    f.SecondPrenom.bCompare = bit(2);
  }
  entier("idCivilite", f.idCivilite);
  if (const auto t = p.Texte("naissance")) {
    std::optional<DateHeure> date;
    // Empty text and "null" leave `date` without a value, which clears the birth date. Other text
    // that is not a date throws, so a typing error does not erase the stored one.
    if (!t->empty() && *t != "null") {
      date = LireDateSaisie(*t);
      if (!date) throw ParametreIllisible("naissance");
    }
    f.Naissance.Donner(date);
    f.Naissance.bCompare = bit(3);
  }
  texte("telephone", f.Telephone, 25);
  texte("portable", f.Portable, 25);
  texte("adresse1", f.Adresse1, 100);
  texte("adresse2", f.Adresse2, 100);
  texte("adresse3", f.Adresse3, 100);
  texte("adresse4", f.Adresse4, 100);
  entier("idVille", f.idVille);
  if (const auto t = p.Texte("email")) {
    f.Email.Donner(PremiersCaracteres(*t, 50));
    f.Email.bCompare = bit(5);
  }
  entier("contactSMS", f.ContactSMS);
  entier("contactEmail", f.ContactEmail);
  entier("contactCourrier", f.ContactCourrier);
  entier("contactTelephone", f.ContactTelephone);
  // An empty code is skipped, not stored. FicheJSON sends this key out as "", so a form that
  // returns the record unchanged must leave the existing code alone.
  if (const auto t = p.Texte("codeReservation"); t && !t->empty()) {
    // A digest (what the record shows) is kept as it is; a code typed in clear is stored as
    // its digest, never in clear.
    const std::string code = PremiersCaracteres(*t, 50);
    f.Reservation.Donner(EstEmpreinte(code) ? MajusculesUtf8(code) : MD5Texte(code));
  }
  drapeau("utilisationDonnees", f.UtilisationDonnees);
  drapeau("utilisationDonneesPartenaires", f.UtilisationDonneesPartenaires);
  if (const auto t = p.Texte("numeroIdentite")) {
    const bool nul = t->empty() || *t == "null";
    f.NumeroIdentite.Donner(nul ? std::nullopt : std::optional<std::string>(PremiersCaracteres(*t, 25)));
  }
  // These three are links to entries of the club's lists, not columns, so they go to lstListes for
  // LierParametre. The key decides the list, and the caller later checks that the parameter given
  // belongs to it.
  for (const auto& [cle, liste] : {std::pair{"idSituation", LISTE_SITUATION},
                                   std::pair{"idProfession", LISTE_PROFESSION},
                                   std::pair{"idMoyen", LISTE_MOYEN}}) {
    if (const auto v = p.EntierStrict(cle)) m.lstListes.emplace_back(liste, *v);
  }
}

// The session's copy of the person follows what was written.
void ActualiserCopie(TServeurWeb& web, const ParametresWeb& p) {
  TEnr_Client& c = web.unClient;
  if (const auto t = p.Texte("nom")) c.Nom = PremiersCaracteres(MajusculesUtf8(*t), 35);
  if (const auto t = p.Texte("prenom")) c.Prenom = PremiersCaracteres(MajusculesUtf8(*t), 35);
  if (const auto t = p.Texte("portable")) c.Portable = PremiersCaracteres(*t, 25);
  if (const auto t = p.Texte("email")) c.Email = PremiersCaracteres(*t, 50);
  if (const auto v = p.EntierStrict("contactSMS")) c.ContactSMS = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactEmail")) c.ContactEmail = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactCourrier")) c.ContactCourrier = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactTelephone")) c.ContactTelephone = static_cast<std::int32_t>(*v);
  if (const auto t = p.Texte("naissance")) c.dtNaissance = LireDateSaisie(*t).value_or(DateHeure());
}

}  // namespace

TResultatWeb ModifierMDP(TServeurWeb& web, const ParametresWeb& p) {
  // The tests below do not stop at the first failure but overwrite `resultat`, so the last one
  // that fails decides the answer. A wrong e-mail together with two different new codes gives
  // INVALID_PASSWORD_CONFIRMATION. Reordering them changes what the person is told.
  int resultat = NO_ERROR;
  std::string email, code, nouveau, confirmation;
  try {
    email = p.TexteOuVide("email");
    code = p.TexteOuVide("code");
    nouveau = p.TexteOuVide("nouveau");
    confirmation = p.TexteOuVide("confirmation");
  } catch (const ParametreIllisible&) {
    email.clear();
    code.clear();
    nouveau.clear();
    confirmation.clear();
    resultat = INVALID_ID;
  }
  // The e-mail confirms whose code changes; a member whose record has none (who logs in by
  // number) confirms with none.
  const std::string emailFiche(Rogner(web.unClient.Email));
  if (MajusculesUtf8(email) != MajusculesUtf8(emailFiche)) {
    resultat = PROVIDED_EMAIL_DOESNT_MATCH_THE_CLIENT_EMAIL;
  }
  // A new code must not be empty: nobody could log in with it.
  if ((email.empty() && !emailFiche.empty()) || (code.empty() && nouveau.empty() && confirmation.empty()) ||
      nouveau.empty()) {
    resultat = INVALID_LOGIN_STRUCTURE;
  }
  if (nouveau != confirmation) resultat = INVALID_PASSWORD_CONFIRMATION;
  if (resultat != NO_ERROR) return {resultat};

  // Old and new codes are trimmed and cut in the same way, so a new code of 30 characters, stored
  // as the digest of its first 25, matches again when it is later typed in full as the old one.
  code = PremiersCaracteres(Trim(code), LONGUEUR_CODE);
  nouveau = PremiersCaracteres(Trim(nouveau), LONGUEUR_CODE);
  try {
    TOperation op(ModeTransaction::Ecriture);
    // The stored code is read in the same write operation that replaces it. The typed code is
    // tried as it stands and in upper case, because ChangerMDPClient stores the digest of the
    // upper-case form. The single | makes both comparisons run whatever the first one gives.
    const auto stocke = LireCodeStocke(op.sql(), web.unClient.idClient, EstInternet(web));
    // Only a digest is accepted here: a code still stored in clear must be renewed by mail.
    const bool accepte = stocke && !code.empty() &&
                         (CodesEgaux(*stocke, MD5Texte(code)) | CodesEgaux(*stocke, MD5Texte(MajusculesUtf8(code))));
    if (!accepte) return {INVALID_OLD_PASSWORD};
    ActiverContexte(op.sql(), web);
    const std::string empreinte = MD5Texte(nouveau);
    EnregistrerCode(op.sql(), web.unClient.idClient, EstInternet(web), empreinte);
    op.Valider();
    TResultatWeb r;
    r.charge["code"] = empreinte;
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ModifierMDP: " + MessageErreurSql(e));
    return {SQL};
  }
}

// Unlike ModifierMDP, asks for neither the old code nor an e-mail: being an employee is the
// condition, tested before anything else. The code is put in upper case before its digest is
// taken, and `false` addresses the change to a member, not to a web prospect.
TResultatWeb ChangerMDPClient(TServeurWeb& web, const ParametresWeb& p) {
  if (web.unClient.idEmploye == -1) return {EMPLOYEE_REQUIRED};
  const std::int64_t idClient = p.Entier("idClient");
  std::string nouveau;
  try {
    nouveau = PremiersCaracteres(MajusculesUtf8(p.TexteOuVide("nouveau")), LONGUEUR_CODE);
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (idClient == -1) return {NO_ERROR};
  if (nouveau.empty()) return {INVALID_LOGIN_STRUCTURE};
  try {
    TOperation op(ModeTransaction::Ecriture);
    ActiverContexte(op.sql(), web);
    EnregistrerCode(op.sql(), idClient, false, MD5Texte(nouveau));
    op.Valider();
    return {NO_ERROR};
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ChangerMDPClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

// Someone who is not an employee gets no error for naming another person: the `idClient` sent is
// ignored and their own record returned.
TResultatWeb FicheClient(TServeurWeb& web, const ParametresWeb& p) {
  // Somebody else's record is only shown to an employee; a member always gets their own.
  std::int64_t id = web.unClient.idClient;
  bool bInternet = EstInternet(web);
  const std::int64_t demande = p.Entier("idClient");
  if (web.unClient.idEmploye != -1 && demande != -1) {
    id = demande;
    bInternet = false;
  }
  try {
    TOperation op(ModeTransaction::Lecture);
    soci::session& sql = op.sql();
    // A person of CLIENTS first; else the web prospect of that identifier.
    if (!bInternet && !PersonneExiste(sql, id, false)) {
      if (!PersonneExiste(sql, id, true)) return {INVALID_ID};
      bInternet = true;
    }
    const auto fiche = LireFicheClient(sql, id, bInternet);
    if (!fiche) return {INVALID_ID};
    TResultatWeb r;
    r.charge["fiche"] = FicheJSON(*fiche, id, bInternet);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.FicheClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

TResultatWeb ModifierFicheClient(TServeurWeb& web, const ParametresWeb& p) {
  const auto cible = CibleDemandee(web, p);
  if (!cible) return {EMPLOYEE_REQUIRED};
  // The duplicate rule comes from the session's centre when that has a web server identifier, and
  // otherwise from DoublonCentre.
  const std::int32_t iDoublon =
      web.monCentre.idServeurWEB != -1 ? web.monCentre.iDoublon : web.DoublonCentre();
  Modification m;
  try {
    LireModification(p, iDoublon, m);
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  // A request may carry columns, links or both. Without either there is nothing to write, and it
  // is answered before an operation is opened.
  const bool bColonnes = ColonnesDonnees(m.fiche);
  if (!bColonnes && m.lstListes.empty()) return {NOTHING_TO_UPDATE};
  try {
    TOperation op(ModeTransaction::Ecriture);
    soci::session& sql = op.sql();
    ActiverContexte(sql, web);
    // Duplicates and list membership are checked before the first write and inside the same
    // operation. All the links are checked in one pass and written in a second, so one bad
    // parameter refuses the whole request instead of leaving part of it done.
    if (ExisteDoublon(sql, m.fiche, cible->id)) return {PREVENT_CLIENT_DUPLICATION};
    for (const auto& [liste, parametre] : m.lstListes) {
      if (!ParametreDeLaListe(sql, parametre, liste)) return {INVALID_ID};
    }
    // With links alone, no column write is attempted; when one is, a false result refuses the
    // request before any link is written.
    if (bColonnes && !EcrireModification(sql, m.fiche, cible->id, cible->bInternet)) return {INVALID_ID};
    for (const auto& [liste, parametre] : m.lstListes) {
      LierParametre(sql, cible->id, cible->bInternet, liste, parametre, web.CodeCentre());
    }
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ModifierFicheClient: " + MessageErreurSql(e));
    return {SQL};
  }
  // Comes after Valider so that a failed write does not leave the session ahead of the database.
  // An employee changing somebody else must not have that person's name and e-mail copied into
  // their own session.
  if (cible->bSoiMeme) ActualiserCopie(web, p);
  return {NO_ERROR};
}

// Links the logged-in person only: no `idClient` is read, even for an employee. Here `id` is the
// parameter to link, while the `id` in the answer is that of the new link.
TResultatWeb AjouterParametreClient(TServeurWeb& web, const ParametresWeb& p) {
  std::optional<std::int64_t> parametre;
  try {
    parametre = p.EntierStrict("id");
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (!parametre) return {INVALID_ID};
  try {
    // The identifier is drawn before the operation opens, hence also when the parameter then turns
    // out not to exist. A 0 means that none was obtained and is answered as a database failure.
    const std::int64_t nouveau = GetIDGenerique();
    if (nouveau == 0) return {SQL};
    TOperation op(ModeTransaction::Ecriture);
    if (!ParametreExiste(op.sql(), *parametre)) return {INVALID_ID};
    AjouterLienParametre(op.sql(), nouveau, web.unClient.idClient, EstInternet(web), *parametre,
                         web.CodeCentre());
    op.Valider();
    TResultatWeb resultat;
    resultat.charge["id"] = nouveau;
    return resultat;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.AjouterParametreClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
