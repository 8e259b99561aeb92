#pragma once
// Files of the working and cache folders served by URL path: exported pictures, documents,
// videos. A request path never leaves the folder it is looked up in, however it is written.

#include "http/http_message.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace valdrix {

// Lower case, without the first application prefix of each kind and without a leading "/":
// "/APPLICATION/BORNE/Photo12.jpg" gives "photo12.jpg".
std::string NettoyerChemin(std::string_view chemin);

// `relatif` ("\" read as "/") as a regular file inside `dossier`; nullopt when it names no such
// file or would leave the folder ("..", NUL, a link pointing outside). Like the folder + path
// text it stands for, a leading "/" stays inside the folder.
std::optional<std::filesystem::path> FichierDansDossier(const std::filesystem::path& dossier,
                                                        std::string_view relatif);

// The same file as `FichierDansDossier` finds, opened: the kernel resolves the path and keeps it
// inside the folder in one step (Linux 5.6 and later; the path check and an open otherwise).
std::optional<FichierOuvert> OuvrirFichierDansDossier(const std::string& dossier, std::string_view relatif);

// The server's type for a file extension ("image/jpeg"...); "application/octet-stream" when
// unknown.
std::string TypeMimeFichier(std::string_view chemin);

// Upper-cased extension of the last path segment, with its dot: ".JPG"; "" when none.
std::string ExtensionMajuscule(std::string_view chemin);

// Puts the file as the answer's body with `type`, status 200. False when it cannot be opened.
bool ServirFichier(const std::filesystem::path& fichier, std::string_view type, TReponseHttp& reponse);
// The same with a file already open.
void ServirFichier(FichierOuvert fichier, std::string_view type, TReponseHttp& reponse);

// Working-folder files: the path as given, then cleaned, in the working folder and then in the
// cache folder. The first that exists is served; otherwise the answer is 404.
void EnvoyerFichierTravail(std::string_view chemin, TReponseHttp& reponse);

// The first of the working and cache folders where `relatif` names a file.
std::optional<std::filesystem::path> TrouverFichierTravail(std::string_view relatif);
// The same file, opened.
std::optional<FichierOuvert> OuvrirFichierTravail(std::string_view relatif);

}  // namespace valdrix
