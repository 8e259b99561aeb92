// What a browser sends on the push port of a kiosk, instant-planning or planning-TV session: the
// opening handshake, then frames. Every session's push channel is the same websocket server, which
// reads each message under its limit and drops it; the server itself needs a listening socket, so
// the harness runs the same websocket stream, with the channel's limits, over an in-memory stream.

#include "push/push_channel.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const valdrix::LimitesWebSocket limites;
  boost::asio::io_context ioc;
  beast::test::stream navigateur(ioc);
  websocket::stream<beast::test::stream> ws(ioc);
  ws.next_layer().connect(navigateur);
  navigateur.write_some(boost::asio::buffer(data, size));
  // The browser has said all it says; the server's answers still reach it.
  ws.next_layer().close_remote();

  ws.read_message_max(limites.iTailleMessageRecuMax);
  beast::error_code ec;
  ws.accept(ec);
  if (ec) return 0;
  beast::flat_buffer tampon;
  for (int messages = 0; !ec; ++messages) {
    ws.read(tampon, ec);
    if (!ec && tampon.size() > limites.iTailleMessageRecuMax) std::abort();
    tampon.consume(tampon.size());
    if (messages > static_cast<int>(size)) std::abort();  // every message costs at least a byte
  }
  return 0;
}
