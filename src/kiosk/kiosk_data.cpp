/*
 * Reads and writes what a kiosk session needs from the database: its configuration, the member
 * behind a code or a card, equipment rights and usage records. Most functions work on a session
 * passed by the caller and leave the transaction to it; ContexteActivation opens and commits its
 * own. Both member searches end in MembreComplet, which adds the portrait to the row found. An
 * empty optional means that no matching row was found, while database errors are left to
 * propagate, except in ContexteActivation, which logs them.
 */
#include "kiosk/kiosk_data.hpp"

#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/value_helpers.hpp"
#include "db/centres.hpp"
#include "db/client_photo_data.hpp"
#include "db/prepared_statement.hpp"
#include "db/personal_code.hpp"
#include "db/row_reader.hpp"
#include "db/transaction.hpp"
#include "http/http_message.hpp"
#include "push/client_information_data.hpp"

#include <soci/blob.h>
#include <soci/soci.h>

namespace valdrix {

namespace {

// Pictures and the style are BLOBs, which SOCI reads only into blob objects: they come in a
// second statement. A blob object must end before its transaction does.
constexpr const char* COLONNES_BORNE =
    "BINT_ID, BINT_LANGUE, BINT_IMPRESSION, BINT_PLANNING, BINT_VIDEO, BINT_FICHE, "
    "BINT_RECHERCHE_MUSCLE, BINT_RECHERCHE_NUMERO, BINT_DELAIFILM, BINT_DELAI, BINT_IDEMP, "
    "BINT_DOSSIER_FILMS, BINT_DOSSIER_EXERCICE, BINT_COACH, BINT_GESTION_VIDEO, BINT_MILLS_LOGIN, "
    "BINT_MILLS_MOT, BINT_MILLS_LECTEUR, BINT_MILLS_CONFIGURATION, BINT_LIBELLE, BINT_LOGIN, "
    "BINT_JOUR_PLANNING";

// The longest identifier a log-in compares; an e-mail address is at most 254 characters.
constexpr std::size_t LONGUEUR_IDENTIFIANT_MAX = 1000;

// Columns are read by name, so their order in COLONNES_BORNE is free, but each name read here must
// be listed there. The style and the pictures are filled in later by LireConfigurationBorne.
TEnr_ConfigurationBorne ConfigurationDepuisLigne(const soci::row& r) {
  TEnr_ConfigurationBorne c;
  c.idBorne = EntierColonne(r, "BINT_ID", -1);
  c.iLangue = Entier32Colonne(r, "BINT_LANGUE");
  c.bImpression = BooleenColonne(r, "BINT_IMPRESSION");
  c.bPlanning = BooleenColonne(r, "BINT_PLANNING");
  c.bVideo = BooleenColonne(r, "BINT_VIDEO");
  c.bFiche = BooleenColonne(r, "BINT_FICHE");
  c.bRechercheMuscle = BooleenColonne(r, "BINT_RECHERCHE_MUSCLE");
  c.bRechercheNumero = BooleenColonne(r, "BINT_RECHERCHE_NUMERO");
  c.iDelaiFilm = Entier32Colonne(r, "BINT_DELAIFILM");
  c.iDelai = Entier32Colonne(r, "BINT_DELAI");
  c.idEmploye = EntierColonne(r, "BINT_IDEMP");
  c.sDossierFilms = TexteColonne(r, "BINT_DOSSIER_FILMS");
  c.sDossierExercice = TexteColonne(r, "BINT_DOSSIER_EXERCICE");
  c.bCoach = BooleenColonne(r, "BINT_COACH");
  c.iGestionVideo = Entier32Colonne(r, "BINT_GESTION_VIDEO");
  c.mills_Login = TexteColonne(r, "BINT_MILLS_LOGIN");
  c.mills_Pwd = TexteColonne(r, "BINT_MILLS_MOT");
  c.mills_Fichier = TexteColonne(r, "BINT_MILLS_LECTEUR");
  c.mills_Configuration = TexteColonne(r, "BINT_MILLS_CONFIGURATION");
  c.sLibelle = TexteColonne(r, "BINT_LIBELLE");
  c.bLogin = BooleenColonne(r, "BINT_LOGIN");
  c.iJourPlanning = Entier32Colonne(r, "BINT_JOUR_PLANNING");
  return c;
}

// The member's portrait, when there is one.
void LirePortrait(soci::session& sql, TEnr_MembreBorne& membre) {
  const auto portrait = LirePhotoClient(sql, membre.client.ID, TypePhotoClient::Portrait);
  // Without a portrait the photo and the extension keep their initial values, and the member is
  // still returned.
  if (!portrait) return;
  membre.photo = portrait->photo;
  if (portrait->extension) membre.sExtension = std::string(Rogner(*portrait->extension));
}

std::optional<TEnr_MembreBorne> MembreComplet(soci::session& sql, const soci::row& ligne) {
  TEnr_MembreBorne membre;
  // The client is filled first because the portrait is looked up by the ID read here.
  membre.client = InformationClientDepuisLigne(ligne);
  LirePortrait(sql, membre);
  return membre;
}

}  // namespace

// Finds a kiosk's settings in two steps: first a row whose address list contains the session
// identifier, the computer name or the server address, then a row with no address list, which
// serves as the general configuration. Nothing is returned when neither exists.
std::optional<TEnr_ConfigurationBorne> LireConfigurationBorne(soci::session& sql,
                                                              const std::string& idSession,
                                                              const std::string& nomOrdinateur,
                                                              const std::string& adresseServeur) {
  static const std::string parAdresse =
      std::string("SELECT FIRST 1 ") + COLONNES_BORNE +
      " FROM BORNE_INTERACTIVE WHERE (BINT_ADRESSE_IP IS NOT NULL) AND ("
      "(POSITION(:borne, BINT_ADRESSE_IP) > 0) OR (POSITION(:nom, BINT_ADRESSE_IP) > 0) OR "
      "(POSITION(:serveur, BINT_ADRESSE_IP) > 0))";
  static const std::string sansAdresse =
      std::string("SELECT FIRST 1 ") + COLONNES_BORNE +
      " FROM BORNE_INTERACTIVE WHERE (BINT_ADRESSE_IP IS NULL) OR (TRIM(BINT_ADRESSE_IP) = '')";
  // The address list is free text: a substring test, as the back office fills it.
  TRequetePreparee adressee(sql, parAdresse);
  // The two names are upper-cased before the search and the stored list is not, so the list must
  // hold them in capitals: "borne1" is found in a list containing "BORNE1". The session identifier
  // is searched as it stands.
  adressee.Texte("borne", idSession).Texte("nom", Majuscules(nomOrdinateur)).Texte("serveur", Majuscules(adresseServeur));
  // Declared outside the branch because ligne points into the statement's current row, which must
  // live until ConfigurationDepuisLigne has read it.
  std::optional<TRequetePreparee> generale;
  const soci::row* ligne = nullptr;
  if (adressee.Lire()) {
    ligne = &adressee.Ligne();
  } else {
    generale.emplace(sql, sansAdresse);
    if (!generale->Lire()) return std::nullopt;
    ligne = &generale->Ligne();
  }
  TEnr_ConfigurationBorne c = ConfigurationDepuisLigne(*ligne);

  static const std::string images =
      "SELECT BINT_STYLE, BINT_LOGO, BINT_FOND FROM BORNE_INTERACTIVE WHERE BINT_ID = :borne";
  // Uses the identifier of the row just chosen, so the pictures come from the same kiosk whichever
  // query found it.
  TRequetePreparee q(sql, images);
  q.Entier("borne", c.idBorne);
  // The BLOB outputs are declared before the read, and the returned positions serve to fetch them
  // afterwards.
  const std::size_t style = q.SortieBlob();
  const std::size_t logo = q.SortieBlob();
  const std::size_t fond = q.SortieBlob();
  if (q.Lire()) {
    // A NULL style becomes an empty text, whereas the logo and the background are passed on with
    // their absence.
    c.sStyle = q.Blob(style).value_or("");
    c.logo = q.Blob(logo);
    c.fond = q.Blob(fond);
  }
  return c;
}

std::optional<TEnr_ConfirmationsPlanning> LireConfirmationsPlanning(soci::session& sql,
                                                                    std::int32_t codeCentre) {
  static const std::string requete =
      "SELECT CTR_PLG_CONFIRMATION_EMAIL, CTR_PLG_CONFIRMATION_SMS FROM CENTRE WHERE CTR_ID = :centre";
  TRequetePreparee q(sql, requete);
  q.Entier("centre", codeCentre);
  if (!q.Lire()) return std::nullopt;
  return TEnr_ConfirmationsPlanning{Entier32Colonne(q.Ligne(), "CTR_PLG_CONFIRMATION_EMAIL"),
                                    Entier32Colonne(q.Ligne(), "CTR_PLG_CONFIRMATION_SMS")};
}

// Runs the activation procedure for a centre in a transaction of its own. An unknown centre index
// or a database exception is written to the log and not reported to the caller, who carries on as
// if the call had succeeded.
void ContexteActivation(int iIndiceCentre, const std::string& application) {
  const auto centre = CodeCentreIndice(iIndiceCentre);
  if (!centre) {
    EcrireFichierLog("Activation contexte - Erreur centre " + std::to_string(iIndiceCentre));
    return;
  }
  try {
    TOperation op(ModeTransaction::Lecture);
    static const std::string requete = "EXECUTE PROCEDURE CONTEXT_ACTIVATION(0, :centre, :programme)";
    // The statement is a temporary that ends with this line, before the transaction is committed.
    TRequetePreparee(op.sql(), requete).Entier("centre", *centre).Texte("programme", application).Executer();
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("ContexteActivation: ") + e.what());
  }
}

