#pragma once
// What the registration of a new person reads and writes: the duplicate tests, the person's
// row (a web prospect or a person of CLIENTS) with its parameter links, sponsor, bank account
// and photo. Plain functions on the caller's connection and transaction, so that a person and
// all its rows are written together or not at all; they throw the database's errors.

#include "base/date_time.hpp"
#include "webspace/photo_fetch.hpp"

#include <soci/session.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// The bank details a person gives; each one only when given.
struct TEnr_BanquePersonne {
  std::optional<std::string> Nom;
  std::optional<std::string> Iban;
  std::optional<std::string> Bic;
  std::optional<std::string> Payeur;
  std::optional<std::int64_t> idBanque;

  bool Donnee() const { return Nom || Iban || Bic || Payeur || idBanque; }
};

// A person as registered: the values already prepared (cut, upper-cased); the optional ones
// only when given, so that the database's defaults stand for the others.
struct TEnr_NouvellePersonne {
  bool bInternet = true;      // a web prospect; else a person of CLIENTS of type iTypeFiche
  std::int32_t iTypeFiche = 5;
  std::string Nom;
  std::string Prenom;
  std::string Email;          // "" when none was given
  std::string Reservation;    // digest of the personal code
  std::optional<std::string> SecondPrenom;
  std::optional<std::int64_t> idCivilite;
  std::optional<DateHeure> Naissance;
  std::optional<std::string> Telephone;
  std::optional<std::string> Portable;
  std::array<std::optional<std::string>, 4> Adresse;
  std::optional<std::int64_t> idVille;
  std::optional<std::int64_t> ContactSMS;
  std::optional<std::int64_t> ContactEmail;
  std::optional<std::int64_t> ContactCourrier;
  std::optional<std::int64_t> ContactTelephone;
  std::optional<std::int64_t> UtilisationDonnees;
  std::optional<std::int64_t> UtilisationDonneesPartenaires;
  std::optional<std::string> NumeroIdentite;
  std::vector<std::int64_t> lstParametres;  // situation, profession, means, group: those given
  TEnr_BanquePersonne Banque;
  std::optional<std::int64_t> idParrain;
};

// What the centre compares to find a person registered twice: bit value 8 the date of birth,
// 32 the e-mail; surname, first name and second first name always.
inline constexpr std::int32_t DOUBLON_NAISSANCE = 8;
inline constexpr std::int32_t DOUBLON_EMAIL = 32;

enum class Doublon { Aucun, Personne, Email };

// The web prospects' test (for a web prospect only) then the members' test, as far as the
// first duplicate. The e-mail alone is compared only when one was given.
Doublon ChercherDoublon(soci::session& sql, const TEnr_NouvellePersonne& p, std::int32_t iDoublon);

// Whether `id` is a person of CLIENTS.
bool PersonneClubExiste(soci::session& sql, std::int64_t id);

// The person's row and its parameter links; for a person of CLIENTS also its sponsor, bank
// account (the active one) and photo. `idEmploye`: the web space's employee, written as the
// person's own.
void EnregistrerPersonne(soci::session& sql, std::int64_t id, const TEnr_NouvellePersonne& p,
                         std::int64_t idEmploye, std::int32_t codeCentre, const std::optional<TPhotoRecue>& photo);

}  // namespace valdrix
