#include "db/sql_errors.hpp"

#include <soci/error.h>

#include <string_view>

namespace valdrix {

std::string MessageErreurSql(const std::exception& e) {
  const auto* erreur = dynamic_cast<const soci::soci_error*>(&e);
  if (!erreur) return e.what();
  std::string message = erreur->get_error_message();
  // "Value "<the value>" is too long (n bytes) to be stored in column of size m bytes"
  constexpr std::string_view DEBUT = "Value \"";
  constexpr std::string_view FIN = "\" is too long";
  if (message.rfind(DEBUT, 0) == 0) {
    const auto fin = message.rfind(FIN);
    if (fin != std::string::npos) message = "Value" + message.substr(fin + 1);
  }
  return message;
}

}  // namespace valdrix
