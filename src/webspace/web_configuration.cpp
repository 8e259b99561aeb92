#include "webspace/web_configuration.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/row_reader.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "http/http_message.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

constexpr const char* COLONNES_SERVEUR_WEB =
    "CTR_DOUBLON, CTR_PLG_CLIENT_ACTIF, CTR_PLG_CONFIRMATION_EMAIL, CTR_PLG_CONFIRMATION_SMS, "
    "CTR_SAISIE, SWEB_IDEMP, SWEB_ID, SWEB_AUTORISER_CLIENT, SWEB_AUTORISER_PROSPECT, "
    "SWEB_AUTORISER_NOUVEAU, SWEB_RESERVATION_HORAIRE, SWEB_CLE_AUTORISATION, "
    "IIF(SWEB_LOGO IS NULL, 0, 1) AS LOGO_PRESENT, SWEB_LOGO_FORMAT, SWEB_TOKEN_VENTE, "
    "SWEB_TOKEN_ACTIVATION, SWEB_TOKEN_REVOCATION, SWEB_PASSAGE_ACTIF, SWEB_PASSAGE_BLUETOOTH, "
    "SWEB_PASSAGE_QRCODE, SWEB_PASSAGE_NUMERO_PORTE, SWEB_MULTI_ETABLISSEMENT, "
    "SWEB_CONDITION_VENTE, SWEB_MESSAGE_PARRAINAGE FROM SERVEUR_WEB INNER JOIN CENTRE ON "
    "(CTR_ID = SWEB_CREATION_IDCTR) ";

constexpr const char* COLONNES_MODE =
    "MOD_ID, MOD_LIGNE_SITE, MOD_LIGNE_RANG, MOD_LIGNE_CLE, MOD_LIGNE_REEL, MOD_LIGNE_HMAC, "
    "MOD_LIGNE_ACTIVITE, MOD_LIGNE_DEVISE FROM MODE_PAIEMENT ";

std::string Trim(const std::string& texte) { return std::string(Rogner(texte)); }

// The row of this machine: its address or its name appears in SWEB_ADRESSE_IP, which may list
// several. An empty address or name would match every row and is not looked for.
bool LigneParAdresse(soci::session& sql, const std::string& ip, const std::string& nom, soci::row& r) {
  std::string conditions;
  if (!ip.empty()) conditions += "(POSITION(CAST(:ip AS VARCHAR(250)), SWEB_ADRESSE_IP) > 0)";
  if (!nom.empty()) {
    if (!conditions.empty()) conditions += " OR ";
    conditions += "(POSITION(CAST(:nom AS VARCHAR(250)), SWEB_ADRESSE_IP) > 0)";
  }
  if (conditions.empty()) return false;
  const std::string requete = std::string("SELECT FIRST 1 ") + COLONNES_SERVEUR_WEB +
                              "WHERE (SWEB_ADRESSE_IP IS NOT NULL) AND (" + conditions + ")";
  if (!ip.empty() && !nom.empty()) {
    sql << requete, soci::use(ip, "ip"), soci::use(nom, "nom"), soci::into(r);
  } else if (!ip.empty()) {
    sql << requete, soci::use(ip, "ip"), soci::into(r);
  } else {
    sql << requete, soci::use(nom, "nom"), soci::into(r);
  }
  return sql.got_data();
}

std::string ExtensionLogo(std::int64_t format) {
  if (format == 0) return ".jpg";
  if (format == 1) return ".png";
  return ".bmp";
}

