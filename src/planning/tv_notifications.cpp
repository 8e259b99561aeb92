/*
 * Builds the changes that planning TV screens show, either from the T_PLANNING_TV queue or made up
 * for the socket test. For the queue, DernierChangementTV gives an upper bound, LireChangementsTV
 * reads up to it and EffacerChangementsTV deletes up to it; the same bound must serve all three
 * steps, or unseen changes are lost. The two test functions start from ChangementVide and
 * overwrite what the database can supply, without touching the queue. Both sources take portraits
 * from PhotoClient.
 */
#include "planning/tv_notifications.hpp"

#include "base/json_helpers.hpp"
#include "db/date_texts.hpp"
#include "db/row_reader.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

#include <ctime>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// A member's portrait exported under `prefixe`; null when there is none.
ordered_json PhotoClient(soci::session& sql, std::int64_t idClient, const char* prefixe) {
  soci::blob photo(sql);
  // Both columns may be null, and SOCI throws on a null fetched without an indicator.
  soci::indicator indPhoto = soci::i_null;
  std::string extension;
  soci::indicator indExtension = soci::i_null;
  const long long id = idClient;
  sql << "SELECT FIRST 1 CPHO_PHOTO, CPHO_EXTENSION FROM CLIENTS_PHOTO WHERE (CPHO_TYPE = 0) AND "
         "(CPHO_IDCLI = :client)",
      soci::into(photo, indPhoto), soci::into(extension, indExtension), soci::use(id, "client");
  // No row at all ends here; a row whose portrait is null goes on, with its indicator telling
  // LireBlob so.
  if (!sql.got_data()) return nullptr;
  const ChampImage image = LireBlob(photo, indPhoto);
  return ValeurImageJSON(image, prefixe, indExtension == soci::i_null ? std::string() : extension, false,
                         idClient);
}

ordered_json Identifiant(const soci::row& r, const std::string& nom) {
  if (r.get_indicator(nom) == soci::i_null) return nullptr;
  return EntierColonne(r, nom);
}

// Both texts come from one value, so the date and the hour cannot disagree.
void DateEtHeure(TEnr_ChangementPlanning& c, DateHeure debut) {
  c.startHour = TexteHeure(debut);
  c.date = TexteDate(debut);
}

// Without a slot or a reservation to show, the test still shows something: now, "aucune".
TEnr_ChangementPlanning ChangementVide(int iType) {
  TEnr_ChangementPlanning c;
  c.idPlanning = 0;
  c.idTask = 0;
  c.places = 1;
  // 1 for a booking and 0 for a cancellation, as the two tests below pass it.
  c.iType = iType;
  c.activity = "aucune";
  DateEtHeure(c, DateHeure::Maintenant());
  return c;
}

}  // namespace

std::optional<std::int64_t> DernierChangementTV(soci::session& sql) {
  long long idMax = 0;
  soci::indicator indicateur = soci::i_null;
  sql << "SELECT MAX(TPTV_ID) FROM T_PLANNING_TV", soci::into(idMax, indicateur);
  // MAX over an empty table still returns one row, holding null, so the indicator is what reveals
  // an empty queue.
  if (!sql.got_data() || indicateur == soci::i_null) return std::nullopt;
  return idMax;
}

std::vector<TEnr_ChangementPlanning> LireChangementsTV(soci::session& sql, std::int64_t idApres, std::int64_t idMax) {
  // Keeps the member's number beside the change, where `idUser` is JSON and may be null, until the
  // portraits are read.
  struct Ligne {
    TEnr_ChangementPlanning changement;
    std::int64_t idClient = -1;
  };
  std::vector<Ligne> lignes;
  const long long apres = idApres;
  const long long max = idMax;
  {
    // The lower bound is excluded and the upper one included: after 10 and up to 14 reads 11 to
    // 14. The inner joins drop a change whose reservation, slot or activity no longer exists, yet
    // clearing by number still removes it from the queue.
    soci::rowset<soci::row> rs =
        (sql.prepare << "SELECT TPTV_TYPE, PDEC_IDCLI, PDEC_IDPLAN, PLAN_IDPTAC, PDEC_NOMBRE, PDEC_NOMCLIENT, "
                        "PLAN_DEBUT, PTAC_LIBELLE, TPTV_ID FROM T_PLANNING_TV INNER JOIN PLANNING_DETAIL_CLIENT ON "
                        "(PDEC_ID = TPTV_IDPDEC) INNER JOIN PLANNING ON (PLAN_ID = PDEC_IDPLAN) INNER JOIN "
                        "PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) WHERE TPTV_ID > :apres AND TPTV_ID <= :max "
                        "ORDER BY TPTV_ID",
         soci::use(apres, "apres"), soci::use(max, "max"));
    for (const soci::row& r : rs) {
      Ligne l;
      TEnr_ChangementPlanning& c = l.changement;
      c.idUser = Identifiant(r, "PDEC_IDCLI");
      // The same column as above, this time with -1 for null, so that the portrait loop can test a
      // plain number.
      l.idClient = EntierColonne(r, "PDEC_IDCLI", -1);
      c.idPlanning = EntierColonne(r, "PDEC_IDPLAN");
      c.idTask = EntierColonne(r, "PLAN_IDPTAC");
      c.places = EntierColonne(r, "PDEC_NOMBRE");
      c.iType = static_cast<int>(EntierColonne(r, "TPTV_TYPE"));
      c.name = ValeurTexteJSON(TexteColonne(r, "PDEC_NOMCLIENT"));
      c.activity = ValeurTexteJSON(TexteColonne(r, "PTAC_LIBELLE"));
      DateEtHeure(c, DateColonne(r, "PLAN_DEBUT"));
      lignes.push_back(std::move(l));
    }
  }
  // Portraits once the queue's cursor is closed.
  std::vector<TEnr_ChangementPlanning> changements;
  changements.reserve(lignes.size());
  for (Ligne& l : lignes) {
    // A reservation without a member gets a null portrait and costs no query.
    l.changement.photo = l.idClient < 0 ? ordered_json(nullptr) : PhotoClient(sql, l.idClient, "plgcli");
    changements.push_back(std::move(l.changement));
  }
  return changements;
}

