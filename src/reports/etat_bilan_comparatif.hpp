#pragma once
// The comparison of a member's assessments: one row per assessment by date, the girths and
// weight in one table, the energy and nutrients in another, with the change from the first to
// the last.

#include "reports/report_form.hpp"
#include "reports/report_forms_data.hpp"

namespace valdrix {

class TfrmEtat_BilanComparatif : public TFormulaireEtat {
 public:
  TfrmEtat_BilanComparatif();

 protected:
  void Lire(soci::session& sql, std::int64_t id) override;
  bool AUneLigne() const override { return !bilans_.empty(); }
  std::vector<TEtat> Preparer() override;

 private:
  std::vector<TEnr_Bilan> bilans_;
};

}  // namespace valdrix
