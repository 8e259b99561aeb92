#pragma once
// A contactless card on the virtual reader of pcscd (the vsmartcard-vpcd driver). The driver
// listens on 127.0.0.1:35963 and reads a card as put down while one is connected to it; each
// message either way is a 2-byte big-endian length then its bytes. From the driver: one byte
// 0 (power off), 1 (power on), 2 (reset) or 4 (the card's ATR, answered), anything longer an
// APDU, answered. The card answers the get-UID command FF CA 00 00 00 with its UID and 90 00,
// like the club's contactless readers, and any other command with 6D 00.
//
// The driver serves one card at a time: suites that use it take the CTest resource lock
// "lecteur_virtuel".
//
// Threads: the card answers on a thread of its own; what it received is read under its lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace valdrix::test {

using Octets = std::vector<std::uint8_t>;

class CarteVirtuelle {
 public:
  static constexpr std::uint16_t PORT_LECTEUR = 35963;

  explicit CarteVirtuelle(Octets uid, std::uint16_t port = PORT_LECTEUR);
  ~CarteVirtuelle();
  CarteVirtuelle(const CarteVirtuelle&) = delete;
  CarteVirtuelle& operator=(const CarteVirtuelle&) = delete;

  // Puts the card on the reader; false when nothing listens on the port (pcscd or its driver
  // absent). Putting a card already there does nothing.
  bool Poser();
  // Takes it away: the driver sees the connection close.
  void Retirer();
  bool Posee() const;
  // False once the driver closed the connection (pcscd stopped) while the card was down.
  bool LienOuvert() const { return bLien_; }

  // The APDUs the card received, in order.
  std::vector<Octets> Commandes() const;

  // "000186A1" → 00 01 86 A1; nothing for an odd length, an empty text or a non-hexadecimal one.
  static std::optional<Octets> LireHexa(std::string_view texte);
  // The answer to reset of a contactless storage card as PC/SC readers build it (a Mifare Classic
  // 1K for a 4-byte UID, an Ultralight for a 7-byte one).
  static Octets Atr(std::size_t longueurUid);
  // The card's answer to one APDU.
  static Octets Repondre(const Octets& uid, const Octets& apdu);

 private:
  void Boucle(int prise);
  void Echanger(int prise);

  const Octets uid_;
  const std::uint16_t port_;
  int prise_ = -1;
  std::atomic<bool> bLien_{false};
  std::thread thread_;
  mutable std::mutex verrou_;  // guards commandes_
  std::vector<Octets> commandes_;
};

}  // namespace valdrix::test
