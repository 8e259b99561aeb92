#include "base/config.hpp"

#include "base/ini_file.hpp"
#include "base/log.hpp"
#include "base/paths.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"

#include <cstdlib>
#include <limits>

namespace valdrix {

// AES-256-CBC of the development password under the development key, in Base64 (see
// db/password).
const char* const MDP_Q57_PAR_DEFAUT = "Dr4Xi/2Cz1l5RNF+Pw1BNA==";

TEnr_Interface& ConfigInterface() {
  static TEnr_Interface config;
  return config;
}

namespace {

const char* const NOM_FICHIER = "brenkKR4.conf";

constexpr std::int32_t NUMERO_PORT_SERIE_MAX = 256;

std::int32_t VersInt32(long long v, std::int32_t defaut) {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return defaut;
  return static_cast<std::int32_t>(v);
}

void LireSection(const FichierIni& ini, TEnr_Interface& c) {
  long long n = ini.Entier("Configuration", "Defaut", -1);
  if (n == -1) n = ini.Entier("Configuration", "Serveur", 0);
  const std::string s = "Serveur" + std::to_string(n);
  c.NumeroServeur = VersInt32(n, 0);

  c.sIP_Base = ini.Texte(s, "IPServeur", c.sIP_Base);
  c.sCheminBrenk = ini.Texte(s, "Racine", c.sCheminBrenk);
  c.sIP_Externe = ini.Texte(s, "IPExterne", c.sIP_Externe);
  c.iCodeCentreForce = VersInt32(ini.Entier(s, "Centre", c.iCodeCentreForce), -1);
  c.idValdrix = ini.Entier(s, "Valdrix", c.idValdrix);
  c.Alias_Q57 = ini.Texte(s, "Alias", c.Alias_Q57);
  c.MDP_Q57 = ini.Texte(s, "MotDePasse", c.MDP_Q57);
  c.Nom = ini.Texte(s, "Nom", c.Nom);
  c.sCheminCache = ini.Texte(s, "ws_dossiercache", c.sCheminCache);
  c.EcranUnique = ini.Entier(s, "ws_EcranUnique", c.EcranUnique ? 1 : 0) == 1;
  c.ptac_borne = ini.Entier(s, "ws_ptacborne", c.ptac_borne ? 1 : 0) == 1;

  c.sServiceEchoIP = ini.Texte("Valdrix", "ServiceEchoIP", c.sServiceEchoIP);
  c.sSiteEchoIP1 = ini.Texte("Valdrix", "SiteEchoIP1", c.sSiteEchoIP1);
  c.sSiteEchoIP2 = ini.Texte("Valdrix", "SiteEchoIP2", c.sSiteEchoIP2);
  c.sProgrammeAssistance = ini.Texte("Valdrix", "ProgrammeAssistance", c.sProgrammeAssistance);
  c.sCleVideo = ini.Texte("Valdrix", "CleVideo", c.sCleVideo);
  c.idClientDemoPlanning = ini.Entier("Valdrix", "PlanningClientDemo", c.idClientDemoPlanning);
  c.idClientTestPlanningTV = ini.Entier("Valdrix", "PlanningTVClientTest", c.idClientTestPlanningTV);
  c.iSessionsMax = VersInt32(ini.Entier("Valdrix", "SessionsMax", c.iSessionsMax), c.iSessionsMax);
  // The INI reader lists no keys: the port numbers a station may name are asked one by one.
  for (std::int32_t n = 1; n <= NUMERO_PORT_SERIE_MAX; ++n) {
    if (auto chemin = ini.Texte("Valdrix", "PortSerie" + std::to_string(n))) c.sPortsSerie[n] = *chemin;
  }
}

}  // namespace

ResultatLectureConfig LireFichierConfigDepuis(const std::filesystem::path& dossierProgramme,
                                              TEnr_Interface& c) {
  c = TEnr_Interface{};
  c.sCheminBrenk = dossierProgramme.string();
  c.sCheminTemporaire = DossierTempSysteme().string();
  c.MDP_Q57 = MDP_Q57_PAR_DEFAUT;
  if (const char* appdata = std::getenv("HOME")) {
    c.sApplicationData = AvecSeparateurFinal(std::string(appdata) + "/.local/share/Brenk System");
  }

  ResultatLectureConfig resultat;
  const auto fichier = dossierProgramme / NOM_FICHIER;
  std::error_code ec;
  if (!std::filesystem::exists(fichier, ec)) {
    resultat.etat = EtatFichierConfig::Absent;
  } else {
    try {
      const FichierIni ini(fichier);
      LireSection(ini, c);
      resultat.lignesEndommagees = ini.LignesEndommagees();
      if (!resultat.lignesEndommagees.empty()) resultat.etat = EtatFichierConfig::Erreur;
    } catch (const std::exception& e) {
      resultat.etat = EtatFichierConfig::Erreur;
      resultat.message = e.what();
    }
    if (c.iCodeCentreForce < 1000 || c.iCodeCentreForce > 9999) c.iCodeCentreForce = -1;
  }

  c.sCheminBrenk = AvecSeparateurFinal(c.sCheminBrenk);
  c.sCheminTemporaire = AvecSeparateurFinal(c.sCheminTemporaire);
  if (!c.sCheminCache.empty()) {
    c.sCheminCache = AvecSeparateurFinal(c.sCheminCache);
    std::filesystem::create_directories(c.sCheminCache, ec);
    if (ec) EcrireFichierLog("LireFichierConfig: " + c.sCheminCache + ": " + ec.message());
  }
  return resultat;
}

// The configuration sits beside the program; VALDRIX_DOSSIER names another folder for it, so a
// demo or a test run can keep its own settings without copying the program.
void LireFichierConfig() {
  const char* dossier = std::getenv("VALDRIX_DOSSIER");
  LireFichierConfig(dossier && *dossier ? std::filesystem::path(dossier) : DossierProgramme());
}

void LireFichierConfig(const std::filesystem::path& dossierProgramme) {
  TEnr_Interface& c = ConfigInterface();
  const auto resultat = LireFichierConfigDepuis(dossierProgramme, c);
  // The translation table is not loaded yet: these two use the built-in texts.
  if (resultat.etat == EtatFichierConfig::Absent) {
    Log(TexteIntegre(1096));
  } else if (resultat.etat == EtatFichierConfig::Erreur) {
    Log(TexteIntegre(1226));
    if (!resultat.message.empty()) EcrireFichierLog("LireFichierConfig: " + resultat.message);
    // A binary file would flood the log: the first lines tell support enough.
    constexpr std::size_t MAX_LIGNES_JOURNAL = 10;
    const auto& lignes = resultat.lignesEndommagees;
    for (std::size_t i = 0; i < lignes.size() && i < MAX_LIGNES_JOURNAL; ++i) {
      EcrireFichierLog("LireFichierConfig: " + lignes[i]);
    }
    if (lignes.size() > MAX_LIGNES_JOURNAL) {
      EcrireFichierLog("LireFichierConfig: " + std::to_string(lignes.size() - MAX_LIGNES_JOURNAL) +
                       " more damaged lines");
    }
  }
  c.sIP_Interne = AdresseIPLocale("");
}

}  // namespace valdrix
