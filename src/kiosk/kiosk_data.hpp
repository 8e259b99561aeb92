#pragma once
// What the kiosk reads and writes in the club database: its configuration row, its centre's
// booking confirmations, the member of a log-in or of a card, its saved styles and its usage
// log. Plain functions on a connection the caller holds in a transaction; they throw the
// database's errors for the caller's own error path.

#include "base/date_time.hpp"
#include "base/image_export.hpp"
#include "push/client_information.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// A BORNE_INTERACTIVE row.
struct TEnr_ConfigurationBorne {
  std::int64_t idBorne = -1;
  std::int32_t iLangue = 0;
  std::string sStyle;
  bool bImpression = false;
  bool bPlanning = false;
  bool bVideo = false;
  bool bFiche = false;
  bool bRechercheMuscle = false;
  bool bRechercheNumero = false;
  std::int32_t iDelaiFilm = 0;
  std::int32_t iDelai = 0;
  std::int64_t idEmploye = 0;
  std::string sDossierFilms;
  ChampImage logo;
  ChampImage fond;
  std::string sDossierExercice;
  bool bCoach = false;
  std::int32_t iGestionVideo = 0;
  std::string mills_Login;
  std::string mills_Pwd;
  std::string mills_Fichier;
  std::string mills_Configuration;
  std::string sLibelle;
  bool bLogin = false;
  std::int32_t iJourPlanning = 0;
};

// The kiosk's row: the first whose address list (BINT_ADRESSE_IP, a free text) holds the
// kiosk's address, the server's name or the server's address; else the first row without
// addresses. nullopt when neither exists.
std::optional<TEnr_ConfigurationBorne> LireConfigurationBorne(soci::session& sql,
                                                              const std::string& idSession,
                                                              const std::string& nomOrdinateur,
                                                              const std::string& adresseServeur);

// CTR_PLG_CONFIRMATION_EMAIL and CTR_PLG_CONFIRMATION_SMS of a centre; nullopt without a row.
struct TEnr_ConfirmationsPlanning {
  std::int32_t iEmail = 0;
  std::int32_t iSMS = 0;
};
std::optional<TEnr_ConfirmationsPlanning> LireConfirmationsPlanning(soci::session& sql,
                                                                    std::int32_t codeCentre);

// `ContexteActivation`: the audit context (employee 0, the centre, `application`) on a pooled
// connection of its own. Errors are logged, never thrown.
void ContexteActivation(int iIndiceCentre, const std::string& application);

// A member as the kiosk shows one, with the portrait (CPHO_TYPE 0) when there is one.
struct TEnr_MembreBorne {
  TEnr_InformationClient client;
  ChampImage photo;
  std::string sExtension;
};

// The member whose e-mail (any case) or client number is `identifiant` and whose stored code
// digest (CLI_RESERVATION) is one of `empreintes`; the digests are compared in constant time.
std::optional<TEnr_MembreBorne> ChercherMembreParCode(soci::session& sql, const std::string& identifiant,
                                                      const std::vector<std::string>& empreintes);

// The member of a valid card (CCT_VALIDE -1).
std::optional<TEnr_MembreBorne> ChercherMembreParCarte(soci::session& sql, std::int64_t idCarte);

// BINT_STYLE of the kiosk; an empty style is stored as NULL.
void EnregistrerStyle(soci::session& sql, std::int64_t idBorne, const std::string& sStyle);

// What a body-composition analyser is told about the member: CIV_SEXE, the latest height
// (CLIENTS_MESURE parameter 18, 0 when never measured) and the birth date. nullopt for a member
// without a civility.
struct TEnr_MembreInBody {
  std::int32_t iSexe = 0;
  double dTaille = 0;
  DateHeure naissance;
};
std::optional<TEnr_MembreInBody> LireMembreInBody(soci::session& sql, std::int64_t idClient);

// Whether a current subscription of the member (begun, not ended) is to an article linked to a
// device of category `iCategorie`.
bool DroitMaterielMembre(soci::session& sql, std::int64_t idClient, std::int32_t iCategorie);

// One BORNE_UTILISATION row: the kiosk's name, the command, its detail (NULL when none).
void EnregistrerUtilisation(soci::session& sql, const std::string& sBorneLibelle, int iFonction,
                            const std::optional<std::string>& sDetail);

}  // namespace valdrix
