#include "http/http_server.hpp"

#include "base/worker_pool.hpp"

#include "base/log.hpp"
#include "http/bundles.hpp"
#include "http/cookie_sessions.hpp"
#include "http/http_answers.hpp"
#include "http/http_front.hpp"
#include "http/listener.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace valdrix {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

using Connexion = TServeurHttp::Connexion;

struct TServeurHttp::Etat {
  Etat(asio::io_context& r, PoolTravail* travail, LimitesHttp l)
      : reseau(r),
        limites(l),
        poolPropre(travail ? nullptr : std::make_unique<PoolTravail>(l.iTravailleurs)),
        pool(travail ? *travail : *poolPropre),
        contexte{sessions, cookies} {}

  // Hands a job to the workers; false once the server is shutting down.
  template <class Travail>
  bool Soumettre(Travail&& travail) {
    std::lock_guard verrou(verrouPool);
    if (poolArrete) return false;
    pool.Soumettre(std::forward<Travail>(travail));
    return true;
  }

  // No job is taken any more; a pool of the server's own lets its jobs finish. The program's
  // pool outlives the server: jobs still running there hold this state alive.
  void ArreterPool() {
    {
      std::lock_guard verrou(verrouPool);
      poolArrete = true;
    }
    if (poolPropre) poolPropre->Arreter();
  }

  asio::io_context& reseau;
  const LimitesHttp limites;

  TListesSessions sessions;
  SessionsCookies cookies;

  std::mutex verrouPool;
  bool poolArrete = false;
  std::unique_ptr<PoolTravail> poolPropre;
  PoolTravail& pool;

  ContexteFront contexte;

  // Live connections, to close them when the server stops.
  std::mutex verrouConnexions;
  std::unordered_map<Connexion*, std::weak_ptr<Connexion>> connexions;
  std::atomic<std::size_t> nombreConnexions{0};

  std::mutex verrouEcoute;
  std::shared_ptr<TEcouteTcp> ecoute;
};

namespace {

bool ErreurAnodine(const error_code& ec) {
  return ec == asio::error::operation_aborted || ec == beast::http::error::end_of_stream ||
         ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::broken_pipe || ec == beast::error::timeout ||
         ec == beast::http::error::partial_message;
}

void Echec(const error_code& ec, const char* quoi) {
  if (ErreurAnodine(ec)) return;
  EcrireFichierLog(std::string("ServeurHttp ") + quoi + ": " + ec.message());
}

}  // namespace

// One client connection: reads one request at a time, hands it to the workers, writes the
// answer, and reads the next one while the client keeps the connection alive.
class TServeurHttp::Connexion : public std::enable_shared_from_this<Connexion> {
 public:
  Connexion(tcp::socket&& socket, std::shared_ptr<TServeurHttp::Etat> etat)
      : stream_(std::move(socket)), etat_(std::move(etat)) {
    ++etat_->nombreConnexions;
    adresse_ = AdresseDistante(stream_.socket());
  }

  ~Connexion() {
    {
      std::lock_guard verrou(etat_->verrouConnexions);
      etat_->connexions.erase(this);
    }
    --etat_->nombreConnexions;
  }

