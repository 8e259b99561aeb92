#pragma once
// The output routines of the report forms: a prepared report (or several printed as one) to a
// PDF file, or to a printer. A server has no printer: the printing routines answer false and
// say so in the error log.
//
// The PDF is written under a temporary name in the target's folder and renamed over the target
// once whole, so a failed rendering keeps the previous file and two renderings of one target at
// the same time leave one of them whole.

#include "reports/report_layout.hpp"

#include <cstdint>
#include <string>

namespace valdrix {

// True when the file was written. False at once, without a log line, for no report or no path;
// false with "ImprimerPDF_Etat: <message>" in the error log when rendering or writing fails.
bool ImprimerPDF_Etat(const TEtat* etat, const std::string& sFichier);
// The same for reports printed one after the other (log prefix "ImprimerPDF_EtatComposite: ").
// A composite without any report still writes a document: one blank A4 page.
bool ImprimerPDF_EtatComposite(const TEtatComposite* composite, const std::string& sFichier);

// False: "ImprimerDirect_Etat: unsupported" (composite: "ImprimerDirect_EtatComposite: ...") in
// the error log; false without a log line for no report.
bool ImprimerDirect_Etat(const TEtat* etat, std::int32_t iExemplaire);
bool ImprimerDirect_EtatComposite(const TEtatComposite* composite, std::int32_t iExemplaire);

}  // namespace valdrix
