#pragma once
// The demo club's database behind the pooled connections the fitness code takes, with the demo
// centre 1001 as the centre list's only entry, and the members the fitness tests act as.

#include "base/json_helpers.hpp"
#include "fitness/tep_functions.hpp"
#include "support/operations_fixture.hpp"

#include <soci/soci.h>

#include <optional>
#include <string>

namespace valdrix::test {

class SuiteFitness : public SuiteOperations {
 protected:
  // One number from the test's own connection.
  long long Compte(const std::string& requete) const {
    auto sql = Base().Ouvrir();
    long long n = -1;
    soci::indicator indicateur = soci::i_null;
    *sql << requete, soci::into(n, indicateur);
    FermerSession(std::move(sql));
    return indicateur == soci::i_null ? -1 : n;
  }
};

// Léa MARTIN at a kiosk or in her web space: a woman of 168 cm born on 12 April 1990.
inline TContexteTEP Lea() {
  TContexteTEP c;
  c.idClient = 1000;
  c.iSexe = 1;
  c.iTaille = 168;
  c.dtNaissance = *DateHeure::Composer({.annee = 1990, .mois = 4, .jour = 12});
  return c;
}

// Karim DUBOIS, coach, in the web space.
inline TContexteTEP Coach() {
  TContexteTEP c;
  c.idClient = 1001;
  c.iSexe = 0;
  c.bPersonnel = true;
  return c;
}

// The payload of an answer as the object its members make.
inline nlohmann::ordered_json Charge(const TEnr_ReponseFonction& r) {
  return ObjetDepuisMembres(r.sReponse).value_or(nlohmann::ordered_json("payload is not a member list"));
}

}  // namespace valdrix::test
