/*
 * Serves a websocket port and passes text messages to the browsers connected to it. Each
 * activation builds one listening object, which turns accepted sockets into clients and lists them
 * by weak reference once their handshake succeeds. A client lives through the pending handlers
 * that hold it, and its destructor takes it off the list. It also shares ownership of its
 * listening object, which can therefore outlast the server. Sending and closing copy the live
 * clients under the list's lock, release it, then post the work to each client's strand.
 */
#include "push/push_channel.hpp"

#include "base/log.hpp"
#include "base/system.hpp"
#include "http/listener.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace valdrix {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// What every ending connection reports: a browser closing its page, a kiosk that lost the network.
bool ErreurAnodine(const error_code& ec) {
  return ec == asio::error::operation_aborted || ec == websocket::error::closed ||
         ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::broken_pipe || ec == asio::error::not_connected ||
         ec == beast::error::timeout;
}

void Echec(int port, const error_code& ec, const char* quoi) {
  if (ErreurAnodine(ec)) return;
  EcrireFichierLog("WebSocket " + std::to_string(port) + " " + quoi + ": " + ec.message());
}

class ClientWebSocket;

// One opening of the port: the listener and the clients it accepted. A deactivation ends it
// with all its clients; the next activation makes a new one.
struct Ecoute : std::enable_shared_from_this<Ecoute> {
  Ecoute(asio::io_context& r, const LimitesWebSocket& l) : reseau(r), limites(l) {}

  // The object must already be owned by a shared_ptr, or weak_from_this gives an empty reference.
  // `port` is set only on success and before Accepter starts, so clients read it without a lock.
  void Ouvrir(int numero) {
    if (numero < 1 || numero > 65535) {
      throw std::runtime_error("Port invalide: " + std::to_string(numero));
    }
    // Weak because this object owns the listener, which keeps the callback: a shared reference
    // would form a cycle.
    std::weak_ptr<Ecoute> faible = weak_from_this();
    tcp_ = std::make_shared<TEcouteTcp>(reseau, "WebSocket " + std::to_string(numero),
                                        [faible](tcp::socket socket) {
                                          if (auto self = faible.lock()) self->SurAccepte(std::move(socket));
                                        });
    try {
      tcp_->Ouvrir(numero);
    } catch (const EchecOuverturePort& e) {
      // Only a bind failure gets the prefix: for port 8080 the text then starts "Impossible de
      // lier le socket. Port 8080: ", and any other opening failure starts at "Port 8080: ".
      throw std::runtime_error((e.bLiaison ? std::string(MESSAGE_PORT_PRIS) + " " : std::string()) + "Port " +
                               std::to_string(numero) + ": " + e.what());
    }
    port = numero;
  }

  void Accepter() { tcp_->Demarrer(); }

  void SurAccepte(tcp::socket socket);

  bool Inscrire(ClientWebSocket* client, std::weak_ptr<ClientWebSocket> faible) {
    std::lock_guard verrouClients(verrou);
    // Fermer sets the flag under this same lock before it copies the list, so a client finishing
    // its handshake meanwhile is either in that copy or refused here.
    if (ferme) return false;
    clients.emplace(client, std::move(faible));
    derniereActivite = DateHeure::Maintenant();
    return true;
  }

  void Retirer(ClientWebSocket* client) {
    std::lock_guard verrouClients(verrou);
    // A client whose handshake failed was not listed: erase returns 0 and the activity time stays
    // as it was.
    if (clients.erase(client) > 0) derniereActivite = DateHeure::Maintenant();
  }

  ActivitePoussee Activite() const {
    std::lock_guard verrouClients(verrou);
    return {!clients.empty(), derniereActivite};
  }

  std::size_t Nombre() const {
    std::lock_guard verrouClients(verrou);
    return clients.size();
  }

  std::vector<std::shared_ptr<ClientWebSocket>> Vivants() const {
    // Declared before the lock so that it outlives it: dropping a client's last reference under
    // the mutex would run Retirer, which locks the same mutex again.
    std::vector<std::shared_ptr<ClientWebSocket>> vivants;
    std::lock_guard verrouClients(verrou);
    vivants.reserve(clients.size());
    for (const auto& [ptr, faible] : clients) {
      if (auto c = faible.lock()) vivants.push_back(std::move(c));
    }
    return vivants;
  }

  void Fermer();

  asio::io_context& reseau;
  const LimitesWebSocket limites;
  std::shared_ptr<TEcouteTcp> tcp_;
  int port = 0;

  mutable std::mutex verrou;  // guards clients, ferme and derniereActivite
  // The raw address serves only as a key: in the client's destructor its weak references have
  // expired, but `this` still finds the entry.
  std::unordered_map<ClientWebSocket*, std::weak_ptr<ClientWebSocket>> clients;
  bool ferme = false;
  DateHeure derniereActivite;
};

