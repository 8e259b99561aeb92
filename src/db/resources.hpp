#pragma once
// Files built into the program (src/db/resources): the default member photo "user-avatar.png"
// and the empty-result document "no_data.pdf".

#include <string_view>

namespace valdrix {

// The bytes of a built-in file by name; empty when there is none.
std::string_view RessourceIntegree(std::string_view nom);

}  // namespace valdrix
