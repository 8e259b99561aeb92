// valdrix: the club server. Headless by default; --console opens the operator window.

#include "app/assembly.hpp"
#include "base/single_instance.hpp"
#include "base/system.hpp"
#include "host/program.hpp"
#include "host/terminal_front.hpp"

#if VALDRIX_AVEC_CONSOLE
#include "console/console_app.hpp"
#endif

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <ctime>
#include <functional>
#include <cstring>
#include <iostream>

namespace {

void Aide() {
  std::cout << "Usage: valdrix [--console] [--version] [--help]\n"
               "\n"
               "The club server: HTTP front of the browser applications, websocket push,\n"
               "UDP discovery, database events. Settings come from brenkKR4.conf beside the\n"
               "program.\n"
               "\n"
               "  --console   open the operator console (Qt window)\n"
               "  --version   print the version and the build time\n"
               "  --help      print this help\n"
               "\n"
               "Without --console the log goes to standard output and signals drive the server:\n"
               "SIGTERM or SIGINT stop it and quit, SIGHUP restarts the interfaces,\n"
               "SIGUSR1 starts them, SIGUSR2 stops them.\n";
}

// Declaration order matters here: the front is built before the program and destroyed after it,
// and the signal set goes before the program whose context it uses.
int Headless(const valdrix::VerrouInstance& verrou) {
  valdrix::FaceTerminal face;
  valdrix::PreparerProgramme();
  valdrix::Programme programme(valdrix::AssemblerSousSystemes);
  valdrix::EcouteReveil reveil(programme.Coeur(), verrou.Socket(), [&face] { face.Montrer(); });
  boost::asio::signal_set signaux(programme.Coeur(), SIGTERM, SIGINT, SIGHUP);
  signaux.add(SIGUSR1);
  signaux.add(SIGUSR2);
  // Held in a named std::function so that the handler can pass itself to the next wait.
  std::function<void(boost::system::error_code, int)> surSignal =
      [&](boost::system::error_code ec, int signal) {
        // A failed or cancelled wait ends the chain, since nothing arms it again.
        if (ec) return;
        switch (signal) {
          case SIGHUP:
            // Stopping first makes SIGHUP a full restart; the start is then the same call as for
            // SIGUSR1.
            programme.Serveur().ArreterInterface();
            programme.Serveur().DemarrerInterface(true);
            break;
          case SIGUSR1: programme.Serveur().DemarrerInterface(true); break;
          case SIGUSR2: programme.Serveur().ArreterInterface(); break;
          // SIGTERM and SIGINT land here, and returning skips the new wait below.
          default:
            signaux.cancel();
            programme.Quitter();
            return;
        }
        // One async_wait reports one signal. Without this line a SIGTERM following a SIGHUP would
        // never be handled.
        signaux.async_wait(surSignal);
      };
  programme.Preparer(face);
  // The set catches signals from its construction, so one that arrives during preparation is
  // queued and handled once the core runs.
  signaux.async_wait(surSignal);
  programme.ExecuterCoeur();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool console = false;
  // Options are read from left to right: "--version --bogus" prints the version and returns 0,
  // while "--bogus --version" returns 2. Both end before the instance lock is requested.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      const std::time_t construit = valdrix::SecondesCompilation();
      char date[32];
      // The text takes 23 characters and a terminator, which fits the 32 bytes; gmtime matches the
      // UTC label.
      std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&construit));
      std::cout << "valdrix " << valdrix::VersionProgramme() << " (built " << date << ")\n";
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Aide();
      return 0;
    }
    if (std::strcmp(argv[i], "--console") == 0) {
      console = true;
    } else {
      std::cerr << "valdrix: unknown option " << argv[i] << "\n";
      Aide();
      return 2;
    }
  }

  // A second start shows the running instance's console and ends silently.
  const auto verrou = valdrix::InstanceUnique("Valdrix", "BRK_SEM_VALDRIX", false, false);
  // The lock stays in main until it returns, so it outlives the reference given to either mode.
  if (!verrou) return 0;

  if (console) {
#if VALDRIX_AVEC_CONSOLE
    return valdrix::ExecuterConsole(argc, argv, *verrou, valdrix::AssemblerSousSystemes);
#else
    // Asking for a console in a build without one fails with 2; it does not fall back to the
    // headless server.
    std::cerr << "valdrix: this build has no console\n";
    return 2;
#endif
  }
  return Headless(*verrou);
}
