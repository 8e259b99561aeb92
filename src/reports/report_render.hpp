#pragma once
// Drawing laid-out reports into a PDF document with Cairo: one PDF page per laid-out page, at
// that page's own size in points (its pixels × 72 / its resolution), fonts embedded by Cairo.

#include "reports/report_layout.hpp"

#include <string>
#include <vector>

namespace valdrix {

// Lays out `etats` one after the other as one sequence of pages, numbered throughout, and
// writes the PDF to the open file `fd`. Without any page the document still holds one blank
// page of A4 size, the least a PDF file may hold. Throws std::runtime_error (a picture that does
// not decode, a write that fails, Cairo's own errors).
void RendrePDF(const std::vector<const TEtat*>& etats, const std::string& sTitre, int fd);

}  // namespace valdrix
