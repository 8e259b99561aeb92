// crowdgate: the full-screen card kiosk recording group entries and exits.

#include "cardkiosk/kiosk_program.hpp"
#include "groupgate/groupgate_window.hpp"

int main(int argc, char** argv) {
  using namespace valdrix;
  // The lambda returns the window as its base class, so the shared kiosk program can run it
  // without knowing this type.
  return cardkiosk::ExecuterKiosque(
      argc, argv,
      {"crowdgate", "Full-screen card kiosk recording group entries and exits.", 7000,
       [](cardkiosk::TOptionsKiosque options, std::unique_ptr<cardkiosk::CardReader> lecteur)
           -> std::unique_ptr<cardkiosk::TfrmKiosqueCarte> {
         // The reader is a unique_ptr and must be moved on.
         return std::make_unique<groupgate::TfrmPrincipale>(std::move(options), std::move(lecteur));
       }});
}