// The logo is written once: a file already there is kept, even when the stored picture changed.
void EcrireLogo(soci::session& sql, std::int64_t idServeurWeb, const std::string& nom) {
  const std::string& dossier = ConfigInterface().sCheminTemporaire;
  if (dossier.empty()) return;
  const std::filesystem::path fichier = std::filesystem::path(dossier) / nom;
  std::error_code ec;
  if (std::filesystem::exists(fichier, ec)) return;
  soci::blob logo(sql);
  soci::indicator indicateur = soci::i_ok;
  const long long id = idServeurWeb;
  sql << "SELECT SWEB_LOGO FROM SERVEUR_WEB WHERE SWEB_ID = :id", soci::use(id, "id"),
      soci::into(logo, indicateur);
  if (!sql.got_data()) return;
  const ChampImage image = LireBlob(logo, indicateur);
  if (!image || image->empty()) return;
  const std::string& octets = *image;
  const std::filesystem::path provisoire = fichier.string() + ".tmp";
  {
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

void RemplirCentre(soci::session& sql, const soci::row& r, TEnr_CentreServeurweb& c) {
  const std::int32_t codeCentre = ConfigInterface().iCodeCentre;
  c.iDoublon = Entier32Colonne(r, "CTR_DOUBLON");
  c.iSaisie = Entier32Colonne(r, "CTR_SAISIE");
  c.Planning_Client_Actif = BooleenColonne(r, "CTR_PLG_CLIENT_ACTIF");
  c.Planning_Confirmation_Email = BooleenColonne(r, "CTR_PLG_CONFIRMATION_EMAIL");
  c.Planning_Confirmation_SMS = BooleenColonne(r, "CTR_PLG_CONFIRMATION_SMS");
  c.idEMP = EntierColonne(r, "SWEB_IDEMP");
  c.idServeurWEB = EntierColonne(r, "SWEB_ID", -1);
  c.bReservationClient = BooleenColonne(r, "SWEB_AUTORISER_CLIENT");
  c.bReservationPropect = BooleenColonne(r, "SWEB_AUTORISER_PROSPECT");
  c.bReservationInternet = BooleenColonne(r, "SWEB_AUTORISER_NOUVEAU");
  c.bReservationHoraire = BooleenColonne(r, "SWEB_RESERVATION_HORAIRE");
  c.sJSON_Cle = Trim(TexteColonne(r, "SWEB_CLE_AUTORISATION"));
  c.Token_Vente = BooleenColonne(r, "SWEB_TOKEN_VENTE");
  c.Token_Activation = BooleenColonne(r, "SWEB_TOKEN_ACTIVATION");
  c.Token_Revocation = BooleenColonne(r, "SWEB_TOKEN_REVOCATION");
  c.Passage_Actif = BooleenColonne(r, "SWEB_PASSAGE_ACTIF");
  c.Passage_BlueTooth = BooleenColonne(r, "SWEB_PASSAGE_BLUETOOTH");
  c.Passage_QRCode = BooleenColonne(r, "SWEB_PASSAGE_QRCODE");
  c.Passage_NumeroPorte = BooleenColonne(r, "SWEB_PASSAGE_NUMERO_PORTE");
  c.PlanningMultiSite = BooleenColonne(r, "SWEB_MULTI_ETABLISSEMENT");
  c.sFichierCondition = TexteColonne(r, "SWEB_CONDITION_VENTE");
  c.sMessageParrainage = TexteColonne(r, "SWEB_MESSAGE_PARRAINAGE");
  if (EntierColonne(r, "LOGO_PRESENT") == 1) {
    c.sFichierLogo = "sweb" + std::to_string(codeCentre) + ExtensionLogo(EntierColonne(r, "SWEB_LOGO_FORMAT"));
    EcrireLogo(sql, c.idServeurWEB, c.sFichierLogo);
  }
}

void LireModePaiement(soci::session& sql, TEnr_CentreServeurweb& c) {
  c.idMode = -1;
  c.bPaiementActif = false;
  const int codeCentre = ConfigInterface().iCodeCentre;
  soci::row r;
  sql << std::string("SELECT ") + COLONNES_MODE + "WHERE (MOD_TYPE = 8) AND (MOD_IDCTR = :centre)",
      soci::use(codeCentre, "centre"), soci::into(r);
  if (!sql.got_data()) {
    sql << std::string("SELECT FIRST 1 ") + COLONNES_MODE + "WHERE (MOD_TYPE = 8)", soci::into(r);
    if (!sql.got_data()) return;
  }
  c.idMode = EntierColonne(r, "MOD_ID", -1);
  c.Paybox_Site = TexteColonne(r, "MOD_LIGNE_SITE");
  c.Paybox_Rang = TexteColonne(r, "MOD_LIGNE_RANG");
  c.Paybox_Cle = TexteColonne(r, "MOD_LIGNE_CLE");
  c.Paybox_HMAC = Trim(TexteColonne(r, "MOD_LIGNE_HMAC"));
  c.Paybox_Activite = TexteColonne(r, "MOD_LIGNE_ACTIVITE");
  c.Paybox_Devise = TexteColonne(r, "MOD_LIGNE_DEVISE");
  c.bProduction = BooleenColonne(r, "MOD_LIGNE_REEL");
  c.bPaiementActif = !c.Paybox_Site.empty() && !c.Paybox_Rang.empty() && c.idMode >= 0;
}

void LirePages(soci::session& sql, std::int64_t idServeurWeb, TPagesServeurWeb& pages) {
  const long long id = idServeurWeb;
  const int derniere = NOMBRE_PAGES_SERVEUR_WEB - 1;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT SWPA_IDPAGE, SWPA_OPTION1, SWPA_OPTION2, SWPA_OPTION3, SWPA_OPTION4, "
                      "SWPA_OPTION5, SWPA_OPTION6, SWPA_OPTION7, SWPA_OPTION8, SWPA_OPTION9, "
                      "SWPA_OPTION10, SWPA_PUBLICITE, SWPA_CONNEXION FROM SERVEUR_WEB_PAGE WHERE "
                      "(SWPA_IDSWEB = :id) AND (SWPA_IDPAGE BETWEEN 0 AND :derniere)",
       soci::use(id, "id"), soci::use(derniere, "derniere"));
  for (const soci::row& r : lignes) {
    const auto numero = EntierColonne(r, "SWPA_IDPAGE", -1);
    if (numero < 0 || numero >= NOMBRE_PAGES_SERVEUR_WEB) continue;
    TEnr_PageServeurWeb& page = pages[static_cast<std::size_t>(numero)];
    for (std::size_t i = 0; i < page.Option.size(); ++i) {
      page.Option[i] = BooleenColonne(r, "SWPA_OPTION" + std::to_string(i + 1));
    }
    page.bPublicite = BooleenColonne(r, "SWPA_PUBLICITE");
    page.bConnexion = BooleenColonne(r, "SWPA_CONNEXION");
    page.bActive = true;
  }
}

bool Bit(std::int32_t valeur, int bit) { return (valeur >> bit) & 1; }

const TEnr_Centre* CentreListe(int indice) {
  const auto& liste = ListeCentre();
  if (indice < 0 || static_cast<std::size_t>(indice) >= liste.size()) return nullptr;
  return &liste[static_cast<std::size_t>(indice)];
}

std::string Traduction(int id, const char* defaut) {
  const std::string& texte = Traductions()[id];
  return texte.empty() ? std::string(defaut) : texte;
}

// [hour of the earliest opening, hour of the latest closing rounded up]; midnight for a centre
// without opening hours.
std::optional<ordered_json> Horaire() {
  try {
    TOperation op(ModeTransaction::Lecture);
    const int codeCentre = ConfigInterface().iCodeCentre;
    soci::row r;
    op.sql() << "SELECT MIN(CHO_DEBUT) AS DEBUT, MAX(CHO_FIN) AS FIN FROM CENTRE_HORAIRE WHERE "
                "CHO_IDCTR = :centre",
        soci::use(codeCentre, "centre"), soci::into(r);
    if (!op.sql().got_data()) return ordered_json(nullptr);
    auto heure = [&](const std::string& nom) -> std::tm {
      if (r.get_indicator(nom) == soci::i_null) return std::tm{};
      return r.get<std::tm>(nom);
    };
    const std::tm debut = heure("DEBUT");
    const std::tm fin = heure("FIN");
    return ordered_json::array({debut.tm_hour, fin.tm_hour + (fin.tm_min > 0 ? 1 : 0)});
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ConfigurationApplication (2): " + MessageErreurSql(e));
    return std::nullopt;
  }
}

}  // namespace

