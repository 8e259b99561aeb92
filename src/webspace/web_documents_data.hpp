#pragma once
// What registering a document reads of the club database.

#include <cstdint>

namespace valdrix {

// The kind an invoice prints as: the certified invoice (102) when it comes from a till ticket
// (FAC_IDTICK > 0) and is certified (FAC_NF525 -1), else the invoice (8). A database error is
// logged ("TServeurWeb.AjouterDocument: ...") and gives 8.
std::int32_t TypeFactureImprimee(std::int64_t idFacture);

}  // namespace valdrix
