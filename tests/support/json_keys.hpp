#pragma once
// The member order of an answer, which the browser applications rely on as much as the values.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace valdrix::test {

// The keys of an answer, in their order.
inline std::vector<std::string> Cles(const nlohmann::ordered_json& j) {
  std::vector<std::string> cles;
  for (const auto& [cle, valeur] : j.items()) cles.push_back(cle);
  return cles;
}

}  // namespace valdrix::test
