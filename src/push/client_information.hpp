#pragma once
// The member logged in at a kiosk, and the members of the answers that show one.

#include "base/date_time.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace valdrix {

struct TEnr_InformationClient {
  std::int64_t ID = -1;  // -1: nobody is logged in
  std::string Nom;
  std::string Prenom;
  std::string Portable;
  std::string Email;
  bool Employe = false;  // the member is also an employee
  std::int32_t Taille = 0;  // height in cm, 0 when never measured
  std::int32_t Sexe = 0;    // CIV_SEXE of the member's civility
  DateHeure DateNaissance;
  std::int32_t Age = 0;  // whole years, 0 without a birth date
};

// "id", "nom", "prenom", "admin", "photo", "taille", "sexe", ["dateNaissance",] "age": what a
// log-in by code (with the birth date) and a card (without) tell the browser. `photo` is the
// picture's quoted path or null.
nlohmann::ordered_json MembresClient(const TEnr_InformationClient& client,
                                     const nlohmann::ordered_json& photo, bool avecDateNaissance);

}  // namespace valdrix
