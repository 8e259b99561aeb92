#pragma once
// The database password as the configuration stores it (`MotDePasse`): AES-256-CBC, in Base64,
// under a 64-character key whose first 32 characters are the cipher key and the next 16 the
// initialisation vector. The key is a setting of the machine, never the program's.

#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// The 64-character key: the environment variable VALDRIX_CLE, else the first line of the file
// named by VALDRIX_CLE_FICHIER, else the development key. A setting that is not 64 characters
// long is logged and gives no key (the stored text is then used as it is).
std::optional<std::string> CleChiffrement();
// The development key, for development databases only.
const std::string& CleDeveloppement();
// Whether the machine sets no key (neither VALDRIX_CLE nor VALDRIX_CLE_FICHIER), so that the
// development key deciphers the database password.
bool CleDeveloppementEnUsage();
// When the development key is in use, says so in the console log and the error log, with how to
// set a real key, and returns true. The program calls it once, as it starts.
bool SignalerCleDeveloppement();

// The enciphered text of `motDePasse` under `cle`, in Base64. Empty when `cle` is unusable.
std::string ChiffrerMotDePasse(std::string_view motDePasse, std::string_view cle);
// The password back; nullopt when the text does not decipher under `cle`.
std::optional<std::string> DechiffrerMotDePasse(std::string_view chiffre, std::string_view cle);

// What a connection uses: the deciphered `MotDePasse` under the machine's key, or the stored
// text unchanged when it does not decipher.
std::string MotDePasseBase(std::string_view chiffre);

}  // namespace valdrix
