/*
 * Turns the session identifier of a request into a slot of the live list. The list is searched
 * first, then the stored rows through Restaurer, and failing both a new session is made and
 * placed. The whole path runs under one lock, and the slot is written back into the session
 * because its documents are registered under it.
 */
#include "webspace/web_sessions.hpp"

#include "base/log.hpp"
#include "db/sql_errors.hpp"
#include "webspace/web_server.hpp"
#include "webspace/web_session_store.hpp"

#include <mutex>

namespace valdrix {
namespace {

// A static local is created on first use, and C++ guarantees that this happens once even when
// several threads arrive together.
std::mutex& VerrouRecherche() {
  static std::mutex verrou;
  return verrou;
}

// A session of the stored row of `idSession`, its member loaded; null when there is no row.
std::shared_ptr<TServeurWeb> Restaurer(const std::string& idSession,
                                       const std::shared_ptr<const TReglagesServeurWeb>& reglages,
                                       const std::shared_ptr<TProtectionsConnexion>& protections) {
  try {
    const auto stockee = LireSessionStockee(idSession);
    if (!stockee) return nullptr;
    auto web = std::make_shared<TServeurWeb>(reglages, protections);
    // The constructor drew a new identifier; the browser's own must replace it, along with the
    // row's values, before ValiderSession, which compares the identifier and loads the member from
    // idClient.
    web->SessionActive.ID = idSession;
    web->SessionActive.idBase = stockee->idBase;
    web->SessionActive.idClient = stockee->idClient;
    web->SessionActive.idEmploye = stockee->idEmploye;
    // If loading the member fails, the session is still returned with its identifiers, so a later
    // check can load it.
    web->ValiderSession(nullptr, idSession);
    return web;
  } catch (const std::exception& e) {
    EcrireFichierLog("GetIndiceSessionServeurWEB: " + MessageErreurSql(e));
    // A database error looks like a missing row to the caller, which then opens a new session.
    return nullptr;
  }
}

}  // namespace

int GetIndiceSessionServeurWEB(ListeSessions& liste, const std::string& idSession,
                               const std::string& adresse,
                               const std::shared_ptr<const TReglagesServeurWeb>& reglages,
                               const std::shared_ptr<TProtectionsConnexion>& protections) {
  // Of two requests with the same stored identifier, the second waits here and then finds the slot
  // filled by the first.
  std::lock_guard verrou(VerrouRecherche());
  if (!idSession.empty()) {
    const int slot = liste.Chercher(idSession);
    if (slot >= 0) return slot;
  }
  // Room is made only when a session is about to be added, never for one found live.
  liste.Alleger(reglages->iSessionsSansMembreMax, "Serveur WEB");
  std::shared_ptr<TServeurWeb> web = idSession.empty() ? nullptr : Restaurer(idSession, reglages, protections);
  const bool restauree = web != nullptr;
  if (!web) {
    try {
      web = std::make_shared<TServeurWeb>(reglages, protections);
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("GetIndiceSessionServeurWEB: ") + e.what());
      return -1;
    }
  }
  // For an identifier neither live nor stored this is the newly drawn one; the text sent by the
  // browser is not adopted.
  const std::string id = web->SessionActive.ID;
  // A restored session takes a new slot at the end; a new one the first free slot.
  const int slot = restauree ? liste.Ajouter({web, id}) : liste.Placer({web, id});
  if (slot < 0) return slot;
  if (const auto tenue = liste.Obtenir(slot)) {
    // The session is already in the list and other requests can reach it, so the slot is written
    // through Appeler rather than directly.
    tenue->Appeler([&](ISessionApplication&) { web->SessionActive.iIndiceServeurWeb = slot; });
  }
  Log("Serveur WEB (" + std::to_string(slot) + ") - IP: " + adresse + " - Session: " + id);
  return slot;
}

}  // namespace valdrix
