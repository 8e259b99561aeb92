#pragma once
// Operating-system services of the server host: one instance per user, starting and stopping
// other programs, the machine's name and addresses, the program's version.

#include "base/date_time.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

// Starts a program detached from this process. True when it was started.
bool LancerProgramme(const std::filesystem::path& programme, const std::vector<std::string>& args);
// For a child process just forked: runs `programme` with `args` (no shell); when that fails,
// writes errno to the pipe end `tubeErreur` (opened O_CLOEXEC, so a successful start closes it)
// and ends the child.
[[noreturn]] void RemplacerParProgramme(const std::filesystem::path& programme,
                                        const std::vector<std::string>& args, int tubeErreur);
// Whether `programme` is an absolute path to a file this process may run.
bool EstProgrammeAbsoluExecutable(const std::filesystem::path& programme);
// There is no elevation here: the sibling programs run with the server's own rights.
bool ExecuterAdministrateur(const std::filesystem::path& programme,
                            const std::vector<std::string>& args);
// Opens an address or a file with the desktop's default handler (xdg-open).
bool OuvrirAvecProgrammeParDefaut(const std::string& adresse);

// Blocks the calling thread. The core thread never calls it: its waits are timers.
void Attendre(std::chrono::milliseconds duree);

// Path of chromium, google-chrome or chrome found on PATH; empty when none.
std::string CheminChrome();
std::string TrouverDansPath(std::string_view programme);

// Terminates every process whose executable name or full path equals `nom` (ignoring case).
// The result is that of the last termination asked for; false when none matched.
bool ArreterProcessus(const std::string& nom);

// "a.b.c.d": the version of this program when `fichier` is its executable, else "0.0.0.0".
std::string VersionFichier(const std::filesystem::path& fichier);
std::string VersionProgramme();
int NumeroBuild();
// Build time of the program (seconds since 1970 read as local time, as the database counts).
DateHeure DateCompilation();
std::int64_t SecondesCompilation();

std::string NomOrdinateur();
// IPv4 address of `nom`, or of this machine when empty (its first non-loopback address when the
// name resolves to loopback only, as it does on many Linux installs).
std::string AdresseIPLocale(const std::string& nom);
bool EstAdresseLocale(std::string_view adresse);
// The club's network as its devices' applications see it: a local address, or this machine
// itself (any loopback address, or one of its interfaces' addresses: a screen run on the server
// reaches it by its interface address, whatever network that is on).
bool EstAdresseDuClub(std::string_view adresse);

}  // namespace valdrix
