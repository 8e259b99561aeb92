#pragma once
// A suite on the demo club whose operations take their connections from "Brenk_Pooled", with
// one centre whose formats each test sets.

#include "support/database_fixture.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"

#include <soci/soci.h>

namespace valdrix::test {

class SuiteOperations : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
    TEnr_Centre centre;
    centre.CodeCentre = 1001;
    centre.Defaut_Mode = 40;
    ListeCentre().push_back(centre);
  }
  void TearDown() override {
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
    SuiteBase::TearDown();
  }
  TEnr_Centre& Centre() { return ListeCentre().front(); }

  // One value read by a connection of the test's own.
  template <class T>
  T Valeur(const std::string& requete) {
    auto sql = Base().Ouvrir();
    T valeur{};
    *sql << requete, soci::into(valeur);
    return valeur;
  }
};

}  // namespace valdrix::test
