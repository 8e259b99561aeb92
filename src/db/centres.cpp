/*
 * Keeps the list of centres and fills its records from database rows, in separate steps: the
 * centre's own columns, its default values, then its accounting number format. Lookups by index or
 * by code all go through the one list held by ListeCentre. Logos take another path: the picture is
 * read from the database, checked with libjpeg and written to the working folder under a name
 * derived from the centre's code. LogoCentreDisponible later finds it by that same name, so the
 * file's presence is the only sign that a centre has a logo.
 */
#include "db/centres.hpp"

#include "db/jpeg_errors.hpp"
#include "db/row_reader.hpp"

#include <soci/blob.h>
#include <soci/soci.h>

#include <cstdio>
#include <csetjmp>
#include <fstream>
#include <system_error>

namespace valdrix {

// The list is created empty at the first call and handed out by reference, so changes are seen by
// all callers. There is no lock here: callers must not change it while another thread reads it.
std::vector<TEnr_Centre>& ListeCentre() {
  static std::vector<TEnr_Centre> liste;
  return liste;
}

std::optional<std::int32_t> CodeCentreIndice(int iIndiceCentre) {
  const TEnr_Centre* centre = CentreIndice(iIndiceCentre);
  if (!centre) return std::nullopt;
  return centre->CodeCentre;
}

// Returns null outside 0 to size - 1. The pointer leads into the vector itself, so it must not be
// kept across a change of the list.
const TEnr_Centre* CentreIndice(int iIndiceCentre) {
  const auto& liste = ListeCentre();
  if (iIndiceCentre < 0 || static_cast<std::size_t>(iIndiceCentre) >= liste.size()) return nullptr;
  return &liste[static_cast<std::size_t>(iIndiceCentre)];
}

int IndiceCentreCode(std::int32_t codeCentre) {
  const auto& liste = ListeCentre();
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i].CodeCentre == codeCentre) return static_cast<int>(i);
  }
  // An unknown code gives 0, the same answer as the first centre. With an empty list
  // CentreIndice(0) then returns null, so the result still needs that check.
  return 0;
}

// Writer and reader both use this name; code 12 gives "centre12.jpg".
std::string NomLogoCentre(std::int32_t codeCentre) {
  return "centre" + std::to_string(codeCentre) + ".jpg";
}

std::optional<std::string> LogoCentreDisponible(const std::filesystem::path& dossierTravail,
                                                std::int32_t codeCentre) {
  std::string nom = NomLogoCentre(codeCentre);
  std::error_code ec;
  // With the error_code overload, a missing or unreadable folder counts as no logo instead of
  // throwing. Only the bare name is returned, without the folder.
  if (!std::filesystem::is_regular_file(dossierTravail / nom, ec)) return std::nullopt;
  return nom;
}

// CentreDepuisLigne reads its columns by name, so the order here is free, but a column it reads
// must be listed here. The logo is not in the list: EcrireLogoCentre fetches it separately.
const char* const COLONNES_CENTRE =
    "CTR_RESPONSABLE, CTR_NOM, CTR_ID, CTR_GENERATOR, CTR_ADRESSE1, CTR_ADRESSE2, CTR_CP, "
    "CTR_VILLE, CTR_PAYS, CTR_TELEPHONE, CTR_FAX, CTR_EMAIL, CTR_SIRET, CTR_SIREN, CTR_APE, "
    "CTR_NUMTVA, CTR_RCS, CTR_FORME, CTR_SITE, CTR_NUMCONTRAT, CTR_NUMCONTRAT_TAILLE, "
    "CTR_DOUBLON, CTR_SAISIE, CTR_PCA_JOURNALIER, CTR_NBTICKET, CTR_AFFICHER_SOLDE_POINT, "
    "CTR_RUM_FORMAT, CTR_FACTNUM, CTR_FACTNUM_TAILLE, CTR_PUB1, CTR_PUB2, CTR_PUB3, "
    "CTR_REMERCIEMENT, CTR_REGROUPEMENT_SANS_DETAIL, CTR_DELAI_ECHEANCE, CTR_EMAIL_SERVEUR, "
    "CTR_EMAIL_LOGIN, CTR_EMAIL_PASSWORD, CTR_EMAIL_AUTHENTIFICATION, CTR_EMAIL_PORT, "
    "CTR_EMAIL_SSL, CTR_EMAIL_SSL_METHODE, CTR_EMAIL_TLS, CTR_PLG_GROUPE_AFFICHAGE, "
    "CTR_PLG_LIEU_AFFICHAGE, CTR_PLG_TACHE_AFFICHAGE, CTR_PLG_EMPLOYE_AFFICHAGE";

