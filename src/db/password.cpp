/*
 * Finds the 64-byte key and uses it to turn the database password into base64 text and back, with
 * AES-256 in CBC mode through OpenSSL. MotDePasseBase is the reading path: it obtains the key,
 * tries to decipher the value and falls back to the value as given. Both directions take the AES
 * key and the initialisation vector from the same key text, so a password reads back only under
 * the key that enciphered it.
 */
#include "db/password.hpp"

#include "base/base64.hpp"
#include "base/log.hpp"

#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace valdrix {
namespace {

constexpr std::size_t LONGUEUR_CLE = 64;
// The AES key is bytes 0 to 31 of the key text and the vector is the 16 bytes from offset 32.
// Changing this split makes passwords already stored unreadable.
constexpr std::size_t LONGUEUR_CLE_AES = 32;
constexpr std::size_t LONGUEUR_IV = 16;

// Frees the context on every return, including the early ones after an OpenSSL error.
struct LibererContexte {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Contexte = std::unique_ptr<EVP_CIPHER_CTX, LibererContexte>;

std::optional<std::string> LireCle(std::string valeur, const char* origine) {
  while (!valeur.empty() && (valeur.back() == '\n' || valeur.back() == '\r')) valeur.pop_back();
  // The length is counted in bytes after line ends are removed, so an accented letter in UTF-8
  // counts as two.
  if (valeur.size() != LONGUEUR_CLE) {
    EcrireFichierLog(std::string("CleChiffrement: ") + origine + " ne contient pas une clé de " +
                     std::to_string(LONGUEUR_CLE) + " caractères");
    return std::nullopt;
  }
  return valeur;
}

// Gives a pointer into the caller's text without checking its length: the callers test the size
// first and keep the text alive.
const unsigned char* Octets(std::string_view cle, std::size_t debut) {
  return reinterpret_cast<const unsigned char*>(cle.data() + debut);
}

}  // namespace

const std::string& CleDeveloppement() {
  static const std::string cle = "Vx7#rQ2m!Lp9@dE4sT6uW8yZ1bC3fH5jK0nM2pR4tV6xY8zAdevkey-valdrix-0";
  return cle;
}

// VALDRIX_CLE comes first, then the file, then the built-in key. A source that is set but unusable
// gives no key, and the next one is not tried.
std::optional<std::string> CleChiffrement() {
  if (const char* cle = std::getenv("VALDRIX_CLE"); cle && *cle) return LireCle(cle, "VALDRIX_CLE");
  if (const char* fichier = std::getenv("VALDRIX_CLE_FICHIER"); fichier && *fichier) {
    std::ifstream in(fichier);
    std::string ligne;
    if (!in || !std::getline(in, ligne)) {
      EcrireFichierLog(std::string("CleChiffrement: fichier de clé illisible: ") + fichier);
      return std::nullopt;
    }
    return LireCle(ligne, fichier);
  }
  return CleDeveloppement();
}

bool CleDeveloppementEnUsage() {
  const char* cle = std::getenv("VALDRIX_CLE");
  const char* fichier = std::getenv("VALDRIX_CLE_FICHIER");
  // An empty variable counts as not set, the same test as in CleChiffrement; the two must stay in
  // step.
  return !(cle && *cle) && !(fichier && *fichier);
}

bool SignalerCleDeveloppement() {
  if (!CleDeveloppementEnUsage()) return false;
  // Anyone holding a copy of the program can decipher a password stored under this key: a club's
  // server must not run on it without its administrator knowing.
  const std::string texte =
      "Clé de chiffrement: clé de développement intégrée (ni VALDRIX_CLE ni VALDRIX_CLE_FICHIER), "
      "réservée aux bases de développement. En production, donnez une clé de 64 caractères par "
      "VALDRIX_CLE ou par la première ligne du fichier nommé par VALDRIX_CLE_FICHIER, et "
      "chiffrez MotDePasse sous cette clé.";
  Log(texte);
  EcrireFichierLog(texte);
  return true;
}

std::string ChiffrerMotDePasse(std::string_view motDePasse, std::string_view cle) {
  if (cle.size() != LONGUEUR_CLE) return {};
  Contexte ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Octets(cle, 0),
                                 Octets(cle, LONGUEUR_CLE_AES)) != 1) {
    return {};
  }
  // Padding adds 1 to 16 bytes: a 10-byte password gives 16 and a 16-byte one gives 32, so 16
  // extra bytes are enough.
  std::vector<unsigned char> sortie(motDePasse.size() + LONGUEUR_IV);
  int n = 0;
  int fin = 0;
  if (EVP_EncryptUpdate(ctx.get(), sortie.data(), &n,
                        reinterpret_cast<const unsigned char*>(motDePasse.data()),
                        static_cast<int>(motDePasse.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), sortie.data() + n, &fin) != 1) {
    return {};
  }
  sortie.resize(static_cast<std::size_t>(n + fin));
  return EncoderBase64(sortie);
}

std::optional<std::string> DechiffrerMotDePasse(std::string_view chiffre, std::string_view cle) {
  if (cle.size() != LONGUEUR_CLE) return std::nullopt;
  const auto octets = DecoderBase64(chiffre);
  // CBC output is always a whole number of 16-byte blocks, so any other length is refused before
  // deciphering.
  if (!octets || octets->empty() || octets->size() % LONGUEUR_IV != 0) return std::nullopt;
  Contexte ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Octets(cle, 0),
                                 Octets(cle, LONGUEUR_CLE_AES)) != 1) {
    return std::nullopt;
  }
  std::vector<unsigned char> clair(octets->size() + LONGUEUR_IV);
  int n = 0;
  int fin = 0;
  if (EVP_DecryptUpdate(ctx.get(), clair.data(), &n, octets->data(),
                        static_cast<int>(octets->size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), clair.data() + n, &fin) != 1) {
    return std::nullopt;
  }
  // Only n + fin bytes are text; the rest of the buffer is spare room.
  std::string texte(clair.begin(), clair.begin() + n + fin);
  // The password is a zero-terminated text: an embedded zero means a wrong key.
  if (texte.find('\0') != std::string::npos) return std::nullopt;
  return texte;
}

std::string MotDePasseBase(std::string_view chiffre) {
  if (const auto cle = CleChiffrement()) {
    if (auto clair = DechiffrerMotDePasse(chiffre, *cle)) return *clair;
  }
  // Without a usable key, or when deciphering fails, the value is returned unchanged, so a
  // password written in clear in the configuration also works.
  return std::string(chiffre);
}

}  // namespace valdrix
