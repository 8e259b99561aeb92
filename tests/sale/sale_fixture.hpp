#pragma once
// A suite on the demo club whose sale engine takes its connections from "Brenk_Pooled", with
// the demo's two centres: 1001 (position 0, which does not sell the towel of the pack) and 1002.

#include "support/database_fixture.hpp"
#include "base/date_time.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "sale/sale_engine.hpp"

#include <soci/soci.h>

#include <string>

namespace valdrix::test {

inline Montant M(std::int64_t dixMilliemes) { return Montant::DepuisDixMilliemes(dixMilliemes); }

inline DateHeure Date(int annee, int mois, int jour) {
  return *DateHeure::Composer({annee, mois, jour, 0, 0, 0, 0});
}

inline DateHeure Aujourdhui() { return DateHeure::Maintenant().Jour(); }

class SuiteVente : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
    for (const std::int32_t code : {1001, 1002}) {
      TEnr_Centre centre;
      centre.CodeCentre = code;
      centre.Defaut_Mode = 40;
      centre.Defaut_Mode_Libelle = "Carte bancaire";
      centre.Defaut_Devise = "EUR";
      centre.Defaut_TVA = 42;
      centre.Defaut_Categorie = 43;
      centre.CON_Format = code == 1001 ? "CV#" : "RV#";
      centre.CON_Taille = 8;
      ListeCentre().push_back(centre);
    }
  }
  void TearDown() override {
    if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
    SuiteBase::TearDown();
  }

  // A sale of the demo centre 1001 prepared for `idClient`.
  TVenteAcces Vente(std::int64_t idClient, bool bInternet, int indiceCentre = 0) {
    TVenteAcces vente = TVenteAcces::CreateWithParam(ListeCentre()[0].CodeCentre, indiceCentre, 10);
    vente.Acces_Preparer(bInternet);
    vente.maVente.idCLI = idClient;
    vente.maVente.sNom = "MARTIN";
    vente.maVente.sPrenom = "Léa";
    return vente;
  }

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
