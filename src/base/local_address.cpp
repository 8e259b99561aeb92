/*
 * Keeps this machine's address after the first lookup, under a mutex, until told to forget it;
 * threads arriving meanwhile wait and share the result.
 */
#include "base/local_address.hpp"

#include "base/system.hpp"

#include <mutex>
#include <optional>

namespace valdrix {

namespace {

std::mutex verrou;
std::optional<std::string> retenue;

}  // namespace

std::string AdresseIPLocaleRetenue() {
  const std::lock_guard garde(verrou);
  if (!retenue) retenue = AdresseIPLocale("");
  return *retenue;
}

void OublierAdresseIPLocale() {
  const std::lock_guard garde(verrou);
  retenue.reset();
}

}  // namespace valdrix
