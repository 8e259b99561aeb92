#pragma once
// What one web-space session knows: its session record, the person logged in, the centre's web
// configuration and the pages it offers.

#include "base/date_time.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_Session {
  std::string ID;  // GUID in upper case without braces; what the browser sends back as idSession
  std::int64_t idBase = -1;     // VLSE_ID of the stored row; -1 while there is none
  std::int64_t idClient = -1;   // member restored from the stored row
  std::int64_t idEmploye = -1;  // employee restored from the stored row
  std::int32_t iIndiceServeurWeb = -1;  // slot in the server's list of web sessions
  DateHeure dtDerniereCommande;
};

// TypeClient values.
inline constexpr std::int32_t TYPE_CLIENT_MEMBRE = 0;     // CLIENTS, not an employee
inline constexpr std::int32_t TYPE_CLIENT_EMPLOYE = 3;    // CLIENTS, with an EMPLOYE row
inline constexpr std::int32_t TYPE_CLIENT_INTERNET = 5;   // INTERNET_CLIENTS

struct TEnr_Client {
  std::int64_t idClient = -1;  // -1: nobody
  std::string Nom;
  std::string Prenom;
  std::string Portable;
  std::string Email;
  std::int32_t ContactSMS = 0;
  std::int32_t ContactEmail = 0;
  std::int32_t ContactCourrier = 0;
  std::int32_t ContactTelephone = 0;
  std::int32_t TypeClient = 0;
  DateHeure dtNaissance;
  std::int32_t Sexe = 0;    // CIV_SEXE
  std::int32_t Taille = 0;  // latest height (parameter 18)
  std::int64_t idEmploye = -1;
  std::vector<std::string> lstDroits;  // DLOG_DROIT of categories below 100, ascending
  bool bActif = false;  // holds an access valid today
};

struct TEnr_CentreServeurweb {
  std::int64_t idEMP = 0;
  std::string sJSON_Cle;
  std::int32_t iDoublon = 0;
  std::int32_t iSaisie = 0;
  std::int64_t iCodeCentrePlanning = 0;
  std::int32_t iNombreCentre = 0;
  std::int64_t idServeurWEB = -1;  // -1: not loaded
  std::string sFichierLogo;
  std::string sFichierCondition;
  std::string sMessageParrainage;
  std::string Paybox_Site;
  std::string Paybox_Rang;
  std::string Paybox_Cle;
  std::string Paybox_HMAC;
  std::string Paybox_Activite;
  std::string Paybox_Devise;
  bool bPaiementActif = false;
  std::int64_t idMode = -1;
  bool bProduction = false;
  bool Planning_Client_Actif = false;
  bool Planning_Confirmation_Email = false;
  bool Planning_Confirmation_SMS = false;
  bool bReservationClient = false;
  bool bReservationPropect = false;
  bool bReservationInternet = false;
  bool bReservationHoraire = false;
  bool PlanningMultiSite = false;
  bool Token_Vente = false;
  bool Token_Activation = false;
  bool Token_Revocation = false;
  bool Passage_Actif = false;
  bool Passage_BlueTooth = false;
  bool Passage_QRCode = false;
  bool Passage_NumeroPorte = false;
};

struct TEnr_PageServeurWeb {
  std::array<bool, 10> Option{};  // Option 1..10 at 0..9
  bool bActive = false;
  bool bPublicite = false;
  bool bConnexion = false;
};

inline constexpr int NOMBRE_PAGES_SERVEUR_WEB = 18;
using TPagesServeurWeb = std::array<TEnr_PageServeurWeb, NOMBRE_PAGES_SERVEUR_WEB>;

}  // namespace valdrix
