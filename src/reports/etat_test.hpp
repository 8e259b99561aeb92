#pragma once
// The fitness test document: the member, the test's date, coach and level, and every measure of
// the test beside its normal range.

#include "reports/report_form.hpp"
#include "reports/report_forms_data.hpp"

#include <optional>

namespace valdrix {

class TfrmEtat_Test : public TFormulaireEtat {
 public:
  TfrmEtat_Test();

 protected:
  void Lire(soci::session& sql, std::int64_t id) override;
  bool AUneLigne() const override { return test_.has_value(); }
  std::vector<TEtat> Preparer() override;

 private:
  std::optional<TEnr_EnteteTest> test_;
  std::string sCoach_;
  std::vector<TEnr_MesureTest> mesures_;
};

}  // namespace valdrix
