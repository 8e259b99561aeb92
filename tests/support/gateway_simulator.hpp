#pragma once
// A stand-in for the card payment gateway, on a loopback port with its own thread: the payment
// page the members' browser is sent to, with "Payer", "Refuser" and "Annuler" buttons; the signed
// notification sent to the club's server; the browser's way back. Tests also replay the last
// notification, as it was or forged, to see what the server makes of it.
//
//   SimulateurPasserelle passerelle(kCleHmacDemo);
//   passerelle.EcrireClePublique(dossier / "paybox.pem");   // what PayboxClePublique names
//   ... the server's page address set to passerelle.AdressePage() ...
//   const RetourNavigateur r = passerelle.Payer(formulaire, Bouton::Payer);
//   EXPECT_EQ(r.statutNotification, 200);
//   EXPECT_EQ(passerelle.Rejouer(Modification::AutreCle), 200);

#include "support/gateway_signing.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix::essai {

// The demo club's merchant key (hex text).
inline constexpr std::string_view kCleHmacDemo = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

enum class Bouton { Payer, Refuser, Annuler };

// How a replayed notification differs from the one sent. Every variant but AutreCle and
// SansSignature is signed again with the gateway's own key, as a genuine notification would be.
enum class Modification {
  Aucune,          // resent as it was
  Reference,       // another order's reference
  Erreur,          // another error code (a payment turned refusal, a refusal turned payment)
  AutreCle,        // the same text signed with a key that is not the gateway's
  SansSignature,   // the signature variable removed
  ReferenceTexte,  // a reference that is not a number
};
// The names the HTTP control takes: "", "reference", "erreur", "autre-cle", "sans-signature",
// "reference-texte".
std::optional<Modification> ModificationNommee(std::string_view nom);

struct Notification {
  std::string adresse;  // PBX_REPONDRE_A as the form gave it
  std::string methode;  // "POST" or "GET"
  std::string texte;    // the returned text, signature included
  int statut = 0;       // what the server answered; 0 when it could not be reached
};

// The hidden fields of an HTML form text, in order, entities decoded.
Champs ChampsCaches(std::string_view html);
// The action of the first form of an HTML text, entities decoded; empty when there is none.
std::string ActionFormulaire(std::string_view html);

struct PageRecue {
  int statut = 0;
  std::string corps;
};

struct RetourNavigateur {
  int statut = 0;              // the gateway's answer to the button: 303 once a choice is made
  std::string location;        // where the browser is sent back
  int statutNotification = 0;  // the server's answer to the notification; 0 when none was sent
};

class SimulateurPasserelle {
 public:
  // Makes the gateway's key and another one, then listens on 127.0.0.1:`port` (0: a free port).
  explicit SimulateurPasserelle(std::string_view cleMarchandHex, std::uint16_t port = 0);
  ~SimulateurPasserelle();
  SimulateurPasserelle(const SimulateurPasserelle&) = delete;
  SimulateurPasserelle& operator=(const SimulateurPasserelle&) = delete;

  std::uint16_t Port() const;
  std::string AdressePage() const;
  void EcrireClePublique(const std::filesystem::path& fichier) const;

  std::optional<Notification> DerniereNotification() const;
  // Sends the last notification again, to the same address the same way; the status the server
  // answered (0: not reached). Throws std::logic_error when nothing was sent yet.
  int Rejouer(Modification modification = Modification::Aucune);
  // The URL-encoded base64 signature of `texte`, by the gateway's key or by the other one.
  std::string Signer(std::string_view texte, bool autreCle = false) const;

  // What a browser does, over HTTP: posts `champs` to the payment page; presses a button of the
  // page it got; both at once from the server's `formulaire`, which must be aimed at this page.
  PageRecue OuvrirPage(const Champs& champs) const;
  RetourNavigateur Appuyer(const PageRecue& page, Bouton bouton) const;
  RetourNavigateur Payer(std::string_view formulaire, Bouton bouton) const;

  struct Etat;

 private:
  std::shared_ptr<Etat> etat_;
  struct Reseau;
  std::unique_ptr<Reseau> reseau_;
};

}  // namespace valdrix::essai
