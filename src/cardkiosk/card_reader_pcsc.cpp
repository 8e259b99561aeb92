// The club's contactless reader through pcsc-lite. Each poll connects to the card on the reader,
// sends the get-UID command of PC/SC contactless readers (FF CA 00 00 00) and disconnects,
// leaving the card as it was. The UID bytes come first byte first: a Mifare Classic gives 4 (8
// digits), an Ultralight 7 (14 digits, in the order the card sends them).

#include <winscard.h>

#include <array>
#include <cstring>
#include <utility>

#include "cardkiosk/card_reader.hpp"

namespace valdrix::cardkiosk {

namespace {

class LecteurPcscLite : public CardReader {
 public:
  explicit LecteurPcscLite(std::string nom) : nom_(std::move(nom)) {}
  ~LecteurPcscLite() override { Liberer(); }
  LecteurPcscLite(const LecteurPcscLite&) = delete;
  LecteurPcscLite& operator=(const LecteurPcscLite&) = delete;

  std::optional<std::string> LireSerie() override {
    if (!bContexte_) {
      if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &contexte_) != SCARD_S_SUCCESS) {
        return std::nullopt;
      }
      bContexte_ = true;
    }
    const std::optional<std::string> lecteur = ChoisirLecteur();
    if (!lecteur) return std::nullopt;
    return LireUid(*lecteur);
  }

 private:
  // A context outlives neither the service nor its restart: any failure to list the readers
  // other than "none" drops it, and the next poll establishes a new one.
  std::optional<std::string> ChoisirLecteur() {
    DWORD longueur = 0;
    LONG r = SCardListReaders(contexte_, nullptr, nullptr, &longueur);
    std::string noms;
    if (r == SCARD_S_SUCCESS) {
      noms.resize(longueur);
      r = SCardListReaders(contexte_, nullptr, noms.data(), &longueur);
      noms.resize(r == SCARD_S_SUCCESS ? longueur : 0);
    }
    if (r == SCARD_E_NO_READERS_AVAILABLE) return std::nullopt;
    if (r != SCARD_S_SUCCESS) {
      Liberer();
      return std::nullopt;
    }
    // A list of names each ended by a zero, the list ended by an empty name.
    for (const char* nom = noms.c_str(); nom < noms.data() + noms.size() && *nom != '\0';
         nom += std::strlen(nom) + 1) {
      if (nom_.empty() || std::strstr(nom, nom_.c_str()) != nullptr) return std::string(nom);
    }
    return std::nullopt;
  }

  std::optional<std::string> LireUid(const std::string& lecteur) {
    SCARDHANDLE carte = 0;
    DWORD protocole = 0;
    if (SCardConnect(contexte_, lecteur.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                     &carte, &protocole) != SCARD_S_SUCCESS) {
      return std::nullopt;  // no card, or one not ready yet: the next poll tries again
    }
    static constexpr std::array<BYTE, 5> lireUid{0xFF, 0xCA, 0x00, 0x00, 0x00};
    std::array<BYTE, 258> reponse{};
    DWORD longueur = reponse.size();
    const SCARD_IO_REQUEST* envoi = protocole == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    const LONG r = SCardTransmit(carte, envoi, lireUid.data(), lireUid.size(), nullptr, reponse.data(), &longueur);
    SCardDisconnect(carte, SCARD_LEAVE_CARD);
    // The UID, then the status 90 00; any other status (6A 81 not supported, 63 00 failed) is no
    // card for the kiosk.
    if (r != SCARD_S_SUCCESS || longueur < 3 || reponse[longueur - 2] != 0x90 || reponse[longueur - 1] != 0x00) {
      return std::nullopt;
    }
    return TexteSerie(std::vector<std::uint8_t>(reponse.begin(), reponse.begin() + (longueur - 2)));
  }

  void Liberer() {
    if (bContexte_) SCardReleaseContext(contexte_);
    bContexte_ = false;
  }

  const std::string nom_;
  SCARDCONTEXT contexte_ = 0;
  bool bContexte_ = false;
};

}  // namespace

std::unique_ptr<CardReader> LecteurPcsc(const std::string& nom) {
  return std::make_unique<LecteurPcscLite>(nom);
}

}  // namespace valdrix::cardkiosk
