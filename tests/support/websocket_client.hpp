#pragma once
// A browser's side of a push channel, for the tests: a Beast websocket client on a thread of its
// own that keeps every text message the server sends, and can send garbage back.

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace valdrix::test {

class ClientWS {
 public:
  // Connects to ws://127.0.0.1:<port>/ from `source` (any loopback address) and completes the
  // handshake; throws when it cannot.
  explicit ClientWS(int port, bool lire = true, const std::string& source = "127.0.0.1") : ws_(ioc_) {
    namespace asio = boost::asio;
    using tcp = asio::ip::tcp;
    auto& socket = boost::beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    socket.bind(tcp::endpoint(asio::ip::make_address(source), 0));
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
    if (lire) Lire();
    thread_ = std::thread([this] { ioc_.run(); });
  }

  ~ClientWS() {
    boost::asio::post(ioc_, [this] {
      boost::system::error_code ignore;
      boost::beast::get_lowest_layer(ws_).socket().close(ignore);
    });
    garde_.reset();
    thread_.join();
  }

  ClientWS(const ClientWS&) = delete;
  ClientWS& operator=(const ClientWS&) = delete;

  // The next message, waiting up to `delai`.
  std::optional<std::string> Message(std::chrono::milliseconds delai = std::chrono::seconds(10)) {
    std::unique_lock verrou(verrou_);
    if (!cv_.wait_for(verrou, delai, [this] { return !messages_.empty(); })) return std::nullopt;
    std::string m = std::move(messages_.front());
    messages_.pop_front();
    return m;
  }

  // Whether the server ended the connection within `delai`.
  bool Ferme(std::chrono::milliseconds delai = std::chrono::seconds(10)) {
    std::unique_lock verrou(verrou_);
    return cv_.wait_for(verrou, delai, [this] { return ferme_; });
  }

  // Sends a frame (text, or binary bytes when `texte` is false); false when it failed.
  bool Envoyer(std::string octets, bool texte = true) {
    std::promise<bool> fait;
    auto resultat = fait.get_future();
    boost::asio::post(ioc_, [&, octets = std::move(octets)] {
      boost::system::error_code ec;
      ws_.text(texte);
      ws_.write(boost::asio::buffer(octets), ec);
      fait.set_value(!ec);
    });
    return resultat.get();
  }

 private:
  void Lire() {
    ws_.async_read(tampon_, [this](boost::system::error_code ec, std::size_t) {
      std::lock_guard verrou(verrou_);
      if (ec) {
        ferme_ = true;
        cv_.notify_all();
        return;
      }
      messages_.push_back(boost::beast::buffers_to_string(tampon_.data()));
      tampon_.consume(tampon_.size());
      cv_.notify_all();
      Lire();
    });
  }

  boost::asio::io_context ioc_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_{ioc_.get_executor()};
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer tampon_;
  std::thread thread_;
  std::mutex verrou_;
  std::condition_variable cv_;
  std::deque<std::string> messages_;
  bool ferme_ = false;
};

}  // namespace valdrix::test
