#pragma once
// The web configuration of the server's centre: the SERVEUR_WEB row chosen by the machine's
// address or name (else the centre's first), its logo, the online card payment mode, the pages
// of the web space, and the two configuration answers the browser application starts with.

#include "webspace/web_types.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace valdrix {

// Fills `centre` and `pages` from the database; true when a web configuration row was found
// (else `centre.idServeurWEB` stays -1). Errors are logged, never thrown.
bool LireConfigurationServeurWeb(TEnr_CentreServeurweb& centre, TPagesServeurWeb& pages);

// The "configuration" member of 20013: pages 1..17 but 8, 9 and 10, each with `active`, its
// ten options, `publicite` and `connecte`. Staff pages are active for employees only, the
// dashboards for those holding right "114".
nlohmann::ordered_json ConfigurationPages(const TPagesServeurWeb& pages, const TEnr_Client& client);

// The payload of 21010 for the centre at `iIndiceCentre`; nullopt when the opening hours could
// not be read (logged). `documentCondition` registers the terms of sale as a document of the
// session and gives its name; it is called only when they are a file that exists.
std::optional<nlohmann::ordered_json> ConfigurationApplication(
    const TEnr_CentreServeurweb& centre, int iIndiceCentre,
    const std::function<std::string()>& documentCondition);

}  // namespace valdrix