  void Demarrer() {
    {
      std::lock_guard verrou(etat_->verrouConnexions);
      etat_->connexions.emplace(this, weak_from_this());
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->LireEntete(); });
  }

  // From any thread: ends the connection on its strand.
  void Fermer() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->Couper(); });
  }

 private:
  template <class Body>
  struct Envoi {
    explicit Envoi(http::response<Body>&& m) : message(std::move(m)), serialiseur(message) {}
    http::response<Body> message;
    http::response_serializer<Body> serialiseur;
  };

  void LireEntete() {
    if (ferme_) return;
    parser_.emplace();
    parser_->header_limit(etat_->limites.iTailleEnteteMax);
    parser_->body_limit(etat_->limites.iTailleCorpsMax);
    stream_.expires_after(etat_->limites.delaiEntete);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](error_code ec, std::size_t) {
                              self->SurEntete(ec);
                            });
  }

  void SurEntete(error_code ec) {
    if (ec) return SurErreurLecture(ec);
    if (parser_->is_done()) return SurRequete();
    const auto attente = parser_->get().find(http::field::expect);
    if (attente != parser_->get().end() && beast::iequals(attente->value(), "100-continue")) {
      static constexpr std::string_view CONTINUER = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(etat_->limites.delaiEcriture);
      asio::async_write(stream_, asio::buffer(CONTINUER.data(), CONTINUER.size()),
                        [self = shared_from_this()](error_code e, std::size_t) {
                          if (e) return self->SurErreurLecture(e);
                          self->LireCorps();
                        });
      return;
    }
    LireCorps();
  }

  void LireCorps() {
    stream_.expires_after(etat_->limites.delaiCorps);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->SurErreurLecture(ec);
      self->SurRequete();
    });
  }

  void SurErreurLecture(error_code ec) {
    if (ec == http::error::body_limit) return Refuser(http::status::payload_too_large);
    if (ec == http::error::header_limit) {
      return Refuser(http::status::request_header_fields_too_large);
    }
    if (ec.category() == beast::http::make_error_code(http::error::bad_method).category() &&
        !ErreurAnodine(ec)) {
      return Refuser(http::status::bad_request);
    }
    Echec(ec, "lecture");
    Couper();
  }

  // Files are answered here, on the connection's strand; everything else goes to a worker, and
  // a command then waits for its session's turn without holding one.
  void SurRequete() {
    stream_.expires_never();
    auto requete = std::make_shared<TRequeteHttp>();
    requete->message = parser_->release();
    requete->sAdresseClient = adresse_;
    parser_.reset();
    requete->Preparer();
    if (auto reponse = RepondreSurReseau(*requete, etat_->contexte)) return Repondre(std::move(*reponse), *requete);
    auto etat = etat_;
    const bool soumis = etat->Soumettre([self = shared_from_this(), requete, etat] {
      auto traitement = std::make_shared<Traitement>(PreparerTraitement(*requete, etat->contexte));
      if (!traitement->commande) return self->RepondreDepuisTravailleur(traitement, requete);
      const auto session = traitement->commande->session;
      session->Enfiler(
          [self, requete, traitement](ISessionApplication& objet) {
            ExecuterTour(objet, *requete, *traitement);
            self->RepondreDepuisTravailleur(traitement, requete);
          },
          [etat](std::function<void()> tour) {
            // A server shutting down takes no more jobs: the turn runs here, so no request is
            // left queued in its session.
            if (!etat->Soumettre(tour)) tour();
          });
    });
    if (!soumis) Couper();
  }

  void RepondreDepuisTravailleur(const std::shared_ptr<Traitement>& traitement,
                                 const std::shared_ptr<TRequeteHttp>& requete) {
    asio::post(stream_.get_executor(), [self = shared_from_this(), requete, traitement] {
      self->Repondre(std::move(traitement->reponse), *requete);
    });
  }

  void Repondre(TReponseHttp reponse, const TRequeteHttp& requete) {
    if (ferme_) return;
    if (reponse.fixe) return EnvoyerFixe(*reponse.fixe, reponse.message, requete);
    auto& m = reponse.message;
    const bool tete = requete.Methode() == http::verb::head;
    m.version(requete.message.version());
    m.keep_alive(requete.message.keep_alive());
    m.set(http::field::date, DatesMaintenant().sDate);
    const auto statut = m.result_int();
    const bool sansCorps = statut == 304 || statut == 204 || statut < 200;
    if (sansCorps) {
      reponse.fichier.reset();
      m.body().clear();
      m.erase(http::field::content_length);
      return Envoyer(std::move(m));
    }
    if (reponse.fichier) {
      const std::uint64_t taille = reponse.fichier->Taille();
      if (tete) {
        m.body().clear();
        m.content_length(taille);
        return Envoyer(std::move(m));
      }
      // The header held back until the file's first bytes join it, the file straight from the
      // kernel: one segment for a small file, and no turn of the event loop in between.
      http::response<http::empty_body> entete(std::move(m.base()));
      entete.content_length(taille);
      const http::fields::writer lignes(entete, entete.version(), entete.result_int());
      enteteFixe_ = beast::buffers_to_string(lignes.get());
      corpsFichier_ = std::move(*reponse.fichier);
      positionFichier_ = 0;
      restantFichier_ = taille;
      fermerApres_ = entete.need_eof();
      return EcrireEnteteFichier(0);
    }
    const std::size_t taille = m.body().size();
    if (tete) m.body().clear();
    m.content_length(taille);
    Envoyer(std::move(m));
  }

  template <class Body>
  void Envoyer(http::response<Body>&& message) {
    EcrireMorceau(std::make_shared<Envoi<Body>>(std::move(message)));
  }

  // Writes the answer piece by piece: the time limit applies to each piece, so a large file
  // to a slow but living client goes through while a client that stopped reading is cut.
  template <class Body>
  void EcrireMorceau(std::shared_ptr<Envoi<Body>> envoi) {
    stream_.expires_after(etat_->limites.delaiEcriture);
    http::async_write_some(stream_, envoi->serialiseur,
                           [self = shared_from_this(), envoi](error_code ec, std::size_t) {
                             if (ec) {
                               Echec(ec, "écriture");
                               return self->Couper();
                             }
                             if (!envoi->serialiseur.is_done()) return self->EcrireMorceau(envoi);
                             if (self->refuse_) return self->Vidanger();
                             if (envoi->message.need_eof()) return self->Couper();
                             self->LireEntete();
                           });
  }

  // An answer made once: its header lines are copied after this request's own (status line,
  // its headers, the dates, the connection's fate) into a buffer the connection keeps, and the
  // body goes from where it lives.
  void EnvoyerFixe(const ReponseFixe& fixe, const http::fields& propres, const TRequeteHttp& requete) {
    const unsigned version = requete.message.version();
    const bool garder = requete.message.keep_alive();
    const auto statut = static_cast<unsigned>(fixe.statut);
    std::string& e = enteteFixe_;
    e.assign("HTTP/");
    e += static_cast<char>('0' + version / 10 % 10);
    e += '.';
    e += static_cast<char>('0' + version % 10);
    e += ' ';
    e += static_cast<char>('0' + statut / 100 % 10);
    e += static_cast<char>('0' + statut / 10 % 10);
    e += static_cast<char>('0' + statut % 10);
    e += ' ';
    e += http::obsolete_reason(fixe.statut);
    e += "\r\n";
    e += fixe.sEntetes;
    for (const auto& champ : propres) {
      e.append(champ.name_string()).append(": ").append(champ.value()).append("\r\n");
    }
    const DatesEnvoi& dates = DatesMaintenant();
    if (fixe.bExpires) e.append("Expires: ").append(dates.sExpiration).append("\r\n");
    e.append("Date: ").append(dates.sDate).append("\r\n");
    if (version >= 11 && !garder) e += "Connection: close\r\n";
    if (version < 11 && garder) e += "Connection: keep-alive\r\n";
    e += "\r\n";
    corpsFixe_ = requete.Methode() == http::verb::head ? std::string_view() : fixe.corps;
    fermerApres_ = !garder;
    EcrireFixe(0);
  }

  // Piece by piece like EcrireMorceau, from `ecrit` bytes on.
  void EcrireFixe(std::size_t ecrit) {
    const std::array<asio::const_buffer, 2> tout{asio::buffer(enteteFixe_),
                                                 asio::buffer(corpsFixe_.data(), corpsFixe_.size())};
    beast::buffers_suffix<std::array<asio::const_buffer, 2>> reste(tout);
    reste.consume(ecrit);
    stream_.expires_after(etat_->limites.delaiEcriture);
    stream_.async_write_some(reste, [self = shared_from_this(), ecrit](error_code ec, std::size_t n) {
      if (ec) {
        Echec(ec, "écriture");
        return self->Couper();
      }
      const std::size_t total = ecrit + n;
      if (total < self->enteteFixe_.size() + self->corpsFixe_.size()) return self->EcrireFixe(total);
      if (self->fermerApres_) return self->Couper();
      self->LireEntete();
    });
  }

  // The header of a file answer from `ecrit` bytes on, then the file.
  void EcrireEnteteFichier(std::size_t ecrit) {
    const int prise = stream_.socket().native_handle();
    // An empty file sends nothing after the header, which must then leave at once.
    const int suite = restantFichier_ > 0 ? MSG_MORE : 0;
    while (ecrit < enteteFixe_.size()) {
      const ssize_t n = ::send(prise, enteteFixe_.data() + ecrit, enteteFixe_.size() - ecrit,
                               suite | MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        ecrit += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return AttendreEcriture([self = shared_from_this(), ecrit] { self->EcrireEnteteFichier(ecrit); });
      }
      if (n < 0) Echec(error_code(errno, boost::system::system_category()), "écriture");
      return Couper();
    }
    EcrireFichier();
  }

  // sendfile as long as the socket takes it, then waits until it takes more; each wait has the
  // write time limit, as a piece of any other answer.
  void EcrireFichier() {
    const int prise = stream_.socket().native_handle();
    const int fichier = corpsFichier_->Descripteur();
    while (restantFichier_ > 0) {
      const std::size_t morceau = std::min<std::uint64_t>(restantFichier_, 1 << 20);
      const ssize_t n = ::sendfile(prise, fichier, &positionFichier_, morceau);
      if (n > 0) {
        restantFichier_ -= static_cast<std::uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return AttendreEcriture([self = shared_from_this()] { self->EcrireFichier(); });
      }
      // The file got shorter than its announced length, or the socket failed.
      if (n < 0) Echec(error_code(errno, boost::system::system_category()), "écriture");
      return Couper();
    }
    corpsFichier_.reset();
    if (fermerApres_) return Couper();
    LireEntete();
  }

  void AttendreEcriture(std::function<void()> suite) {
    minuterie_.expires_after(etat_->limites.delaiEcriture);
    minuterie_.async_wait([self = shared_from_this()](error_code ec) {
      if (!ec) self->Couper();
    });
    stream_.socket().async_wait(tcp::socket::wait_write,
                                [self = shared_from_this(), suite = std::move(suite)](error_code ec) {
                                  self->minuterie_.cancel();
                                  if (ec) return self->Couper();
                                  suite();
                                });
  }

  // A request the server will not read: a short answer, then the connection ends.
  void Refuser(http::status statut) {
    refuse_ = true;
    parser_.reset();
    http::response<http::string_body> r{statut, 11};
    r.set(http::field::server, NOM_SERVEUR_HTTP);
    r.set(http::field::content_type, "text/plain; charset=utf-8");
    r.keep_alive(false);
    r.body() = std::string(http::obsolete_reason(statut));
    r.prepare_payload();
    Envoyer(std::move(r));
  }

  // After a refusal the client may still be sending: reading what comes for a moment lets it
  // receive the answer instead of a reset.
  void Vidanger() {
    error_code ignore;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignore);
    stream_.expires_after(std::chrono::seconds(2));
    // Only refused connections drain: the others do not carry the buffer.
    if (!poubelle_) poubelle_ = std::make_unique<std::array<char, 4096>>();
    stream_.async_read_some(asio::buffer(*poubelle_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->Couper();
      self->Vidanger();
    });
  }

  void Couper() {
    if (ferme_) return;
    ferme_ = true;
    minuterie_.cancel();
    error_code ignore;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignore);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<TServeurHttp::Etat> etat_;
  std::string adresse_;
  std::string enteteFixe_;
  std::string_view corpsFixe_;
  std::optional<FichierOuvert> corpsFichier_;
  off_t positionFichier_ = 0;
  std::uint64_t restantFichier_ = 0;
  asio::steady_timer minuterie_{stream_.get_executor()};
  bool fermerApres_ = false;
  std::unique_ptr<std::array<char, 4096>> poubelle_;
  bool refuse_ = false;
  bool ferme_ = false;
};

