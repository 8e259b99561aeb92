#pragma once
// A small blocking HTTP(S) client for the server's few outgoing requests. Certificates are
// checked against the system's trust store.

#include <chrono>
#include <stdexcept>
#include <string>

namespace valdrix {

struct ErreurHttp : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// GET `url` ("http://host[:port]/path" or "https://..."); the body of a 2xx answer.
// Throws ErreurHttp with a readable message otherwise.
std::string HttpGet(const std::string& url, std::chrono::milliseconds delai);

bool EstHttps(const std::string& url);

}  // namespace valdrix
