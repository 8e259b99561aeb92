// The kiosk's class bookings (the days, activities and classes to come, the member's
// reservations, a booking and a cancellation) and the member's messages with the coaches.
// Bookings, cancellations and messages are the logged-in member's own: a kiosk never acts for
// somebody else.

#include "base/config.hpp"
#include "base/image_export.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/date_texts.hpp"
#include "db/transaction.hpp"
#include "kiosk/kiosk_messages.hpp"
#include "kiosk/kiosk_planning.hpp"
#include "kiosk/kiosk_session.hpp"

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// Both constants are indexes into the translations: the first gives the label of the entry with id
// 0, the second the reason text handed over with a cancellation.
constexpr int TOUTES_ACTIVITES = 3088;
constexpr int RAISON_ANNULATION = 304;
// How far ahead the suggestion of a member's favourite activity looks.
constexpr int JOURS_SUGGESTION = 8;

}  // namespace

// Copies what a booking command needs from the session in one go under verrou_, so that member,
// centre and settings belong to the same moment even if another thread changes the session. The
// lock ends with this method, so callers do their database work without holding it. A centre index
// without a code gives -1.
TBorneInteractive::ContexteReservation TBorneInteractive::LireContexteReservation() const {
  std::lock_guard verrou(verrou_);
  ContexteReservation c;
  c.idBorne = idBorne_;
  c.idEmploye = idEmploye_;
  c.iJourPlanning = iJourPlanning_;
  c.iConfirmationEmail = Planning_Confirmation_Email_;
  c.iConfirmationSMS = Planning_Confirmation_SMS_;
  c.iCodeCentre = CodeCentreIndice(iIndiceCentre_).value_or(-1);
  c.client = ClientConnecte_;
  c.traductions = TraductionsBorne_;
  return c;
}

// Lists the days to come with their number of classes. The current time is read once, before the
// loop, so that every day label is worded against the same moment. The answer is built outside the
// try block, once the reading transaction has ended.
std::optional<std::string> TBorneInteractive::Planning_ListerJour(int type, const ordered_json&) {
  const ContexteReservation c = LireContexteReservation();
  if (c.idBorne == -1) return Reponse(BORNE_NON_CONFIGUREE, type);
  const DateHeure maintenant = DateHeure::Maintenant();
  ordered_json jours = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_JourPlanning& j : LireJoursPlanning(op.sql(), c.iCodeCentre, c.iJourPlanning)) {
      jours.push_back({{"libelle", LibelleJour(j.date, maintenant, *c.traductions, Traductions())},
                       {"date", TexteDate(j.date)},
                       {"nombre", j.iNombre}});
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.PLanning_ListerJour: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"jours", jours}});
}

// Lists the activities of the requested period, headed by an entry with id 0 that stands for all
// of them. Planning_ListerCreneau takes that same 0 as its default when no activity is given.
std::optional<std::string> TBorneInteractive::Planning_ListerActivite(int type, const ordered_json& p) {
  const ContexteReservation c = LireContexteReservation();
  if (c.idBorne == -1) return Reponse(BORNE_NON_CONFIGUREE, type);
  const TEnr_PeriodePlanning periode = PeriodeDemandee(ParametresCommande(p).Texte("date"), DateHeure::Maintenant(),
                                                       c.iCodeCentre, ConfigInterface().ptac_borne);
  ordered_json activites = ordered_json::array();
  // This entry must be pushed first because its count is filled in later through index 0. The
  // total is known only after the loop: activities with 3 and 5 classes turn the 0 written here
  // into 8.
  activites.push_back({{"id", 0}, {"libelle", (*c.traductions)[TOUTES_ACTIVITES]}, {"nombre", 0}});
  try {
    TOperation op(ModeTransaction::Lecture);
    std::int64_t total = 0;
    for (const TEnr_ActivitePlanning& a : LireActivitesPlanning(op.sql(), periode)) {
      activites.push_back({{"id", a.ID}, {"libelle", a.sLibelle}, {"nombre", a.iNombre}});
      total += a.iNombre;
    }
    activites[0]["nombre"] = total;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Planning_ListerActivite: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"activites", activites}});
}