TServeurHttp::TServeurHttp(asio::io_context& reseau, PoolTravail& travail, LimitesHttp limites)
    : etat_(std::make_shared<Etat>(reseau, &travail, limites)) {}

TServeurHttp::TServeurHttp(asio::io_context& reseau, LimitesHttp limites)
    : etat_(std::make_shared<Etat>(reseau, nullptr, limites)) {}

TServeurHttp::~TServeurHttp() {
  Desactiver();
  etat_->ArreterPool();
  etat_->sessions.LibererToutes();
}

void TServeurHttp::Activer(int port) {
  Desactiver();
  PreparerBundles();
  std::weak_ptr<Etat> faible = etat_;
  auto ecoute = std::make_shared<TEcouteTcp>(etat_->reseau, "ServeurHttp", [faible](tcp::socket socket) {
    const auto etat = faible.lock();
    if (!etat) return;
    if (etat->nombreConnexions.load() >= etat->limites.iConnexionsMax) {
      error_code ignore;
      socket.close(ignore);
      return;
    }
    std::make_shared<Connexion>(std::move(socket), etat)->Demarrer();
  });
  try {
    ecoute->Ouvrir(port);
  } catch (const EchecOuverturePort& e) {
    throw std::runtime_error("HTTP: port " + std::to_string(port) + ": " + e.what());
  }
  ecoute->Demarrer();
  std::lock_guard verrou(etat_->verrouEcoute);
  etat_->ecoute = std::move(ecoute);
}

