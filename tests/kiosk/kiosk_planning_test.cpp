// The kiosk's class bookings through the real HTTP server on the demo club whose planning is
// replaced by classes placed relative to now: the days, activities and classes listed, the
// suggestion, the member's reservations, the checks of a booking in their order, and a
// cancellation, which touches only the member's own reservation.

#include "base/translations.hpp"
#include "db/date_texts.hpp"
#include "db/row_reader.hpp"
#include "kiosk/kiosk_planning.hpp"
#include "kiosk_fixture.hpp"

#include <fstream>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Cles;

// Drives the booking commands of a kiosk: 30040 to 30042 list days, activities and classes, 30043
// lists the member's reservations, 30045 books and 30044 cancels. A test first places classes with
// Creneau and bookings with Reserver, straight in the database, then calls Configurer, logs a
// member in where one is needed, and reads the answers. Start times are SQL expressions relative
// to now, so the results do not depend on the day of the run. The planning tables are shared,
// hence the emptying before and after each test.
constexpr const char* LEA = "lea.martin@example.org";

// Activities of the tests: one for the kiosk, one not offered there, one with a waiting list, one
// no longer taught, one kept for a card's holders, one asking for a subscription, one booked at
// the desk only, and two of a group allowing one class a day.
enum : int {
  // The values run on from 9100, so HORS_BORNE is 9101, ATTENTE 9102 and RESERVEE 9104. The SQL
  // and JSON below write some of these as plain numbers, and TearDown deletes from 9100 up: add
  // new activities at the end.
  YOGA = 9100,
  HORS_BORNE,
  ATTENTE,
  INACTIVE,
  RESERVEE,
  ABONNES,
  GUICHET,
  PREMIUM_A,
  PREMIUM_B
};

class ReservationsBorne : public test::SuiteBorne {
 protected:
  void SetUp() override {
    test::SuiteBorne::SetUp();
    // With this setting on, the activity list keeps only the activities flagged for the kiosk; one
    // test turns it off halfway.
    ConfigInterface().ptac_borne = true;
    // The demo planning goes first, as its classes would be counted too. The group is inserted
    // before the two activities that refer to it, and the last row ties activity 9104, RESERVEE,
    // to article 202. The confirmation settings of the centre are switched on for the alert
    // columns checked in the booking test.
    Base().Executer({
        "DELETE FROM PLANNING",
        "UPDATE CENTRE SET CTR_PLG_CONFIRMATION_EMAIL = -1, CTR_PLG_CONFIRMATION_SMS = -1 WHERE CTR_ID = 1001",
        "INSERT INTO PLANNING_GROUPE (PGRO_ID, PGRO_LIBELLE, PGRO_MAXIMUM_JOUR) VALUES (9190, 'Un par jour', 1)",
        Tache(YOGA, "Yoga test", "PTAC_BORNE = -1"),
        Tache(HORS_BORNE, "Hors borne", "PTAC_BORNE = 0"),
        Tache(ATTENTE, "Avec attente", "PTAC_GESTION_ATTENTE = -1"),
        Tache(INACTIVE, "Plus enseignée", "PTAC_ACTIVE = 0"),
        Tache(RESERVEE, "Réservée", "PTAC_BORNE = -1"),
        Tache(ABONNES, "Abonnés", "PTAC_CLIENT_ACTIF = -1"),
        Tache(GUICHET, "Guichet", "PTAC_INTERNET = 0"),
        Tache(PREMIUM_A, "Premium A", "PTAC_IDPGRO = 9190"),
        Tache(PREMIUM_B, "Premium B", "PTAC_IDPGRO = 9190"),
        "INSERT INTO PLANNING_TACHE_ACCES (PTAA_ID, PTAA_IDPTAC, PTAA_IDART) VALUES (9199, 9104, 202)",
    });
  }

  void TearDown() override {
    // Set back here because a test that stops early may leave it off.
    ConfigInterface().ptac_borne = true;
    // Rows that refer to others go first: classes and access rows, then the activities, then the
    // group.
    Base().Executer({"DELETE FROM PLANNING", "DELETE FROM PLANNING_TACHE_ACCES WHERE PTAA_ID >= 9100",
                     "DELETE FROM PLANNING_TACHE WHERE PTAC_ID >= 9100",
                     "DELETE FROM PLANNING_GROUPE WHERE PGRO_ID >= 9100"});
    test::SuiteBorne::TearDown();
  }

