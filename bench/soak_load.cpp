// The soak run's load against a running valdrix, for as long as asked: browsers that fetch bundle
// files, ask their kiosk's configuration, log in to the web space, read the member's record and
// log out; one sale a second recorded from the web space by an employee; kiosk browsers counting
// the cards the back office presents meanwhile (bench/soak writes them). Every period it prints,
// and appends to the data file, what was served, the errors, the server's resident memory and
// open descriptors; at the end the least and most of each column and the lines for bench/run.
//
//   soak_load PORT PID MINUTES DATA_FILE [--clients N] [--periode SECONDS] [--cartes FILE]
//
// --cartes: the file bench/soak appends a line to for every card it presented.

#include "load_clients.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <vector>

using namespace valdrix::charge;

namespace {

// Keeps a steady mixed load on a server and samples its health at a fixed interval. Soak writes a
// first row before any load, then starts the browser coroutines and the employee's, which report
// into one shared Etat. At each period it turns the running totals into a row of differences. When
// the time is up, or the server has gone, it sets the shared end flag; the loops see it at their
// next turn, and after a short pause the totals are drawn up. One thread runs everything, so Etat
// needs no lock.
struct Options {
  int port = 0;
  int pid = 0;
  double minutes = 30;
  std::string donnees;
  int clients = 8;
  int periode = 60;
  std::string cartes;
};

constexpr const char* CHEMIN_BORNE = "/application/borne";
constexpr const char* CHEMIN_WEB = "/APPLICATION/SERVEURWEB";
constexpr const char* CHROME =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";
// Browsers walk through this list by round number, modulo its size.
constexpr std::array FICHIERS = {"/APPLICATION/BORNE/common/styles.css", "/APPLICATION/BORNE/app.js",
                                 "/APPLICATION/BORNE/index.html", "/APPLICATION/SERVEURWEB/index.html"};
// A browser logs out and in again every so many rounds: sessions come and go all run long.
constexpr int TOURS_PAR_SESSION = 25;
constexpr auto PAUSE_ENTRE_TOURS = std::chrono::milliseconds(10);

// Totals since the start, shared by all the coroutines; Soak derives each period's figures by
// subtraction.
struct Compteurs {
  long servies = 0;
  long erreurs = 0;
  long ventes = 0;
  long ventesRefusees = 0;
  // Holds the latest message alone; Soak prints it when it differs from the one it printed before.
  std::string derniereErreur;

