#pragma once
// This machine's address as the requests of the club's devices compare it: worked out once per
// start of the interfaces rather than per request, since it asks the resolver and may list the
// network interfaces.

#include <string>

namespace valdrix {

// `AdresseIPLocale("")`, kept from its first call until `OublierAdresseIPLocale`.
std::string AdresseIPLocaleRetenue();
// Called at each start of the interfaces: a lease renewed in between is seen at the next start.
void OublierAdresseIPLocale();

}  // namespace valdrix