void TServeurHttp::Desactiver() {
  std::shared_ptr<TEcouteTcp> ecoute;
  {
    std::lock_guard verrou(etat_->verrouEcoute);
    ecoute = std::move(etat_->ecoute);
  }
  // Closed on its strand and waited for, so the port is free for the next start.
  if (ecoute) ecoute->Fermer();
  std::vector<std::shared_ptr<Connexion>> ouvertes;
  {
    std::lock_guard verrou(etat_->verrouConnexions);
    for (auto& [ptr, faible] : etat_->connexions) {
      if (auto c = faible.lock()) ouvertes.push_back(std::move(c));
    }
  }
  for (auto& c : ouvertes) c->Fermer();
  ouvertes.clear();
  // Connections still answering a request end when their worker is done; give them a moment.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (etat_->nombreConnexions.load() > 0 && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool TServeurHttp::EstActif() const {
  std::lock_guard verrou(etat_->verrouEcoute);
  return etat_->ecoute != nullptr;
}

void TServeurHttp::LibererSessions() { etat_->sessions.LibererToutes(); }

void TServeurHttp::PurgerSessionsInactives() { etat_->sessions.PurgerInactives(); }

void TServeurHttp::AbonnerCompte(std::function<void(const CompteSessions&)> surCompte) {
  Sessions().AbonnerCompte(std::move(surCompte));
}

CompteSessions TServeurHttp::ActualiserSessions() { return etat_->sessions.ActualiserSessions(); }

TListesSessions& TServeurHttp::Sessions() { return etat_->sessions; }

std::uint16_t TServeurHttp::Port() const {
  std::lock_guard verrou(etat_->verrouEcoute);
  return etat_->ecoute ? etat_->ecoute->Port() : 0;
}

std::size_t TServeurHttp::NombreConnexions() const { return etat_->nombreConnexions.load(); }

}  // namespace valdrix
