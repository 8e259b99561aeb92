/*
 * Builds the kiosk's descriptor from the base one, adding the session factory and a route that
 * asks the session for the path of a file.
 */
#include "kiosk/kiosk_application.hpp"

#include "http/application_routes.hpp"
#include "http/session_lists.hpp"
#include "kiosk/kiosk_session.hpp"

namespace valdrix {

DescripteurApplication DescripteurBorne(FabriqueSession fabrique) {
  DescripteurApplication d = DescripteurDeBase(Application::Borne);
  d.fabrique = std::move(fabrique);
  // The kiosk list holds only the sessions its factory made.
  d.routes.push_back(RouteFichiersEtVideos([](SessionTenue& session, std::string_view fichier) {
    // The lookup runs under the session's lock, so it waits for a request already running in that
    // session.
    return session.Appeler([&](ISessionApplication& objet) {
      return static_cast<TBorneInteractive&>(objet).Video_RechercherChemin(std::string(fichier));
    });
  }));
  return d;
}

}  // namespace valdrix
