/*
 * Assembles the descriptors through which the front creates, finds and calls the sessions of the
 * web space and the contact form. Both start from a base descriptor and add their own functions.
 * These functions capture the settings and log-in protections by shared pointer, so both objects
 * live as long as a descriptor uses them. The web space plugs in its own session lookup and two
 * routes, while the contact form supplies a factory.
 */
#include "webspace/web_application.hpp"

#include "http/application_routes.hpp"
#include "http/session_lists.hpp"
#include "webspace/paybox_notification.hpp"
#include "webspace/web_server.hpp"
#include "webspace/web_sessions.hpp"

namespace valdrix {

namespace {

std::shared_ptr<const TReglagesServeurWeb> Reglages(std::shared_ptr<const TReglagesServeurWeb> reglages) {
  return reglages ? std::move(reglages) : std::make_shared<const TReglagesServeurWeb>(LireReglagesServeurWeb());
}

std::shared_ptr<TProtectionsConnexion> Protections(std::shared_ptr<TProtectionsConnexion> protections) {
  return protections ? std::move(protections) : std::make_shared<TProtectionsConnexion>();
}

// The web space's list holds only the sessions its lookup made.
TServeurWeb& Web(ISessionApplication& objet) { return static_cast<TServeurWeb&>(objet); }

}  // namespace

DescripteurApplication DescripteurServeurWeb(std::shared_ptr<const TReglagesServeurWeb> reglages,
                                             std::shared_ptr<TProtectionsConnexion> protections) {
  reglages = Reglages(std::move(reglages));
  protections = Protections(std::move(protections));
  DescripteurApplication d = DescripteurDeBase(Application::ServeurWeb);
  // The lookup also receives the settings and protections, which it needs for the sessions it
  // makes itself.
  d.recherchePropre = [reglages, protections](ListeSessions& liste, const std::string& idSession,
                                              const std::string& adresse) {
    return GetIndiceSessionServeurWEB(liste, idSession, adresse, reglages, protections);
  };
  // The gateway's notification is recorded from the database, whatever became of the session
  // that sent the buyer; a session where that buyer is logged in learns that the buyer is now
  // a member.
  d.routes.push_back(RouteNotification("/paybox.html", "Paybox", [reglages](const std::string& texte, ListeSessions& sessions) {
    const TIssueNotification issue = TraiterValidationCommande(texte, *reglages);
    if (issue.bDevenuMembre) {
      // The notification carries no session, so every one held is told and is given the buyer's
      // identifier to compare with its own person.
      sessions.PourChaque([&](int, SessionTenue& session) {
        session.Appeler([&](ISessionApplication& objet) { Web(objet).ClientDevenuMembre(issue.idClient); });
      });
    }
    // The answer depends on the recording alone, not on whether a session was told.
    return issue.bEnregistree;
  }));
  d.routes.push_back(RouteDocument("documentServeurWeb", [](SessionTenue& session, const std::string& document,
                                                            const TRequeteHttp& requete, TReponseHttp& reponse) {
    session.Appeler([&](ISessionApplication& objet) { Web(objet).ImprimerDocument(document, requete, reponse); });
  }));
  return d;
}

DescripteurApplication DescripteurFicheContact(std::shared_ptr<const TReglagesServeurWeb> reglages,
                                               std::shared_ptr<TProtectionsConnexion> protections) {
  reglages = Reglages(std::move(reglages));
  protections = Protections(std::move(protections));
  DescripteurApplication d = DescripteurDeBase(Application::Abonnement);
  d.iSessionsSansMembreMax = reglages->iSessionsSansMembreMax;
  d.fabrique = [reglages, protections](const ContexteSession& ctx) {
    auto web = std::make_shared<TServeurWeb>(reglages, protections);
    // The session keeps its slot number in the list, and the flag below marks it as a contact
    // form, since both applications use the same class.
    web->SessionActive.iIndiceServeurWeb = ctx.iSlot;
    web->bFicheContact = true;
    // Copied before the move: the braces are evaluated from left to right, so `web` may already be
    // empty when the second member is read.
    const std::string id = web->SessionActive.ID;
    return SessionCreee{std::move(web), id};
  };
  return d;
}

}  // namespace valdrix