// Fills only what comes from the CTR_ columns. The Defaut_ fields keep their initial values until
// DefautsDepuisLigne or CopierDefauts sets them, and the CPT_ fields until
// LireNumerotationComptable does.
TEnr_Centre CentreDepuisLigne(const soci::row& r) {
  TEnr_Centre c;
  c.CodeCentre = Entier32Colonne(r, "CTR_ID");
  c.Nom = TexteColonne(r, "CTR_NOM");
  c.Adresse1 = TexteColonne(r, "CTR_ADRESSE1");
  c.Adresse2 = TexteColonne(r, "CTR_ADRESSE2");
  c.CodePostal = TexteColonne(r, "CTR_CP");
  c.Ville = TexteColonne(r, "CTR_VILLE");
  c.Pays = TexteColonne(r, "CTR_PAYS");
  c.Telephone = TexteColonne(r, "CTR_TELEPHONE");
  c.FAX = TexteColonne(r, "CTR_FAX");
  c.Email = TexteColonne(r, "CTR_EMAIL");
  c.Responsable = TexteColonne(r, "CTR_RESPONSABLE");
  c.Siret = TexteColonne(r, "CTR_SIRET");
  c.Siren = TexteColonne(r, "CTR_SIREN");
  c.APE = TexteColonne(r, "CTR_APE");
  c.NumTVA = TexteColonne(r, "CTR_NUMTVA");
  c.RCS = TexteColonne(r, "CTR_RCS");
  c.Forme = TexteColonne(r, "CTR_FORME");
  c.Site = TexteColonne(r, "CTR_SITE");
  c.CON_Format = TexteColonne(r, "CTR_NUMCONTRAT");
  c.CON_Taille = Entier32Colonne(r, "CTR_NUMCONTRAT_TAILLE");
  c.iDoublon = Entier32Colonne(r, "CTR_DOUBLON");
  c.iSaisie = Entier32Colonne(r, "CTR_SAISIE");
  c.bPCAJournalier = BooleenColonne(r, "CTR_PCA_JOURNALIER");
  c.ExemplaireTicket = Entier32Colonne(r, "CTR_NBTICKET");
  c.AfficherSoldePoint = BooleenColonne(r, "CTR_AFFICHER_SOLDE_POINT");
  c.sFormatRUM = TexteColonne(r, "CTR_RUM_FORMAT");
  c.Fact_Num = TexteColonne(r, "CTR_FACTNUM");
  c.Fact_Taille = Entier32Colonne(r, "CTR_FACTNUM_TAILLE");
  c.Pub1 = TexteColonne(r, "CTR_PUB1");
  c.Pub2 = TexteColonne(r, "CTR_PUB2");
  c.Pub3 = TexteColonne(r, "CTR_PUB3");
  c.Remerciement = TexteColonne(r, "CTR_REMERCIEMENT");
  c.bRegroupementSansDetail = BooleenColonne(r, "CTR_REGROUPEMENT_SANS_DETAIL");
  c.DelaiEcheance = Entier32Colonne(r, "CTR_DELAI_ECHEANCE");
  c.Email_Serveur = TexteColonne(r, "CTR_EMAIL_SERVEUR");
  c.Email_Login = TexteColonne(r, "CTR_EMAIL_LOGIN");
  c.Email_Password = TexteColonne(r, "CTR_EMAIL_PASSWORD");
  c.Email_Authentification = Entier32Colonne(r, "CTR_EMAIL_AUTHENTIFICATION");
  c.Email_Port = TexteColonne(r, "CTR_EMAIL_PORT");
  c.Email_SSL = BooleenColonne(r, "CTR_EMAIL_SSL");
  c.Email_SSL_Methode = Entier32Colonne(r, "CTR_EMAIL_SSL_METHODE");
  c.Email_TLS = Entier32Colonne(r, "CTR_EMAIL_TLS");
  c.Plg_Affichage_Groupe = BooleenColonne(r, "CTR_PLG_GROUPE_AFFICHAGE");
  c.Plg_Affichage_Lieu = BooleenColonne(r, "CTR_PLG_LIEU_AFFICHAGE");
  c.Plg_Affichage_Tache = BooleenColonne(r, "CTR_PLG_TACHE_AFFICHAGE");
  c.Plg_Affichage_Employe = BooleenColonne(r, "CTR_PLG_EMPLOYE_AFFICHAGE");
  return c;
}