// Finds a member from an e-mail address or a client number together with the digests accepted for
// the code typed. The first query collects candidates with a stored digest, the loop picks the
// first one that matches, and a second query loads the full record. An empty list of digests
// matches nobody.
std::optional<TEnr_MembreBorne> ChercherMembreParCode(soci::session& sql, const std::string& identifiant,
                                                      const std::vector<std::string>& empreintes) {
  // No address or number is this long; the comparison below would refuse it anyway.
  if (identifiant.size() > LONGUEUR_IDENTIFIANT_MAX) return std::nullopt;
  // An identifier that is not a number searches with client number -1, leaving the e-mail
  // comparison to find the member. A number such as 1234 is tried both ways.
  const long long idClient = LireEntier(identifiant).value_or(-1);

  // The digests are compared here rather than in SQL: in constant time, whatever the database's
  // comparison does.
  long long trouve = -1;
  {
    // More than one row can come back, since members may share an e-mail address or one's address
    // may equal the text of another's number; the digest decides between them. The row set ends
    // with this block, before the next query on the same session.
    soci::rowset<soci::row> candidats =
        (sql.prepare << "SELECT CLI_ID, CLI_RESERVATION FROM CLIENTS INNER JOIN CIVILITE ON "
                        "(CIV_ID = CLI_IDCIV) WHERE ((UPPER(CLI_EMAIL) = UPPER(CAST(:email AS "
                        "VARCHAR(1000)))) OR (CLI_ID = :client)) AND (CLI_RESERVATION IS NOT NULL)",
         soci::use(identifiant, "email"), soci::use(idClient, "client"));
    for (const soci::row& r : candidats) {
      const std::string stockee(Rogner(TexteColonne(r, "CLI_RESERVATION")));
      bool egal = false;
      // CodesEgaux stands on the left of the "or" so that it runs for each digest: with three
      // digests and a match on the first, the other two are still compared. Swapping the operands
      // would stop the comparisons at the match and let the time show which digest it was.
      for (const std::string& e : empreintes) egal = CodesEgaux(stockee, e) || egal;
      if (egal) {
        trouve = EntierColonne(r, "CLI_ID", -1);
        break;
      }
    }
  }
  if (trouve < 0) return std::nullopt;

  soci::row ligne;
  // A member without a civility does not log in at the kiosk.
  sql << "SELECT FIRST 1 " << ColonnesInformationClient()
      << " FROM CLIENTS INNER JOIN CIVILITE ON (CIV_ID = CLI_IDCIV) WHERE CLI_ID = :client",
      soci::use(trouve, "client"), soci::into(ligne);
  if (!sql.got_data()) return std::nullopt;
  return MembreComplet(sql, ligne);
}

