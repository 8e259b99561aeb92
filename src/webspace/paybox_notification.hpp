#pragma once
// The payment gateway's notification of a payment: checked to be the gateway's, then the card
// payment and the basket's sale recorded once, whichever server of the club receives it and
// whatever became of the session that sent the buyer to the gateway.

#include "base/date_time.hpp"
#include "webspace/web_settings.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace valdrix {

// The returned variables of a notification, decoded, and the text their signature covers.
struct TEnr_NotificationPaybox {
  std::string sReference;
  std::string sAutorisation;
  std::string sIdentification;
  std::string sTransaction;
  std::string sErreur;
  std::string sSignature;  // base64, URL-decoded
  std::string sTexteSigne;  // the text as received up to "&hmac="; empty without a signature
};

// Reads a notification as received ("reference=..&autorisation=..&...&hmac=..", still encoded).
TEnr_NotificationPaybox LireNotificationPaybox(std::string_view texte);

struct TIssueNotification {
  bool bEnregistree = false;       // the card payment and the sale were recorded
  std::int64_t idClient = -1;      // who paid, once the payment was accepted
  bool bDevenuMembre = false;      // a person registered on the web became a member
};

// Checks the notification `texte` (as received) with the gateway's public key of `reglages` and,
// for an accepted payment of a basket still waiting (younger than 48 hours at `maintenant`),
// records the card payment with the basket taken in one transaction, moves a person registered
// on the web into the members, then records the basket's sale, all or nothing. Every refusal
// and failure goes to the error log; nothing throws.
TIssueNotification TraiterValidationCommande(std::string_view texte, const TReglagesServeurWeb& reglages,
                                             DateHeure maintenant = DateHeure::Maintenant());

// How long a basket sent to the gateway waits for its notification.
inline constexpr double JOURS_PAIEMENT_EN_ATTENTE = 2.0;

}  // namespace valdrix
