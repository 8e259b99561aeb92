// The instant planning's commands through the real HTTP server: its configuration, the member's
// day (reservations and classes about to start), booking and cancelling, and what it refuses.

#include "access_fixture.hpp"

#include <fstream>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;

// The address a request is posted from is also the key of its session: Commande posts from it, and
// AccesDe finds the session object under the same text.
constexpr const char* ECRAN = "127.0.0.1";

// The helpers write rows straight into the database, while the tests read and change them through
// HTTP commands. Tests choose explicit ids from 900101 upward, so a row can be found again in an
// answer without reading its id back.
class Acces : public test::SuiteAcces {
 protected:
  // A Yoga slot (booked by members themselves) from `debut` minutes from now, `duree` long.
  static void Creneau(long long id, int debut, int duree, long long tache = 5030) {
    // Both ends are computed by the database from its own clock, not from the test's. A negative
    // `debut` gives a slot that has already begun: (-9, 45) runs from 9 minutes ago to 36 minutes
    // from now.
    Base().Executer({"INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, "
                     "PLAN_PLACE, PLAN_CREATION_IDCTR) VALUES (" +
                     std::to_string(id) + ", " + std::to_string(tache) + ", 5022, DATEADD(" +
                     std::to_string(debut) + " MINUTE TO CURRENT_TIMESTAMP), DATEADD(" +
                     std::to_string(debut + duree) + " MINUTE TO CURRENT_TIMESTAMP), 10, 1001)"});
  }
  static void Reservation(long long id, long long plan, long long client, bool annulee = false) {
    // Goes around the booking command, so it can create rows that command would not: another
    // member's reservation, or one already cancelled. A cancelled reservation is a row with a
    // cancellation date, not a deleted row.
    Base().Executer({"INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_ID, PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, "
                     "PDEC_NOMBRE, PDEC_CREATION_IDCTR, PDEC_ANNULATION_DATE) VALUES (" +
                     std::to_string(id) + ", " + std::to_string(plan) + ", " + std::to_string(client) +
                     ", 'TEST', 1, 1001, " + (annulee ? "CURRENT_TIMESTAMP" : "NULL") + ")"});
  }

  // Makes `client` the screen's current member through the demonstration log-in.
  void Montrer(std::int64_t client) {
    // The setting has to be in place before the command, which is refused with 107 without it. The
    // assertion is fatal only for this helper: when it fails, control returns to the test, which
    // goes on.
    ConfigInterface().idClientDemoPlanning = client;
    ASSERT_EQ(Commande(59999, ECRAN)["idErreur"], 0);
  }

  ordered_json Avec(int type, long long id) {
    ordered_json c = ordered_json::object();
    c["type"] = type;
    c["id"] = id;
    return Commande(c, ECRAN);
  }

  // The pointer returned points into `liste`, so callers keep the answer in a named variable while
  // they use it. Null means that no entry matches, which some tests expect. Each entry must hold
  // `cle`, because operator[] on a const object does not check for a missing key.
  static const ordered_json* Trouver(const ordered_json& liste, const char* cle, long long id) {
    for (const auto& o : liste) {
      if (o[cle] == id) return &o;
    }
    return nullptr;
  }
};

