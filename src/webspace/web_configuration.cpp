/*
 * Loads the centre's web settings from the database and turns them into the JSON the browser
 * application reads. LireConfigurationServeurWeb has to run first: it fills the centre record and
 * the page table that ConfigurationPages and ConfigurationApplication then take as input without
 * changing them. It reads the row, the logo, the payment mode and the pages inside one read
 * transaction, while ConfigurationApplication opens another for the opening hours at each call.
 * Errors of these reads are logged here and reach the caller as false or as an empty optional.
 */
#include "webspace/web_configuration.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/local_address.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "http/http_message.hpp"
#include "webspace/web_configuration_data.hpp"

#include <soci/session.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

std::string ExtensionLogo(std::int64_t format) {
  if (format == 0) return ".jpg";
  if (format == 1) return ".png";
  return ".bmp";
}

// The logo is written once: a file already there is kept, even when the stored picture changed.
void EcrireLogo(soci::session& sql, std::int64_t idServeurWeb, const std::string& nom) {
  // Without a temporary folder no picture is written, though RemplirCentre has already put the
  // file name in the record.
  const std::string& dossier = ConfigInterface().sCheminTemporaire;
  if (dossier.empty()) return;
  const std::filesystem::path fichier = std::filesystem::path(dossier) / nom;
  std::error_code ec;
  // Tested before the picture is read, so a logo already in the folder costs no blob query.
  if (std::filesystem::exists(fichier, ec)) return;
  const ChampImage image = LireLogoServeurWeb(sql, idServeurWeb);
  if (!image || image->empty()) return;
  const std::string& octets = *image;
  // Written under a provisional name in the same folder and renamed at the end, so the final name
  // never shows a half-written picture that the test above would then keep.
  const std::filesystem::path provisoire = fichier.string() + ".tmp";
  {
    // The inner block ends the stream's life, which closes the file before it is renamed.
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    if (!sortie) {
      sortie.close();
      std::filesystem::remove(provisoire, ec);
      return;
    }
  }
  std::filesystem::rename(provisoire, fichier, ec);
  if (ec) std::filesystem::remove(provisoire, ec);
}

// The row's fields (the configuration is read once, into a record that holds nothing yet); its
// logo becomes "sweb<centre>" with the extension of its format.
void RemplirCentre(soci::session& sql, const TEnr_LigneServeurWeb& ligne, TEnr_CentreServeurweb& c) {
  c = ligne.centre;
  if (!ligne.bLogo) return;
  // Centre 12 with format 1 gives "sweb12.png".
  c.sFichierLogo = "sweb" + std::to_string(ConfigInterface().iCodeCentre) + ExtensionLogo(ligne.iFormatLogo);
  EcrireLogo(sql, c.idServeurWEB, c.sFichierLogo);
}

// The two resets come first because LireModePaiementCarte leaves the record untouched when it
// finds no mode. Payment counts as active only with a site, a rank and a real mode id; a mode
// lacking one of the texts keeps its id but stays inactive.
void LireModePaiement(soci::session& sql, TEnr_CentreServeurweb& c) {
  c.idMode = -1;
  c.bPaiementActif = false;
  if (!LireModePaiementCarte(sql, ConfigInterface().iCodeCentre, c)) return;
  c.bPaiementActif = !c.Paybox_Site.empty() && !c.Paybox_Rang.empty() && c.idMode >= 0;
}

// Bits count from 0 at the low end: for 5 (binary 101), bits 0 and 2 are true and bit 1 is false.
bool Bit(std::int32_t valeur, int bit) { return (valeur >> bit) & 1; }

// The default stands in for an empty translation, so a label sent to the browser is not blank for
// want of one.
std::string Traduction(int id, const char* defaut) {
  const std::string& texte = Traductions()[id];
  return texte.empty() ? std::string(defaut) : texte;
}