// Answers with one suggested class and the classes of the period. The parameter id is optional:
// absent it counts as 0, the entry for all activities, while a negative value is refused before
// the session or the database is touched.
std::optional<std::string> TBorneInteractive::Planning_ListerCreneau(int type, const ordered_json& p) {
  const ParametresCommande parametres(p);
  const std::int64_t idActivite = parametres.Present("id") ? parametres.Entier("id") : 0;
  if (idActivite < 0) return Reponse(BORNE_PARAMETRE, type);
  const ContexteReservation c = LireContexteReservation();
  const DateHeure maintenant = DateHeure::Maintenant();
  const TEnr_PeriodePlanning periode =
      PeriodeDemandee(parametres.Texte("date"), maintenant, c.iCodeCentre, ConfigInterface().ptac_borne);
  ordered_json membres = ordered_json::object();
  try {
    TOperation op(ModeTransaction::Lecture);
    std::optional<TEnr_CreneauBorne> suggestion;
    // The suggestion has three sources. A chosen activity is searched within the requested period;
    // without one, a kiosk with nobody logged in gets the next class of the centre; a logged-in
    // member gets a class of the preferred activity, if there is one. Otherwise the suggestion
    // stays empty.
    if (idActivite > 0) {
      suggestion = LireCreneauSuggere(op.sql(), periode, idActivite, c.client.ID);
    } else if (c.client.ID == -1) {
      suggestion = LireProchainCreneauCentre(op.sql(), c.iCodeCentre);
    } else if (const auto preferee = LireActivitePreferee(op.sql(), c.client.ID)) {
      // The favourite is searched in its own window, not in the requested period, whose other
      // fields are kept by the copy. The start is the present moment, so classes already begun
      // today fall before it. The end is counted from the day and not from the hour: on day 100 it
      // is 108, at whatever time the member asks.
      TEnr_PeriodePlanning semaine = periode;
      semaine.debut = maintenant;
      semaine.fin = DateHeure(maintenant.Jour().Jours() + JOURS_SUGGESTION);
      suggestion = LireCreneauSuggere(op.sql(), semaine, *preferee, c.client.ID);
    }
    // Without a suggestion the label must stay empty, since there is no start date to read from
    // the optional.
    const std::string libelle =
        suggestion ? LibelleJour(suggestion->debut, maintenant, *c.traductions, Traductions()) : std::string();
    membres["prochaine"] = SuggestionJSON(suggestion, libelle);
    ordered_json creneaux = ordered_json::array();
    // The list uses the requested period even when the suggestion above was searched over its own
    // window, so the suggested class need not appear in it.
    for (const TEnr_CreneauBorne& creneau : LireCreneauxPlanning(op.sql(), periode, idActivite)) {
      creneaux.push_back(CreneauJSON(creneau));
    }
    membres["reservations"] = creneaux;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Planning_ListerCreneau: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, membres);
}

// Gives the member's reservations grouped by day. The request's parameters are ignored: the member
// comes from the session alone, so a caller cannot ask for another person's bookings by sending an
// id.
std::optional<std::string> TBorneInteractive::Planning_ListerReservation(int type, const ordered_json&) {
  const ContexteReservation c = LireContexteReservation();
  ordered_json jours;
  try {
    TOperation op(ModeTransaction::Lecture);
    jours = ReservationsParJourJSON(LireReservationsMembre(op.sql(), c.client.ID), DateHeure::Maintenant(),
                                    *c.traductions, Traductions());
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Planning_ListerReservation: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"reservations", jours}});
}