TEST_F(Acces, ConfigurationGivesThePlanningOptionsAndThePushPort) {
  // The reference leads to the live settings, so changes must be made before the command that
  // reads them. Only some switches are turned on, and the two delays differ, so an option answered
  // under another's key shows up.
  TEnr_Interface& c = ConfigInterface();
  c.Planning_ConfirmationNouvelle = true;
  c.Planning_Annulation = true;
  c.Planning_BloquerPassage = true;
  c.Planning_Delai_Inactif = 30;
  c.Planning_Delai_General = 120;

  const ordered_json r = Commande(50000, ECRAN);
  // ordered_json keeps its keys in the order they were added, so comparing the vectors checks
  // their order as well as their names.
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type", "confirmerReservation",
                                               "confirmerReservationActive", "changerDate", "annulerReservation",
                                               "forcerAnnulationReservation", "bloquerPassage", "forcerListeAttente",
                                               "portWebSocket", "disconnectDelayInactive", "disconnectDelay", "logo"}))
      << r.dump();
  EXPECT_EQ(r["idSession"], ECRAN);
  EXPECT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["type"], 50000);
  EXPECT_EQ(r["confirmerReservation"], true);
  EXPECT_EQ(r["confirmerReservationActive"], false);
  EXPECT_EQ(r["changerDate"], false);
  EXPECT_EQ(r["annulerReservation"], true);
  EXPECT_EQ(r["forcerAnnulationReservation"], false);
  EXPECT_EQ(r["bloquerPassage"], true);
  EXPECT_EQ(r["forcerListeAttente"], false);
  EXPECT_EQ(r["disconnectDelayInactive"], 30);
  EXPECT_EQ(r["disconnectDelay"], 120);
  EXPECT_EQ(r["logo"], nullptr);
  ASSERT_GT(r["portWebSocket"].get<int>(), 11000);
  EXPECT_EQ(r["portWebSocket"], AccesDe(ECRAN)->PortWebSocket());
  EXPECT_TRUE(AccesDe(ECRAN)->SocketActif());
  test::ClientWS navigateur(r["portWebSocket"].get<int>());

  // The club's logo, once exported into the working folder.
  std::ofstream(Temp() / "centre1001.jpg") << "jpeg";
  // The stream above is a temporary, closed at the end of its statement, so the file is complete
  // before this request. The first answer had a null logo: the same session looks for the file
  // again when it is asked again.
  EXPECT_EQ(Commande(50000, ECRAN)["logo"], "centre1001.jpg");
}

TEST_F(Acces, WithoutCurrentMemberOrWithUnknownCodeNothingHappens) {
  // No member has been shown on this screen yet. The day list, booking and cancelling are
  // therefore refused with 107, while 50004 needs no member and answers 0.
  EXPECT_EQ(Commande(50001, ECRAN)["idErreur"], 107);
  EXPECT_EQ(Avec(50002, 5030)["idErreur"], 107);
  EXPECT_EQ(Avec(50003, 1)["idErreur"], 107);
  EXPECT_EQ(Commande(50004, ECRAN)["idErreur"], 0);
  // Unknown command codes get an empty body.
  EXPECT_EQ(Commande(50099, ECRAN), ordered_json::object());
  // 50005 is the type of the messages pushed for a card. Sent as a request, it is as unknown as
  // 50099.
  EXPECT_EQ(Commande(50005, ECRAN), ordered_json::object());
  // The front routes only numbers here; a command called directly reads its code the same way.
  EXPECT_FALSE(AccesDe(ECRAN)->Executer(ordered_json{{"type", "abc"}}).has_value());
  // A code that is not a number is logged and gives no answer at all, whereas a number in text
  // with blanks around it is accepted.
  EXPECT_NE(JournalErreurs().find("BorneAcces.TraiterRequete (JSON): "), std::string::npos);
  EXPECT_TRUE(AccesDe(ECRAN)->Executer(ordered_json{{"type", " 50004 "}}).has_value());
  EXPECT_EQ(AccesDe(ECRAN)->ClientCourant().ID, -1);
}

TEST_F(Acces, DemonstrationLogInNeedsTheSetting) {
  // The browser must be listening before the log-in, because the member arrives on the push
  // channel and not in the command's answer.
  auto navigateur = Ecran(ECRAN);
  EXPECT_EQ(Commande(59999, ECRAN)["idErreur"], 107);
  EXPECT_NE(JournalErreurs().find("TPlanningAcces.ConnexionDemo: "), std::string::npos);
  EXPECT_EQ(AccesDe(ECRAN)->ClientCourant().ID, -1);

  ConfigInterface().idClientDemoPlanning = 1003;
  const ordered_json r = Commande(59999, ECRAN);
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type"})) << r.dump();
  EXPECT_EQ(r["idErreur"], 0);
  const ordered_json m = Recu(*navigateur);
  EXPECT_EQ(Cles(m), (std::vector<std::string>{"idSession", "idErreur", "type", "accessAuthorized", "id", "nom",
                                               "prenom", "admin", "actives", "disponibles"}))
      << m.dump();
  // The push has the same keys as one for a valid card, but carries the log-in command's own type
  // instead of 50005.
  EXPECT_EQ(m["type"], 59999);
  EXPECT_EQ(m["accessAuthorized"], true);
  EXPECT_EQ(m["id"], 1003);
  EXPECT_EQ(m["nom"], "NGUYEN");
  EXPECT_EQ(AccesDe(ECRAN)->ClientCourant().ID, 1003);
}

