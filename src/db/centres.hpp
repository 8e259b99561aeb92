#pragma once
// The centres of the club as the server knows them after a start: legal, numbering, ticket,
// e-mail and planning settings, with the sale defaults shared by all. Other parts address a
// centre by its position in `ListeCentre` (the "centre index") or by `CodeCentre`.

#include "base/amount.hpp"

#include <soci/row.h>
#include <soci/session.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_Centre {
  std::int32_t CodeCentre = 0;
  std::string Nom;
  std::string Adresse1;
  std::string Adresse2;
  std::string CodePostal;
  std::string Ville;
  std::string Pays;
  std::string Telephone;
  std::string FAX;
  std::string Email;
  std::string Responsable;
  std::string Siret;
  std::string Siren;
  std::string APE;
  std::string NumTVA;
  std::string RCS;
  std::string Forme;
  std::string Site;
  std::string CON_Format;  // contract numbering
  std::int32_t CON_Taille = 0;
  std::int32_t iDoublon = 0;
  std::int32_t iSaisie = 0;
  bool bPCAJournalier = false;
  std::int32_t ExemplaireTicket = 0;
  bool AfficherSoldePoint = false;
  bool bClotureDefinitive = false;
  std::string sFormatRUM;  // mandate numbering
  std::string Fact_Num;    // invoice numbering
  std::int32_t Fact_Taille = 0;
  std::string Pub1;
  std::string Pub2;
  std::string Pub3;
  std::string Remerciement;
  bool bRegroupementSansDetail = false;
  std::string CPT_Format;  // customer accounts
  std::int32_t CPT_Taille = 0;
  std::int64_t Defaut_TVA = 0;
  std::string Defaut_TVA_Libelle;
  Montant Defaut_TVA_Taux;
  bool Defaut_TVA_Unique = false;
  std::int64_t Defaut_Devise_ID = 0;
  std::string Defaut_Devise;
  bool Defaut_Devise_Unique = false;
  std::int64_t Defaut_Mode = 0;
  std::string Defaut_Mode_Libelle;
  std::int32_t Defaut_Mode_Type = 0;
  bool Defaut_Mode_Unique = false;
  std::int64_t Defaut_Categorie = 0;
  std::string Defaut_Categorie_Libelle;
  bool Defaut_Categorie_Unique = false;
  bool Defaut_Categorie_Transfert = false;
  std::int32_t DelaiEcheance = 0;
  std::string Email_Serveur;
  std::string Email_Login;
  std::string Email_Password;
  std::int32_t Email_Authentification = 0;
  std::string Email_Port;
  bool Email_SSL = false;
  std::int32_t Email_SSL_Methode = 0;
  std::int32_t Email_TLS = 0;
  bool bImprimanteCarte = false;
  std::uint32_t BandePaire = 0;  // colours
  std::uint32_t BandeImpaire = 0;
  std::int32_t Marge_H = 0;
  std::int32_t Marge_D = 0;
  std::int32_t Marge_B = 0;
  std::int32_t Marge_G = 0;
  std::int32_t PrinterIndex = 0;
  bool Plg_Affichage_Groupe = false;
  bool Plg_Affichage_Lieu = false;
  bool Plg_Affichage_Tache = false;
  bool Plg_Affichage_Employe = false;
  std::string sIPServeur;
  std::string sPort;
  std::string sRacine;
  std::string sSauvegarde;
  std::string sTemporaire;  // the TEMP folder, ending in "/"
  std::string sApplicationData;
  bool bBaseLocale = false;
  bool bModuleConnexion = false;
  std::int64_t iCodeCentreForce = 0;
  std::string sDernier;
};

// The process-wide list: written on the core thread while the interfaces start, read-only
// afterwards.
std::vector<TEnr_Centre>& ListeCentre();
// The code of entry `iIndiceCentre` of the list; nullopt when there is no such entry.
std::optional<std::int32_t> CodeCentreIndice(int iIndiceCentre);
// Entry `iIndiceCentre` of the list; nullptr when there is no such entry.
const TEnr_Centre* CentreIndice(int iIndiceCentre);
// The index of the centre whose code is `codeCentre`, 0 when no entry has it. The list holds
// each centre once (a forced centre first, then the others without it); were a code there
// twice, the first entry would be the one, so that a forced centre always wins.
int IndiceCentreCode(std::int32_t codeCentre);

// The columns of CENTRE a centre entry is read from (the logo aside).
extern const char* const COLONNES_CENTRE;

// A centre entry from a CENTRE row (columns by name); numbering and defaults are not filled.
TEnr_Centre CentreDepuisLigne(const soci::row& ligne);
// Fills the `Defaut_*` fields from the row of VALEUR_PAR_DEFAUT.
void DefautsDepuisLigne(const soci::row& ligne, TEnr_Centre& centre);
// Copies the `Defaut_*` fields of `source` into `cible`.
void CopierDefauts(const TEnr_Centre& source, TEnr_Centre& cible);

// The customer account numbering of a centre: its CENTRE_COMPTABILITE row, else "411" and 10.
void LireNumerotationComptable(soci::session& sql, TEnr_Centre& centre);

// "centre<code>.jpg": the file of the centre's logo in the working folder.
std::string NomLogoCentre(std::int32_t codeCentre);
// That name when the file is in `dossierTravail` (the browsers fetch it from there); nullopt
// when the centre has no logo there.
std::optional<std::string> LogoCentreDisponible(const std::filesystem::path& dossierTravail,
                                                std::int32_t codeCentre);
// Writes the centre's logo (CTR_LOGO) as "centre<code>.jpg" in `dossierTravail`: an older file
// is removed first, a logo that is not a readable JPEG is skipped, an empty result removed.
void EcrireLogoCentre(soci::session& sql, const std::filesystem::path& dossierTravail,
                      std::int32_t codeCentre);
// Whether `octets` is a JPEG image that can be decoded.
bool EstJpegLisible(std::string_view octets);

}  // namespace valdrix
