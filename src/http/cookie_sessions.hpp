#pragma once
// The HTTP server's own cookie sessions: a few values kept per browser on the server side,
// found by the "IDHTTPSESSIONID" cookie, forgotten after ten minutes without use. Sessions are
// created only when a value is stored, and their number is bounded.

#include "http/http_message.hpp"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace valdrix {

class SessionsCookies {
 public:
  using Horloge = std::chrono::steady_clock;
  static constexpr const char* NOM_COOKIE = "IDHTTPSESSIONID";

  explicit SessionsCookies(std::chrono::milliseconds expiration = std::chrono::milliseconds(600000),
                           std::size_t maximum = 10000);

  // The value `nom` of the request's session; "" when there is none.
  std::string Valeur(const TRequeteHttp& requete, const std::string& nom);
  // Stores `valeur` under `nom` in the request's session unless it holds one already; a
  // request without a live session gets a new one and the answer sets its cookie.
  void DefinirSiAbsente(const TRequeteHttp& requete, TReponseHttp& reponse, const std::string& nom,
                        const std::string& valeur);
  std::size_t Nombre() const;

 private:
  struct Session {
    std::map<std::string, std::string> valeurs;
    Horloge::time_point dernierUsage;
  };
  static std::string IdDepuisRequete(const TRequeteHttp& requete);
  Session* Trouver(const std::string& id, Horloge::time_point maintenant);
  void Purger(Horloge::time_point maintenant);

  const std::chrono::milliseconds expiration_;
  const std::size_t maximum_;
  mutable std::mutex verrou_;
  std::unordered_map<std::string, Session> sessions_;
};

}  // namespace valdrix