// Only a card row whose CCT_VALIDE is -1 counts; a card with another value gives the same empty
// result as an unknown one.
std::optional<TEnr_MembreBorne> ChercherMembreParCarte(soci::session& sql, std::int64_t idCarte) {
  static const std::string texte =
      "SELECT FIRST 1 " + ColonnesInformationClient() +
      " FROM CLIENTS_CARTE INNER JOIN CLIENTS ON (CLI_ID = CCT_IDCLI) INNER JOIN CIVILITE ON "
      "(CIV_ID = CLI_IDCIV) WHERE (CCT_IDCARTE = :carte) AND (CCT_VALIDE = -1)";
  TRequetePreparee q(sql, texte);
  q.Entier("carte", idCarte);
  if (!q.Lire()) return std::nullopt;
  return MembreComplet(sql, q.Ligne());
}

void EnregistrerStyle(soci::session& sql, std::int64_t idBorne, const std::string& sStyle) {
  const long long id = idBorne;
  // An empty style is stored as NULL, which LireConfigurationBorne reads back as an empty text.
  if (sStyle.empty()) {
    sql << "UPDATE BORNE_INTERACTIVE SET BINT_STYLE = NULL WHERE BINT_ID = :borne",
        soci::use(id, "borne");
    return;
  }
  // The blob is local and so ends on return, which keeps it within the caller's transaction as
  // long as the caller commits after this call.
  soci::blob style(sql);
  style.write(0, sStyle.data(), sStyle.size());
  soci::indicator indicateur = soci::i_ok;
  sql << "UPDATE BORNE_INTERACTIVE SET BINT_STYLE = :P0 WHERE BINT_ID = :borne",
      soci::use(style, indicateur, "P0"), soci::use(id, "borne");
}

