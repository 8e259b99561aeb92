#pragma once
// The member's history lists of the web space: fitness tests (20015) and assessments (20014),
// each with the document name of its PDF and, from two on, of their comparison.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

TResultatWeb ListerTest(TServeurWeb& web, const ParametresWeb& p);
TResultatWeb ListerBilan(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
