// The card gateway's notification as anyone on the Internet may send it to the server: its
// variables read, then its signature checked with the gateway's public key. Recording the payment
// needs the database and comes only after a good signature, which no input can forge; so the
// harness signs, besides, every input that carries no signature with a key of its own and checks
// that exactly that text, signed as the gateway signs, is accepted.

#include "base/base64.hpp"
#include "base/value_helpers.hpp"
#include "webspace/paybox_notification.hpp"
#include "webspace/paybox_signature.hpp"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using PtrCle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

struct ClePasserelle {
  ClePasserelle() : cle(EVP_RSA_gen(1024), &EVP_PKEY_free) {
    if (!cle) std::abort();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), cle.get()) != 1) std::abort();
    char* donnees = nullptr;
    const long taille = BIO_get_mem_data(bio.get(), &donnees);
    pem.assign(donnees, static_cast<std::size_t>(taille));
  }

  // The gateway's signature: RSA PKCS#1 v1.5 over SHA-1, base64, URL-encoded.
  std::string Signer(std::string_view texte) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t taille = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, cle.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &taille, reinterpret_cast<const unsigned char*>(texte.data()),
                       texte.size()) != 1) {
      std::abort();
    }
    std::vector<unsigned char> signature(taille);
    if (EVP_DigestSign(ctx.get(), signature.data(), &taille, reinterpret_cast<const unsigned char*>(texte.data()),
                       texte.size()) != 1) {
      std::abort();
    }
    signature.resize(taille);
    std::string encodee;
    for (const char c : valdrix::EncoderBase64(signature)) {
      if (c == '+') encodee += "%2B";
      else if (c == '/') encodee += "%2F";
      else if (c == '=') encodee += "%3D";
      else encodee += c;
    }
    return encodee;
  }

  PtrCle cle;
  std::string pem;
};

const ClePasserelle& Cle() {
  static const ClePasserelle cle;
  return cle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view texte(reinterpret_cast<const char*>(data), size);
  const ClePasserelle& cle = Cle();

  const valdrix::TEnr_NotificationPaybox n = valdrix::LireNotificationPaybox(texte);
  if (n.sTexteSigne.size() > texte.size()) std::abort();
  if (valdrix::VerifierSignaturePasserelle(cle.pem, n.sTexteSigne, n.sSignature)) std::abort();
  (void)valdrix::LireEntier(n.sReference);

  if (texte.find("&hmac=") == std::string_view::npos) {
    const std::string signee = std::string(texte) + "&hmac=" + cle.Signer(texte);
    const valdrix::TEnr_NotificationPaybox s = valdrix::LireNotificationPaybox(signee);
    if (s.sTexteSigne != texte) std::abort();
    if (!valdrix::VerifierSignaturePasserelle(cle.pem, s.sTexteSigne, s.sSignature)) std::abort();
    // The same signature over anything else is refused.
    if (valdrix::VerifierSignaturePasserelle(cle.pem, std::string(texte) + "0", s.sSignature)) std::abort();
  }
  return 0;
}
