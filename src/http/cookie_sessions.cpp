/*
 * Keeps small name/value sets in memory and ties them to browsers through a random id sent in a
 * cookie. Reads and writes both extract the id from the request, then look it up in the shared
 * map, which also renews the session. Only the write path creates sessions, making room first when
 * the map is full. One mutex guards the map: the public methods take it, and the private helpers
 * that touch the map rely on it being held.
 */
#include "http/cookie_sessions.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace valdrix {

namespace {

// Sixteen random bytes become 32 uppercase hexadecimal digits, high half first: 0x4F gives "4F". A
// failing generator throws, so no predictable id is ever issued.
std::string NouvelId() {
  std::array<unsigned char, 16> octets{};
  if (RAND_bytes(octets.data(), static_cast<int>(octets.size())) != 1) {
    throw std::runtime_error("no random bytes for a cookie session");
  }
  static constexpr char HEXA[] = "0123456789ABCDEF";
  std::string id;
  for (const unsigned char o : octets) {
    id += HEXA[o >> 4];
    id += HEXA[o & 0xF];
  }
  return id;
}

}  // namespace

SessionsCookies::SessionsCookies(std::chrono::milliseconds expiration, std::size_t maximum)
    : expiration_(expiration), maximum_(maximum) {}

// Cuts the header at each ';' and drops leading spaces, so "a=1; IDHTTPSESSIONID=AB" gives "AB".
// The name is compared exactly and the first match wins; no match gives "", which Trouver treats
// as no session.
std::string SessionsCookies::IdDepuisRequete(const TRequeteHttp& requete) {
  std::string_view cookies = requete.Entete(http::field::cookie);
  while (!cookies.empty()) {
    const auto fin = cookies.find(';');
    std::string_view morceau = cookies.substr(0, fin);
    while (!morceau.empty() && morceau.front() == ' ') morceau.remove_prefix(1);
    const auto egal = morceau.find('=');
    if (egal != std::string_view::npos && morceau.substr(0, egal) == NOM_COOKIE) {
      return std::string(morceau.substr(egal + 1));
    }
    // Without this exit, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (fin == std::string_view::npos) break;
    cookies.remove_prefix(fin + 1);
  }
  return {};
}

// The returned pointer aims into sessions_, so it is usable only under the lock and until that
// session is erased. A session idle for exactly expiration_ is still live; beyond that it is
// erased here.
SessionsCookies::Session* SessionsCookies::Trouver(const std::string& id, Horloge::time_point maintenant) {
  if (id.empty()) return nullptr;
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return nullptr;
  if (maintenant - it->second.dernierUsage > expiration_) {
    sessions_.erase(it);
    return nullptr;
  }
  it->second.dernierUsage = maintenant;
  return &it->second;
}

void SessionsCookies::Purger(Horloge::time_point maintenant) {
  std::erase_if(sessions_, [&](const auto& s) { return maintenant - s.second.dernierUsage > expiration_; });
  if (sessions_.size() < maximum_) return;
  // Full of live sessions (browsers that never send their cookie back): the least recently used
  // tenth goes at once, so that the next tenth of new sessions costs no further pass.
  const std::size_t garder = maximum_ - std::max<std::size_t>(1, maximum_ / 10);
  std::vector<std::pair<Horloge::time_point, const std::string*>> parAge;
  parAge.reserve(sessions_.size());
  for (const auto& [id, session] : sessions_) parAge.emplace_back(session.dernierUsage, &id);
  const auto fin = parAge.begin() + static_cast<std::ptrdiff_t>(sessions_.size() - garder);
  // A partial sort is enough: everything before `fin` is at least as old as the rest.
  std::nth_element(parAge.begin(), fin, parAge.end());
  // The ids are copied so that erase never receives a reference to a key inside the element it
  // destroys.
  std::vector<std::string> parties;
  for (auto it = parAge.begin(); it != fin; ++it) parties.push_back(*it->second);
  for (const std::string& id : parties) sessions_.erase(id);
}

std::string SessionsCookies::Valeur(const TRequeteHttp& requete, const std::string& nom) {
  std::lock_guard verrou(verrou_);
  Session* s = Trouver(IdDepuisRequete(requete), Horloge::now());
  if (!s) return {};
  const auto it = s->valeurs.find(nom);
  return it == s->valeurs.end() ? std::string() : it->second;
}

void SessionsCookies::DefinirSiAbsente(const TRequeteHttp& requete, TReponseHttp& reponse,
                                       const std::string& nom, const std::string& valeur) {
  const auto maintenant = Horloge::now();
  std::lock_guard verrou(verrou_);
  Session* s = Trouver(IdDepuisRequete(requete), maintenant);
  if (!s) {
    if (sessions_.size() >= maximum_) Purger(maintenant);
    // Drawn before the map is touched: if it throws, no empty session is left behind.
    const std::string id = NouvelId();
    s = &sessions_[id];
    s->dernierUsage = maintenant;
    // insert, unlike set, leaves other Set-Cookie headers of the answer in place.
    reponse.message.insert(http::field::set_cookie,
                           std::string(NOM_COOKIE) + "=" + id + "; Path=/; HttpOnly");
  }
  s->valeurs.try_emplace(nom, valeur);
}

// Expired sessions count until a lookup or a purge removes them.
std::size_t SessionsCookies::Nombre() const {
  std::lock_guard verrou(verrou_);
  return sessions_.size();
}

}  // namespace valdrix