// [hour of the earliest opening, hour of the latest closing rounded up]; midnight for a centre
// without opening hours.
std::optional<ordered_json> Horaire() {
  // The outer optional is empty only on an error, which makes ConfigurationApplication give up its
  // whole answer; a JSON null inside it is a valid value.
  try {
    TOperation op(ModeTransaction::Lecture);
    const auto horaire = LireHoraireCentre(op.sql(), ConfigInterface().iCodeCentre);
    if (!horaire) return ordered_json(nullptr);
    const std::tm& fin = horaire->fin;
    // Only the closing hour is rounded, and only by its minutes: 9:30 to 21:30 gives [9, 22], 9:00
    // to 21:00 gives [9, 21], and a closing at 23:30 gives 24.
    return ordered_json::array({horaire->debut.tm_hour, fin.tm_hour + (fin.tm_min > 0 ? 1 : 0)});
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ConfigurationApplication (2): " + MessageErreurSql(e));
    return std::nullopt;
  }
}

}  // namespace

// The row is looked for by address or name first, then by centre code. An exception at any step,
// even after the row was found, makes the result false, but fields already filled keep their
// values, so callers must go by the result or by idServeurWEB.
bool LireConfigurationServeurWeb(TEnr_CentreServeurweb& centre, TPagesServeurWeb& pages) {
  centre.idServeurWEB = -1;
  // LirePagesServeurWeb only writes the pages that have a row; without this reset, a page whose
  // row was deleted would keep what an earlier call read.
  for (std::size_t i = 1; i < pages.size(); ++i) pages[i] = TEnr_PageServeurWeb{};
  const std::string ip = AdresseIPLocaleRetenue();
  const std::string nom = Majuscules(NomOrdinateur());
  const int codeCentre = ConfigInterface().iCodeCentre;
  try {
    TOperation op(ModeTransaction::Lecture);
    soci::session& sql = op.sql();
    auto ligne = LireServeurWebParAdresse(sql, ip, nom);
    if (!ligne) ligne = LireServeurWebDuCentre(sql, codeCentre);
    if (ligne) {
      RemplirCentre(sql, *ligne, centre);
    } else {
      EcrireFichierLog("Configuration WEB non trouvée: " + std::to_string(codeCentre) + "/" + ip +
                       "/" + nom);
      EcrireFichierLog(TexteServeurWebDuCentre(codeCentre));
    }
    // Must follow RemplirCentre, which replaces the whole record and would wipe the payment
    // fields. It also runs when no row was found.
    LireModePaiement(sql, centre);
    if (centre.idServeurWEB != -1) LirePagesServeurWeb(sql, centre.idServeurWEB, pages);
  } catch (const std::exception& e) {
    // RemplirCentre may already have set a valid id, so it is put back to -1 for the result to be
    // false.
    centre.idServeurWEB = -1;
    EcrireFichierLog("ServeurWeb.LireConfigurationServeurWeb (Q57): " + MessageErreurSql(e));
  }
  return centre.idServeurWEB != -1;
}

ordered_json ConfigurationPages(const TPagesServeurWeb& pages, const TEnr_Client& client) {
  struct Cle {
    int page;
    const char* nom;
    int acces;  // 0 anybody, 1 employees, 2 employees with the dashboard right
  };
  // The page number is a direct index into the page table, which must therefore reach 17; the name
  // is the key the browser finds the page under.
  static constexpr std::array<Cle, 14> CLES{{{1, "fiche", 0},
                                             {2, "creation", 0},
                                             {3, "ficheEntrainement", 0},
                                             {4, "bilan", 0},
                                             {5, "test", 0},
                                             {6, "cure", 0},
                                             {7, "reservation", 0},
                                             {11, "employePlanning", 1},
                                             {12, "employeTableau1", 2},
                                             {13, "employeFinancier", 2},
                                             {14, "employeSuivi", 2},
                                             {15, "achat", 0},
                                             {16, "paiement", 0},
                                             {17, "employeTableau2", 2}}};
  const bool employe = client.idEmploye != -1;
  // The right counts only for an employee: a client record holding "114" without an employee id
  // opens no dashboard.
  const bool tableaux =
      employe && std::find(client.lstDroits.begin(), client.lstDroits.end(), "114") != client.lstDroits.end();
  ordered_json configuration = ordered_json::object();
  for (const Cle& cle : CLES) {
    const TEnr_PageServeurWeb& page = pages[static_cast<std::size_t>(cle.page)];
    ordered_json p = ordered_json::object();
    // Both the database and the visitor's rights must agree. For an employee without right 114,
    // page 11 can be active but page 12 cannot. An inactive page is still sent with its options
    // and flags, so the answer has the same keys for everyone.
    p["active"] = page.bActive && (cle.acces == 0 || (cle.acces == 1 && employe) || (cle.acces == 2 && tableaux));
    for (std::size_t i = 0; i < page.Option.size(); ++i) {
      p["option" + std::to_string(i + 1)] = page.Option[i];
    }
    p["publicite"] = page.bPublicite;
    p["connecte"] = page.bConnexion;
    configuration[cle.nom] = std::move(p);
  }
  return configuration;
}

