#pragma once
// The report form of each kind of document a member may print, and the name its file is given.
//
//   if (auto form = FormulaireDocument(req.Doc_Type)) ok = form->InitialiserFenetre(req);
//   fichier = PrefixeDocument(kind) + std::to_string(id) + ".pdf";

#include "reports/report_form.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace valdrix {

// A new form for the document kind (1 training sheet, 2 test, 3 test comparison, 4 assessment,
// 5 assessment comparison, 6 diet cure follow-up, 7 diet cure phase, 8 invoice, 102 certified
// invoice); nullptr for a kind without a form here (the caller answers that the
// document was not found).
std::unique_ptr<TFormulaireEtat> FormulaireDocument(std::int32_t iDocType);
// "test", "bilan_cmp"...: what a document's file name starts with; "" for an unknown kind.
std::string PrefixeDocument(std::int32_t iDocType);

}  // namespace valdrix
