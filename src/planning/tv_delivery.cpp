#include "planning/tv_delivery.hpp"

#include "db/data_module.hpp"
#include "db/transaction.hpp"
#include "host/log.hpp"
#include "planning/tv_notifications.hpp"
#include "planning/tv_session.hpp"

namespace valdrix {

namespace {

// Calls `f` on the planning TV object of `session`.
template <class F>
void SurEcran(SessionTenue& session, F&& f) {
  session.Appeler([&](ISessionApplication& application) {
    if (auto* ecran = dynamic_cast<TPlanningTV*>(&application)) f(*ecran);
  });
}

}  // namespace

void TDestinatairesPlanningTV::NotificationPlanningTV() {
  // With no screen the queue stays as it is.
  if (ecrans_.NombreOccupes() == 0) return;
  std::optional<std::int64_t> idMax;
  try {
    TOperation op(ModeTransaction::Lecture);
    idMax = DernierChangementTV(op.sql());
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationPlanning: ") + e.what());
    return;
  }
  if (!idMax) return;
  ecrans_.PourChaque([&](int slot, SessionTenue& session) {
    try {
      SurEcran(session, [&](TPlanningTV& ecran) { ecran.NotificationPlanning(*idMax); });
    } catch (const std::exception& e) {
      // One screen's failure never keeps the change from the others.
      EcrireFichierLog("NotificationPlanning (" + std::to_string(slot) + "): " + e.what());
    }
  });
  const auto premier = ecrans_.Obtenir(0);
  if (!premier) return;
  try {
    SurEcran(*premier, [&](TPlanningTV& ecran) { ecran.NotificationEffacement(*idMax); });
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("NotificationEffacement: ") + e.what());
  }
}

namespace {

// The delivery registered with the data module for as long as it lives.
class LienPlanningTV {
 public:
  LienPlanningTV(ListeSessions& ecrans, const std::shared_ptr<TdmInterface>& dm) : destinataires_(ecrans), dm_(dm) {
    dm->AjouterDestinataires(destinataires_);
  }
  ~LienPlanningTV() {
    if (auto dm = dm_.lock()) dm->RetirerDestinataires(destinataires_);
  }
  LienPlanningTV(const LienPlanningTV&) = delete;
  LienPlanningTV& operator=(const LienPlanningTV&) = delete;

 private:
  TDestinatairesPlanningTV destinataires_;
  std::weak_ptr<TdmInterface> dm_;
};

}  // namespace

FabriqueSession BrancherPlanningTV(TListesSessions& sessions, const std::shared_ptr<TdmInterface>& dm,
                                   boost::asio::io_context& reseau) {
  auto lien = std::make_shared<LienPlanningTV>(sessions.lstSessionPlanningTV(), dm);
  return [lien, fabrique = FabriquePlanningTV(reseau)](const ContexteSession& ctx) { return fabrique(ctx); };
}

}  // namespace valdrix
