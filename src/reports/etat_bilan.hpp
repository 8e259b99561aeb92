#pragma once
// A coach's assessment of a member: girths, weight and energy beside their ideal values, how the
// daily intake divides into nutrients and meals, and the coach's notes.

#include "reports/report_form.hpp"
#include "reports/report_forms_data.hpp"

#include <optional>

namespace valdrix {

class TfrmEtat_Bilan : public TFormulaireEtat {
 public:
  TfrmEtat_Bilan();

 protected:
  void Lire(soci::session& sql, std::int64_t id) override;
  bool AUneLigne() const override { return bilan_.has_value(); }
  std::vector<TEtat> Preparer() override;

 private:
  std::optional<TEnr_Bilan> bilan_;
  std::string sCoach_;
};

}  // namespace valdrix
