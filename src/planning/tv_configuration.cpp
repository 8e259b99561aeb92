/*
 * Turns one TV_PLANNING row and its panels into a typed configuration and the JSON members of the
 * answer. LireConfigurationTV drives the rest: it picks the row, has the logo written or removed,
 * reads the panels, then fills the JSON group by group. The panels end up in both forms, as JSON
 * for the browser and as TEnr_Panneau for the slot queries. All statements run on the caller's
 * session, and the temporary folder is the one thing changed besides the result.
 */
#include "planning/tv_configuration.hpp"

#include "base/json_helpers.hpp"
#include "base/value_helpers.hpp"
#include "db/centres.hpp"
#include "db/date_texts.hpp"
#include "db/row_reader.hpp"
#include "db/row_reader.hpp"
#include "http/http_message.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>

namespace valdrix {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// TPLA_LOGO is a BLOB: it comes in a statement of its own.
constexpr const char* COLONNES_TV =
    "TPLA_ID, TPLA_COULEUR_1, TPLA_COULEUR_1_CONTRASTE, TPLA_COULEUR_2, TPLA_COULEUR_2_CONTRASTE, "
    "TPLA_TWITTER_TAG, TPLA_LIBELLE, TPLA_TWITTER, TPLA_PUBLICITE, TPLA_RESERVATION, "
    "TPLA_RESERVATION_PHOTO, TPLA_RESERVATION_NOM, TPLA_COULEUR_LOGO, TPLA_MARGE_HAUT, TPLA_MARGE_BAS, "
    "TPLA_MARGE_GAUCHE, TPLA_MARGE_DROITE, TPLA_LOGO_EXTENSION, TPLA_TEMPS_PAGE";

// Pairs the typed panel, which outlives the reading, with the title and switches that only
// PanneauJSON needs.
struct LignePanneau {
  TEnr_Panneau panneau;
  ordered_json titre;
  bool bCoach = false;
  bool bHeureDebut = false;
  bool bHeureFin = false;
  bool bCouleur = false;
  bool bPlace = false;
};

// A number column as the database holds it; null stays null.
ordered_json NombreJSON(const soci::row& r, const std::string& nom) {
  if (r.get_indicator(nom) == soci::i_null) return nullptr;
  return EntierColonne(r, nom);
}

// Any value other than 0 counts as set, so 1 and -1 both give true.
bool NonNul(const soci::row& r, const std::string& nom) { return EntierColonne(r, nom) != 0; }

// The cast keeps the low 32 bits, so a stored -1 reaches CouleurHTML as 4294967295.
std::string Couleur(const soci::row& r, const std::string& nom) {
  return CouleurHTML(static_cast<std::uint32_t>(EntierColonne(r, nom)));
}

// Fills `ligne` with the screen's row; false when none serves it.
bool LigneEcran(soci::session& sql, const TEnr_EcranTV& ecran, soci::row& ligne) {
  // The machine's name and address are searched in upper case, the screen's own identifier exactly
  // as received.
  const std::string nom = Majuscules(ecran.sNomOrdinateur);
  const std::string serveur = Majuscules(ecran.sAdresseServeur);
  // The address list is free text that the back office fills: a substring test.
  sql << "SELECT FIRST 1 " << COLONNES_TV
      << " FROM TV_PLANNING WHERE (TPLA_ADRESSE IS NOT NULL) AND ((POSITION(:ecran, TPLA_ADRESSE) > 0) "
         "OR (POSITION(:nom, TPLA_ADRESSE) > 0) OR (POSITION(:serveur, TPLA_ADRESSE) > 0))",
      soci::use(ecran.idSession, "ecran"), soci::use(nom, "nom"), soci::use(serveur, "serveur"),
      soci::into(ligne);
  // A row that names the screen wins; the row without an address is looked for only when there is
  // none.
  if (sql.got_data()) return true;
  sql << "SELECT FIRST 1 " << COLONNES_TV
      << " FROM TV_PLANNING WHERE (TPLA_ADRESSE IS NULL) OR (TRIM(TPLA_ADRESSE) = '')",
      soci::into(ligne);
  // False here means that neither statement found a row, and the caller then gives no
  // configuration at all.
  return sql.got_data();
}

// Written aside then renamed, so a screen fetching the logo never gets half a file.
void EcrireFichier(const fs::path& chemin, const std::string& octets) {
  fs::path provisoire = chemin;
  // The random suffix lets two sessions write the same logo at the same time, each into its own
  // file. Staying in the target's folder keeps the rename on one volume.
  provisoire += ".tmp" + std::to_string(std::random_device{}());
  {
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    // A failed opening shows up here too, since the stream keeps its failed state. Throwing now
    // leaves the previous logo untouched.
    if (!sortie) throw std::runtime_error("écriture impossible: " + provisoire.string());
  }
  // Replaces an existing file of that name. The block above has closed the stream by now, which
  // Windows needs before it renames.
  fs::rename(provisoire, chemin);
}

// Gives the browser a file name, never the image itself: the row's own logo first, then the
// centre's, else null.
ordered_json Logo(soci::session& sql, std::int64_t idConfiguration, const std::string& extension,
                  const TEnr_EcranTV& ecran) {
  soci::blob blob(sql);
  // The indicator lets a null logo come through as a value to test; SOCI throws when it fetches a
  // null without one.
  soci::indicator indicateur = soci::i_null;
  const long long id = idConfiguration;
  sql << "SELECT TPLA_LOGO FROM TV_PLANNING WHERE TPLA_ID = :id", soci::into(blob, indicateur),
      soci::use(id, "id");
  const ChampImage logo = LireBlob(blob, indicateur);

  const std::string nom = NomFichierLogoTV(extension);
  const fs::path chemin = ecran.dossierTemporaire / nom;
  std::error_code ec;
  if (logo) {
    EcrireFichier(chemin, *logo);
    return nom;
  }
  // With no logo in the row, a file left by an earlier reading must not stay behind. `ec` keeps a
  // failed removal from throwing, so the screen still gets its configuration.
  fs::remove(chemin, ec);
  if (const auto centre = LogoCentreDisponible(ecran.dossierTemporaire, ecran.iCodeCentre)) return *centre;
  return nullptr;
}

std::vector<LignePanneau> LirePanneaux(soci::session& sql, std::int64_t idConfiguration) {
  std::vector<LignePanneau> panneaux;
  // `soci::use` refers to this variable instead of copying it, so it has to live as long as the
  // rowset below.
  const long long id = idConfiguration;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT TPAF_ID, TPAF_LIBELLE, TPAF_HEURE_DEBUT, TPAF_HEURE_FIN, TPAF_COACH, "
                      "TPAF_COULEUR, TPAF_PLACE, TPAF_NOMBRE_JOUR, TPAF_DECALAGE_JOUR FROM TV_PLANNING_AFFICHAGE "
                      "WHERE (TPAF_IDTPLA = :id) ORDER BY TPAF_ORDRE",
       soci::use(id, "id"));
  for (const soci::row& r : lignes) {
    LignePanneau p;
    // The three numbers go to the typed panel, because PeriodePanneau and the activity query below
    // work from them.
    p.panneau.id = EntierColonne(r, "TPAF_ID", -1);
    p.panneau.NombreJour = static_cast<int>(EntierColonne(r, "TPAF_NOMBRE_JOUR"));
    p.panneau.DecalageJour = static_cast<int>(EntierColonne(r, "TPAF_DECALAGE_JOUR"));
    p.titre = ValeurTexteJSON(TexteColonne(r, "TPAF_LIBELLE"));
    p.bCoach = BooleenColonne(r, "TPAF_COACH");
    p.bHeureDebut = BooleenColonne(r, "TPAF_HEURE_DEBUT");
    p.bHeureFin = BooleenColonne(r, "TPAF_HEURE_FIN");
    p.bCouleur = BooleenColonne(r, "TPAF_COULEUR");
    p.bPlace = BooleenColonne(r, "TPAF_PLACE");
    panneaux.push_back(std::move(p));
  }
  // Activities once the panels' cursor is closed.
  for (LignePanneau& p : panneaux) {
    const long long idPanneau = p.panneau.id;
    soci::rowset<soci::row> taches =
        (sql.prepare << "SELECT TPAD_IDPTAC FROM TV_PLANNING_AFFICHAGE_DETAIL WHERE TPAD_IDTPAF = :P0",
         soci::use(idPanneau, "P0"));
    // A panel without detail rows keeps an empty list, which ListerCreneauxTV takes as every
    // activity.
    for (const soci::row& t : taches) p.panneau.lstTache.push_back(EntierColonne(t, "TPAD_IDPTAC"));
  }
  return panneaux;
}