bool LireConfigurationServeurWeb(TEnr_CentreServeurweb& centre, TPagesServeurWeb& pages) {
  centre.idServeurWEB = -1;
  for (std::size_t i = 1; i < pages.size(); ++i) pages[i] = TEnr_PageServeurWeb{};
  const std::string ip = AdresseIPLocale("");
  const std::string nom = Majuscules(NomOrdinateur());
  const int codeCentre = ConfigInterface().iCodeCentre;
  try {
    TOperation op(ModeTransaction::Lecture);
    soci::session& sql = op.sql();
    soci::row r;
    bool trouve = LigneParAdresse(sql, ip, nom, r);
    if (!trouve) {
      sql << std::string("SELECT FIRST 1 ") + COLONNES_SERVEUR_WEB + "WHERE CTR_ID = :centre",
          soci::use(codeCentre, "centre"), soci::into(r);
      trouve = sql.got_data();
    }
    if (trouve) {
      RemplirCentre(sql, r, centre);
    } else {
      EcrireFichierLog("Configuration WEB non trouvée: " + std::to_string(codeCentre) + "/" + ip +
                       "/" + nom);
      EcrireFichierLog(std::string("SELECT FIRST 1 ") + COLONNES_SERVEUR_WEB +
                       "WHERE CTR_ID = " + std::to_string(codeCentre));
    }
    LireModePaiement(sql, centre);
    if (centre.idServeurWEB != -1) LirePages(sql, centre.idServeurWEB, pages);
  } catch (const std::exception& e) {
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
  const bool tableaux =
      employe && std::find(client.lstDroits.begin(), client.lstDroits.end(), "114") != client.lstDroits.end();
  ordered_json configuration = ordered_json::object();
  for (const Cle& cle : CLES) {
    const TEnr_PageServeurWeb& page = pages[static_cast<std::size_t>(cle.page)];
    ordered_json p = ordered_json::object();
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

std::optional<ordered_json> ConfigurationApplication(const TEnr_CentreServeurweb& centre,
                                                     int iIndiceCentre) {
  auto horaire = Horaire();
  if (!horaire) return std::nullopt;
  const TEnr_Centre* c = CentreListe(iIndiceCentre);
  const std::int32_t doublon = c ? c->iDoublon : centre.iDoublon;
  const std::int32_t saisie = c ? c->iSaisie : centre.iSaisie;

  ordered_json r = ordered_json::object();
  if (Majuscules(centre.sFichierCondition.substr(0, 4)) == "HTTP") {
    r["conditionVente"] = centre.sFichierCondition;
  } else {
    // A terms-of-sale file is handed out as a document of the session once documents are
    // served; until then the browser shows none.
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
  r["doublon"] = ordered_json{{"nom", Bit(doublon, 0)},       {"prenom", Bit(doublon, 1)},
                              {"secondPrenom", Bit(doublon, 2)}, {"naissance", Bit(doublon, 3)},
                              {"identite", Bit(doublon, 4)},  {"email", Bit(doublon, 5)}};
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
