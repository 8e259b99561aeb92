#pragma once
// The two logs of the server: the console log (what the operator watches) and the daily error
// log file (what support reads afterwards).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace valdrix {

// Where console log lines go. Headless they are printed on standard output; the Qt console
// installs its own sink. Safe to call from any thread.
using ConsoleSink = std::function<void(const std::string& line)>;
void InstallerSortieConsole(ConsoleSink sink);

// Appends "hh:nn:ss.zzz: <text>" to the console log.
void Log(std::string_view sToLog);

// Appends "hh:nn:ss:zzz>><text>\r\n" to "<TEMP>/Log - <yymmdd>- valdrix.txt". Never throws.
void EcrireFichierLog(std::string_view texte) noexcept;

// The folders the server writes into on its own. A write that fails there is said once, on
// standard error and in the console log, with the reason; it is said again only after a write
// there has succeeded in between, so a full disk does not print one line per request.
enum class LieuEcriture { JournalErreurs, DossierTravail };
void SignalerEchecEcriture(LieuEcriture lieu, const std::filesystem::path& chemin, int erreur) noexcept;
void SignalerReussiteEcriture(LieuEcriture lieu) noexcept;

// Name of the program as it appears in the error log file name ("valdrix" for the server).
void DefinirNomProgrammeLog(std::string nom);

// Formatting, exposed for tests.
std::string HeureConsole(std::chrono::system_clock::time_point t);
std::string HeureFichier(std::chrono::system_clock::time_point t);
std::string NomFichierLog(std::chrono::system_clock::time_point t, std::string_view programme);

}  // namespace valdrix
