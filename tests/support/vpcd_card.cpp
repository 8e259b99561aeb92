/*
 * Plays a contactless card over a TCP connection to the reader's driver. Poser connects and starts
 * a thread that reads length-prefixed messages, records the APDUs and answers them until the
 * connection ends; Retirer shuts the socket down, joins that thread and closes it. The owner's
 * side alone touches prise_, the thread working on its own copy, while the link flag is atomic and
 * the recorded commands are under a lock.
 */
#include "support/vpcd_card.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace valdrix::test {

namespace {

// The driver's one-byte orders besides this one (0 power off, 1 power on, 2 reset) need no answer:
// the card keeps no state that power would lose.
constexpr std::uint8_t DEMANDER_ATR = 4;

// TCP may deliver a message in pieces, so this loops until n bytes are in. A closed connection (0)
// and an error both give false; only an interrupted call is retried.
bool LireTout(int prise, std::uint8_t* octets, std::size_t n) {
  while (n > 0) {
    const ssize_t lus = ::recv(prise, octets, n, 0);
    if (lus < 0 && errno == EINTR) continue;
    if (lus <= 0) return false;
    octets += lus;
    n -= static_cast<std::size_t>(lus);
  }
  return true;
}

// The length goes high byte first: a 20-byte ATR is sent as 00 14 then its bytes. Two bytes hold
// at most 65535, so longer data would be announced with a wrong length.
bool EcrireMessage(int prise, const Octets& donnees) {
  Octets message{static_cast<std::uint8_t>(donnees.size() >> 8),
                 static_cast<std::uint8_t>(donnees.size() & 0xFF)};
  message.insert(message.end(), donnees.begin(), donnees.end());
  std::size_t envoyes = 0;
  while (envoyes < message.size()) {
    // MSG_NOSIGNAL turns a connection closed by the driver into an error return; otherwise SIGPIPE
    // would end the process.
    const ssize_t n = ::send(prise, message.data() + envoyes, message.size() - envoyes, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    envoyes += static_cast<std::size_t>(n);
  }
  return true;
}

int Chiffre(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

CarteVirtuelle::CarteVirtuelle(Octets uid, std::uint16_t port) : uid_(std::move(uid)), port_(port) {}

CarteVirtuelle::~CarteVirtuelle() { Retirer(); }

bool CarteVirtuelle::Poser() {
  // A card whose link the driver closed still counts as put down here: Retirer must come before a
  // new connection can be made.
  if (prise_ >= 0) return true;
  const int prise = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (prise < 0) return false;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port_);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(prise);
    return false;
  }
  const int oui = 1;
  ::setsockopt(prise, IPPROTO_TCP, TCP_NODELAY, &oui, sizeof oui);
  prise_ = prise;
  // Set before the thread starts: were it set after, a connection that ends at once could have its
  // false overwritten.
  bLien_ = true;
  thread_ = std::thread([this, prise] { Boucle(prise); });
  return true;
}

void CarteVirtuelle::Retirer() {
  if (prise_ < 0) return;
  // Wakes the thread's blocking read; the socket is closed only once nobody reads it.
  ::shutdown(prise_, SHUT_RDWR);
  // The join also lets a later Poser assign a new thread, since assigning over a joinable one ends
  // the program.
  if (thread_.joinable()) thread_.join();
  ::close(prise_);
  prise_ = -1;
}

bool CarteVirtuelle::Posee() const { return prise_ >= 0; }

std::vector<Octets> CarteVirtuelle::Commandes() const {
  std::lock_guard verrou(verrou_);
  return commandes_;
}

void CarteVirtuelle::Boucle(int prise) {
  Echanger(prise);
  bLien_ = false;
}

void CarteVirtuelle::Echanger(int prise) {
  for (;;) {
    std::uint8_t entete[2];
    if (!LireTout(prise, entete, 2)) return;
    // Header 00 05 gives 0 * 256 + 5, a 5-byte message.
    Octets message((static_cast<std::size_t>(entete[0]) << 8) | entete[1]);
    if (!message.empty() && !LireTout(prise, message.data(), message.size())) return;
    if (message.size() == 1) {
      if (message[0] == DEMANDER_ATR && !EcrireMessage(prise, Atr(uid_.size()))) return;
      continue;
    }
    if (message.empty()) continue;
    {
      // The command is recorded before its answer leaves, so whoever has seen the answer finds it
      // in Commandes(). The lock is released before sending, so a slow send never blocks that
      // reader.
      std::lock_guard verrou(verrou_);
      commandes_.push_back(message);
    }
    if (!EcrireMessage(prise, Repondre(uid_, message))) return;
  }
}

std::optional<Octets> CarteVirtuelle::LireHexa(std::string_view texte) {
  if (texte.empty() || texte.size() % 2 != 0) return std::nullopt;
  Octets octets;
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int fort = Chiffre(texte[i]);
    const int faible = Chiffre(texte[i + 1]);
    if (fort < 0 || faible < 0) return std::nullopt;
    octets.push_back(static_cast<std::uint8_t>(fort * 16 + faible));
  }
  return octets;
}

Octets CarteVirtuelle::Atr(std::size_t longueurUid) {
  // T=0 and T=1 offered, then 15 historical bytes: the storage-card registration (RID A0 00 00
  // 03 06), ISO 14443 A part 3, the card name (00 01 Mifare Classic 1K, 00 03 Ultralight).
  const std::uint8_t nom = longueurUid == 7 ? 0x03 : 0x01;
  // The low half of 8F announces the 15 historical bytes, 80 to the last 00; 0C counts the 12
  // bytes after it. Changing their number means changing both.
  Octets atr{0x3B, 0x8F, 0x80, 0x01, 0x80, 0x4F, 0x0C, 0xA0, 0x00, 0x00,
             0x03, 0x06, 0x03, 0x00, nom,  0x00, 0x00, 0x00, 0x00};
  std::uint8_t controle = 0;  // TCK: every byte after TS exclusive-ored gives 0
  for (std::size_t i = 1; i < atr.size(); ++i) controle ^= atr[i];
  // Works out to 6A with card name 01 and 68 with 03.
  atr.push_back(controle);
  return atr;
}

Octets CarteVirtuelle::Repondre(const Octets& uid, const Octets& apdu) {
  const Octets lireUid{0xFF, 0xCA, 0x00, 0x00, 0x00};
  // The whole command must match, length byte included: FF CA 00 00 04 gets 6D 00.
  if (apdu == lireUid) {
    Octets reponse = uid;
    reponse.push_back(0x90);
    reponse.push_back(0x00);
    return reponse;
  }
  return {0x6D, 0x00};
}

}  // namespace valdrix::test