ordered_json PanneauJSON(const LignePanneau& p) {
  ordered_json o = ordered_json::object();
  o["id"] = p.panneau.id;
  o["title"] = p.titre;
  o["selectedActivities"] = p.panneau.lstTache;
  // A pair in this order: number of days, then offset from today. [7, 1] means seven days starting
  // tomorrow.
  o["period"] = ordered_json::array({p.panneau.NombreJour, p.panneau.DecalageJour});
  ordered_json info = ordered_json::object();
  info["coach"] = p.bCoach;
  info["startHour"] = p.bHeureDebut;
  info["endHour"] = p.bHeureFin;
  info["color"] = p.bCouleur;
  info["places"] = p.bPlace;
  o["taskInfo"] = std::move(info);
  return o;
}

}  // namespace

// Blanks go first, inside the tags as well, then each comma ends a tag. "#yoga, #box," becomes
// "#yoga,#box," with commas at 5 and 10, and gives "#yoga", "#box" and a last empty tag.
std::vector<std::string> HashTagsTV(std::string_view texte) {
  std::string sans;
  for (const char c : Rogner(texte)) {
    // The cast is required: `isspace` is undefined for the negative values that a plain char may
    // take on accented letters.
    if (!std::isspace(static_cast<unsigned char>(c))) sans += c;
  }
  std::vector<std::string> tags;
  // Without this test, a blank text would give one empty tag instead of an empty list.
  if (sans.empty()) return tags;
  std::size_t debut = 0;
  while (true) {
    const std::size_t virgule = sans.find(',', debut);
    // On the last tag `virgule` is npos; the length is then far too large and `substr` stops at
    // the end of the text.
    tags.push_back(sans.substr(debut, virgule - debut));
    if (virgule == std::string::npos) break;
    debut = virgule + 1;
  }
  return tags;
}