  void Erreur(const std::string& quoi) {
    ++erreurs;
    derniereErreur = quoi;
  }
};

struct Etat {
  Options o;
  Compteurs c;
  // Read at the top of each loop, so a round already begun runs to its end after it is set.
  bool fin = false;
  std::vector<std::shared_ptr<CanalPoussee>> canaux;
  // One entry per channel attempted, added before the channel opens, whereas canaux takes the
  // opened ones alone: the same index may mean different channels in the two. A channel that was
  // refused stays at 0 here and pulls the minimum down to 0.
  std::vector<int> cartesRecues;  // by channel
};

// An answer without idErreur counts as a failure, because the default is -1.
bool JsonOk(const std::optional<json>& r) { return r && r->value("idErreur", -1) == 0; }

std::string Quoi(const std::optional<json>& r) { return r ? r->dump().substr(0, 200) : std::string("no answer"); }

// One kiosk browser that is also a member at home: its own kiosk (by its address), a web session
// that comes and goes.
asio::awaitable<void> Navigateur(Etat& e, int numero) {
  auto ex = co_await asio::this_coro::executor;
  // Browser 0 gets 127.0.2.1. main allows at most 250 browsers, which keeps the last part a legal
  // address byte.
  const std::string adresse = "127.0.2." + std::to_string(numero + 1);
  ConnexionHttp borne(ex, e.o.port, adresse);
  ConnexionHttp web(ex, e.o.port);
  const json configuration = {{"type", 30000}, {"idSession", ""}};
  const json connexion = {{"type", 20001}, {"idSession", ""}, {"email", "lea.martin@example.org"}, {"code", "1234"}};

  // The kiosk's push channel, where the cards arrive.
  const auto premiere = co_await borne.Commande(CHEMIN_BORNE, configuration);
  if (JsonOk(premiere) && premiere->value("portWebSocket", 0) > 0) {
    auto canal = std::make_shared<CanalPoussee>(ex);
    // The index is taken and the entry added without a suspension between, so no other browser can
    // claim the same place.
    const std::size_t indice = e.cartesRecues.size();
    e.cartesRecues.push_back(0);
    // Captures the index and not a reference to the element, since the vector may move its
    // elements when another browser adds its own. It is set before Ecouter starts, so no message
    // is read without being examined.
    canal->surMessage = [&e, indice](const std::string& texte) {
      // Parsing without exceptions yields a discarded value for malformed text, which the object
      // test then drops.
      const json m = json::parse(texte, nullptr, false);
      if (m.is_object() && m.value("type", 0) == 30070) ++e.cartesRecues[indice];
    };
    if (co_await canal->Ouvrir((*premiere)["portWebSocket"].get<int>())) {
      e.canaux.push_back(canal);
      asio::co_spawn(ex, CanalPoussee::Ecouter(canal), asio::detached);
    } else {
      e.c.Erreur("push channel of kiosk " + adresse + " refused");
    }
  } else {
    e.c.Erreur("kiosk " + adresse + " configuration: " + Quoi(premiere));
  }

  std::string idSession;
  // Starting from the browser's own number spreads the browsers over the files: browser 1 begins
  // with the second, browser 4 with the first again.
  for (long tour = numero; !e.fin; ++tour) {
    const char* fichier = FICHIERS[static_cast<std::size_t>(tour) % FICHIERS.size()];
    // Odd rounds send a browser's user agent; on even ones the empty text makes Envoyer leave the
    // header out.
    const auto f = co_await web.Envoyer(http::verb::get, fichier, {}, tour % 2 ? CHROME : "");
    if (f && f->result() == http::status::ok) ++e.c.servies;
    else e.c.Erreur(std::string(fichier) + ": " + (f ? std::to_string(f->result_int()) : "no answer"));

    const auto k = co_await borne.Commande(CHEMIN_BORNE, configuration);
    if (JsonOk(k)) ++e.c.servies;
    else e.c.Erreur("kiosk configuration: " + Quoi(k));

    // A failed log-in leaves the identifier empty, so the next round tries again. For browser 0,
    // round 0 logs in, rounds 1 to 24 read the record, round 25 logs out and round 26 logs in
    // again.
    if (idSession.empty()) {
      const auto r = co_await web.Commande(CHEMIN_WEB, connexion);
      if (JsonOk(r) && !r->value("idSession", std::string()).empty()) {
        ++e.c.servies;
        idSession = (*r)["idSession"].get<std::string>();
      } else {
        e.c.Erreur("web log-in: " + Quoi(r));
      }
    } else if (tour % TOURS_PAR_SESSION == 0) {
      const json deconnexion = {{"type", 20402}, {"idSession", idSession}};
      const auto r = co_await web.Commande(CHEMIN_WEB, deconnexion);
      if (JsonOk(r)) ++e.c.servies;
      else e.c.Erreur("web log-out: " + Quoi(r));
      // Forgotten even when the log-out failed, so the next round starts a new session.
      idSession.clear();
    } else {
      const json fiche = {{"type", 20016}, {"idSession", idSession}};
      const auto r = co_await web.Commande(CHEMIN_WEB, fiche);
      if (JsonOk(r)) ++e.c.servies;
      else e.c.Erreur("member record: " + Quoi(r));
    }
    co_await Pause(PAUSE_ENTRE_TOURS);
  }
  web.Fermer();
  borne.Fermer();
}

// An employee recording a sale at the desk every second, through the web space.
asio::awaitable<void> Caisse(Etat& e) {
  auto ex = co_await asio::this_coro::executor;
  ConnexionHttp web(ex, e.o.port);
  const json connexion = {{"type", 20001}, {"idSession", ""}, {"email", "karim.dubois@example.org"}, {"code", "5678"}};
  std::string idSession;
  asio::steady_timer cadence(ex, std::chrono::steady_clock::now());
  while (!e.fin) {
    // Steps from the previous due time and not from now, so the time a sale takes does not slow
    // the rhythm. A sale of 0.3 s is followed by a wait of 0.7 s; after one of 1.4 s the wait ends
    // at once and the next sale starts, catching up.
    cadence.expires_at(cadence.expiry() + std::chrono::seconds(1));
    if (idSession.empty()) {
      const auto r = co_await web.Commande(CHEMIN_WEB, connexion);
      // An answer without a session leaves the text empty, and the log-in is tried again at the
      // next second. Once obtained, the session is kept for the whole run.
      if (JsonOk(r)) idSession = r->value("idSession", std::string());
      else e.c.Erreur("employee log-in: " + Quoi(r));
    }
    if (!idSession.empty()) {
      // The sale and its payment travel as strings that themselves contain JSON, not as nested
      // objects.
      const json vente = {{"type", 20302},
                          {"idSession", idSession},
                          {"vente", R"({"ventes":[{"idArticle":206,"idTarif":417,"quantite":2}]})"},
                          {"reglement", R"({"reglements":[{"idMode":46,"montant":"24,00"}]})"}};
      const auto r = co_await web.Commande(CHEMIN_WEB, vente);
      if (JsonOk(r)) {
        ++e.c.ventes;
        ++e.c.servies;
      } else {
        ++e.c.ventesRefusees;
        e.c.Erreur("sale: " + Quoi(r));
      }
    }
    co_await cadence.async_wait(jeton);
  }
  web.Fermer();
}

// Counts line ends, so a line still being written is left out until its newline arrives. The whole
// file is read at each call; no path, or a file that cannot be opened, gives 0.
long LignesDe(const std::string& chemin) {
  if (chemin.empty()) return 0;
  std::ifstream f(chemin);
  return static_cast<long>(std::count(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>(), '\n'));
}

// Requests and errors belong to one period, while memory and descriptors are the values at the
// moment of the row.
struct Ligne {
  double minute;
  long requetes;
  long erreurs;
  double rss;
  int fds;
};

asio::awaitable<int> Soak(Etat& e) {
  auto ex = co_await asio::this_coro::executor;
  // Opening it this way empties a file left by an earlier run.
  std::ofstream donnees(e.o.donnees);
  donnees << "# minute requests errors rss_mb fds\n";
  std::printf("%8s %10s %8s %9s %6s %8s %8s %7s\n", "minute", "requests", "errors", "RSS MB", "fds", "cards", "received",
              "sales");
  std::vector<Ligne> lignes;
  const auto noter = [&](double minute, long requetes, long erreurs) {
    Ligne l{minute, requetes, erreurs, MemoireResidente(e.o.pid), Descripteurs(e.o.pid)};
    lignes.push_back(l);
    // The kiosk that received the fewest cards is shown, so one that misses cards is not hidden by
    // the others.
    const int recues = e.cartesRecues.empty() ? 0 : *std::min_element(e.cartesRecues.begin(), e.cartesRecues.end());
    std::printf("%8.1f %10ld %8ld %9.1f %6d %8ld %8d %7ld\n", l.minute, l.requetes, l.erreurs, l.rss, l.fds,
                LignesDe(e.o.cartes), recues, e.c.ventes);
    std::fflush(stdout);
    donnees << l.minute << ' ' << l.requetes << ' ' << l.erreurs << ' ' << l.rss << ' ' << l.fds << '\n';
    // Flushed at each row, so the file can be followed during the run and keeps its rows if the
    // run is cut short.
    donnees.flush();
  };
  // The state before any load; the least and most at the end leave this row out.
  noter(0, 0, 0);

  for (int n = 0; n < e.o.clients; ++n) asio::co_spawn(ex, Navigateur(e, n), asio::detached);
  asio::co_spawn(ex, Caisse(e), asio::detached);

  const auto debut = std::chrono::steady_clock::now();
  const auto duree = std::chrono::duration<double>(e.o.minutes * 60);
  // Starts at the beginning of the run and moves on by whole periods, so the time spent on a row
  // does not add up. The duration is tested between periods: 1.5 minutes with a period of 60
  // seconds runs for 2 minutes.
  asio::steady_timer t(ex, debut);
  long servies = 0, erreurs = 0;
  std::string signalee;
  while (std::chrono::steady_clock::now() - debut < duree) {
    t.expires_at(t.expiry() + std::chrono::seconds(e.o.periode));
    co_await t.async_wait(jeton);
    const double minute = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count() / 60;
    // The totals so far less those at the previous row: 5,000 served after 4,200 gives 800 for
    // this period.
    noter(minute, e.c.servies - servies, e.c.erreurs - erreurs);
    servies = e.c.servies;
    erreurs = e.c.erreurs;
    if (!e.c.derniereErreur.empty() && e.c.derniereErreur != signalee) {
      std::printf("         last error: %s\n", e.c.derniereErreur.c_str());
      signalee = e.c.derniereErreur;
    }
    // Tested after the row is written, so a server that has gone leaves a last row with -1 for its
    // memory.
    if (!Vivant(e.o.pid)) {
      std::printf("valdrix is gone\n");
      break;
    }
  }
  e.fin = true;
  // The last requests end and the cards on their way arrive.
  co_await Pause(std::chrono::seconds(3));
  const long presentees = LignesDe(e.o.cartes);
  const int recues = e.cartesRecues.empty() ? 0 : *std::min_element(e.cartesRecues.begin(), e.cartesRecues.end());
  int canauxFermes = 0;
  for (auto& c : e.canaux) {
    // Looked at before this side cuts the channel, so that the count covers endings that came from
    // elsewhere.
    canauxFermes += c->ferme ? 1 : 0;
    c->Couper();
  }

  // Least and most of each column, the warm-up minute left out of the curves' growth.
  const auto borne = [&](auto champ) {
    // Skips the row taken before the load. The range must not be empty, which the size test ahead
    // of the first call ensures.
    auto [mn, mx] = std::minmax_element(lignes.begin() + 1, lignes.end(),
                                        [&](const Ligne& a, const Ligne& b) { return champ(a) < champ(b); });
    return std::pair{champ(*mn), champ(*mx)};
  };
  if (lignes.size() < 2) co_return 1;
  const auto [rMin, rMax] = borne([](const Ligne& l) { return static_cast<double>(l.requetes); });
  const auto [eMin, eMax] = borne([](const Ligne& l) { return static_cast<double>(l.erreurs); });
  const auto [mMin, mMax] = borne([](const Ligne& l) { return l.rss; });
  const auto [dMin, dMax] = borne([](const Ligne& l) { return static_cast<double>(l.fds); });
  std::printf("\n%-12s %10s %10s\n", "per period", "least", "most");
  std::printf("%-12s %10.0f %10.0f\n", "requests", rMin, rMax);
  std::printf("%-12s %10.0f %10.0f\n", "errors", eMin, eMax);
  std::printf("%-12s %10.1f %10.1f\n", "RSS MB", mMin, mMax);
  std::printf("%-12s %10.0f %10.0f\n", "fds", dMin, dMax);
  std::printf("\n%ld requests served, %ld errors; %ld sales recorded, %ld refused; %ld cards presented, each kiosk "
              "received at least %d; %zu push channels, %d ended by the server\n",
              e.c.servies, e.c.erreurs, e.c.ventes, e.c.ventesRefusees, presentees, recues, e.canaux.size(),
              canauxFermes);
  std::printf("VENTES\t%ld\n\n", e.c.ventes);

  // Growth is measured from the end of the first period, which leaves out what the server takes up
  // when the load begins. With a single period both rows are the same and the growth is 0.
  const Ligne& premiere = lignes[1];
  const Ligne& derniere = lignes.back();
  // Rounded to the nearest whole minute for the label: 29.6 gives "30 min".
  const std::string duree_ = std::to_string(static_cast<int>(e.o.minutes + 0.5)) + " min";
  // At least one second, so that the rate below never divides by zero or a tiny fraction.
  const double secondes = std::max(1.0, (derniere.minute - lignes.front().minute) * 60);
  Resultat("soak " + duree_ + ", requests served", static_cast<double>(e.c.servies) / secondes, "-", "req/s", "-");
  Resultat("soak " + duree_ + ", errors", static_cast<double>(e.c.erreurs), "-", "count", "-");
  Resultat("soak " + duree_ + ", RSS growth after the first period", derniere.rss - premiere.rss, "-", "MB", "-");
  Resultat("soak " + duree_ + ", descriptor growth after the first period", derniere.fds - premiere.fds, "-", "count",
           "-");
  // Measured against the kiosk that received the fewest: 50 presented and 48 received there gives
  // 2. A negative difference is shown as 0.
  Resultat("soak " + duree_ + ", cards presented but not received", static_cast<double>(std::max(0L, presentees - recues)),
           "-", "count", "-");
  // The exit code tells whether the server survived; errors and refused sales appear in the report
  // without changing it.
  co_return Vivant(e.o.pid) ? 0 : 1;
}

// Takes whole numbers from 0 to 1,000,000; an empty text, trailing characters or a value out of
// range ends the program with code 2.
int Entier(const char* texte) {
  char* fin = nullptr;
  const long v = std::strtol(texte, &fin, 10);
  if (*texte == '\0' || *fin != '\0' || v < 0 || v > 1000000) {
    std::cerr << "soak_load: not a count: " << texte << "\n";
    std::exit(2);
  }
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: soak_load PORT PID MINUTES DATA_FILE [--clients N] [--periode SECONDS] [--cartes FILE]\n";
    return 2;
  }
  // Declared before the io_context and so destroyed after it: coroutines still suspended when the
  // context goes away hold references to this object.
  Etat e;
  e.o.port = Entier(argv[1]);
  e.o.pid = Entier(argv[2]);
  // Fractions such as 0.5 are accepted. Text that does not start with a number converts to 0 and
  // is turned away by the test below.
  e.o.minutes = std::strtod(argv[3], nullptr);
  e.o.donnees = argv[4];
  if (e.o.minutes <= 0) {
    std::cerr << "soak_load: not a duration: " << argv[3] << "\n";
    return 2;
  }
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string nom = argv[i];
    // At most 250 browsers, one address each. The period below is at least 1 second, since with 0
    // the timer would never move forward and Soak would write rows without waiting.
    if (nom == "--clients") e.o.clients = std::max(1, std::min(Entier(argv[i + 1]), 250));
    else if (nom == "--periode") e.o.periode = std::max(1, Entier(argv[i + 1]));
    else if (nom == "--cartes") e.o.cartes = argv[i + 1];
    else {
      std::cerr << "soak_load: unknown option " << nom << "\n";
      return 2;
    }
  }
  asio::io_context ioc(1);
  int code = 1;
  asio::co_spawn(ioc, Soak(e), [&](std::exception_ptr x, int c) {
    if (x) {
      try {
        std::rethrow_exception(x);
      } catch (const std::exception& ex) {
        std::cerr << "soak_load: " << ex.what() << "\n";
      }
    }
    code = x ? 1 : c;
    // Channel readers or a request may still be pending, and run would go on waiting for them;
    // stopping the context hands control back to main.
    ioc.stop();
  });
  ioc.run();
  return code;
}
