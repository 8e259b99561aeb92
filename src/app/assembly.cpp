#include "app/assembly.hpp"

#include "host/http_server.hpp"

namespace valdrix {

SousSystemes AssemblerSousSystemes(boost::asio::io_context& /*coeur*/,
                                   boost::asio::io_context& reseau) {
  SousSystemes s;
  // The applications register their session factories on http->Sessions() as they join.
  auto http = std::make_unique<TServeurHttp>(reseau);
  s.http = std::move(http);
  return s;
}

}  // namespace valdrix