// Expects a row holding the default payment mode, currency, VAT rate and category together, and
// writes into an existing record without touching its other fields.
void DefautsDepuisLigne(const soci::row& r, TEnr_Centre& c) {
  c.Defaut_Mode = EntierColonne(r, "MOD_ID");
  c.Defaut_Mode_Libelle = TexteColonne(r, "MOD_LIBELLE");
  c.Defaut_Mode_Type = static_cast<std::int32_t>(EntierColonne(r, "MOD_TYPE"));
  // The unique flags are true only for a count of exactly 1; counts of 0 and 3 both give false.
  c.Defaut_Mode_Unique = EntierColonne(r, "MOD_COMPTE") == 1;
  c.Defaut_Devise = TexteColonne(r, "DEV_ID");
  c.Defaut_Devise_ID = EntierColonne(r, "DEV_IDNUM");
  c.Defaut_Devise_Unique = EntierColonne(r, "DEV_COMPTE") == 1;
  c.Defaut_TVA = EntierColonne(r, "TVA_ID");
  c.Defaut_TVA_Libelle = TexteColonne(r, "TVA_LIBELLE");
  c.Defaut_TVA_Taux = MontantColonne(r, "TVA_TAUX");
  c.Defaut_TVA_Unique = EntierColonne(r, "TVA_COMPTE") == 1;
  c.Defaut_Categorie = EntierColonne(r, "CAP_ID");
  c.Defaut_Categorie_Libelle = TexteColonne(r, "CAP_LIBELLE");
  c.Defaut_Categorie_Unique = EntierColonne(r, "CAP_COMPTE") == 1;
  c.Defaut_Categorie_Transfert = BooleenColonne(r, "CAP_TRANSFERT");
}

// Gives one centre the defaults already read for another, without a second query. It copies the
// same fields that DefautsDepuisLigne sets, so a new default must be added in both places.
void CopierDefauts(const TEnr_Centre& s, TEnr_Centre& c) {
  c.Defaut_TVA = s.Defaut_TVA;
  c.Defaut_TVA_Libelle = s.Defaut_TVA_Libelle;
  c.Defaut_TVA_Taux = s.Defaut_TVA_Taux;
  c.Defaut_TVA_Unique = s.Defaut_TVA_Unique;
  c.Defaut_Devise_ID = s.Defaut_Devise_ID;
  c.Defaut_Devise = s.Defaut_Devise;
  c.Defaut_Devise_Unique = s.Defaut_Devise_Unique;
  c.Defaut_Mode = s.Defaut_Mode;
  c.Defaut_Mode_Libelle = s.Defaut_Mode_Libelle;
  c.Defaut_Mode_Type = s.Defaut_Mode_Type;
  c.Defaut_Mode_Unique = s.Defaut_Mode_Unique;
  c.Defaut_Categorie = s.Defaut_Categorie;
  c.Defaut_Categorie_Libelle = s.Defaut_Categorie_Libelle;
  c.Defaut_Categorie_Unique = s.Defaut_Categorie_Unique;
  c.Defaut_Categorie_Transfert = s.Defaut_Categorie_Transfert;
}