  static std::string Tache(int id, const std::string& libelle, const std::string& reglage) {
    // EXECUTE BLOCK makes one statement of the insert and the update, so it fits in the list given
    // to Executer. The update can then set a column of the caller's choice while the rest keep
    // their defaults. The label is pasted between quotes and must not contain an apostrophe.
    return "EXECUTE BLOCK AS BEGIN INSERT INTO PLANNING_TACHE (PTAC_ID, PTAC_LIBELLE) VALUES (" +
           std::to_string(id) + ", '" + libelle + "'); UPDATE PLANNING_TACHE SET " + reglage +
           " WHERE PTAC_ID = " + std::to_string(id) + "; END";
  }

  // A class `debut` (a Firebird timestamp expression) for `minutes`, in room Studio 1.
  void Creneau(std::int64_t id, int tache, const std::string& debut, int places = 10, int minutes = 45,
               const std::string& autres = "PLAN_CREATION_IDCTR = 1001") {
    // The start expression is pasted twice, once as the start and once as the base of the end
    // time, so it must be SQL and not a quoted date. The second statement applies the extra
    // settings; by default it gives the class to centre 1001, the kiosk's own.
    Base().Executer({"INSERT INTO PLANNING (PLAN_ID, PLAN_IDPTAC, PLAN_IDPLIE, PLAN_DEBUT, PLAN_FIN, PLAN_PLACE) "
                     "VALUES (" + std::to_string(id) + ", " + std::to_string(tache) + ", 5020, " + debut +
                     ", DATEADD(" + std::to_string(minutes) + " MINUTE TO " + debut + "), " +
                     std::to_string(places) + ")",
                     "UPDATE PLANNING SET " + autres + " WHERE PLAN_ID = " + std::to_string(id)});
  }
  // A class `jours` days from today at `heure` minutes past midnight.
  static std::string Jour(int jours, int minutes) {
    // Adding to CURRENT_DATE moves by whole days and the cast gives that day's midnight, so
    // Jour(1, 600) is tomorrow at 10:00 and Jour(7, 1380) is 23:00 a week from today.
    return "DATEADD(" + std::to_string(minutes) + " MINUTE TO CAST(CURRENT_DATE + " + std::to_string(jours) +
           " AS TIMESTAMP))";
  }
  static std::string DansMinutes(int minutes) {
    // A negative number gives a class that has already started.
    return "DATEADD(" + std::to_string(minutes) + " MINUTE TO CURRENT_TIMESTAMP)";
  }

  void Reserver(std::int64_t creneau, int client, int nombre = 1, int attente = 0) {
    // Written directly, so none of the kiosk's own checks apply: this is how a class is filled, or
    // a member put on a waiting list with -1 in attente.
    Base().Executer({"INSERT INTO PLANNING_DETAIL_CLIENT (PDEC_IDPLAN, PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, "
                     "PDEC_ATTENTE) VALUES (" + std::to_string(creneau) + ", " + std::to_string(client) +
                     ", 'TEST', " + std::to_string(nombre) + ", " + std::to_string(attente) + ")"});
  }

  // Needed before the listings, which answer 500 on an unconfigured kiosk. A failed ASSERT_EQ
  // leaves this method only, not the test that called it.
  void Configurer() { ASSERT_EQ(Commande(30000)["idErreur"], 0); }

  static std::string DateDans(int jours) {
    // Days are added to the day number, so month and year ends need no special care.
    return TexteDate(DateHeure(DateHeure::Maintenant().Jour().Jours() + jours));
  }

  // The query must return a single number. It is mostly a count, but one test reads an id this
  // way.
  long long Compter(const std::string& requete) {
    auto sql = Base().Ouvrir();
    long long n = 0;
    *sql << requete, soci::into(n);
    FermerSession(std::move(sql));
    return n;
  }
};

