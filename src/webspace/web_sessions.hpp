#pragma once
// How the front finds the web-space session of a request: by its identifier among the live
// sessions, else restored from the stored row of a session in which somebody had logged in,
// else a new one.

#include "http/session_lists.hpp"
#include "webspace/web_login.hpp"
#include "webspace/web_settings.hpp"

#include <memory>
#include <string>

namespace valdrix {

// The slot of the request's session in `liste` (never -1 unless the database and memory both
// fail). One lock is held by all web-space lookups for the whole search, the stored-session
// read included, so that two requests never make two objects of one session.
int GetIndiceSessionServeurWEB(ListeSessions& liste, const std::string& idSession,
                               const std::string& adresse,
                               const std::shared_ptr<const TReglagesServeurWeb>& reglages,
                               const std::shared_ptr<TProtectionsConnexion>& protections);

}  // namespace valdrix