std::string NomFichierLogoTV(std::string_view extension) {
  const std::string_view e = Rogner(extension);
  // The size counts the dot and is tested first, since `front` needs a character. ".png" passes;
  // "png", "." and ".tar.gz" fall back to ".jpg".
  const bool sure = e.size() >= 2 && e.size() <= 6 && e.front() == '.' &&
                    std::all_of(e.begin() + 1, e.end(), [](char c) {
                      // The limit of 128 holds whatever the locale, because `isalnum` may accept
                      // accented letters in some of them.
                      return std::isalnum(static_cast<unsigned char>(c)) != 0 && static_cast<unsigned char>(c) < 128;
                    });
  return "tvplanning" + std::string(sure ? e : std::string_view(".jpg"));
}

std::optional<TEnr_ConfigurationTV> LireConfigurationTV(soci::session& sql, const TEnr_EcranTV& ecran) {
  soci::row r;
  // Nothing is written to the temporary folder when no row serves the screen.
  if (!LigneEcran(sql, ecran, r)) return std::nullopt;

  TEnr_ConfigurationTV config;
  config.planning.idConfiguration = EntierColonne(r, "TPLA_ID", -1);
  // An `ordered_json` keeps insertion order, so the assignments below also set the order of the
  // members in the answer.
  ordered_json& m = config.membres;
  m = ordered_json::object();
  m["logo"] = Logo(sql, config.planning.idConfiguration, TexteColonne(r, "TPLA_LOGO_EXTENSION"), ecran);
  m["socketPort"] = ecran.iPortWebSocket;
  // A page time that is null in the database goes out as null, not as 0; the margins below do the
  // same.
  m["pageTime"] = NombreJSON(r, "TPLA_TEMPS_PAGE");

  ordered_json publicite = ordered_json::object();
  publicite["enabled"] = NonNul(r, "TPLA_PUBLICITE");
  // Only the switch comes from the row; the mode and the empty list are fixed.
  publicite["mode"] = 0;
  publicite["ads"] = ordered_json::array();
  m["advertising"] = std::move(publicite);

  // The browser's privacy switches count the other way: 0 shows, 1 hides.
  ordered_json viePrivee = ordered_json::object();
  viePrivee["photo"] = NonNul(r, "TPLA_RESERVATION_PHOTO") ? 0 : 1;
  viePrivee["name"] = NonNul(r, "TPLA_RESERVATION_NOM") ? 0 : 1;
  ordered_json reservations = ordered_json::object();
  reservations["enabled"] = NonNul(r, "TPLA_RESERVATION");
  reservations["clientsPrivacy"] = std::move(viePrivee);
  ordered_json twitter = ordered_json::object();
  twitter["enabled"] = NonNul(r, "TPLA_TWITTER");
  twitter["hashTags"] = HashTagsTV(TexteColonne(r, "TPLA_TWITTER_TAG"));
  ordered_json social = ordered_json::object();
  social["liveReservations"] = std::move(reservations);
  social["trackTwitter"] = std::move(twitter);
  m["socialFeed"] = std::move(social);

  ordered_json panneaux = ordered_json::array();
  for (LignePanneau& p : LirePanneaux(sql, config.planning.idConfiguration)) {
    // The JSON has to be built before the next line, which moves the panel and its activity list
    // away.
    panneaux.push_back(PanneauJSON(p));
    config.planning.lstPanneau.push_back(std::move(p.panneau));
  }
  m["panels"] = std::move(panneaux);

  ordered_json theme = ordered_json::object();
  theme["primary"] = Couleur(r, "TPLA_COULEUR_1");
  theme["secondary"] = Couleur(r, "TPLA_COULEUR_2");
  theme["primaryContrast"] = Couleur(r, "TPLA_COULEUR_1_CONTRASTE");
  theme["secondaryContrast"] = Couleur(r, "TPLA_COULEUR_2_CONTRASTE");
  theme["logoBackground"] = Couleur(r, "TPLA_COULEUR_LOGO");
  m["theme"] = std::move(theme);

  ordered_json marges = ordered_json::object();
  marges["top"] = NombreJSON(r, "TPLA_MARGE_HAUT");
  marges["left"] = NombreJSON(r, "TPLA_MARGE_GAUCHE");
  marges["right"] = NombreJSON(r, "TPLA_MARGE_DROITE");
  marges["bottom"] = NombreJSON(r, "TPLA_MARGE_BAS");
  m["safeMargins"] = std::move(marges);
  return config;
}

}  // namespace valdrix