TEST_F(ReservationsBorne, DaysRunFromNowToTheEndOfTheEighthDay) {
  Creneau(1, YOGA, DansMinutes(-10));  // started: not counted
  Creneau(2, YOGA, Jour(1, 600));
  Creneau(3, HORS_BORNE, Jour(1, 660));
  Creneau(4, YOGA, Jour(7, 1380));
  Creneau(5, YOGA, Jour(8, 30));       // the ninth day
  Creneau(6, YOGA, Jour(2, 600), 10, 45, "PLAN_SUPPRIME = -1");
  Creneau(7, YOGA, Jour(3, 600), 10, 45, "PLAN_CREATION_IDCTR = 1002");
  Configurer();
  const ordered_json r = Commande(30040);
  ASSERT_EQ(r["idErreur"], 0) << r;
  EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type", "jours"}));
  ASSERT_EQ(r["jours"].size(), 2u) << r;
  // Tomorrow's two are classes 2 and 3: the day count includes the activity not offered at the
  // kiosk, which the activity list leaves out. Days 2 and 3 hold only a deleted class and one of
  // another centre, so they have no entry at all.
  EXPECT_EQ(r["jours"][0], (ordered_json{{"libelle", "Demain"}, {"date", DateDans(1)}, {"nombre", 2}}));
  EXPECT_EQ(r["jours"][1]["date"], DateDans(7));
  EXPECT_EQ(r["jours"][1]["nombre"], 1);
  // The weekday depends on when the test runs, so the label is computed with the function that the
  // next tests check on fixed dates.
  EXPECT_EQ(r["jours"][1]["libelle"],
            LibelleJour(DateHeure(DateHeure::Maintenant().Jour().Jours() + 7), DateHeure::Maintenant(),
                        Traductions(), Traductions()));
  // The usage row of the listing.
  EXPECT_EQ(Compter("SELECT COUNT(*) FROM BORNE_UTILISATION WHERE BUTI_FONCTION = 30040"), 1);
}

TEST_F(ReservationsBorne, AnUnconfiguredKioskListsNothing) {
  // Configurer is left out on purpose: both the planning and the coach commands need the
  // configuration row.
  for (const int code : {30040, 30041, 30060, 30061}) {
    EXPECT_EQ(Commande(code)["idErreur"], 500) << code;
  }
}

TEST_F(ReservationsBorne, DayLabelsInFrenchAndEnglish) {
  TTraductions francais;
  francais.RemplirIntegres();
  TTraductions anglais;
  for (const auto& [id, texte] : std::vector<std::pair<int, std::string>>{
           {261, "Today"}, {664, "Tomorrow"}, {1308, "Monday"}, {1925, "Saturday"}, {702, "Sunday"}}) {
    anglais.Definir(id, texte);
  }
  // Monday 7 December 2026 at 18:00.
  const DateHeure maintenant = *DateHeure::Composer(DateDecomposee{2026, 12, 7, 18, 0, 0, 0});
  // The classes are at 9:30 while now is 18:00. The 7th is thus already past and the 8th less than
  // a day away, which shows that days are compared by date and not by elapsed hours.
  const auto jour = [](int j, int m, int a) { return *DateHeure::Composer(DateDecomposee{a, m, j, 9, 30, 0, 0}); };
  struct Cas {
    DateHeure date;
    const TTraductions* borne;
    std::string attendu;
  };
  // The weekday comes from the kiosk's table and the month from the second one, here French, which
  // gives "Monday 14 décembre". The day has two digits, as in "03 janvier".
  for (const Cas& c : {Cas{jour(7, 12, 2026), &francais, "Aujourd'hui"}, Cas{jour(8, 12, 2026), &francais, "Demain"},
                       Cas{jour(12, 12, 2026), &francais, "Samedi 12 décembre"},
                       Cas{jour(3, 1, 2027), &francais, "Dimanche 03 janvier"},
                       Cas{jour(7, 12, 2026), &anglais, "Today"}, Cas{jour(8, 12, 2026), &anglais, "Tomorrow"},
                       Cas{jour(14, 12, 2026), &anglais, "Monday 14 décembre"}}) {
    EXPECT_EQ(LibelleJour(c.date, maintenant, *c.borne, francais), c.attendu) << c.attendu;
  }
}

