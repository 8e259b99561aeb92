#pragma once
// The members' web space and the contact form as the front serves them: their descriptors, with
// the payment gateway's notification and the document downloads of the web space.

#include "http/application_descriptor.hpp"
#include "webspace/web_login.hpp"
#include "webspace/web_settings.hpp"

#include <memory>

namespace valdrix {

// Without `reglages`, the settings are read from the configuration file. The web space and the
// contact form both take log-ins: give them the same `protections` (without: their own).
DescripteurApplication DescripteurServeurWeb(std::shared_ptr<const TReglagesServeurWeb> reglages = nullptr,
                                             std::shared_ptr<TProtectionsConnexion> protections = nullptr);
// The contact form is the web space's session object, found by its identifier only and never
// restored.
DescripteurApplication DescripteurFicheContact(std::shared_ptr<const TReglagesServeurWeb> reglages = nullptr,
                                               std::shared_ptr<TProtectionsConnexion> protections = nullptr);

}  // namespace valdrix
