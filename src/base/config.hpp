#pragma once
// The process-wide configuration of the server: start values, the "brenkKR4.conf" file in the
// program folder, then the database rows read at each start of the interfaces.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace valdrix {

struct TEnr_Interface {
  std::int64_t idServeur = -1;
  std::string sIP_Base = "127.0.0.1";
  std::string sIP_Interne;
  std::string sIP_Externe;
  std::int32_t iPort = 83;
  std::int32_t iPort2 = 0;
  std::int32_t iNombreLigne = 10;
  std::int32_t iCodeCentre = -1;
  std::int32_t iCodeCentreForce = -1;
  std::int64_t idStation = 0;
  std::string sNomStation;
  std::string sCheminTemporaire;  // always ends in "/"
  std::string sCheminBrenk;       // always ends in "/"
  std::string sVersionBase;
  std::string Alias_Q57 = "KR4_GESTION";
  std::string MDP_Q57;  // enciphered; the start value is the built-in default
  std::int64_t idValdrix = -1;
  std::string ServeurWeb_PalettePrimaire = "brenkPalettePrimary";
  std::string ServeurWeb_PaletteAccent = "pink";
  bool ServeurWeb_Noir = false;
  std::string InterfaceWeb_IdSite;
  bool Planning_ConfirmationNouvelle = false;
  bool Planning_ConfirmationActive = false;
  bool Planning_Changement = false;
  bool Planning_Annulation = false;
  bool Planning_ForcerAnnulation = false;
  bool Planning_BloquerPassage = false;
  bool Planning_Attente = false;
  std::int32_t Planning_Delai_Inactif = 0;
  std::int32_t Planning_Delai_General = 0;
  bool Borne_LancementAutomatique = false;
  std::string sCheminCache;  // empty, or ends in "/"
  bool EcranUnique = false;
  bool ptac_borne = true;

  std::int32_t NumeroServeur = 0;
  std::string Nom = "LOCAL";
  std::string sApplicationData;

  // Settings of this server that the club's configuration file does not know. They live in the
  // section [Valdrix] of the same file so the back office's sections stay untouched.
  std::string sServiceEchoIP;  // https URL answering the caller's public address as text
  std::string sSiteEchoIP1;    // base URL serving /ip1.php .. /ip9.php
  std::string sSiteEchoIP2;    // base URL serving the next nine pages
  // The remote-help program a kiosk may start (an absolute path); empty: none is installed.
  std::string sProgrammeAssistance;
  // The key of the club's encrypted videos, 32 hexadecimal digits handed to their player. A
  // secret: never written to a log.
  std::string sCleVideo;
  // The member the instant planning's demonstration log-in and the planning TV's live-feed test
  // show (a CLI_ID); -1: those test commands show no real member.
  std::int64_t idClientDemoPlanning = -1;
  std::int64_t idClientTestPlanningTV = -1;
  // How many kiosks, turnstile screens and TV screens each keep a session (with its push port and,
  // for the turnstile, its database connection) at most; a device beyond waits for an idle one.
  std::int32_t iSessionsMax = 64;
  // Device path of each serial port number the station's hardware names (PortSerie<N>); a
  // number without a key is /dev/ttyS<N-1>.
  std::map<std::int32_t, std::string> sPortsSerie;
};

// The single configuration of the process. Written only while the interfaces start, on the core
// thread, before the HTTP server accepts requests; read-only afterwards.
TEnr_Interface& ConfigInterface();

// The built-in enciphered database password.
extern const char* const MDP_Q57_PAR_DEFAUT;

// What reading the file found, for the caller to log with the translated texts.
enum class EtatFichierConfig { Lu, Absent, Erreur };

// A damaged line costs that line only: what the rest of the file says is kept, and etat is
// Erreur so the operator hears of it.
struct ResultatLectureConfig {
  EtatFichierConfig etat = EtatFichierConfig::Lu;
  std::string message;  // the error, when the file could not be opened
  std::vector<std::string> lignesEndommagees;  // "<file> line <n>: <why>", one per line skipped
};

// Sets the start values and reads "brenkKR4.conf" from `dossierProgramme` into `config`.
// Completes the folders but neither asks for the public address nor resolves the local one:
// `LireFichierConfig` does, so tests can read files without the network.
ResultatLectureConfig LireFichierConfigDepuis(const std::filesystem::path& dossierProgramme,
                                              TEnr_Interface& config);

// The full first step of the console's creation: the file, the logs of what went wrong,
// the local address, the folders. The server asks for its public address right after
// (`PreparerProgramme`); the card kiosks need none.
void LireFichierConfig(const std::filesystem::path& dossierProgramme);
void LireFichierConfig();

}  // namespace valdrix
