#pragma once
// Laying a report out into pages: the frame bands on every page, the flowing bands one after
// the other with page breaks, texts grown to their wrapped height.

#include "reports/report_layout.hpp"
#include "reports/report_text.hpp"

#include <vector>

namespace valdrix {

// One laid-out page: its format, and its items in page pixels (band tints as frameless boxes,
// first, so that the items of the band are drawn over them).
struct TPagePreparee {
  TFormatPage format;
  std::vector<TElement> lstElements;
};

// The pages of a report, at least one. A band taller than the room a page has is placed alone
// on its page and clipped there by the page's edge, rather than breaking pages forever.
std::vector<TPagePreparee> PreparerPages(const TEtat& etat, TCompositeurTexte& compositeur);

}  // namespace valdrix
