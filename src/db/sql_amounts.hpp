#pragma once
// Amounts cross the SQL boundary as whole ten-thousandths (Montant::DixMilliemes) scaled in the
// statement, so that nothing is rounded through a floating type on the way in.

#include <string>

namespace valdrix {

// The SQL text of the amount bound as the BIGINT parameter `parametre`.
inline std::string ParametreMontant(const char* parametre) {
  return std::string("CAST(:") + parametre + " AS BIGINT) * 0.0001";
}

}  // namespace valdrix