// Cancels one reservation of the logged-in member. The checks on member and id come before the
// transaction, so a request that lacks either opens no writing transaction.
std::optional<std::string> TBorneInteractive::Planning_Annulation(int type, const ordered_json& p) {
  const ContexteReservation c = LireContexteReservation();
  if (c.client.ID == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const std::int64_t idReservation = ParametresCommande(p).Entier("id");
  if (idReservation == -1) return Reponse(BORNE_PARAMETRE, type);
  try {
    TOperation op(ModeTransaction::Ecriture);
    // The member's ID goes along with the reservation's and is taken from the session, not from
    // the request. When the call returns false the method leaves before Valider, and the screen
    // gets BORNE_PARAMETRE, the same code as for a missing id.
    if (!AnnulerReservationMembre(op.sql(), idReservation, c.client.ID, (*c.traductions)[RAISON_ANNULATION],
                                  c.idEmploye)) {
      return Reponse(BORNE_PARAMETRE, type);
    }
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Planning_Annulation: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type);
}

// Books a class for the logged-in member. The request supplies only the class, the number of
// places and the waiting list choice; identity, contact details, confirmation settings and centre
// come from the session copy.
std::optional<std::string> TBorneInteractive::Planning_Ajouter(int type, const ordered_json& p) {
  const ContexteReservation c = LireContexteReservation();
  if (c.client.ID == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const ParametresCommande parametres(p);
  TEnr_DemandeReservation demande;
  demande.idCreneau = parametres.Entier("id");
  if (demande.idCreneau == -1) return Reponse(BORNE_PARAMETRE, type);
  // At least one place is booked: an absent number, 0 or -3 all become 1. The type is spelled out
  // because std::max cannot deduce one from a 64-bit value and a plain int.
  demande.iNombre = std::max<std::int64_t>(parametres.Entier("nombre", 1), 1);
  // Browsers send true or "true": whatever the value, its JSON text holding "true" joins the list.
  demande.bAttente = p.contains("attente") && EcrireJSON(p["attente"]).find("true") != std::string::npos;
  demande.idClient = c.client.ID;
  demande.sNom = c.client.Nom;
  demande.sPrenom = c.client.Prenom;
  demande.sPortable = std::string(Rogner(c.client.Portable));
  demande.sEmail = std::string(Rogner(c.client.Email));
  demande.iConfirmationSMS = c.iConfirmationSMS;
  demande.iConfirmationEmail = c.iConfirmationEmail;
  demande.iCodeCentre = c.iCodeCentre;
  int resultat = BORNE_OK;
  try {
    TOperation op(ModeTransaction::Ecriture);
    // A refusal comes back as a result code and not as an exception. Valider is called whatever
    // the code is, so ReserverCreneau must not leave half-done writes behind when it refuses.
    resultat = ReserverCreneau(op.sql(), demande);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.Planning_Ajouter: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(resultat, type);
}

// Lists the coaches with the path of their portrait. It needs a configured kiosk but no logged-in
// member.
std::optional<std::string> TBorneInteractive::ListerEmploye(int type, const ordered_json&) {
  if (IdBorne() == -1) return Reponse(BORNE_NON_CONFIGUREE, type);
  ordered_json coachs = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_Coach& coach : LireCoachs(op.sql())) {
      // A portrait is read once; the list names the same ones at every call.
      std::string photo = CheminImageEnCache("coach", ".jpg", coach.ID).value_or("");
      // An absent cached path and an empty one both lead here, since value_or turned the first
      // into the second. The photo is read from the database only in this case, which spares the
      // query for coaches already exported.
      if (photo.empty()) photo = ExporterImage(LirePhotoCoach(op.sql(), coach.ID), "coach", ".jpg", coach.ID);
      coachs.push_back(CoachJSON(coach, photo));
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.ListerEmploye: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"coach", coachs}});
}

// Lists the messages set up for this kiosk. The kiosk's ID is read once into a local, so the check
// and the query work on the same value.
std::optional<std::string> TBorneInteractive::ListerMessageBorne(int type, const ordered_json&) {
  const std::int64_t idBorne = IdBorne();
  if (idBorne == -1) return Reponse(BORNE_NON_CONFIGUREE, type);
  ordered_json messages = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_MessageBorne& m : LireMessagesBorne(op.sql(), idBorne)) messages.push_back(MessageBorneJSON(m));
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.ListerMessageBorne: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"messages", messages}});
}

