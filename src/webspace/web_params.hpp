#pragma once
// The members of a web-space command as its handlers read them: by key, as the text of the
// JSON value (a number may come as a number or as a string), trimmed unless asked otherwise.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace valdrix {

// A member that is there but cannot be read as what the command needs.
class ParametreIllisible : public std::runtime_error {
 public:
  explicit ParametreIllisible(const std::string& cle);
};

class ParametresWeb {
 public:
  explicit ParametresWeb(const nlohmann::ordered_json& json) : json_(json) {}

  // Present with a value other than null.
  bool Present(const std::string& cle) const;
  // The text of the member; nullopt when absent or null. An object or an array is not a text:
  // ParametreIllisible.
  std::optional<std::string> Texte(const std::string& cle, bool bRogner = true) const;
  // The text, "" when absent.
  std::string TexteOuVide(const std::string& cle, bool bRogner = true) const;
  // A whole number; `defaut` when absent or not a number.
  std::int64_t Entier(const std::string& cle, std::int64_t defaut = -1) const;
  // A whole number; nullopt when absent, ParametreIllisible when it is not one.
  std::optional<std::int64_t> EntierStrict(const std::string& cle) const;

  const nlohmann::ordered_json& Json() const { return json_; }

 private:
  const nlohmann::ordered_json& json_;
};

}  // namespace valdrix
