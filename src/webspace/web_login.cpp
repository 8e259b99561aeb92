#include "webspace/web_login.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/message_queue.hpp"
#include "db/personal_code.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "webspace/secure_ids.hpp"
#include "webspace/web_account_data.hpp"
#include "webspace/web_login_data.hpp"
#include "webspace/web_members.hpp"
#include "webspace/web_params.hpp"
#include "webspace/web_server.hpp"
#include "webspace/web_session_store.hpp"

#include <soci/soci-backend.h>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

constexpr double DEUX_HEURES = 2.0 / 24.0;

void AjouterStatutTelephone(ordered_json& charge) {
  charge["phoneStatus"] = 1;
  charge["signKey"] = nullptr;
}

// The stored row follows who is logged in on the session: written at the first log-in, changed
// when somebody else logs in later. A failure does not fail the log-in.
void EnregistrerSession(TServeurWeb& web) {
  TEnr_Session& s = web.SessionActive;
  const TEnr_Client& c = web.unClient;
  try {
    if (s.idBase == -1) {
      s.idBase = AjouterSessionStockee(s.ID, c.idClient, c.idEmploye);
    } else if (s.idClient != c.idClient || s.idEmploye != c.idEmploye) {
      ChangerMembreSessionStockee(s.idBase, c.idClient, c.idEmploye);
    }
  } catch (const std::exception& e) {
    EcrireFichierLog("Identification (Ajout session): " + MessageErreurSql(e));
  }
  s.idClient = c.idClient;
  s.idEmploye = c.idEmploye;
}

// The counts a log-in attempt belongs to: the member as identified (by e-mail and by number,
// both when both are sent, as the lookup takes either) and the caller's address when it is
// outside the club's network.
struct ClesTentative {
  std::vector<std::string> membre;
  std::string adresse;  // "" for a local caller
};

ClesTentative ClesDe(const std::string& emailMajuscules, std::int64_t idClient, const std::string& adresse) {
  ClesTentative c;
  // No stored e-mail is longer: a longer text is kept short, not in full, while it is counted.
  if (!emailMajuscules.empty()) c.membre.push_back("email:" + emailMajuscules.substr(0, 200));
  if (idClient != -1) c.membre.push_back("numero:" + std::to_string(idClient));
  if (!adresse.empty() && !EstAdresseLocale(adresse)) c.adresse = adresse;
  return c;
}

// A member or address under refusal is answered as a wrong code, without looking at the code.
bool TentativeRefusee(TProtectionsConnexion& p, const ClesTentative& c) {
  bool refusee = false;
  for (const std::string& cle : c.membre) refusee = p.membres.Refuser(cle) || refusee;
  if (!c.adresse.empty()) refusee = p.adresses.Refuser(c.adresse) || refusee;
  return refusee;
}

void CompterEchec(TProtectionsConnexion& p, const ClesTentative& c) {
  const auto signaler = [](TLimiteurTentatives& limiteur, const std::string& cle) {
    EcrireFichierLog("ServeurWeb.Identification: trop d'échecs (" + cle + "), tentatives refusées pendant " +
                     std::to_string(limiteur.RefusRestant(cle).count()) + " s");
  };
  for (const std::string& cle : c.membre) {
    if (p.membres.Compter(cle)) signaler(p.membres, cle);
  }
  if (!c.adresse.empty() && p.adresses.Compter(c.adresse)) signaler(p.adresses, "adresse " + c.adresse);
}

std::optional<TEnr_DemandeurCode> DemandeurInternet(const std::string& emailMajuscules) {
  try {
    TOperation op(ModeTransaction::Lecture);
    return LireDemandeurInternet(op.sql(), emailMajuscules, true);
  } catch (const soci::soci_error&) {
    // A database whose web prospects have no recovery columns yet: asked again without them.
  }
  TOperation op(ModeTransaction::Lecture);
  return LireDemandeurInternet(op.sql(), emailMajuscules, false);
}

// A member without a code gets the one the club gives by default: the digest of the surname
// followed by the first name.
void DonnerCodeParDefaut(TEnr_DemandeurCode& d) {
  EcrireFichierLog("Client sans code");
  d.sCode = MD5Texte(d.client.Nom + d.client.Prenom);
  EcrireFichierLog("Client sans code (" + std::to_string(d.client.idClient) + ")");
  TOperation op(ModeTransaction::Ecriture);
  EnregistrerCode(op.sql(), d.client.idClient, false, d.sCode);
  op.Valider();
}

