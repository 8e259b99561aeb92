#pragma once
// What a function shared by several applications answers: an error code and the payload as
// JSON members without braces, which each application wraps in its own envelope under its own
// answer type.

#include <string>

namespace valdrix {

struct TEnr_ReponseFonction {
  int idErreur = 0;
  std::string sReponse;
};

}  // namespace valdrix