// Sends a message from the member to a coach, either typed or taken from a stored message by its
// id. A typed text wins: idMessage is used only when the text is empty.
std::optional<std::string> TBorneInteractive::EnvoyerMessageEmploye(int type, const ordered_json& p) {
  const ContexteReservation c = LireContexteReservation();
  if (c.client.ID == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const ParametresCommande parametres(p);
  const std::int64_t idEmploye = parametres.Entier("idEmploye");
  const std::int64_t idMessage = parametres.Entier("idMessage");
  std::string message = parametres.TexteOuVide("message");
  if (idEmploye == -1 || (idMessage == -1 && message.empty())) return Reponse(BORNE_PARAMETRE, type);
  // The size is counted in bytes and not in characters: in the UTF-8 of JSON an accented letter
  // takes two bytes, so 10 of them use up 20.
  if (message.size() > MESSAGE_COACH_LONGUEUR_MAX) return Reponse(BORNE_PARAMETRE, type);
  try {
    TOperation op(ModeTransaction::Ecriture);
    if (message.empty()) message = LireTexteMessageBorne(op.sql(), idMessage);
    // Still empty here means that idMessage led to no text. The method leaves without Valider and
    // nothing is recorded for the coach.
    if (message.empty()) return Reponse(BORNE_SANS_CONFIGURATION, type);
    EnregistrerMessageCoach(op.sql(), c.client.ID, idEmploye, message, c.iCodeCentre);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.EnvoyerMessageEmploye: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type);
}

// Counts the member's unread messages without naming a coach; NombreMessageParEmploye gives the
// count coach by coach.
std::optional<std::string> TBorneInteractive::MessageEmployeNonLu(int type, const ordered_json&) {
  const std::int64_t idClient = ClientConnecte().ID;
  if (idClient == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  std::int64_t nombre = 0;
  try {
    TOperation op(ModeTransaction::Lecture);
    nombre = CompterMessagesNonLus(op.sql(), idClient);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.MessageEmployeNonLu: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"nombre", nombre}});
}

// Gives the exchange between the member and one coach. Reading does not mark anything as read: the
// transaction is a reading one, and the screen must call MessageEmployeLecture for that. An absent
// number is passed on as 0, and NombreMessagesAffiches decides how many messages that means.
std::optional<std::string> TBorneInteractive::MessageEmployeListe(int type, const ordered_json& p) {
  const std::int64_t idClient = ClientConnecte().ID;
  if (idClient == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const ParametresCommande parametres(p);
  const std::int64_t idEmploye = parametres.Entier("idEmploye");
  if (idEmploye == -1) return Reponse(BORNE_PARAMETRE, type);
  const int nombre = NombreMessagesAffiches(parametres.Entier("nombre", 0));
  ordered_json messages = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const TEnr_MessageCoach& m : LireMessagesCoach(op.sql(), idClient, idEmploye, nombre)) {
      messages.push_back(MessageCoachJSON(m));
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.MessageEmployeListe: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"messages", messages}});
}

std::optional<std::string> TBorneInteractive::MessageEmployeLecture(int type, const ordered_json& p) {
  const std::int64_t idClient = ClientConnecte().ID;
  if (idClient == -1) return Reponse(BORNE_AUCUN_CLIENT, type);
  const std::string liste = ParametresCommande(p).TexteOuVide("idMessage");
  if (liste.empty()) return Reponse(BORNE_PARAMETRE, type);
  try {
    TOperation op(ModeTransaction::Ecriture);
    // All the ids share one transaction validated after the loop, so a failure on the third of
    // five skips Valider for the first two as well. The member's ID accompanies each id because
    // the ids themselves come from the request.
    for (const std::int64_t id : ListeIdentifiants(liste)) MarquerMessageLu(op.sql(), idClient, id);
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.MessageEmployeLecture: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type);
}

// Answers with bare numbers, one for each id and in the order ListeIdentifiants returns them. The
// caller matches them to coaches by position, so an entry must not be skipped, even when its count
// is 0.
std::optional<std::string> TBorneInteractive::NombreMessageParEmploye(int type, const ordered_json& p) {
  const std::int64_t idClient = ClientConnecte().ID;
  const std::string liste = ParametresCommande(p).TexteOuVide("idEmploye");
  if (liste.empty()) return Reponse(BORNE_PARAMETRE, type);
  ordered_json nombres = ordered_json::array();
  try {
    TOperation op(ModeTransaction::Lecture);
    for (const std::int64_t coach : ListeIdentifiants(liste)) {
      nombres.push_back(CompterMessagesNonLusCoach(op.sql(), idClient, coach));
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Borne.NombreMessageParEmploye: ") + e.what());
    return Reponse(BORNE_ERREUR_BASE, type);
  }
  return Reponse(BORNE_OK, type, {{"numberMessage", nombres}});
}

}  // namespace valdrix
