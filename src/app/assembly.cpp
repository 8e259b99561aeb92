#include "app/assembly.hpp"
#include "base/file_limit.hpp"

#include "db/data_module.hpp"
#include "db/kiosk_catalogue.hpp"
#include "db/parameters.hpp"
#include "db/password.hpp"
#include "fitness/inbody_link.hpp"
#include "http/http_server.hpp"
#include "kiosk/kiosk_application.hpp"
#include "kiosk/kiosk_language.hpp"
#include "kiosk/kiosk_session.hpp"
#include "planning/access_session.hpp"
#include "planning/planning_application.hpp"
#include "planning/tv_delivery.hpp"
#include "planning/tv_session.hpp"
#include "push/event_hub.hpp"
#include "webspace/web_application.hpp"

#include <algorithm>

namespace valdrix {

namespace {

// The front as the life cycle stops it: the measurements the kiosks started end with it, so
// none talks to its analyser or stores results while the server is stopped.
class FrontEtMesures final : public IServeurHttp {
 public:
  explicit FrontEtMesures(std::unique_ptr<IServeurHttp> front) : front_(std::move(front)) {}
  void Activer(int port) override { front_->Activer(port); }
  void Desactiver() override {
    front_->Desactiver();
    TestsInBody().ArreterTout();
  }
  bool EstActif() const override { return front_->EstActif(); }
  void LibererSessions() override { front_->LibererSessions(); }
  void PurgerSessionsInactives() override { front_->PurgerSessionsInactives(); }
  CompteSessions ActualiserSessions() override { return front_->ActualiserSessions(); }
  void AbonnerCompte(std::function<void(const CompteSessions&)> surCompte) override {
    front_->AbonnerCompte(std::move(surCompte));
  }

 private:
  std::unique_ptr<IServeurHttp> front_;
};

// As many idle browser connections as the descriptors allow once the database, the push
// channels (a kiosk browser each) and the files have theirs, up to a bound that keeps a flood
// from taking the whole memory.
LimitesHttp LimitesFront() {
  constexpr std::size_t RESERVE = 4096;
  constexpr std::size_t BORNE = 16000;
  const std::size_t descripteurs = ReleverLimiteDescripteurs();
  LimitesHttp limites;
  limites.iConnexionsMax = std::min(BORNE, descripteurs > 2 * RESERVE ? descripteurs - RESERVE : descripteurs / 2);
  return limites;
}

}  // namespace

SousSystemes AssemblerSousSystemes(const ContexteProgramme& contexte) {
  boost::asio::io_context& coeur = contexte.coeur;
  boost::asio::io_context& reseau = contexte.reseau;
  SousSystemes s;
  // Said once per start, before anything connects with the password it deciphers.
  SignalerCleDeveloppement();
  // The data module: "Brenk_Pooled", the main connection, the database watch and the card and
  // planning events; the start parameters run on it.
  auto dm = std::make_shared<TdmInterface>(coeur);
  // The card and event hub: the data module publishes its events there, the kiosk, turnstile and
  // planning TV sessions subscribe there as they are made; deliveries run on the workers.
  auto hub = std::make_shared<THubEvenements>(contexte.travail, LireChangementsPlanningTV);
  dm->DefinirPublication(hub);
  auto parametres = std::make_unique<TParametresBase>(dm);
  // The kiosks' pictures, sheets and videos, loaded once per start right after the parameters;
  // their language files are read again from that start on.
  parametres->DefinirCatalogue({[](soci::session& sql) {
                                  OublierTraductionsBorne();
                                  MiseEnCacheImageTep(sql);
                                },
                                ViderCatalogueBorne});
  s.parametres = std::move(parametres);
  s.evenements = EvenementsDe(dm);
  // Every browser application joins the front through its descriptor: its prefix, commands,
  // sessions and routes.
  auto http = std::make_unique<TServeurHttp>(reseau, contexte.travail, LimitesFront());
  TListesSessions& sessions = http->Sessions();
  // The members' web space, with the payment notification and the documents, and the contact form.
  // Both take log-ins by personal code: one count of failures for the two.
  const auto reglages = std::make_shared<const TReglagesServeurWeb>(LireReglagesServeurWeb());
  const auto protections = std::make_shared<TProtectionsConnexion>();
  sessions.Enregistrer(DescripteurServeurWeb(reglages, protections));
  sessions.Enregistrer(DescripteurFicheContact(reglages, protections));
  // The interactive kiosks, with the cards presented at the club's readers pushed to them.
  sessions.Enregistrer(DescripteurBorne(FabriqueBorne(reseau, hub)));
  // The screens beside the turnstiles, with the cards presented at their readers, and the
  // planning TV screens, with the reservations made or cancelled anywhere.
  sessions.Enregistrer(DescripteurPlanningAcces(FabriqueAcces(reseau, hub)));
  sessions.Enregistrer(DescripteurPlanningTV(FabriquePlanningTV(reseau, hub)));
  s.http = std::make_unique<FrontEtMesures>(std::move(http));
  return s;
}

}  // namespace valdrix