// A token still valid is sent again; otherwise a new one, valid two hours.
void PreparerJeton(TEnr_DemandeurCode& d, DateHeure maintenant) {
  if (!d.sJeton.empty() && d.dtExpiration >= maintenant) return;
  d.sJeton = NouveauGUID();
  d.dtExpiration = DateHeure(maintenant.Jours() + DEUX_HEURES);
  if (!d.bColonnesJeton) return;
  TOperation op(ModeTransaction::Ecriture);
  EnregistrerJeton(op.sql(), d);
  op.Valider();
}

TEnr_ModeleEmail ModeleRecuperation() {
  TOperation op(ModeTransaction::Lecture);
  return LireModeleRecuperation(op.sql());
}

// Nobody has this address: the answer is the one a member gets, so that it does not tell who
// is a member, and nothing is sent. The request counts as a member's would, so that the hourly
// limit does not tell either.
TResultatWeb DemandeSansDestinataire(TLimiteurTentatives& demandes, const std::string& emailMajuscules) {
  if (ModeleRecuperation().sMessage.empty()) return {INVALID_ID};
  EcrireFichierLog("ServeurWeb.DemandeDeCode: aucune fiche n'a cette adresse, rien n'est envoyé");
  // No stored e-mail is longer: a longer text is kept short, not in full, while it is counted.
  demandes.Compter(emailMajuscules.substr(0, 200));
  return {NO_ERROR};
}

std::string Remplacer(std::string texte, const TEnr_DemandeurCode& d, const std::string& lien,
                      const std::string& centre, DateHeure maintenant, bool bAvecCode) {
  const std::string id = std::to_string(d.client.idClient);
  texte = RemplacerTout(std::move(texte), "%1", d.client.Nom);
  texte = RemplacerTout(std::move(texte), "%2", d.client.Prenom);
  texte = RemplacerTout(std::move(texte), "%3", lien);
  texte = RemplacerTout(std::move(texte), "%4", id);
  texte = RemplacerTout(std::move(texte), "%5", d.sJeton);
  texte = RemplacerTout(std::move(texte), "%ETS", centre);
  texte = RemplacerTout(std::move(texte), "%DATE", TexteDateCourte(maintenant));
  texte = RemplacerTout(std::move(texte), "%HEURE", TexteHeureCourte(maintenant));
  texte = RemplacerTout(std::move(texte), "%LIEN", lien);
  texte = RemplacerTout(std::move(texte), "%EXPIRATION", TexteDateHeureCourte(d.dtExpiration));
  if (bAvecCode) texte = RemplacerTout(std::move(texte), "%CODE", d.sCode);
  return texte;
}

}  // namespace

TResultatWeb Identification(TServeurWeb& web, const ParametresWeb& p) {
  std::string email;
  std::string code;
  std::int64_t idClient = p.Entier("idClient");
  std::string phoneCode;
  try {
    email = p.TexteOuVide("email");
    code = p.TexteOuVide("code");
    phoneCode = p.TexteOuVide("phoneCode", false);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ServeurWeb.Identification (JSON): ") + e.what());
    email.clear();
    code.clear();
  }
  if (!email.empty() && !VerifierEmail(email)) return {INVALID_LOGIN_STRUCTURE};
  if ((email.empty() && idClient == -1) || code.empty()) return {INVALID_LOGIN_STRUCTURE};

  TResultatWeb r;
  const std::string emailMajuscules = MajusculesUtf8(email);
  TProtectionsConnexion& protections = web.Protections();
  const ClesTentative cles = ClesDe(emailMajuscules, idClient, web.AdresseClient());
  if (TentativeRefusee(protections, cles)) {
    web.Deconnecter(true);
    r.idErreur = INVALID_LOGIN;
    AjouterStatutTelephone(r.charge);
    return r;
  }
  try {
    TOperation op(ModeTransaction::Lecture);
    std::optional<TEnr_Client> client = IdentifierClient(op.sql(), emailMajuscules, idClient, code);
    if (client) {
      if (client->TypeClient == TYPE_CLIENT_EMPLOYE) client->lstDroits = LireDroits(op.sql(), client->idEmploye);
      client->bActif = AccesActif(op.sql(), client->idClient);
    } else {
      client = IdentifierClientInternet(op.sql(), emailMajuscules, idClient, code);
    }
    if (!client) {
      CompterEchec(protections, cles);
      web.Deconnecter(true);
      r.idErreur = INVALID_LOGIN;
      AjouterStatutTelephone(r.charge);
      return r;
    }
    web.unClient = std::move(*client);
    // The member starts afresh; an address's failures stay, so that one good account cannot
    // wash the guesses made from the same place.
    for (const std::string& cle : cles.membre) protections.membres.Oublier(cle);
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.Identification: " + MessageErreurSql(e));
    web.Deconnecter(false);
    return {SQL};
  }

  if (web.unClient.TypeClient == TYPE_CLIENT_INTERNET || !phoneCode.empty()) {
    AjouterStatutTelephone(r.charge);
  }
  EnregistrerSession(web);
  return r;
}

