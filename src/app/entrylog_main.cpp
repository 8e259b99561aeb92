// entrylog: the full-screen card kiosk showing a member's rights, what is left and presence.

#include "accessview/entrylog_window.hpp"
#include "cardkiosk/kiosk_program.hpp"

int main(int argc, char** argv) {
  using namespace valdrix;
  return cardkiosk::ExecuterKiosque(
      argc, argv,
      {"entrylog", "Full-screen card kiosk showing a card's rights, what is left and presence.", 7500,
       [](cardkiosk::TOptionsKiosque options, std::unique_ptr<cardkiosk::CardReader> lecteur)
           -> std::unique_ptr<cardkiosk::TfrmKiosqueCarte> {
         return std::make_unique<accessview::TfrmPrincipale>(std::move(options), std::move(lecteur));
       }});
}