std::optional<TEnr_MembreInBody> LireMembreInBody(soci::session& sql, std::int64_t idClient) {
  soci::row ligne;
  const long long client = idClient;
  // TAILLE is the most recent measure of type 18, or 0 when the member has none. The inner join
  // leaves out a member without a civility, for whom nothing is returned.
  sql << "SELECT CIV_SEXE, COALESCE((SELECT FIRST 1 CMES_VALEUR FROM CLIENTS_MESURE WHERE "
         "(CMES_IDCLI = CLI_ID) AND (CMES_IDTPAR = 18) ORDER BY CMES_DATE DESC), 0) AS TAILLE, "
         "CLI_NAISSANCE FROM CLIENTS INNER JOIN CIVILITE ON (CIV_ID = CLI_IDCIV) WHERE CLI_ID = :client",
      soci::use(client, "client"), soci::into(ligne);
  if (!sql.got_data()) return std::nullopt;
  TEnr_MembreInBody m;
  m.iSexe = Entier32Colonne(ligne, "CIV_SEXE");
  // SOCI throws when a NULL is read as a plain double, so the indicator is checked first.
  if (ligne.get_indicator("TAILLE") == soci::i_ok) m.dTaille = ligne.get<double>("TAILLE");
  m.naissance = DateColonne(ligne, "CLI_NAISSANCE");
  return m;
}

// True when an activity of the member covers equipment of this category today. Both end dates
// count: an activity from 1 to 31 March gives the right on the 1st and on the 31st, and one
// without an end date gives it from its start onwards.
bool DroitMaterielMembre(soci::session& sql, std::int64_t idClient, std::int32_t iCategorie) {
  long long activite = 0;
  const long long client = idClient;
  const int categorie = iCategorie;
  sql << "SELECT FIRST 1 ACT_ID FROM CLIENTS_ACTIVITE INNER JOIN ARTICLE ON (ART_ID = ACT_IDART) "
         "INNER JOIN ARTICLE_MATERIEL ON (AMAT_IDART = ART_ID) INNER JOIN MATERIEL ON (MAT_ID = AMAT_IDMAT) "
         "WHERE (ACT_IDCLI = :client) AND (MAT_CATEGORIE = :categorie) AND (ACT_DEBUT <= CURRENT_DATE) "
         "AND ((ACT_FIN >= CURRENT_DATE) OR (ACT_FIN IS NULL))",
      soci::use(client, "client"), soci::use(categorie, "categorie"), soci::into(activite);
  // The answer is whether a row came back; the activity number is fetched only because the query
  // needs an output.
  return sql.got_data();
}

void EnregistrerUtilisation(soci::session& sql, const std::string& sBorneLibelle, int iFonction,
                            const std::optional<std::string>& sDetail) {
  // SOCI binds variables by reference, so the text and its indicator are locals that last until
  // the insert has run. An absent detail is written as NULL through the indicator, while a detail
  // that is present but empty is sent as an empty text.
  const std::string detail = sDetail.value_or("");
  soci::indicator indDetail = sDetail ? soci::i_ok : soci::i_null;
  sql << "INSERT INTO BORNE_UTILISATION (BUTI_ID, BUTI_BORNE, BUTI_FONCTION, BUTI_DETAIL) "
         "VALUES (NEXT VALUE FOR IDTEMPORAIRE, :borne, :fonction, :BUTI_DETAIL)",
      soci::use(sBorneLibelle, "borne"), soci::use(iFonction, "fonction"),
      soci::use(detail, indDetail, "BUTI_DETAIL");
}

}  // namespace valdrix
