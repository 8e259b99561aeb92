#include "db/client_library.hpp"

#include "base/paths.hpp"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace valdrix {
namespace {

// The system's client, by its library name.
constexpr const char* CLIENT_SYSTEME = "libfbclient.so.2";

std::string ErreurDl(const std::string& quoi) {
  const char* e = ::dlerror();
  return quoi + ": " + (e ? e : "erreur inconnue");
}

template <class F>
F Symbole(void* bibliotheque, const char* nom) {
  void* s = ::dlsym(bibliotheque, nom);
  if (!s) throw std::runtime_error(ErreurDl(std::string("symbole ") + nom));
  return reinterpret_cast<F>(s);
}

std::string CheminDe(void* symbole, const std::string& defaut) {
  Dl_info info{};
  if (symbole && ::dladdr(symbole, &info) != 0 && info.dli_fname) return info.dli_fname;
  return defaut;
}

ClientFirebird Charger() {
  const std::filesystem::path choisi = ChoisirBibliothequeClient(DossierProgramme());
  // Another part of the process may have loaded the system's client already; a second copy of
  // the client beside it would split its state, so the loaded one is kept.
  void* bibliotheque = ::dlopen(CLIENT_SYSTEME, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
  std::string nom = CLIENT_SYSTEME;
  if (!bibliotheque) {
    if (!choisi.empty()) nom = choisi.string();
    // Global, so that the SOCI backend loaded next binds to this very client.
    bibliotheque = ::dlopen(nom.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!bibliotheque) throw std::runtime_error(ErreurDl("bibliothèque cliente Firebird " + nom));
  }

  ClientFirebird c;
  using Maitre = Firebird::IMaster* (*)();
  const auto maitre = Symbole<Maitre>(bibliotheque, "fb_get_master_interface");
  c.maitre = maitre();
  c.isc_event_block = Symbole<decltype(c.isc_event_block)>(bibliotheque, "isc_event_block");
  c.isc_event_counts = Symbole<decltype(c.isc_event_counts)>(bibliotheque, "isc_event_counts");
  c.isc_free = Symbole<decltype(c.isc_free)>(bibliotheque, "isc_free");
  c.sChemin = CheminDe(reinterpret_cast<void*>(maitre), nom);

  // SOCI's own backend file, opened after the client so that it binds to it.
  void* backend = ::dlopen(VALDRIX_SOCI_FIREBIRD, RTLD_NOW | RTLD_GLOBAL);
  if (!backend) throw std::runtime_error(ErreurDl(std::string("SOCI Firebird ") + VALDRIX_SOCI_FIREBIRD));
  using Fabrique = const soci::backend_factory* (*)();
  c.fabriqueSoci = Symbole<Fabrique>(backend, "factory_firebird")();
  return c;
}

}  // namespace

std::filesystem::path ChoisirBibliothequeClient(const std::filesystem::path& dossierProgramme) {
  std::error_code ec;
  const auto propre = dossierProgramme / "libfbclient.so";
  if (std::filesystem::is_regular_file(propre, ec)) return propre;
  return {};
}

const ClientFirebird& ChargerClientFirebird() {
  static std::mutex verrou;
  static std::unique_ptr<ClientFirebird> client;
  std::lock_guard lock(verrou);
  if (!client) client = std::make_unique<ClientFirebird>(Charger());
  return *client;
}

}  // namespace valdrix
