#include "app/assembly.hpp"

namespace valdrix {

SousSystemes AssemblerSousSystemes(boost::asio::io_context& /*coeur*/,
                                   boost::asio::io_context& /*reseau*/) {
  SousSystemes s;
  return s;
}

}  // namespace valdrix
