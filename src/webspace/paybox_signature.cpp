/*
 * Signs outgoing text with a secret shared with the gateway and checks incoming text against the
 * gateway's RSA key, both through OpenSSL. The key file is judged when it is read, but what goes
 * back to the caller is its PEM text, which the verification parses again at each call. No OpenSSL
 * object therefore outlives the function that made it, and the smart pointers release them on
 * early returns too.
 */
#include "webspace/paybox_signature.hpp"

#include "base/base64.hpp"
#include "base/log.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace valdrix {
namespace {

using PtrCle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using PtrBio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using PtrContexte = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

int ValeurHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte, high half first: "4F" gives 4 * 16 + 15 = 79. An odd length is refused
// up front because the last pass would otherwise read texte[i + 1] past the end.
std::vector<unsigned char> DecoderHex(std::string_view texte) {
  if (texte.empty() || texte.size() % 2 != 0) throw std::invalid_argument("clé non hexadécimale");
  std::vector<unsigned char> octets;
  octets.reserve(texte.size() / 2);
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int haut = ValeurHex(texte[i]);
    const int bas = ValeurHex(texte[i + 1]);
    if (haut < 0 || bas < 0) throw std::invalid_argument("clé non hexadécimale");
    octets.push_back(static_cast<unsigned char>(haut * 16 + bas));
  }
  return octets;
}

// The BIO reads from the caller's buffer without copying it, so `pem` must outlive `bio`; the
// parsed key no longer depends on either. The result is a null pointer when the text holds no PEM
// public key, and both callers test for it.
PtrCle ClePublique(const std::string& pem) {
  PtrBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) return PtrCle(nullptr, &EVP_PKEY_free);
  return PtrCle(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

}  // namespace

std::string CalculerHMAC256(std::string_view cleHex, std::string_view message) {
  const std::vector<unsigned char> cle = DecoderHex(cleHex);
  unsigned char empreinte[EVP_MAX_MD_SIZE];
  unsigned int taille = 0;
  if (!HMAC(EVP_sha256(), cle.data(), static_cast<int>(cle.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), empreinte, &taille)) {
    throw std::runtime_error("HMAC-SHA256 indisponible");
  }
  static constexpr char CHIFFRES[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(taille * 2);
  for (unsigned int i = 0; i < taille; ++i) {
    hex += CHIFFRES[empreinte[i] >> 4];
    hex += CHIFFRES[empreinte[i] & 0x0F];
  }
  return hex;
}

std::optional<std::string> LireClePubliquePasserelle(const std::filesystem::path& fichier) {
  std::ifstream flux(fichier, std::ios::binary);
  if (!flux) {
    EcrireFichierLog("Clé publique de la passerelle de paiement illisible: " + fichier.string());
    return std::nullopt;
  }
  std::ostringstream texte;
  texte << flux.rdbuf();
  std::string pem = texte.str();
  const PtrCle cle = ClePublique(pem);
  // A missing key and a key of another algorithm both count as 0 bits, so the single size test
  // below refuses them along with the wrong RSA sizes.
  const int bits = cle && EVP_PKEY_base_id(cle.get()) == EVP_PKEY_RSA ? EVP_PKEY_get_bits(cle.get()) : 0;
  if (bits != 1024 && bits != 2048) {
    EcrireFichierLog("Clé publique de la passerelle de paiement refusée (RSA de 1024 ou 2048 bits attendue): " +
                     fichier.string());
    return std::nullopt;
  }
  return pem;
}

bool VerifierSignaturePasserelle(const std::string& clePem, std::string_view message,
                                 std::string_view signatureBase64) {
  const std::optional<std::vector<unsigned char>> signature = DecoderBase64(signatureBase64);
  if (!signature || signature->empty()) return false;
  const PtrCle cle = ClePublique(clePem);
  if (!cle) return false;
  PtrContexte ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, cle.get()) != 1) return false;
  // Only 1 means a match. OpenSSL returns 0 for a mismatch and may return a negative number for
  // other errors, which a plain truth test would take for success.
  return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace valdrix