void EffacerChangementsTV(soci::session& sql, std::int64_t idMax) {
  const long long max = idMax;
  // Deletes by number alone, with no lower bound, so anything older that is still queued goes too.
  sql << "DELETE FROM T_PLANNING_TV WHERE TPTV_ID <= :max", soci::use(max, "max");
}

TEnr_ChangementPlanning AjoutTestTV(soci::session& sql, std::int64_t idClient, const TEnr_PeriodeTV& periode,
                                    int iSaut) {
  // Type 1, with placeholders that stay wherever the database has nothing to offer.
  TEnr_ChangementPlanning c = ChangementVide(1);
  c.idUser = idClient;
  c.photo = nullptr;
  c.name = "inconnu";
  if (idClient != -1) {
    soci::row client;
    const long long id = idClient;
    sql << "SELECT CLI_NOM FROM CLIENTS WHERE CLI_ID = :client", soci::use(id, "client"), soci::into(client);
    if (sql.got_data()) {
      ordered_json photo = PhotoClient(sql, idClient, "testsocket");
      // The name is taken only along with a portrait: a member without one stays "inconnu" and has
      // a null photo, though `idUser` still holds the number given.
      if (!photo.is_null()) {
        c.photo = std::move(photo);
        c.name = TexteColonne(client, "CLI_NOM");
      }
    }
  }
  // SOCI binds dates as `std::tm`, hence the conversion of both ends of the period.
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  soci::row creneau;
  // `iSaut` counts the rows passed over, so 0 takes the first slot and 2 the third. Past the last
  // slot no row comes back, and the change keeps "aucune" and the current time.
  sql << "SELECT FIRST 1 SKIP " << iSaut
      << " PLAN_ID, PLAN_IDPTAC, PLAN_DEBUT, PTAC_LIBELLE FROM PLANNING INNER JOIN PLANNING_TACHE ON "
         "(PTAC_ID = PLAN_IDPTAC) WHERE PLAN_DEBUT BETWEEN :DEBUT AND :FIN",
      soci::use(debut, "DEBUT"), soci::use(fin, "FIN"), soci::into(creneau);
  if (sql.got_data()) {
    c.idPlanning = EntierColonne(creneau, "PLAN_ID");
    c.idTask = EntierColonne(creneau, "PLAN_IDPTAC");
    c.activity = TexteColonne(creneau, "PTAC_LIBELLE");
    DateEtHeure(c, DateColonne(creneau, "PLAN_DEBUT"));
  }
  return c;
}

TEnr_ChangementPlanning AnnulationTestTV(soci::session& sql, const TEnr_PeriodeTV& periode, int iSaut) {
  TEnr_ChangementPlanning c = ChangementVide(0);
  c.idUser = 0;
  c.photo = nullptr;
  const std::tm debut = TmDepuisDate(periode.debut);
  const std::tm fin = TmDepuisDate(periode.fin);
  soci::row r;
  sql << "SELECT FIRST 1 SKIP " << iSaut
      << " PLAN_ID, PLAN_IDPTAC, CLI_ID, PDEC_NOMBRE, PLAN_DEBUT, PTAC_LIBELLE FROM PLANNING INNER JOIN "
         "PLANNING_DETAIL_CLIENT ON (PDEC_IDPLAN = PLAN_ID) INNER JOIN CLIENTS ON (CLI_ID = PDEC_IDCLI) "
         "INNER JOIN PLANNING_TACHE ON (PTAC_ID = PLAN_IDPTAC) WHERE (PLAN_DEBUT BETWEEN :DEBUT AND :FIN) AND "
         "(PDEC_ANNULATION_DATE IS NULL)",
      soci::use(debut, "DEBUT"), soci::use(fin, "FIN"), soci::into(r);
  // With no live reservation at that position, the change goes out with user 0, "aucune" and the
  // current time.
  if (!sql.got_data()) return c;
  const std::int64_t idClient = EntierColonne(r, "CLI_ID");
  c.idUser = idClient;
  // Here a missing portrait only leaves the photo null; the slot and the places are still filled
  // in.
  c.photo = PhotoClient(sql, idClient, "testsocket");
  c.idPlanning = EntierColonne(r, "PLAN_ID");
  c.idTask = EntierColonne(r, "PLAN_IDPTAC");
  // The places of the real reservation replace the single one set by ChangementVide.
  c.places = EntierColonne(r, "PDEC_NOMBRE");
  c.activity = TexteColonne(r, "PTAC_LIBELLE");
  DateEtHeure(c, DateColonne(r, "PLAN_DEBUT"));
  return c;
}

}  // namespace valdrix
