/*
 * Finds, reads and updates the kiosk's INI file. Reading starts from built-in values, picks one
 * numbered server section and overlays what the file gives. Writing does not go through the INI
 * parser: it edits the file as a list of text lines, so that comments, order and unknown keys
 * survive. Both directions choose the file by the same rule, so a sensor identifier written back
 * is found at the next read.
 */
#include "cardkiosk/kiosk_config.hpp"

#include "base/config.hpp"
#include "base/ini_file.hpp"
#include "base/paths.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace valdrix::cardkiosk {

std::filesystem::path FichierConfigKiosque(const std::filesystem::path& dossierProgramme) {
  const auto kr4 = dossierProgramme / FICHIER_CONFIG_KR4;
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined counts as absent and the
  // other name is used.
  if (std::filesystem::exists(kr4, ec)) return kr4;
  return dossierProgramme / FICHIER_CONFIG_Q57;
}

// Takes the wide type so that the range is tested before narrowing: 4294968296 would otherwise
// wrap to 1000 and pass as a real centre.
std::int32_t CentreValide(long long code) {
  if (code < 1000 || code > 9999) return -1;
  return static_cast<std::int32_t>(code);
}

std::optional<std::string> LireFichierConfig(const std::filesystem::path& dossierProgramme,
                                             TEnr_ConfigServeur& c) {
  // Whatever the caller had in the structure is lost, identifiers included, so anything else must
  // be filled in after this call.
  c = TEnr_ConfigServeur{};
  c.CheminBrenk = AvecSeparateurFinal(dossierProgramme.string());
  c.CheminTemporaire = AvecSeparateurFinal(DossierTempSysteme().string());
  c.sMotDePasse = MDP_Q57_PAR_DEFAUT;

  const auto fichier = FichierConfigKiosque(dossierProgramme);
  std::error_code ec;
  // The chosen path may be the fallback name, which was returned without a check, so existence is
  // tested here.
  if (!std::filesystem::exists(fichier, ec)) {
    return "ni " + std::string(FICHIER_CONFIG_KR4) + " ni " + FICHIER_CONFIG_Q57 + " dans " +
           dossierProgramme.string();
  }
  try {
    const FichierIni ini(fichier);
    // "Defaut" wins over "Serveur", and -1 counts as not set. With Defaut=2 the settings come from
    // section "Serveur2"; with neither key, from "Serveur0".
    long long n = ini.Entier("Configuration", "Defaut", -1);
    if (n == -1) n = ini.Entier("Configuration", "Serveur", 0);
    const std::string s = "Serveur" + std::to_string(n);
    c.Base_Adresse_IP = ini.Texte(s, "IPServeur", c.Base_Adresse_IP);
    c.CheminBrenk = AvecSeparateurFinal(ini.Texte(s, "Racine", dossierProgramme.string()));
    c.CodeCentre = CentreValide(ini.Entier(s, "Centre", -1));
    c.Base_Alias = ini.Texte(s, "Alias", c.Base_Alias);
    c.sMotDePasse = ini.Texte(s, "MotDePasse", c.sMotDePasse);
    // A damaged number must not leave a sensor identifier the database would take for a row.
    c.idCapteur = ini.Entier("PassageGroupe", "Capteur", -1);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

void EcrireCapteur(const std::filesystem::path& dossierProgramme, std::int64_t idCapteur) {
  // Section and key must stay the same as those LireFichierConfig reads.
  EcrireCleIni(FichierConfigKiosque(dossierProgramme), "PassageGroupe", "Capteur",
               std::to_string(idCapteur));
}

namespace {

std::string Rogne(std::string s) {
  boost::algorithm::trim(s);
  return s;
}

// The section a "[name]" line opens, or nothing for any other line.
std::optional<std::string> SectionDeLigne(const std::string& ligne) {
  const std::string t = Rogne(ligne);
  // The length is tested first because front() and back() need a non-empty string.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return Rogne(t.substr(1, t.size() - 2));
}

bool EstCle(const std::string& ligne, const std::string& cle) {
  // Only the text before the first '=' is the name, so a value may contain '=' itself, and
  // ";Capteur=3" does not match "Capteur".
  const auto egal = ligne.find('=');
  return egal != std::string::npos && boost::algorithm::iequals(Rogne(ligne.substr(0, egal)), cle);
}

}  // namespace

void EcrireCleIni(const std::filesystem::path& fichier, const std::string& section,
                  const std::string& cle, const std::string& valeur) {
  std::vector<std::string> lignes;
  bool crlf = false;
  {
    // A file that does not exist gives no lines, and the section and key then make up the whole
    // new file.
    std::ifstream entree(fichier, std::ios::binary);
    std::string ligne;
    while (std::getline(entree, ligne)) {
      if (!ligne.empty() && ligne.back() == '\r') {
        ligne.pop_back();
        crlf = true;
      }
      lignes.push_back(std::move(ligne));
    }
  }
  const std::string nouvelle = cle + "=" + valeur;
  bool dansSection = false;
  std::optional<std::size_t> finSection;  // after the section's last non-blank line
  bool ecrite = false;
  // For "[PassageGroupe]", "A=1", "", "[X]", finSection goes from 1 to 2 and stays there, so a
  // missing key is inserted at index 2, right after "A=1" and before the blank line.
  for (std::size_t i = 0; i < lignes.size() && !ecrite; ++i) {
    if (const auto nom = SectionDeLigne(lignes[i])) {
      dansSection = boost::algorithm::iequals(*nom, section);
      if (dansSection) finSection = i + 1;
      continue;
    }
    if (!dansSection) continue;
    if (EstCle(lignes[i], cle)) {
      lignes[i] = nouvelle;
      ecrite = true;
    } else if (!Rogne(lignes[i]).empty()) {
      finSection = i + 1;
    }
  }
  if (!ecrite) {
    if (finSection) {
      lignes.insert(lignes.begin() + static_cast<std::ptrdiff_t>(*finSection), nouvelle);
    } else {
      if (!lignes.empty() && !Rogne(lignes.back()).empty()) lignes.emplace_back();
      lignes.push_back("[" + section + "]");
      lignes.push_back(nouvelle);
    }
  }
  std::ostringstream texte;
  for (const auto& l : lignes) texte << l << (crlf ? "\r\n" : "\n");
  const auto provisoire = fichier.string() + ".tmp";
  {
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    sortie << texte.str();
    // Flushing here brings out a write error such as a full disk before the rename; the stream's
    // destructor would hide it.
    if (!sortie.flush()) throw std::runtime_error("impossible d'écrire " + provisoire);
  }
  // Written aside then renamed, so that a crash never leaves half a configuration.
  std::error_code ec;
  std::filesystem::rename(provisoire, fichier, ec);
  if (ec) {
    std::filesystem::remove(provisoire, ec);
    throw std::runtime_error("impossible de remplacer " + fichier.string());
  }
}

}  // namespace valdrix::cardkiosk
