#include "app/assembly.hpp"

#include "db/data_module.hpp"
#include "db/parameters.hpp"
#include "http/http_server.hpp"
#include "kiosk/kiosk_delivery.hpp"
#include "planning/access_delivery.hpp"
#include "planning/tv_delivery.hpp"
#include "webspace/web_sessions.hpp"

namespace valdrix {

SousSystemes AssemblerSousSystemes(const ContexteProgramme& contexte) {
  boost::asio::io_context& coeur = contexte.coeur;
  boost::asio::io_context& reseau = contexte.reseau;
  SousSystemes s;
  // The data module: "Brenk_Pooled", the main connection, the database watch and the card and
  // planning events; the start parameters run on it. Holders of kiosk, instant-planning and
  // planning-TV sessions register with dm->AjouterDestinataires.
  auto dm = std::make_shared<TdmInterface>(coeur);
  s.parametres = std::make_unique<TParametresBase>(dm);
  s.evenements = EvenementsDe(dm);
  // The applications register their session factories on http->Sessions() as they join.
  auto http = std::make_unique<TServeurHttp>(reseau, contexte.travail);
  // The members' web space and the contact form.
  EnregistrerServeurWeb(http->Sessions());
  // The interactive kiosks, with the cards presented at the club's readers pushed to them.
  http->Sessions().DefinirFabrique(Application::Borne, BrancherBornes(http->Sessions(), dm, reseau));
  // The screens beside the turnstiles, with the cards presented at their readers, and the
  // planning TV screens, with the reservations made or cancelled anywhere.
  http->Sessions().DefinirFabrique(Application::Acces,
                                   BrancherPlanningAcces(http->Sessions(), dm, reseau));
  http->Sessions().DefinirFabrique(Application::Planning,
                                   BrancherPlanningTV(http->Sessions(), dm, reseau));
  s.http = std::move(http);
  return s;
}

}  // namespace valdrix