// One browser: the handshake, a read loop that keeps control frames flowing, and the queue of
// messages to send with one write in flight. Everything runs on the client's strand.
class ClientWebSocket : public std::enable_shared_from_this<ClientWebSocket> {
 public:
  ClientWebSocket(tcp::socket&& socket, std::shared_ptr<Ecoute> ecoute)
      : ws_(std::move(socket)), ecoute_(std::move(ecoute)) {}

  ~ClientWebSocket() { ecoute_->Retirer(this); }

  void Demarrer() {
    asio::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->Accepter(); });
  }

  // From any thread.
  void Envoyer(std::shared_ptr<const std::string> message) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)] {
      self->SurEnvoi(message);
    });
  }

  // From any thread: a closing handshake after the message being written, if any.
  void Fermer() {
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->FermerProprement(); });
  }

 private:
  const LimitesWebSocket& Limites() const { return ecoute_->limites; }

  void Accepter() {
    websocket::stream_base::timeout delais{};
    delais.handshake_timeout = Limites().delaiPoignee;
    delais.idle_timeout = Limites().delaiInactivite;
    delais.keep_alive_pings = true;
    ws_.set_option(delais);
    ws_.read_message_max(Limites().iTailleMessageRecuMax);
    ws_.async_accept([self = shared_from_this()](error_code ec) { self->SurPoignee(ec); });
  }

  void SurPoignee(error_code ec) {
    if (ec) {
      Echec(ecoute_->port, ec, "poignée de main");
      return Couper();
    }
    // The client is listed before ouvert_ is set, yet a message sent in between is not lost: it is
    // posted to this strand and runs after this handler returns.
    if (!ecoute_->Inscrire(this, weak_from_this())) return Couper();
    ouvert_ = true;
    Lire();
  }

  // A read stays pending although the content is unused, because Beast handles incoming pings,
  // pongs and close frames only while reading.
  void Lire() {
    ws_.async_read(tampon_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->SurLu(ec);
    });
  }

  void SurLu(error_code ec) {
    if (ec) {
      if (!ferme_) Echec(ecoute_->port, ec, "lecture");
      return Couper();
    }
    // Nothing a browser says here is for us.
    tampon_.consume(tampon_.size());
    Lire();
  }

  void SurEnvoi(const std::shared_ptr<const std::string>& message) {
    if (ferme_ || fermerApres_ || !ouvert_) return;
    // The count includes the message being written: with the default limit of 1000, one in flight
    // and 999 waiting, the next message cuts the client.
    if (file_.size() >= Limites().iMessagesEnAttenteMax) {
      EcrireFichierLog("WebSocket " + std::to_string(ecoute_->port) +
                       ": client coupé, il ne lit plus ses messages");
      return Couper();
    }
    file_.push_back(message);
    // A size of 1 means the queue was empty, so no write is running and one must be started;
    // otherwise SurEcrit goes on to the next message.
    if (file_.size() == 1) Ecrire();
  }

  void Ecrire() {
    ws_.text(true);
    ws_.async_write(asio::buffer(*file_.front()), [self = shared_from_this()](error_code ec, std::size_t) {
      self->SurEcrit(ec);
    });
  }

  void SurEcrit(error_code ec) {
    if (ec) {
      if (!ferme_) Echec(ecoute_->port, ec, "écriture");
      return Couper();
    }
    file_.pop_front();
    // FermerProprement kept only the front message and SurEnvoi has refused others since, so the
    // queue is now empty and this second call reaches the closing handshake.
    if (fermerApres_) return FermerProprement();
    if (!file_.empty()) Ecrire();
  }

  void FermerProprement() {
    if (ferme_) return;
    if (!ouvert_) return Couper();
    if (!file_.empty()) {
      // One write at a time: the close waits for the message on the wire; the rest is dropped.
      file_.erase(file_.begin() + 1, file_.end());
      fermerApres_ = true;
      return;
    }
    ferme_ = true;
    ws_.async_close(websocket::close_code::going_away,
                    [self = shared_from_this()](error_code) { self->Couper(); });
  }

  // The read, write and close handlers can each end here, so the is_open test lets later calls do
  // nothing more. Closing the socket completes the pending operations, and the client is destroyed
  // when the last handler releases it.
  void Couper() {
    ferme_ = true;
    file_.clear();
    auto& socket = beast::get_lowest_layer(ws_).socket();
    if (!socket.is_open()) return;
    error_code ignore;
    socket.shutdown(tcp::socket::shutdown_both, ignore);
    socket.close(ignore);
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<Ecoute> ecoute_;
  beast::flat_buffer tampon_;
  std::deque<std::shared_ptr<const std::string>> file_;
  bool ouvert_ = false;       // handshake done
  bool fermerApres_ = false;  // close once the write in flight is done
  bool ferme_ = false;
};

