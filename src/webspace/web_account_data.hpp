#pragma once
// What the account commands read and write in the club database: the audit context of their
// writes, the personal code, the record of a person (of CLIENTS or, for a web prospect, of
// INTERNET_CLIENTS) as shown and as changed, and the person's links to the club's parameter
// lists. Plain functions on the caller's connection and transaction; they throw the
// database's errors.

#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace valdrix {

// The club's parameter lists a record shows and changes.
inline constexpr std::int64_t LISTE_GROUPE = 2;
inline constexpr std::int64_t LISTE_MOYEN = 4;
inline constexpr std::int64_t LISTE_PROFESSION = 5;
inline constexpr std::int64_t LISTE_SITUATION = 6;

// Writes are recorded under the web space's employee and the server's centre, for the back
// office's audit.
void ActiverContexteWeb(soci::session& sql, std::int64_t idEmploye, std::int32_t codeCentre);

// The person's stored code (a digest, or older records' code in clear); nullopt when the person
// or the code is missing.
std::optional<std::string> LireCodeStocke(soci::session& sql, std::int64_t id, bool bInternet);
void EnregistrerCode(soci::session& sql, std::int64_t id, bool bInternet, const std::string& code);

// Whether the person has a row in CLIENTS (in INTERNET_CLIENTS with `bInternet`).
bool PersonneExiste(soci::session& sql, std::int64_t id, bool bInternet);

// The person's value in one of the club's parameter lists.
struct TEnr_ParametreFiche {
  std::string sLibelle;
  std::int64_t id = 0;
};

// A person's record as the web space shows it. A web prospect has no VAT number, accounting
// number or record type; its centre is the one it registered at.
struct TEnr_FicheClient {
  ChampImage photo;  // the portrait of a member, the uploaded photo of a web prospect
  std::string sExtensionPhoto;
  std::string Nom;
  std::string Prenom;
  std::string SecondPrenom;
  std::string Civilite;
  std::optional<std::int64_t> idCivilite;
  DateHeure dtNaissance;
  std::string Telephone;
  std::string Portable;
  std::array<std::string, 4> Adresse;
  std::string CpVille;
  std::optional<std::int64_t> idVille;
  std::string Email;
  std::int64_t ContactSMS = 0;
  std::int64_t ContactEmail = 0;
  std::int64_t ContactCourrier = 0;
  std::int64_t ContactTelephone = 0;
  std::string CodeReservation;
  std::int64_t Sexe = 0;
  std::string NumeroIdentite;
  std::string NumeroTVA;
  std::optional<std::int64_t> idCentre;
  std::string NumeroComptable;
  DateHeure dtCreation;
  bool bUtilisationDonnees = false;
  bool bUtilisationDonneesPartenaires = false;
  std::optional<std::int64_t> TypeFiche;
  std::optional<TEnr_ParametreFiche> Profession;
  std::optional<TEnr_ParametreFiche> Situation;
  std::optional<TEnr_ParametreFiche> GroupeClient;
  std::optional<TEnr_ParametreFiche> Moyen;
};

// The record; nullopt when the person has no row. Civility and city are optional: a person
// without them still has a record.
std::optional<TEnr_FicheClient> LireFicheClient(soci::session& sql, std::int64_t id, bool bInternet);

// One column of a record change: given or not, and the value given (nullopt writes NULL).
// `bCompare`: the duplicate test compares the column's value.
template <class T>
struct TChampModifie {
  bool bDonne = false;
  std::optional<T> valeur;
  bool bCompare = false;

  void Donner(std::optional<T> v) {
    bDonne = true;
    valeur = std::move(v);
  }
};

// The columns a record change may write, the same in CLIENTS and INTERNET_CLIENTS.
struct TEnr_ModificationFiche {
  TChampModifie<std::string> Nom;
  TChampModifie<std::string> Prenom;
  TChampModifie<std::string> SecondPrenom;
  TChampModifie<std::int64_t> idCivilite;
  TChampModifie<DateHeure> Naissance;
  TChampModifie<std::string> Telephone;
  TChampModifie<std::string> Portable;
  TChampModifie<std::string> Adresse1;
  TChampModifie<std::string> Adresse2;
  TChampModifie<std::string> Adresse3;
  TChampModifie<std::string> Adresse4;
  TChampModifie<std::int64_t> idVille;
  TChampModifie<std::string> Email;
  TChampModifie<std::int64_t> ContactSMS;
  TChampModifie<std::int64_t> ContactEmail;
  TChampModifie<std::int64_t> ContactCourrier;
  TChampModifie<std::int64_t> ContactTelephone;
  TChampModifie<std::string> Reservation;
  TChampModifie<std::int64_t> UtilisationDonnees;
  TChampModifie<std::int64_t> UtilisationDonneesPartenaires;
  TChampModifie<std::string> NumeroIdentite;
};

// Whether the change gives at least one column.
bool ColonnesDonnees(const TEnr_ModificationFiche& m);

// Whether a member of CLIENTS other than `cible` has every compared value of the change (a
// compared NULL equals nothing). False when the change compares nothing.
bool ExisteDoublon(soci::session& sql, const TEnr_ModificationFiche& m, std::int64_t cible);

// Writes the columns given, and only them, to the person's row; false when there is no such row.
bool EcrireModification(soci::session& sql, const TEnr_ModificationFiche& m, std::int64_t cible,
                        bool bInternet);

// Whether `parametre` exists (and, with `liste`, belongs to that list).
bool ParametreExiste(soci::session& sql, std::int64_t parametre);
bool ParametreDeLaListe(soci::session& sql, std::int64_t parametre, std::int64_t liste);

// Puts the person's value of `liste` to `parametre`: the existing link changes, or a new one is
// made (for a member, recorded as made at `codeCentre`).
void LierParametre(soci::session& sql, std::int64_t cible, bool bInternet, std::int64_t liste,
                   std::int64_t parametre, std::int32_t codeCentre);

// A new link `idLien` of the person to `parametre`, whatever the list already holds.
void AjouterLienParametre(soci::session& sql, std::int64_t idLien, std::int64_t idPersonne,
                          bool bInternet, std::int64_t parametre, std::int32_t codeCentre);

}  // namespace valdrix
