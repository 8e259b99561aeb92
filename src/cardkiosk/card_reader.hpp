#pragma once
// The contactless reader beside a card kiosk, as the kiosk polls it every half second.
//
// A reader answers with the serial number of the card on it, or nothing. Readers are called on
// the window's thread only. Three stand: the PC/SC reader of the club (get-UID command), a
// keyboard-wedge reader that types the serial as text, and a test reader that tests fill.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace valdrix::cardkiosk {

class CardReader {
 public:
  virtual ~CardReader() = default;
  // The serial text of the card on the reader ("0A0012F3"), or nothing when no card is there or
  // the reader failed (reader errors are silent: the next poll tries again).
  virtual std::optional<std::string> LireSerie() = 0;
};

// Serial bytes first byte first, each as two upper-case hexadecimal digits.
std::string TexteSerie(const std::vector<std::uint8_t>& octets);

// The card number a serial text stands for, read as a hexadecimal number; nothing when the text
// is empty, not hexadecimal or too long for 64 bits.
std::optional<std::int64_t> NumeroCarte(const std::string& serie);

// The first PC/SC reader of the machine (pcsc-lite), or the one whose name contains `nom` when
// it is not empty. Never fails at creation: a missing service or reader reads as no card.
std::unique_ptr<CardReader> LecteurPcsc(const std::string& nom = {});

// A reader that tests (or a keyboard wedge) feed: each poll takes the next serial text given,
// or repeats the card left on the reader.
class LecteurTest : public CardReader {
 public:
  // The card stays on the reader until `Retirer`.
  void Poser(const std::string& serie);
  void Retirer();
  std::optional<std::string> LireSerie() override;

 private:
  std::mutex verrou_;
  std::optional<std::string> carte_;
};

}  // namespace valdrix::cardkiosk