TResultatWeb DemandeDeCode(TServeurWeb& web, const ParametresWeb& p) {
  std::string email;
  try {
    email = p.TexteOuVide("email");
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (!VerifierEmail(email)) return {INVALID_ID};
  const TReglagesServeurWeb& reglages = web.Reglages();
  // Without the page the link leads to, a mail would promise what nobody can do: the member is
  // sent to the front desk (the page says so for this code), as when the club has no template.
  if (reglages.sPageCode.empty()) {
    EcrireFichierLog("ServeurWeb.DemandeDeCode: aucune page pour choisir un nouveau code "
                     "(ServeurWebPageCode, section [Valdrix] de brenkKR4.conf): demande refusée");
    return {INVALID_ID};
  }
  const std::string emailMajuscules = MajusculesUtf8(email);
  TLimiteurTentatives& demandes = web.Protections().demandesCode;
  if (demandes.Refuser(emailMajuscules.substr(0, 200))) return {INVALID_ID};
  const DateHeure maintenant = DateHeure::Maintenant();
  try {
    // Longer than the column: nobody has it.
    if (NombreCaracteres(email) > LONGUEUR_EMAIL_BASE) return DemandeSansDestinataire(demandes, emailMajuscules);
    std::optional<TEnr_DemandeurCode> d;
    {
      TOperation op(ModeTransaction::Lecture);
      d = LireDemandeurClient(op.sql(), emailMajuscules);
    }
    if (d) {
      if (d->sCode.empty()) DonnerCodeParDefaut(*d);
    } else {
      d = DemandeurInternet(emailMajuscules);
      if (!d) return DemandeSansDestinataire(demandes, emailMajuscules);
      EcrireFichierLog("Client Internet");
      EcrireFichierLog("Client Internet (" + std::to_string(d->client.idClient) + ")");
    }
    PreparerJeton(*d, maintenant);

    const TEnr_ModeleEmail modele = ModeleRecuperation();
    if (modele.sMessage.empty()) return {INVALID_ID};
    const std::string lien = reglages.sPageCode + reglages.sCodeClient + "/setPassword?token=" +
                             d->sJeton + "&id=" + std::to_string(d->client.idClient);
    const std::string centre = web.NomCentre();
    const std::string message = Remplacer(modele.sMessage, *d, lien, centre, maintenant, true);
    std::string sujet = Remplacer(modele.sSujet, *d, lien, centre, maintenant, false);
    if (Rogner(sujet).empty()) {
      const std::string& libelle = Traductions()[4373];
      sujet = centre + ": " + (libelle.empty() ? std::string("Demande du code de réservation") : libelle);
    }
    const bool envoye =
        StockerEmail(web.iIndiceCentre, email, sujet, message, d->bInternet ? 0 : d->client.idClient);
    if (envoye && demandes.Compter(emailMajuscules)) {
      EcrireFichierLog("ServeurWeb.DemandeDeCode: trois demandes dans l'heure (" + emailMajuscules +
                       "), les suivantes sont refusées pendant une heure");
    }
    return {envoye ? NO_ERROR : SQL};
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.DemandeDeCode: " + MessageErreurSql(e));
    web.Deconnecter(false);
    return {SQL};
  }
}

TResultatWeb Email_TesterPresence(TServeurWeb& /*web*/, const ParametresWeb& p) {
  std::string email;
  try {
    email = MajusculesUtf8(p.TexteOuVide("email"));
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (email.empty()) return {INVALID_ID};
  if (NombreCaracteres(email) > LONGUEUR_EMAIL_BASE) return {NO_ERROR};
  try {
    TOperation op(ModeTransaction::Lecture);
    return {EmailClientPresent(op.sql(), email) ? PREVENT_CLIENT_DUPLICATION : NO_ERROR};
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.Email_TesterPresence: " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
