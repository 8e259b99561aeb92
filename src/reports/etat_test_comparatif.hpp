#pragma once
// The comparison of a member's fitness tests: the tests by date, then each parameter's values
// side by side, one column per test.

#include "reports/report_form.hpp"
#include "reports/report_forms_data.hpp"

#include <map>

namespace valdrix {

class TfrmEtat_TestComparatif : public TFormulaireEtat {
 public:
  TfrmEtat_TestComparatif();

 protected:
  void Lire(soci::session& sql, std::int64_t id) override;
  bool AUneLigne() const override { return !tests_.empty(); }
  std::vector<TEtat> Preparer() override;

 private:
  std::vector<TEnr_EnteteTest> tests_;
  std::map<std::int64_t, std::string> coachs_;  // by employee
  std::vector<TEnr_MesureTest> mesures_;
};

}  // namespace valdrix
