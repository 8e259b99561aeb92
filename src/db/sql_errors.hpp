#pragma once
// The text of a database error as the error log may keep it. SOCI repeats the statement with
// every bound value in its messages, and a refused value in full: personal data, codes, tokens
// and message bodies have no place in the log.

#include <exception>
#include <string>

namespace valdrix {

// The database's own message without the values it was given; other errors' what().
std::string MessageErreurSql(const std::exception& e);

}  // namespace valdrix