TEST_F(ReservationsBorne, AnEnglishKioskSaysTomorrow) {
  // Written before the language change below, which is when the file is read.
  std::ofstream(Temp() / "racine" / "Langue" / "ANG.LNG") << "[English]\n261=Today\n664=Tomorrow\n3088=All\n";
  Creneau(2, YOGA, Jour(1, 600));
  Configurer();
  // Comes after Configurer, because the configuration sets the kiosk back to the language of its
  // row.
  ASSERT_EQ(Commande(ordered_json{{"type", 30003}, {"langue", "eng"}})["idErreur"], 0);
  EXPECT_EQ(Commande(30040)["jours"][0]["libelle"], "Tomorrow");
  EXPECT_EQ(Commande(ordered_json{{"type", 30041}, {"date", DateDans(1)}})["activites"][0]["libelle"], "All");
}

TEST_F(ReservationsBorne, ActivitiesOfADayAreThoseStillOpen) {
  Creneau(1, YOGA, DansMinutes(-10));
  Creneau(2, YOGA, Jour(1, 5));  // just after midnight: a future day counts from its midnight
  Creneau(3, YOGA, Jour(1, 600));
  Creneau(4, YOGA, Jour(1, 700), 1);  // full, no waiting list
  Reserver(4, 1002);
  Creneau(5, HORS_BORNE, Jour(1, 800));
  Creneau(6, ATTENTE, Jour(1, 900), 1);  // full, with a waiting list
  Reserver(6, 1002);
  Creneau(7, INACTIVE, Jour(1, 1000));
  Configurer();
  const auto activites = [&](const std::string& date) {
    return Commande(ordered_json{{"type", 30041}, {"date", date}})["activites"];
  };
  // The three are classes 2, 3 and 6. Class 4 is full, 5 is not offered at the kiosk and 7 is no
  // longer taught, while 6 is full but still has its waiting list. Entry 0 is the sum of the
  // others.
  EXPECT_EQ(activites(DateDans(1)), (ordered_json::parse(R"([{"id":0,"libelle":"Toutes","nombre":3},
      {"id":9100,"libelle":"Yoga test","nombre":2},{"id":9102,"libelle":"Avec attente","nombre":1}])")));
  // The setting is read at each request, so no new configuration is needed. Class 5 joins the list
  // and the total goes from 3 to 4.
  ConfigInterface().ptac_borne = false;
  EXPECT_EQ(activites(DateDans(1))[0]["nombre"], 4);
  EXPECT_EQ(activites(DateDans(1))[2], (ordered_json{{"id", 9101}, {"libelle", "Hors borne"}, {"nombre", 1}}));
  ConfigInterface().ptac_borne = true;
  // Today counts from now (the started class is gone); a past or absent date is today.
  Creneau(8, YOGA, DansMinutes(1));
  for (const std::string& date : {DateDans(0), DateDans(-3), std::string("n'importe")}) {
    EXPECT_EQ(activites(date)[0]["nombre"], 1) << date;
  }
  // Without the date key the answer is also today's.
  EXPECT_EQ(Commande(30041)["activites"][0]["nombre"], 1);
}

TEST_F(ReservationsBorne, ClassesOfADayWithTheirSuggestion) {
  // Two places, one booking and one person waiting. This class tells the views apart: the list of
  // every activity treats it as full, while the suggestion and the list of its own activity still
  // offer it.
  Creneau(1, YOGA, Jour(1, 600), 2);
  Reserver(1, 1001);
  Reserver(1, 1002, 1, -1);  // full once its waiting list counts
  Creneau(2, YOGA, Jour(1, 700), 10, 60);
  Creneau(3, ATTENTE, Jour(1, 800), 1);
  Reserver(3, 1002);
  Creneau(4, HORS_BORNE, Jour(1, 900));
  Configurer();
  const auto creneaux = [&](ordered_json commande) {
    commande["type"] = 30042;
    commande["date"] = DateDans(1);
    return Commande(commande);
  };
  // Anonymous: the centre's next class with a place; "id" absent is all activities.
  const ordered_json tous = creneaux(ordered_json::object());
  ASSERT_EQ(tous["idErreur"], 0) << tous;
  EXPECT_EQ(Cles(tous), (std::vector<std::string>{"idSession", "idErreur", "type", "prochaine", "reservations"}));
  // The suggestion says "Demain" where the list below gives a date, and it counts one place taken
  // out of two with nobody waiting.
  EXPECT_EQ(tous["prochaine"], (ordered_json{{"id", 1}, {"libelle", "Yoga test"}, {"date", "Demain"}, {"heure", "10:00"},
                                             {"duree", "00:45"}, {"total", 2}, {"occupee", 1}, {"attente", 0},
                                             {"lieu", "Studio 1"}}));
  EXPECT_EQ(tous, creneaux(ordered_json{{"id", 0}}));
  ASSERT_EQ(tous["reservations"].size(), 2u) << tous;
  EXPECT_EQ(tous["reservations"][0], (ordered_json{{"id", 2}, {"libelle", "Yoga test"}, {"date", DateDans(1)},
                                                   {"heure", "11:40"}, {"duree", "01:00"}, {"total", 10},
                                                   {"occupee", 0}, {"attente", 0}, {"lieu", "Studio 1"}}));
  // Class 3 is full but its activity keeps a waiting list, so it stays; class 4 is not offered at
  // the kiosk.
  EXPECT_EQ(tous["reservations"][1]["id"], 3);
  // One activity: its waiting list takes no place.
  const ordered_json yoga = creneaux(ordered_json{{"id", YOGA}});
  ASSERT_EQ(yoga["reservations"].size(), 2u) << yoga;
  EXPECT_EQ(yoga["reservations"][0]["attente"], 1);

  // An unreadable or negative id is refused, unlike an absent one or 0, and the answer then
  // carries neither a suggestion nor a list.
  for (const ordered_json& id : {ordered_json("abc"), ordered_json(-1)}) {
    const ordered_json r = creneaux(ordered_json{{"id", id}});
    EXPECT_EQ(r["idErreur"], 107) << id;
    EXPECT_EQ(Cles(r), (std::vector<std::string>{"idSession", "idErreur", "type"}));
  }

  // A member who never booked gets no suggestion; one who did, the next class of the activity
  // booked most that is not already booked.
  Connecter(LEA, "1234");
  EXPECT_TRUE(creneaux(ordered_json::object())["prochaine"]["id"].is_null());
  // Compared as text to show that the nine keys are still sent, each with a null value.
  EXPECT_EQ(EcrireJSON(creneaux(ordered_json::object())["prochaine"]),
            R"({"id":null,"libelle":null,"date":null,"heure":null,"duree":null,"total":null,"occupee":null,"attente":null,"lieu":null})");
  // Yoga becomes the activity she booked most. As class 1 is now hers, the next one is class 2.
  Reserver(1, 1000);
  EXPECT_EQ(creneaux(ordered_json::object())["prochaine"]["id"], 2);
}

TEST_F(ReservationsBorne, ABookingPassesItsChecksInOrder) {
  Creneau(1, YOGA, Jour(1, 600));
  // Starts at 10:20, inside class 1, which runs from 10:00 to 10:45.
  Creneau(2, YOGA, Jour(1, 620));                 // overlaps 1
  Creneau(3, YOGA, Jour(1, 700), 1);
  Reserver(3, 1002);                              // full
  Creneau(4, YOGA, Jour(1, 800), 2);
  Creneau(5, GUICHET, Jour(1, 900));
  Creneau(6, PREMIUM_A, Jour(2, 600));
  // Its group allows one class a day, and Léa already has class 6 on that date.
  Creneau(7, PREMIUM_B, Jour(2, 700));
  Reserver(6, 1000);                              // Léa's class of the day in the group
  Creneau(8, YOGA, DansMinutes(-5), 10, 120);     // started
  Creneau(9, ABONNES, Jour(3, 600));
  Creneau(10, RESERVEE, Jour(3, 700));
  Creneau(11, YOGA, Jour(3, 800), 10, 45, "PLAN_CREATION_IDCTR = 1002");
  Creneau(12, ATTENTE, Jour(4, 600), 1);
  Reserver(12, 1002);
  // This booking is what makes class 2 overlap for her.
  Reserver(1, 1000);
  Configurer();
  struct Cas {
    std::string email, code;
    ordered_json commande;
    int attendu;
  };
  const std::string karim = "karim.dubois@example.org";
  // Classes 3 and 12 are both full, and asking for the waiting list, as a boolean or as text, does
  // not get past 508. Three places in a class of two give 509. A class already started and one of
  // another centre share 505. An id that does not read gives 107 before a class is looked up.
  for (const Cas& c : std::vector<Cas>{
           {LEA, "1234", {{"id", 999999}}, 501},
           {LEA, "1234", {{"id", 2}}, 502},
           {LEA, "1234", {{"id", 3}, {"attente", true}}, 508},
           {LEA, "1234", {{"id", 12}, {"attente", "true"}}, 508},
           {LEA, "1234", {{"id", 4}, {"nombre", 3}}, 509},
           {LEA, "1234", {{"id", 5}}, 503},
           {LEA, "1234", {{"id", 7}}, 504},
           {LEA, "1234", {{"id", 8}}, 505},
           {LEA, "1234", {{"id", 11}}, 505},
           {karim, "5678", {{"id", 9}}, 506},
           {LEA, "1234", {{"id", 10}}, 507},
           {LEA, "1234", {{"id", "x"}}, 107},
       }) {
    // Logs in again for each case, since one of them is Karim's.
    Connecter(c.email, c.code);
    ordered_json commande = c.commande;
    commande["type"] = 30045;
    EXPECT_EQ(Commande(commande)["idErreur"], c.attendu) << commande;
  }
  // None of them booked anything; each answer was logged.
  EXPECT_EQ(Compter("SELECT COUNT(*) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDCLI IN (1000, 1001)"), 2);
  // One row for each of the twelve cases, the unreadable id included. The two bookings counted
  // just before are those Léa was given above, in classes 1 and 6.
  EXPECT_EQ(Compter("SELECT COUNT(*) FROM BORNE_UTILISATION WHERE BUTI_FONCTION = 30045"), 12);
}

TEST_F(ReservationsBorne, ABookingRecordsTheMembersDetails) {
  Creneau(1, YOGA, Jour(1, 600), 5);
  Creneau(2, YOGA, Jour(2, 600), 5);
  Configurer();
  Connecter(LEA, "1234");
  // The waiting flag is stored as asked, although the class has five free places.
  EXPECT_EQ(Commande(ordered_json{{"type", 30045}, {"id", 1}, {"nombre", 2}, {"attente", "true"}})["idErreur"], 0);
  // The same class again: the booking rules of the database refuse it.
  EXPECT_EQ(Commande(ordered_json{{"type", 30045}, {"id", 1}})["idErreur"], 102);
  // A null phone and a blank e-mail are two ways of having no contact: both must end as NULL with
  // their alert at 0.
  Base().Executer({"UPDATE CLIENTS SET CLI_PORTABLE = NULL, CLI_EMAIL = '  ' WHERE CLI_ID = 1004"});
  Connecter("1004", "2468");
  // A count of 0 is recorded as one place.
  EXPECT_EQ(Commande(ordered_json{{"type", 30045}, {"id", 2}, {"nombre", 0}})["idErreur"], 0);

  auto sql = Base().Ouvrir();
  std::vector<std::string> vues;
  {
  // The braces around this part end the rowset before its session is closed.
  soci::rowset<soci::row> lignes =
      (sql->prepare << "SELECT PDEC_IDCLI, PDEC_NOMCLIENT, PDEC_NOMBRE, PDEC_PORTABLE, PDEC_ALERTE_SMS, PDEC_EMAIL, "
                       "PDEC_ALERTE_MAIL, PDEC_ATTENTE, PDEC_CREATION_IDCTR FROM PLANNING_DETAIL_CLIENT ORDER BY PDEC_IDPLAN");
  for (const soci::row& r : lignes) {
    std::string v;
    for (std::size_t i = 0; i < r.size(); ++i) {
      // The null indicator is tested first, because a null column has no value to turn into text.
      v += (r.get_indicator(i) == soci::i_null ? std::string("NULL") : TexteColonne(r, r.get_properties(i).get_name())) + "|";
    }
    vues.push_back(v);
  }
  }
  EXPECT_EQ(vues, (std::vector<std::string>{"1000|MARTIN Léa|2|06 00 00 00 01|-1|lea.martin@example.org|-1|-1|1001|",
                                            "1004|BERNARD Paul|1|NULL|0|NULL|0|0|1001|"}));
  FermerSession(std::move(sql));
}

TEST_F(ReservationsBorne, AMemberSeesAndCancelsOnlyTheirOwnReservations) {
  Creneau(1, YOGA, Jour(1, 600), 2);
  Creneau(2, ATTENTE, Jour(1, 700), 1);
  Creneau(3, YOGA, Jour(2, 600), 3);
  // Started five minutes ago and lasting two hours, so it is still listed but can no longer be
  // cancelled.
  Creneau(4, YOGA, DansMinutes(-5), 3, 120);
  Reserver(1, 1000);
  Reserver(2, 1002);
  // Léa waits for a class whose only place is taken by client 1002.
  Reserver(2, 1000, 1, -1);
  Reserver(3, 1001);
  Reserver(4, 1000);
  Configurer();
  EXPECT_EQ(Commande(ordered_json{{"type", 30044}, {"id", 1}})["idErreur"], 101);
  Connecter(LEA, "1234");
  const ordered_json r = Commande(30043);
  ASSERT_EQ(r["idErreur"], 0) << r;
  ASSERT_EQ(r["reservations"].size(), 2u) << r;  // today (started) and tomorrow
  EXPECT_EQ(r["reservations"][0]["detail"][0]["annulation"], false);
  const ordered_json demain = r["reservations"][1];
  EXPECT_EQ(demain["libelle"], "Demain");
  ASSERT_EQ(demain["detail"].size(), 2u);
  // The database chose this id, so it is read from the answer. It names the booking row, whereas
  // idReservation holds the id of the class.
  const std::int64_t idLea = demain["detail"][0]["id"];
  EXPECT_EQ(demain["detail"][0], (ordered_json{{"id", idLea}, {"idActivite", YOGA}, {"idReservation", 1},
                                               {"libelle", "Yoga test"}, {"heure", "10:00"}, {"duree", "00:45"},
                                               {"nombre", 1}, {"listeAttente", false}, {"total", 2},
                                               {"occupee", 1}, {"attente", 0}, {"annulation", true},
                                               {"disponible", false}, {"lieu", "Studio 1"}}));
  EXPECT_EQ(demain["detail"][1]["listeAttente"], true);
  // The waiting entry is counted here as well: one booking and Léa waiting make 2, for a class of
  // one place.
  EXPECT_EQ(demain["detail"][1]["occupee"], 2);
  EXPECT_EQ(demain["detail"][1]["attente"], 1);

  // Karim has a single booking, so the query returns one row. Cancelling it from Léa's session
  // gives 107, the same answer as a missing id.
  const long long idKarim = Compter("SELECT PDEC_ID FROM PLANNING_DETAIL_CLIENT WHERE PDEC_IDCLI = 1001");
  EXPECT_EQ(Commande(ordered_json{{"type", 30044}, {"id", idKarim}})["idErreur"], 107);
  EXPECT_EQ(Commande(ordered_json{{"type", 30044}})["idErreur"], 107);
  EXPECT_EQ(Commande(ordered_json{{"type", 30044}, {"id", idLea}})["idErreur"], 0);
  EXPECT_EQ(Compter("SELECT COUNT(*) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_ANNULATION_DATE IS NOT NULL"), 1);
  // Cancelling keeps the row and stamps it with its reason and origin, so history can still be
  // read.
  EXPECT_EQ(Compter("SELECT COUNT(*) FROM PLANNING_DETAIL_CLIENT WHERE PDEC_ID = " + std::to_string(idLea) +
                    " AND PDEC_ANNULATION_CLIENT = -1 AND PDEC_ANNULATION_RAISON = 'Borne Interactive' "
                    "AND PDEC_ANNULATION_IDEMP = 3020"),
            1);
  // Today's class is still entry 0, so tomorrow stays at index 1, now with only the waiting entry.
  EXPECT_EQ(Commande(30043)["reservations"][1]["detail"].size(), 1u);
}

}  // namespace
}  // namespace valdrix
