#pragma once
// A card presented at a club reader reaches the sessions of a live screen (kiosk, turnstile
// screen, planning TV): the data module's card path hands the command to the front's list of
// that application, which calls the session the command names (or every session when it names
// none), through the session's lock.

#include "base/log.hpp"
#include "db/card_events.hpp"
#include "http/session_lists.hpp"

#include <boost/asio/io_context.hpp>

#include <exception>
#include <memory>
#include <string>

namespace valdrix {

class TdmInterface;

// Calls `f(objet)` on the `TSession` object of every live session of `liste` that
// `sDestination` names (every one when it is empty), through the session's lock. A session's
// failure is logged as "<libelle> (<slot>): <message>" and never keeps the others from theirs.
template <class TSession, class F>
void DistribuerAuxSessions(ListeSessions& liste, const std::string& sDestination,
                           const std::string& libelle, F&& f) {
  liste.PourChaque([&](int slot, SessionTenue& session) {
    if (!EstDestinataire(session.IdSession(), sDestination)) return;
    try {
      session.Appeler([&](ISessionApplication& application) {
        if (auto* objet = dynamic_cast<TSession*>(&application)) f(*objet);
      });
    } catch (const std::exception& e) {
      EcrireFichierLog(libelle + " (" + std::to_string(slot) + "): " + e.what());
    }
  });
}

// `fabrique`, with `destinataires` registered with `dm` for as long as the factory lives: the
// delivery ends with the front's lists it reads, and leaves `dm` when it ends.
FabriqueSession FabriqueAvecDestinataires(FabriqueSession fabrique,
                                          std::unique_ptr<IDestinatairesCarte> destinataires,
                                          const std::shared_ptr<TdmInterface>& dm);

}  // namespace valdrix