// The upper limit is two hours ahead, tested one minute to each side. Time passing only brings
// slots nearer: 119 stays inside, while 121 leaves about a minute to reach the query before it
// would enter the window too.
TEST_F(Acces, TheDayListsKeepTheirWindows) {
  Creneau(900101, 119, 45);   // starts in 1 h 59 min: about to start
  Creneau(900102, 121, 45);   // in 2 h 01 min: not yet
  Creneau(900103, -9, 45);    // began 9 minutes ago: a late member may still join
  Creneau(900104, -5, 1);     // ended a few minutes ago, today whatever the time
  Creneau(900105, 30, 45, 5035);  // booked at the desk only
  // This one row serves two checks below: it must appear among the member's "actives" as
  // cancelled, and it must not count as a place taken in "disponibles".
  Reservation(900201, 900104, 1000, true);
  Montrer(1000);

  const ordered_json r = Commande(50001, ECRAN);
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type", "id", "nom", "prenom", "admin",
                                               "actives", "disponibles"}));
  EXPECT_EQ(r["id"], 1000);
  EXPECT_EQ(r["prenom"], "Léa");
  EXPECT_EQ(r["admin"], false);

  const ordered_json& disponibles = r["disponibles"];
  EXPECT_NE(Trouver(disponibles, "idPlanning", 900101), nullptr);
  EXPECT_EQ(Trouver(disponibles, "idPlanning", 900102), nullptr);
  EXPECT_NE(Trouver(disponibles, "idPlanning", 900103), nullptr);
  EXPECT_EQ(Trouver(disponibles, "idPlanning", 900105), nullptr);
  const ordered_json* bientot = Trouver(disponibles, "idPlanning", 900101);
  ASSERT_NE(bientot, nullptr);
  EXPECT_EQ(Cles(*bientot), (std::vector<std::string>{"idPlanning", "idReservation", "debut", "duree", "libelle",
                                                      "place", "prise", "occupe", "annulation", "attente",
                                                      "estActive", "couleur"}));
  EXPECT_EQ((*bientot)["idReservation"], 0);
  EXPECT_EQ((*bientot)["duree"], 45);
  EXPECT_EQ((*bientot)["libelle"], "Yoga");
  EXPECT_EQ((*bientot)["place"], 10);
  EXPECT_EQ((*bientot)["estActive"], true);
  EXPECT_EQ((*bientot)["couleur"], "#2E7D32");  // PTAC_COULEUR 3308846 is 0x00327D2E
  // The value depends on when the test runs, so only its length of five characters is checked.
  EXPECT_EQ((*bientot)["debut"].get<std::string>().size(), 5u);
  // Being listed and being active are separate: the slot begun 9 minutes ago is offered but
  // flagged false, the one still ahead is flagged true.
  EXPECT_EQ((*Trouver(disponibles, "idPlanning", 900103))["estActive"], false);
  // Only a cancelled reservation: nobody takes a place.
  const ordered_json* passe = Trouver(disponibles, "idPlanning", 900104);
  ASSERT_NE(passe, nullptr);
  EXPECT_EQ((*passe)["occupe"], 0);

  const ordered_json* annulee = Trouver(r["actives"], "idReservation", 900201);
  ASSERT_NE(annulee, nullptr) << r["actives"].dump();
  EXPECT_EQ((*annulee)["idPlanning"], 900104);
  EXPECT_EQ((*annulee)["annulation"], true);
  EXPECT_EQ((*annulee)["attente"], false);
  // The cancelled entry keeps its own "prise" of 1 although the slot's "occupe" is 0.
  EXPECT_EQ((*annulee)["prise"], 1);
  EXPECT_EQ((*annulee)["occupe"], 0);
  EXPECT_EQ((*annulee)["duree"], 1);
}

