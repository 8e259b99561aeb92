#pragma once
// The card kiosks' configuration: the INI file of the program folder, "brenkKR4.conf" when it is
// there, else "brenkQ57.conf", and the sensor identifier crowdgate writes back into it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace valdrix::cardkiosk {

struct TEnr_ConfigServeur {
  std::int32_t CodeCentre = -1;  // valid from 1000 to 9999 only
  std::int64_t idStation = -1;
  std::string CheminBrenk;        // with one trailing "/"
  std::string CheminTemporaire;   // with one trailing "/"
  std::string Base_Adresse_IP = "127.0.0.1";
  // The database the kiosk opens: one name for the club's server and its programs, so the
  // configured alias is used rather than a name fixed in the program.
  std::string Base_Alias = "KR4_GESTION";
  // The database password as the server's configuration stores it, enciphered.
  std::string sMotDePasse;
  std::int32_t NumeroServeur = -1;
  std::int64_t idCapteur = -1;  // STATION_MATERIEL row counting this kiosk's groups
  std::int64_t idSecteurEntree = 0;
  std::int64_t idSecteurSortie = 0;
};

inline constexpr const char* FICHIER_CONFIG_KR4 = "brenkKR4.conf";
inline constexpr const char* FICHIER_CONFIG_Q57 = "brenkQ57.conf";

// The file a kiosk of `dossierProgramme` reads and writes: "brenkKR4.conf" when it exists, else
// "brenkQ57.conf" (which may not exist yet).
std::filesystem::path FichierConfigKiosque(const std::filesystem::path& dossierProgramme);

// A centre code as the file gives it: -1 outside 1000..9999.
std::int32_t CentreValide(long long code);

// Fills `config` with its start values and then the file's. Returns the reason when no file
// could be read (the start values stay); the caller logs it.
std::optional<std::string> LireFichierConfig(const std::filesystem::path& dossierProgramme,
                                             TEnr_ConfigServeur& config);

// Writes "PassageGroupe"/"Capteur" into the kiosk's file, keeping every other line as it is.
// Throws std::runtime_error when the file cannot be written.
void EcrireCapteur(const std::filesystem::path& dossierProgramme, std::int64_t idCapteur);

// Sets one key of an INI file: replaces the key's line in its section (names ignore case), or
// adds the key at the end of the section, or adds the section at the end of the file.
void EcrireCleIni(const std::filesystem::path& fichier, const std::string& section,
                  const std::string& cle, const std::string& valeur);

}  // namespace valdrix::cardkiosk