std::optional<ordered_json> ConfigurationApplication(const TEnr_CentreServeurweb& centre, int iIndiceCentre,
                                                     const std::function<std::string()>& documentCondition) {
  // Read before anything is built, so a failure here leaves no document registered through
  // documentCondition.
  auto horaire = Horaire();
  if (!horaire) return std::nullopt;
  // The centre found at this index has priority for the two bit masks; a null result falls back on
  // the values read with the web configuration, and leaves the name without text.
  const TEnr_Centre* c = CentreIndice(iIndiceCentre);
  const std::int32_t doublon = c ? c->iDoublon : centre.iDoublon;
  const std::int32_t saisie = c ? c->iSaisie : centre.iSaisie;

  ordered_json r = ordered_json::object();
  // The first four letters, in any case, tell a web address, passed on as it is, from a file path.
  // The file test uses an error code, so an unreadable path ends as null instead of throwing.
  if (Majuscules(centre.sFichierCondition.substr(0, 4)) == "HTTP") {
    r["conditionVente"] = centre.sFichierCondition;
  } else if (std::error_code ec; !centre.sFichierCondition.empty() &&
                                 std::filesystem::is_regular_file(centre.sFichierCondition, ec)) {
    // The server's own path stays on the server: the browser gets a name of its session.
    r["conditionVente"] = documentCondition();
  } else {
    r["conditionVente"] = nullptr;
  }
  r["multiEtablissement"] = centre.PlanningMultiSite;
  r["idCentre"] = ConfigInterface().iCodeCentre;
  r["logo"] = ValeurTexteJSON(centre.sFichierLogo);
  r["nom"] = ValeurTexteJSON(c ? c->Nom : std::string());
  r["tepParametre1"] = ValeurTexteJSON(Traduction(2120, "Temps"));
  r["tepParametre2"] = ValeurTexteJSON(Traduction(6164, "Inclinaison"));
  r["tepParametre3"] = ValeurTexteJSON(Traduction(2318, "Vitesse"));
  r["tepParametre4"] = ValeurTexteJSON(Traduction(6165, "RPM"));
  r["horaire"] = std::move(*horaire);
  r["modePaiement"] = centre.idMode;
  // One bit per field, in this order from bit 0: a mask of 33 (32 + 1) sets "nom" and "email".
  r["doublon"] = ordered_json{{"nom", Bit(doublon, 0)},       {"prenom", Bit(doublon, 1)},
                              {"secondPrenom", Bit(doublon, 2)}, {"naissance", Bit(doublon, 3)},
                              {"identite", Bit(doublon, 4)},  {"email", Bit(doublon, 5)}};
  // Last and first name are required whatever the mask says, so bit 0 starts at the second first
  // name: a mask of 130 (128 + 2) adds "naissance" and "email".
  r["obligatoire"] = ordered_json{{"nom", true},
                                  {"prenom", true},
                                  {"prenom2", Bit(saisie, 0)},
                                  {"naissance", Bit(saisie, 1)},
                                  {"identite", Bit(saisie, 2)},
                                  {"civilite", Bit(saisie, 3)},
                                  {"adresse", Bit(saisie, 4)},
                                  {"profession", Bit(saisie, 5)},
                                  {"situation", Bit(saisie, 6)},
                                  {"email", Bit(saisie, 7)},
                                  {"portable", Bit(saisie, 8)},
                                  {"telephone", Bit(saisie, 9)}};
  r["mobileTokenSales"] = centre.Token_Vente;
  r["mobileTokenActivation"] = centre.Token_Activation;
  r["mobileTokenRevoke"] = centre.Token_Revocation;
  r["brenkPass"] = ordered_json{{"enabled", centre.Passage_Actif},
                                {"bluetooth", centre.Passage_BlueTooth},
                                {"qrCode", centre.Passage_QRCode},
                                {"doorNum", centre.Passage_NumeroPorte}};
  return r;
}

}  // namespace valdrix
