#include "webspace/web_registration.hpp"

#include "base/log.hpp"
#include "base/value_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/numbering.hpp"
#include "db/personal_code.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "http/http_message.hpp"
#include "webspace/photo_fetch.hpp"
#include "webspace/web_account_data.hpp"
#include "webspace/web_registration_data.hpp"
#include "webspace/web_server.hpp"

namespace valdrix {
namespace {

constexpr const char* LOG = "ServeurWeb.AjouterClient";

// Kinds of record the browsers ask for; any other value is a web prospect.
constexpr std::int64_t FICHE_EMPLOYE = 3;
constexpr std::int64_t FICHE_ETABLISSEMENT = 4;
constexpr std::int64_t FICHE_INTERNET = 5;

// What the request asks beyond the person's columns.
struct TDemande {
  TEnr_NouvellePersonne personne;
  std::string sParrain;  // as typed; must name a person of the club
  std::string sPhoto;    // address of the picture
};

// The browsers send UTF-8 and the front hands it on as such: the text only needs trimming,
// upper-casing of a to z (accented letters stay as typed) and cutting by characters.
std::string Prepare(const std::string& texte, std::size_t longueur, bool bMajuscules = true) {
  return PremiersCaracteres(bMajuscules ? Majuscules(texte) : texte, longueur);
}

std::optional<std::string> NonVide(std::string texte) {
  if (texte.empty()) return std::nullopt;
  return texte;
}

// Reads the keys; ParametreIllisible for a value that is not a text.
TDemande LireDemande(const ParametresWeb& p) {
  TDemande d;
  TEnr_NouvellePersonne& n = d.personne;
  auto texte = [&](const char* cle, std::size_t longueur, bool bMajuscules = true) {
    return NonVide(Prepare(p.TexteOuVide(cle), longueur, bMajuscules));
  };
  auto entier = [&](const char* cle) -> std::optional<std::int64_t> {
    const std::int64_t v = p.Entier(cle);
    if (v == -1) return std::nullopt;
    return v;
  };
  auto accord = [&](const char* cle) -> std::optional<std::int64_t> {
    const auto t = p.Texte(cle);
    if (!t) return std::nullopt;
    return t->find("true") != std::string::npos ? -1 : 0;
  };

  const std::int64_t type = p.Entier("typeFiche", FICHE_INTERNET);
  n.bInternet = type < 0 || type >= FICHE_INTERNET;
  n.iTypeFiche = static_cast<std::int32_t>(n.bInternet ? FICHE_INTERNET : type);
  n.Nom = Prepare(p.TexteOuVide("nom"), 35);
  n.Prenom = Prepare(p.TexteOuVide("prenom"), 35);
  n.Email = Prepare(p.TexteOuVide("email"), 50, false);
  n.Reservation = MD5Texte(Prepare(p.TexteOuVide("code"), 25, false));
  n.SecondPrenom = texte("secondPrenom", 35);
  n.idCivilite = entier("idCivilite");
  if (const std::string t = p.TexteOuVide("naissance"); !t.empty()) {
    // The date fields' own form first; else the reading rule of typed dates, under which what
    // does not read is today.
    const DateHeure date = LireDateSaisie(t).value_or(TexteVersDate(t));
    if (!date.EstVide()) n.Naissance = date;
  }
  n.Telephone = texte("telephone", 25);
  n.Portable = texte("portable", 25);
  for (std::size_t i = 0; i < n.Adresse.size(); ++i) {
    n.Adresse[i] = texte(("adresse" + std::to_string(i + 1)).c_str(), 100);
  }
  n.idVille = entier("idVille");
  n.ContactSMS = entier("contactSMS");
  n.ContactEmail = entier("contactEmail");
  n.ContactCourrier = entier("contactCourrier");
  n.ContactTelephone = entier("contactTelephone");
  for (const char* cle : {"idSituation", "idProfession", "idMoyen", "idGroupeClient"}) {
    if (const auto v = entier(cle)) n.lstParametres.push_back(*v);
  }
  n.Banque.Nom = texte("banqueNom", 100);
  n.Banque.Iban = texte("banqueIban", 50);
  n.Banque.Bic = texte("banqueBic", 11);
  n.Banque.Payeur = texte("banquePayeur", 100);
  n.Banque.idBanque = entier("banqueID");
  n.UtilisationDonnees = accord("utilisationDonnees");
  n.UtilisationDonneesPartenaires = accord("utilisationDonneesPartenaires");
  n.NumeroIdentite = texte("numeroIdentite", 25);
  d.sParrain = Prepare(p.TexteOuVide("reference"), 50);
  d.sPhoto = p.TexteOuVide("photoUrl");
  return d;
}

TResultatWeb Refus(int erreur) {
  TResultatWeb r{erreur};
  r.idClientReponse = -1;
  return r;
}

}  // namespace

TResultatWeb AjouterClient(TServeurWeb& web, const ParametresWeb& p) {
  TDemande d;
  try {
    d = LireDemande(p);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + " (JSON): " + e.what());
    return Refus(INVALID_ID);
  }
  TEnr_NouvellePersonne& n = d.personne;
  if (n.Nom.empty() || n.Prenom.empty()) return Refus(REQUIRED_FIELD_MISSING);
  // Staff and establishments are recorded by the club's staff only.
  if ((n.iTypeFiche == FICHE_EMPLOYE || n.iTypeFiche == FICHE_ETABLISSEMENT) &&
      web.unClient.TypeClient != TYPE_CLIENT_EMPLOYE) {
    return Refus(EMPLOYEE_REQUIRED);
  }
  if (!d.sParrain.empty()) {
    n.idParrain = LireEntier(d.sParrain);
    if (!n.idParrain) {
      EcrireFichierLog(std::string(LOG) + ": parrain illisible");
      return Refus(INVALID_ID);
    }
  }
  // Only a person of the club keeps a photo; it is fetched before anything is written, so that
  // a picture refused leaves nothing behind and no transaction waits on the network.
  std::optional<TPhotoRecue> photo;
  if (!n.bInternet && !d.sPhoto.empty()) {
    try {
      photo = RecupererPhoto(d.sPhoto);
    } catch (const PhotoRefusee& e) {
      EcrireFichierLog(std::string(LOG) + ": photo refusée (" + e.what() + ")");
      return Refus(INVALID_ID);
    }
  }

  if (web.monCentre.idServeurWEB == -1) web.LireConfigurationServeurWeb();
  const std::int32_t iDoublon =
      web.monCentre.idServeurWEB != -1 ? web.monCentre.iDoublon : web.DoublonCentre();
  try {
    TOperation op(ModeTransaction::Ecriture);
    switch (ChercherDoublon(op.sql(), n, iDoublon)) {
      case Doublon::Personne: return Refus(DUPLICATED_CLIENT);
      case Doublon::Email: return Refus(DUPLICATED_EMAIL);
      case Doublon::Aucun: break;
    }
    if (n.idParrain && !PersonneClubExiste(op.sql(), *n.idParrain)) {
      EcrireFichierLog(std::string(LOG) + ": parrain inconnu " + std::to_string(*n.idParrain));
      return Refus(INVALID_ID);
    }
    ActiverContexteWeb(op.sql(), web.monCentre.idEMP, web.CodeCentre());
    const std::int64_t id = GetIDGenerique(op.sql());
    EnregistrerPersonne(op.sql(), id, n, web.monCentre.idEMP, web.CodeCentre(), photo);
    op.Valider();
    TResultatWeb r;
    r.idClientReponse = id;
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(LOG) + ": " + MessageErreurSql(e));
    return Refus(SQL);
  }
}

}  // namespace valdrix
