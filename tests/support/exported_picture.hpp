#pragma once
// Checks of the URL paths under which the server exports database pictures: the prefix, a random
// part of 32 lower-case hexadecimal digits, the extension. Nothing of the id is in the name, so
// the path cannot be found from the id.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <string>

namespace valdrix::test {

inline ::testing::AssertionResult CheminImageAleatoire(const nlohmann::ordered_json& valeur,
                                                        const std::string& prefixe,
                                                        const std::string& extension = ".jpg") {
  if (!valeur.is_string()) return ::testing::AssertionFailure() << valeur.dump() << " is not a path";
  const std::string chemin = valeur.get<std::string>();
  const std::string attendu = "/" + prefixe + "[0-9a-f]{32}" + std::regex_replace(extension, std::regex(R"(\.)"), R"(\.)");
  if (std::regex_match(chemin, std::regex(attendu))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << chemin << " is not /" << prefixe << "<random>" << extension;
}

}  // namespace valdrix::test
