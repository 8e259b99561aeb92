#pragma once
#include <filesystem>
#include <string>

namespace valdrix {

// Folder of the running executable.
std::filesystem::path DossierProgramme();

// The temporary folder as the environment names it at the moment of the call:
// TEMP, else TMPDIR, else /tmp.
std::filesystem::path DossierTempSysteme();

// A folder as text with exactly one trailing "/".
std::string AvecSeparateurFinal(std::string dossier);

}  // namespace valdrix