void Ecoute::SurAccepte(tcp::socket socket) {
  const std::string adresse = AdresseDistante(socket);
  if (!limites.reseauClub(adresse)) {
    // What the screens are told (members at the reader, their bookings) stays in the club.
    EcrireFichierLog("WebSocket " + std::to_string(port) + ": connexion refusée à " + adresse +
                     ", hors du réseau du club");
    error_code ignore;
    socket.close(ignore);
    return;
  }
  std::make_shared<ClientWebSocket>(std::move(socket), shared_from_this())->Demarrer();
}

void Ecoute::Fermer() {
  {
    std::lock_guard verrouClients(verrou);
    ferme = true;
  }
  const auto restants = Vivants();
  if (tcp_) tcp_->Fermer();
  for (auto& c : restants) c->Fermer();
}

}  // namespace

struct TServeurWebSocket::Etat {
  Etat(asio::io_context& r, LimitesWebSocket l) : reseau(r), limites(l) {}

  // Returns a copy of the pointer, so callers use the object without this lock and it stays valid
  // if Desactiver runs meanwhile.
  std::shared_ptr<Ecoute> Courante() const {
    std::lock_guard verrouEcoute(verrou);
    return ecoute;
  }

  asio::io_context& reseau;
  const LimitesWebSocket limites;
  mutable std::mutex verrou;  // guards ecoute
  std::shared_ptr<Ecoute> ecoute;
};

TServeurWebSocket::TServeurWebSocket(asio::io_context& reseau, LimitesWebSocket limites)
    : etat_(std::make_shared<Etat>(reseau, limites)) {}

TServeurWebSocket::~TServeurWebSocket() { Desactiver(); }

// The old port is closed first, so the same number can be opened again. The new object is
// published only once it is listening, so an exception leaves the server inactive.
void TServeurWebSocket::Activer(int port) {
  Desactiver();
  auto ecoute = std::make_shared<Ecoute>(etat_->reseau, etat_->limites);
  ecoute->Ouvrir(port);
  ecoute->Accepter();
  std::lock_guard verrouEcoute(etat_->verrou);
  etat_->ecoute = std::move(ecoute);
}

void TServeurWebSocket::Desactiver() {
  std::shared_ptr<Ecoute> ecoute;
  {
    std::lock_guard verrouEcoute(etat_->verrou);
    ecoute = std::move(etat_->ecoute);
    etat_->ecoute.reset();
  }
  // Done outside the lock, so Actif or Port do not wait for it. The clients' closing handshakes
  // are only posted here and finish later on their strands.
  if (ecoute) ecoute->Fermer();
}

bool TServeurWebSocket::Actif() const { return etat_->Courante() != nullptr; }

int TServeurWebSocket::Port() const {
  const auto ecoute = etat_->Courante();
  return ecoute ? ecoute->port : 0;
}

std::size_t TServeurWebSocket::NombreClients() const {
  const auto ecoute = etat_->Courante();
  return ecoute ? ecoute->Nombre() : 0;
}

ActivitePoussee TServeurWebSocket::Activite() const {
  const auto ecoute = etat_->Courante();
  return ecoute ? ecoute->Activite() : ActivitePoussee{};
}

std::size_t TServeurWebSocket::EnvoyerATous(std::string message) {
  const auto ecoute = etat_->Courante();
  if (!ecoute) return 0;
  const auto partage = std::make_shared<const std::string>(std::move(message));
  const auto clients = ecoute->Vivants();
  for (const auto& c : clients) c->Envoyer(partage);
  return clients.size();
}

// An active server is left as it is. `iPort` moves with each failure and both bounds are tried:
// from 9000 with a limit of 2, the attempts are 9000, 9001 and 9002, and a third failure gives 0.
// Numbers above 65535 fail in Activer and are logged like the others.
int OuvrirPortWebSocket(TServeurWebSocket& serveur, int iPort, int limite,
                        const std::function<void(const std::string& message)>& journaliser) {
  if (serveur.Actif()) return serveur.Port();
  if (iPort <= 0) return 0;
  const int premier = iPort;
  while (!serveur.Actif() && iPort <= premier + limite) {
    try {
      serveur.Activer(iPort);
    } catch (const std::exception& e) {
      if (journaliser) journaliser(e.what());
      ++iPort;
    }
  }
  return serveur.Actif() ? iPort : 0;
}

}  // namespace valdrix
