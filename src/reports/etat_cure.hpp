#pragma once
// A diet cure phase, as the member takes it home: the menus day by day and meal by meal with
// their nutrients, the phase's lists, and what may replace each food served. Three reports
// printed as one document.

#include "reports/report_form.hpp"
#include "reports/report_forms_data.hpp"

namespace valdrix {

class TfrmEtat_Cure : public TFormulaireEtat {
 public:
  TfrmEtat_Cure();

 protected:
  void Lire(soci::session& sql, std::int64_t id) override;
  bool AUneLigne() const override { return !menus_.empty(); }
  std::vector<TEtat> Preparer() override;

 private:
  TEtat EtatMenus(const std::vector<std::string>& lstEnTete) const;
  TEtat EtatListes(const std::vector<std::string>& lstEnTete) const;
  TEtat EtatEquivalences(const std::vector<std::string>& lstEnTete) const;

  std::vector<TEnr_MenuPhase> menus_;
  std::vector<TEnr_ListePhase> listes_;
  std::vector<TEnr_EquivalenceAliment> equivalences_;
};

}  // namespace valdrix
