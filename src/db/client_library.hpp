#pragma once
// The Firebird client library of the process. A `libfbclient.so` in the program folder is
// preferred to the system's (a club may ship the client that matches its server); the choice
// is made at the first connection and holds for the life of the process, since a loaded client
// cannot be swapped under live connections. The SOCI backend is loaded on top of it, so SOCI
// and the event listener share one client.

#include <ibase.h>

#include <filesystem>
#include <string>

namespace Firebird {
class IMaster;
}
namespace soci {
class backend_factory;
}

namespace valdrix {

// The client file to load for a program folder: its `libfbclient.so` when present, else empty
// (the system's client).
std::filesystem::path ChoisirBibliothequeClient(const std::filesystem::path& dossierProgramme);

struct ClientFirebird {
  std::string sChemin;  // the file in use
  const soci::backend_factory* fabriqueSoci = nullptr;
  Firebird::IMaster* maitre = nullptr;
  // The event-buffer helpers of the client, as its own header declares them.
  decltype(&::isc_event_block) isc_event_block = nullptr;
  decltype(&::isc_event_counts) isc_event_counts = nullptr;
  decltype(&::isc_free) isc_free = nullptr;
};

// Loads the client chosen for the program folder and the SOCI Firebird backend on it, once.
// Throws std::runtime_error with the reason; a later call tries again.
const ClientFirebird& ChargerClientFirebird();

}  // namespace valdrix