TEST_F(Acces, BookAndCancelOnlyTheMembersOwnReservations) {
  Creneau(900301, -5, 1);  // today whatever the time: "actives" stops at midnight
  // Member 1002 holds this reservation and the screen will show member 1000. It serves as the
  // other booking in the place count and as the one that must not be cancelled.
  Reservation(900401, 900301, 1002);
  Montrer(1000);

  EXPECT_EQ(Avec(50002, 900301)["idErreur"], 0);
  {
    // A separate connection finds the row only if the booking command has committed it.
    auto sql = Base().Ouvrir();
    long long id = 0;
    std::string nom, portable, email;
    int centre = 0;
    *sql << "SELECT PDEC_ID, PDEC_NOMCLIENT, PDEC_PORTABLE, PDEC_EMAIL, PDEC_CREATION_IDCTR FROM "
            "PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = 900301 AND PDEC_IDCLI = 1000",
        soci::into(id), soci::into(nom), soci::into(portable), soci::into(email), soci::into(centre);
    ASSERT_TRUE(sql->got_data());
    EXPECT_EQ(nom, "MARTIN Léa");
    EXPECT_EQ(portable, "06 00 00 00 01");
    EXPECT_EQ(email, "lea.martin@example.org");
    EXPECT_EQ(centre, 1001);
    FermerSession(std::move(sql));

    // The database refuses a second live booking of the same slot.
    EXPECT_EQ(Avec(50002, 900301)["idErreur"], 102);
    // 102 reports an error raised by the database, here logged by the booking itself. 107 is the
    // answer when the command is refused without such an error.
    EXPECT_NE(JournalErreurs().find("TPlanningAcces.CreerReservation: "), std::string::npos);

    const ordered_json jour = Commande(50001, ECRAN);
    const ordered_json* reservee = Trouver(jour["actives"], "idReservation", id);
    ASSERT_NE(reservee, nullptr) << jour.dump();
    EXPECT_EQ((*reservee)["annulation"], false);
    // One place for member 1002 plus one for the booking just made gives 2; the refused second
    // booking adds nothing.
    EXPECT_EQ((*Trouver(jour["disponibles"], "idPlanning", 900301))["occupe"], 2);

    EXPECT_EQ(Avec(50003, id)["idErreur"], 0);
  }
  // Another member's reservation stays as it is.
  EXPECT_EQ(Avec(50003, 900401)["idErreur"], 107);
  // An id of -1 is refused with 107, not passed on to fail in the database with 102.
  EXPECT_EQ(Avec(50002, -1)["idErreur"], 107);

  auto sql = Base().Ouvrir();
  // The counts start at 0 and each query asks for a cancellation date, so 1 and 0 show that the
  // member's own row was cancelled and the other one was left alone.
  int annuleesLea = 0, annuleesSophie = 0;
  std::string raison;
  *sql << "SELECT COUNT(*) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = 900301 AND PDEC_IDCLI = 1000 "
          "AND PDEC_ANNULATION_DATE IS NOT NULL AND PDEC_ANNULATION_CLIENT = -1",
      soci::into(annuleesLea);
  *sql << "SELECT COUNT(*) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_ID = 900401 AND PDEC_ANNULATION_DATE IS NOT NULL",
      soci::into(annuleesSophie);
  *sql << "SELECT PDEC_ANNULATION_RAISON FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDPLAN = 900301 AND PDEC_IDCLI = 1000",
      soci::into(raison);
  FermerSession(std::move(sql));
  EXPECT_EQ(annuleesLea, 1);
  EXPECT_EQ(annuleesSophie, 0);
  // The second booking was refused, so the member has a single row for this slot and the query
  // reads its reason. The expected text comes from the translation table, so rewording it there
  // does not break the test.
  EXPECT_EQ(raison, Traductions()[304]);
}

}  // namespace
}  // namespace valdrix
