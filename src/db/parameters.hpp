#pragma once
// The start parameters: which centre and station of the club database this machine is, which
// row of VALDRIX configures this server, the working folder, the centres with their settings
// and sale defaults, and the devices of the station. Run at each start of the interfaces, on
// the core thread, on the data module's main connection.

#include "db/data_module.hpp"
#include "host/interfaces.hpp"

#include <soci/session.h>

#include <functional>
#include <memory>
#include <string>

namespace valdrix {

// How this machine is named and addressed (the station and server rows are found by them).
struct IdentiteMachine {
  std::function<std::string()> NomOrdinateur;
  std::function<std::string()> AdresseIPLocale;
};
IdentiteMachine IdentiteSysteme();

// The kiosk catalogue cache, filled right after the parameters on the main connection and
// emptied when the interfaces stop. Either may be left empty.
struct CatalogueKiosque {
  std::function<void(soci::session& dbBrenk)> MiseEnCacheImageTep;
  std::function<void()> Vider;
};

// The start failure reasons the console shows after "Impossible d'ouvrir la base de données.".
extern const char* const RAISON_AUCUN_ETABLISSEMENT;
extern const char* const RAISON_AUCUNE_STATION;
extern const char* const RAISON_AUCUNE_CONFIGURATION;
extern const char* const RAISON_LISTE_ETABLISSEMENTS;

class TParametresBase final : public IParametres {
 public:
  explicit TParametresBase(std::shared_ptr<TdmInterface> dm, IdentiteMachine machine = IdentiteSysteme());

  // Fills ConfigInterface's database part, ListeCentre and ListeMateriel.
  ResultatParametres InitialiserParametre() override;
  void ViderListes() override;

  bool ChargerListeCentre();
  bool ChargerConfigurationMaterielle();

  void DefinirCatalogue(CatalogueKiosque catalogue) { catalogue_ = std::move(catalogue); }

 private:
  bool TrouverStation(soci::session& sql);
  bool LireConfigurationServeur(soci::session& sql);
  bool ChargerValeursParDefaut(soci::session& sql);
  void ViderPlanningTV(soci::session& sql);

  std::shared_ptr<TdmInterface> dm_;
  IdentiteMachine machine_;
  CatalogueKiosque catalogue_;
};

}  // namespace valdrix