// Two cases are kept apart: no row at all gives the format "411" and size 10, while a row with
// null columns gives an empty format and size 0.
void LireNumerotationComptable(soci::session& sql, TEnr_Centre& centre) {
  std::string format;
  int taille = 0;
  soci::indicator iFormat = soci::i_ok;
  soci::indicator iTaille = soci::i_ok;
  const int code = centre.CodeCentre;
  sql << "SELECT FIRST 1 CCOM_CLIENT_NUMERO, CCOM_CLIENT_NUMERO_TAILLE FROM CENTRE_COMPTABILITE "
         "WHERE CCOM_IDCTR = :centre",
      soci::into(format, iFormat), soci::into(taille, iTaille), soci::use(code, "centre");
  if (!sql.got_data()) {
    centre.CPT_Format = "411";
    centre.CPT_Taille = 10;
    return;
  }
  centre.CPT_Format = iFormat == soci::i_null ? std::string() : format;
  centre.CPT_Taille = iTaille == soci::i_null ? 0 : taille;
}

bool EstJpegLisible(std::string_view octets) {
  if (octets.size() < 4) return false;
  // Zeroed at the start, so destroying it is valid even if the error comes while it is being
  // created.
  jpeg_decompress_struct info{};
  ErreurJpeg erreur{};
  // The error handler must be in place before jpeg_create_decompress, which can already report
  // errors through it.
  info.err = BrancherErreursJpeg(erreur);
  // Only plain C objects live in this frame, so leaving it by longjmp skips no destructor.
  if (setjmp(erreur.saut) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(octets.data()),
               static_cast<unsigned long>(octets.size()));
  // True means that the header was accepted and decompression could start; no scanline is read
  // here. The input is used in place, so `octets` must stay valid until the destroy call.
  const bool lisible = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK &&
                       jpeg_start_decompress(&info) == TRUE;
  jpeg_destroy_decompress(&info);
  return lisible;
}

// Rewrites the logo file from the database.
void EcrireLogoCentre(soci::session& sql, const std::filesystem::path& dossierTravail,
                      std::int32_t codeCentre) {
  const auto fichier = dossierTravail / NomLogoCentre(codeCentre);
  std::error_code ec;
  // The old file goes first, so each early return below leaves the centre without a logo file
  // rather than with an outdated one. A file that is already absent is no error.
  std::filesystem::remove(fichier, ec);

  soci::blob logo(sql);
  soci::indicator indicateur = soci::i_ok;
  const int code = codeCentre;
  sql << "SELECT CTR_LOGO FROM CENTRE WHERE CTR_ID = :centre", soci::into(logo, indicateur),
      soci::use(code, "centre");
  if (!sql.got_data()) return;
  const ChampImage image = LireBlob(logo, indicateur);
  // A null column and an empty picture are treated alike: nothing is written.
  if (!image || image->empty()) return;
  const std::string& octets = *image;
  // Checked before the file is opened, so bytes libjpeg rejects do not reach the folder.
  if (!EstJpegLisible(octets)) return;

  std::ofstream out(fichier, std::ios::binary | std::ios::trunc);
  out.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  out.close();
  // file_size sets `ec` before it is tested on the right. An empty file, or one whose size cannot
  // be read, is removed so that LogoCentreDisponible does not offer it.
  if (std::filesystem::file_size(fichier, ec) == 0 || ec) std::filesystem::remove(fichier, ec);
}

}  // namespace valdrix
