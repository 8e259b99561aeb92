// The account commands through the real HTTP server: personal code, record, record change,
// parameter links; who may see and change what; hostile and oversized input.

#include "webspace/web_account.hpp"

#include "db/personal_code.hpp"
#include "support/exported_picture.hpp"
#include "webspace_fixture.hpp"

#include <array>
#include <map>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

// Sends commands as JSON to the test web server, then checks the answer and, for writes, often the
// row left in the database. A test logs in with Connecter, hands the session it gets to Sur, and
// reads single columns back with Texte. Commande serves directly where no session is needed, as
// for a login. Several tests write back the rows they changed, because the others log in with the
// same accounts and codes.
class CompteWeb : public SuiteServeurWeb {
 protected:
  // The command is taken by value, so the session is added to a copy and the caller's object can
  // be sent again under another session.
  ordered_json Sur(const std::string& session, ordered_json commande) {
    commande["idSession"] = session;
    return Commande(commande);
  }
  // Reads one text column through a session of its own. A NULL comes back as "<null>", which lets
  // a test tell a cleared column from an empty text.
  std::string Texte(const std::string& requete) {
    auto sql = Base().Ouvrir();
    std::string valeur;
    // SOCI throws when it fetches a NULL without an indicator, so the indicator is needed even
    // though most columns read here are filled.
    soci::indicator indicateur = soci::i_ok;
    *sql << requete, soci::into(valeur, indicateur);
    return indicateur == soci::i_null ? "<null>" : valeur;
  }
};

// Each row differs from a neighbour in few fields, so the error number tells which check decided.
// The first two differ only in the confirmation, and the answer goes from 104 to 105 for the wrong
// address. LEA.martin gets as far as 103, so the case of the address does not matter. The last row
// sends the digest of the right code and is refused like a wrong one: the clear code has to be
// given.
TEST_F(CompteWeb, OwnCodeChangeChecksInOrder) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  struct Cas {
    ordered_json commande;
    int idErreur;
  };
  for (const Cas& c : {
           // The confirmation is checked last and wins.
           Cas{{{"email", "autre@example.org"}, {"code", "1234"}, {"nouveau", "a"}, {"confirmation", "b"}}, 104},
           Cas{{{"email", "autre@example.org"}, {"code", "1234"}, {"nouveau", "a"}, {"confirmation", "a"}}, 105},
           Cas{{{"email", ""}, {"code", "1234"}, {"nouveau", "a"}, {"confirmation", "a"}}, 101},
           Cas{{{"email", "lea.martin@example.org"}}, 101},
           // An empty new code would lock the member out.
           Cas{{{"email", "lea.martin@example.org"}, {"code", "1234"}, {"nouveau", ""}, {"confirmation", ""}}, 101},
           Cas{{{"email", "LEA.martin@example.org"}, {"code", "9999"}, {"nouveau", "5555"}, {"confirmation", "5555"}}, 103},
           Cas{{{"email", "lea.martin@example.org"}, {"code", MD5Texte("1234")}, {"nouveau", "5"}, {"confirmation", "5"}}, 103},
       }) {
    // The row is const, and its unchanged form is what the failure message prints, so the type
    // goes into a copy.
    ordered_json commande = c.commande;
    commande["type"] = 201;
    const auto r = Sur(s, commande);
    EXPECT_EQ(r["idErreur"], c.idErreur) << c.commande.dump();
    EXPECT_EQ(r["type"], 201);
  }
  // That 1234 still works as the current code shows that none of the refusals above changed it.
  // The spaces around Soleil42 are dropped before hashing, while its capital stays: answer and
  // column both hold the digest of "Soleil42".
  const auto r = Sur(s, {{"type", 20201}, {"email", "lea.martin@example.org"}, {"code", "1234"},
                         {"nouveau", " Soleil42 "}, {"confirmation", " Soleil42 "}});
  ASSERT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["code"], MD5Texte("Soleil42"));
  EXPECT_EQ(Texte("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1000"), MD5Texte("Soleil42"));
  // The change counts from the next login on: the old code gives 102, the new one 0.
  EXPECT_EQ(Commande({{"type", 20001}, {"email", "lea.martin@example.org"}, {"code", "1234"}})["idErreur"], 102);
  EXPECT_EQ(Commande({{"type", 20001}, {"email", "lea.martin@example.org"}, {"code", "Soleil42"}})["idErreur"], 0);
  // Puts back the digest of 1234, the code with which the other tests log Léa in.
  Base().Executer({"UPDATE CLIENTS SET CLI_RESERVATION = '" + MD5Texte("1234") + "' WHERE CLI_ID = 1000"});
}

// The login with abc succeeds, yet the same text gives 103 as the current code of a change. A code
// kept in clear therefore opens a session but cannot be replaced through this command.
TEST_F(CompteWeb, AClearStoredCodeCannotBeChangedWithIt) {
  const std::string s = Connecter("sophie.leroy@example.org", "abc");
  const auto r = Sur(s, {{"type", 20201}, {"email", "sophie.leroy@example.org"}, {"code", "abc"},
                         {"nouveau", "x1"}, {"confirmation", "x1"}});
  EXPECT_EQ(r["idErreur"], 103);
}

// A member's session gets 7 for another member's code. The employee's session may set it, and the
// new code is then proved by a login as that member.
TEST_F(CompteWeb, OnlyEmployeesSetAnotherMembersCode) {
  const std::string membre = Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Sur(membre, {{"type", 21005}, {"idClient", 1003}, {"nouveau", "x"}})["idErreur"], 7);
  // Sent as 1005 but answered as 21005, unlike 201, which comes back as it was sent.
  EXPECT_EQ(Sur(membre, {{"type", 1005}, {"idClient", 1003}, {"nouveau", "x"}})["type"], 21005);
  const std::string employe = Connecter("karim.dubois@example.org", "5678");
  // Without idClient the command still answers 0, so the column is read as well: member 1003 must
  // not have received a code.
  EXPECT_EQ(Sur(employe, {{"type", 21005}, {"nouveau", "x"}})["idErreur"], 0);
  EXPECT_EQ(Texte("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1003"), "<null>");
  EXPECT_EQ(Sur(employe, {{"type", 21005}, {"idClient", 1003}, {"nouveau", "  thomas-7 "}})["idErreur"], 0);
  // A code set by an employee is trimmed and put in upper case before hashing, so "  thomas-7 " is
  // kept as the digest of "THOMAS-7". The login below types Thomas-7 and still has to match it.
  EXPECT_EQ(Texte("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1003"), MD5Texte("THOMAS-7"));
  EXPECT_EQ(Commande({{"type", 20001}, {"email", "thomas.nguyen@example.org"}, {"code", "Thomas-7"}})["idErreur"], 0);
}

// Pins the whole shape of the record: the keys and their order first, then values, then the
// portrait behind the photo path.
TEST_F(CompteWeb, RecordOfAMember) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  const auto r = Sur(s, {{"type", 16}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  const auto& f = r["fiche"];
  // ordered_json keeps the order of insertion, so comparing the list of keys fails on a key that
  // is added, dropped, renamed or merely moved.
  std::vector<std::string> cles;
  for (const auto& [cle, valeur] : f.items()) cles.push_back(cle);
  EXPECT_EQ(cles, (std::vector<std::string>{
                      "photo", "nom", "prenom", "secondPrenom", "civilite", "idCivilite", "naissance",
                      "telephone", "portable", "adresse1", "adresse2", "adresse3", "adresse4", "cpVille",
                      "idVille", "email", "contactSMS", "contactEmail", "contactCourrier",
                      "contactTelephone", "codeReservation", "sexe", "numeroIdentite", "numeroTVA",
                      "idCentre", "numeroComptable", "creation", "utilisationDonnees",
                      "utilisationDonneesPartenaires", "typeFiche", "profession", "idProfession",
                      "situation", "idSituation", "groupeClient", "idGroupeClient", "moyen", "idMoyen",
                      "passTokenId"}));
  EXPECT_TRUE(test::CheminImageAleatoire(f["photo"], "client"));
  EXPECT_EQ(f["nom"], "MARTIN");
  EXPECT_EQ(f["prenom"], "Léa");
  EXPECT_TRUE(f["secondPrenom"].is_null());
  EXPECT_EQ(f["civilite"], "Mme");
  EXPECT_EQ(f["idCivilite"], 3002);
  // Dates travel day first: the column value 1990-04-12 is shown as 12-04-1990.
  EXPECT_EQ(f["naissance"], "12-04-1990");
  EXPECT_EQ(f["portable"], "06 00 00 00 01");
  EXPECT_EQ(f["adresse1"], "8 rue Mercière");
  EXPECT_EQ(f["cpVille"], "69002 Lyon");
  EXPECT_EQ(f["idVille"], 3011);
  EXPECT_EQ(f["contactSMS"], 1);
  EXPECT_EQ(f["sexe"], 1);
  EXPECT_EQ(f["idCentre"], 1001);
  // The two data-use keys are JSON booleans while contactSMS is a number. The JSON comparison
  // keeps the two kinds apart, so sending 1 here instead of true would fail.
  EXPECT_EQ(f["utilisationDonnees"], true);
  EXPECT_EQ(f["utilisationDonneesPartenaires"], false);
  EXPECT_EQ(f["typeFiche"], 0);
  EXPECT_EQ(f["profession"], "Infirmière");
  EXPECT_EQ(f["idProfession"], 3121);
  EXPECT_EQ(f["situation"], "En couple");
  EXPECT_EQ(f["groupeClient"], "Adhérent");
  EXPECT_TRUE(f["moyen"].is_null());
  EXPECT_TRUE(f["idMoyen"].is_null());
  EXPECT_TRUE(f["passTokenId"].is_null());
  // The portrait is served by the front under its random name only: the member's id does not
  // lead to it, and asking again names the same file.
  const auto photo = test::Get(Port(), f["photo"].get<std::string>());
  EXPECT_EQ(photo.result_int(), 200);
  // FF D8 opens a JPEG file, so the body is a picture and not some other page answered with 200.
  EXPECT_EQ(photo.body().substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(test::Get(Port(), "/client1000.jpg").result_int(), 404);
  EXPECT_EQ(Sur(s, {{"type", 16}})["fiche"]["photo"], f["photo"]);
}

// Reading somebody else's record is not refused to a member: the idClient sent is ignored and
// their own record comes back with no sign of it. Only for an employee does idClient choose the
// record.
TEST_F(CompteWeb, AMemberOnlyEverSeesTheirOwnRecordAnEmployeeAnyone) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  auto r = Sur(lea, {{"type", 20016}, {"idClient", 1002}});
  EXPECT_EQ(r["fiche"]["nom"], "MARTIN");
  // Léa's code is stored as a digest: it is not handed out.
  EXPECT_EQ(r["fiche"]["codeReservation"], "");
  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  // idClient is sent as text here and as a number above; both forms must be read.
  r = Sur(karim, {{"type", 20016}, {"idClient", "1002"}});
  EXPECT_EQ(r["fiche"]["nom"], "LEROY");
  // A path without a random name: the picture given for this member is a common one.
  EXPECT_EQ(r["fiche"]["photo"], "/user-avatar.png");
  // An unknown member gives 9, not an empty record.
  EXPECT_EQ(Sur(karim, {{"type", 20016}, {"idClient", 999999}})["idErreur"], 9);
  // A web prospect's own record comes from the web registrations.
  const std::string emma = Connecter("emma.petit@example.org", "7890");
  r = Sur(emma, {{"type", 20016}, {"idClient", 1000}});
  // Emma names member 1000 and still gets her own registration, just as Léa got her own record.
  EXPECT_EQ(r["fiche"]["nom"], "PETIT");
  EXPECT_EQ(r["fiche"]["cpVille"], "69002 Lyon");
  EXPECT_TRUE(r["fiche"]["numeroTVA"].is_null());
  EXPECT_EQ(r["fiche"]["idCentre"], 1001);
  EXPECT_EQ(r["fiche"]["profession"], "Étudiant");
}

// Writes through type 203, reads back through 20016, and checks that a key left out, such as nom,
// keeps its value.
TEST_F(CompteWeb, AMemberChangesTheirRecord) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  // The values vary on purpose: spaces to trim, an identifier sent as text beside one sent as a
  // number, a boolean, and an accented name that has to be put in upper case.
  auto r = Sur(s, {{"type", 203}, {"portable", " 07 11 22 33 44 "}, {"naissance", "13-04-1990"},
                   {"contactSMS", 0}, {"idProfession", "3122"}, {"idMoyen", 3112},
                   {"utilisationDonneesPartenaires", true}, {"secondPrenom", "marie-éve"}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump() << JournalErreurs();
  EXPECT_EQ(r["type"], 203);
  const auto f = Sur(s, {{"type", 20016}})["fiche"];
  EXPECT_EQ(f["portable"], "07 11 22 33 44");
  EXPECT_EQ(f["naissance"], "13-04-1990");
  EXPECT_EQ(f["contactSMS"], 0);
  // The accented letter changes too, é to É, which a conversion byte by byte would not manage.
  EXPECT_EQ(f["secondPrenom"], "MARIE-ÉVE");
  EXPECT_EQ(f["utilisationDonneesPartenaires"], true);
  EXPECT_EQ(f["profession"], "Enseignant");
  EXPECT_EQ(f["moyen"], "Site internet");
  EXPECT_EQ(f["nom"], "MARTIN");
  // A new profession has to take the place of the old link. Adding a link beside it would make
  // five rows instead of four.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS_PARAMETRES WHERE CPAR_IDCLI = 1000"), 4);
  // Empty texts clear the field.
  r = Sur(s, {{"type", 20203}, {"telephone", ""}, {"secondPrenom", "null"}});
  EXPECT_EQ(r["idErreur"], 0);
  // Both the empty text and the word "null" end as a real NULL in the column, not as stored text.
  EXPECT_EQ(Texte("SELECT CLI_TELEPHONE FROM CLIENTS WHERE CLI_ID = 1000"), "<null>");
  EXPECT_EQ(Texte("SELECT CLI_PRENOM2 FROM CLIENTS WHERE CLI_ID = 1000"), "<null>");
  // With nothing to change the answer is 15. An unknown key does not count as a change, so sending
  // only that gives 15 as well.
  EXPECT_EQ(Sur(s, {{"type", 20203}})["idErreur"], 15);
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"inconnu", 1}})["idErreur"], 15);
}

// A clear code is hashed on its way in and works at the next login; a digest is recognised and
// kept as it is.
TEST_F(CompteWeb, ACodeTypedIntoTheRecordIsStoredAsItsDigest) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"codeReservation", "Lune7"}})["idErreur"], 0);
  EXPECT_EQ(Texte("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1000"), MD5Texte("Lune7"));
  EXPECT_EQ(Commande({{"type", 20001}, {"email", "lea.martin@example.org"}, {"code", "Lune7"}})["idErreur"], 0);
  // The digest the record shows goes back unchanged.
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"codeReservation", MD5Texte("1234")}})["idErreur"], 0);
  // Hashing the digest a second time would leave a value that no login with 1234 matches. This
  // step also gives Léa back her usual code.
  EXPECT_EQ(Texte("SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = 1000"), MD5Texte("1234"));
}

// Each command carries one bad value and must answer 9. The record is compared as a whole before
// and after, so a value written in part or cleared would show.
TEST_F(CompteWeb, UnreadableValuesAreRefused) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  const auto avant = Sur(s, {{"type", 20016}})["fiche"];
  // 31-02-2000 has the right shape but names no real day, so checking the pattern alone would let
  // it through.
  for (const ordered_json& c : {ordered_json{{"naissance", "31-02-2000"}}, ordered_json{{"naissance", "demain"}},
                                ordered_json{{"idCivilite", "abc"}}, ordered_json{{"idVille", "1; DROP TABLE VILLE"}},
                                ordered_json{{"contactSMS", "oui"}}, ordered_json{{"nom", ordered_json::object()}},
                                // A parameter of another list than the key's.
                                ordered_json{{"idProfession", 3101}}, ordered_json{{"idSituation", 999999}}}) {
    ordered_json commande = c;
    commande["type"] = 20203;
    EXPECT_EQ(Sur(s, commande)["idErreur"], 9) << c.dump();
  }
  EXPECT_EQ(Sur(s, {{"type", 20016}})["fiche"], avant);
}

// Unlike a read, where a foreign idClient is ignored, a change naming another member is refused
// with 7. Ignoring it here would write the values into the sender's own record.
TEST_F(CompteWeb, OnlyAnEmployeeChangesSomebodyElsesRecord) {
  const std::string lea = Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Sur(lea, {{"type", 20203}, {"idClient", 1002}, {"portable", "00"}})["idErreur"], 7);
  // The number still stored proves that the refusal came before any write.
  EXPECT_EQ(Texte("SELECT CLI_PORTABLE FROM CLIENTS WHERE CLI_ID = 1002"), "06 00 00 00 03");
  // Naming oneself is fine.
  EXPECT_EQ(Sur(lea, {{"type", 20203}, {"idClient", 1000}, {"adresse2", "Bât. B"}})["idErreur"], 0);
  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  EXPECT_EQ(Sur(karim, {{"type", 20203}, {"idClient", 1002}, {"portable", "06 99"}})["idErreur"], 0);
  EXPECT_EQ(Texte("SELECT CLI_PORTABLE FROM CLIENTS WHERE CLI_ID = 1002"), "06 99");
  // For an employee an unknown member gives 9, as in a read.
  EXPECT_EQ(Sur(karim, {{"type", 20203}, {"idClient", 999999}, {"portable", "06 99"}})["idErreur"], 9);
}

// The same change is tried under two settings of CTR_DOUBLON: with 1 Karim's address is accepted,
// with 32 it is refused with 14.
TEST_F(CompteWeb, DuplicateEmailIsRefusedOnlyWhenTheCentreAsks) {
  for (const auto& [doublon, attendu] : {std::pair{1, 0}, std::pair{32, 14}}) {
    Base().Executer({"UPDATE CENTRE SET CTR_DOUBLON = " + std::to_string(doublon) + " WHERE CTR_ID = 1001"});
    const std::string s = Connecter("lea.martin@example.org", "1234");
    EXPECT_EQ(Sur(s, {{"type", 21010}})["idErreur"], 0);
    EXPECT_EQ(Sur(s, {{"type", 20203}, {"email", "karim.dubois@example.org"}})["idErreur"], attendu) << doublon;
    // The first pass answers 0 and really gives Léa the address of Karim. She needs her own back
    // before the second pass logs in with it.
    Base().Executer({"UPDATE CLIENTS SET CLI_EMAIL = 'lea.martin@example.org' WHERE CLI_ID = 1000"});
  }
  // Back to 1, the setting that just let a shared e-mail through, so that a 14 below can only come
  // from the names.
  Base().Executer({"UPDATE CENTRE SET CTR_DOUBLON = 1 WHERE CTR_ID = 1001"});
  // Surname and first name always count: two people with the same names are one.
  Base().Executer({"UPDATE CLIENTS SET CLI_PRENOM = 'KARIM' WHERE CLI_ID = 1001"});
  const std::string s = Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"nom", "dubois"}, {"prenom", "karim"}})["idErreur"], 14);
  // Undoes the preparation on member 1001. The refused change itself needs no undoing, as the next
  // check on the surname confirms.
  Base().Executer({"UPDATE CLIENTS SET CLI_PRENOM = 'Karim' WHERE CLI_ID = 1001"});
  EXPECT_EQ(Texte("SELECT CLI_NOM FROM CLIENTS WHERE CLI_ID = 1000"), "MARTIN");
}

// The command is the one members use, but the session decides the table: a prospect's change lands
// in INTERNET_CLIENTS.
TEST_F(CompteWeb, AWebProspectChangesTheirOwnRegistration) {
  const std::string s = Connecter("emma.petit@example.org", "7890");
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"portable", "07 00 00 00 10"}, {"idProfession", 3124}})["idErreur"], 0);
  EXPECT_EQ(Texte("SELECT ICLI_PORTABLE FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), "07 00 00 00 10");
  EXPECT_EQ(Sur(s, {{"type", 20016}})["fiche"]["profession"], "Ingénieur");
}

// Second first name, birth date and e-mail all compared: the duplicate test looks at the members
// while the change goes to the prospect's own registration.
TEST_F(CompteWeb, AWebProspectChangesTheirRegistrationUnderEveryDuplicateTest) {
  // 44 is 32 + 8 + 4: 32 is the e-mail test of the previous duplicate check, and the other two add
  // the second first name and the birth date. Léa's row is set to the exact values that the
  // refusals further down must run into.
  Base().Executer({"UPDATE CENTRE SET CTR_DOUBLON = 44 WHERE CTR_ID = 1001",
                   "UPDATE CLIENTS SET CLI_NOM = 'MARTIN', CLI_NAISSANCE = '1990-04-12', "
                   "CLI_EMAIL = 'lea.martin@example.org' WHERE CLI_ID = 1000"});
  const std::string s = Connecter("emma.petit@example.org", "7890");
  EXPECT_EQ(Sur(s, {{"type", 21010}})["idErreur"], 0);
  // Emma sends her own current address along and is not refused: the search for duplicates covers
  // the members, so her registration does not count against itself.
  auto r = Sur(s, {{"type", 20203}, {"nom", "Petit"}, {"prenom", "Emma"}, {"secondPrenom", "Rose"},
                   {"naissance", "15-09-1996"}, {"email", "emma.petit@example.org"}, {"portable", "07 00 00 00 20"}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump() << JournalErreurs();
  EXPECT_EQ(Texte("SELECT ICLI_PRENOM2 FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), "ROSE");
  EXPECT_EQ(Texte("SELECT ICLI_PORTABLE FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), "07 00 00 00 20");
  EXPECT_EQ(Sur(s, {{"type", 20016}})["fiche"]["naissance"], "15-09-1996");
  // Neither the new second first name nor the prospect's id may turn up among the members, which
  // would mean that the write went to the table used for the comparison.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS WHERE CLI_PRENOM2 = 'ROSE' OR CLI_ID = 3160"), 0);

  // Léa's e-mail, alone or with her surname and birth date, is a member's: refused, nothing written.
  for (const ordered_json& c :
       {ordered_json{{"email", "lea.martin@example.org"}},
        ordered_json{{"nom", "martin"}, {"naissance", "12-04-1990"}, {"email", "lea.martin@example.org"}}}) {
    ordered_json commande = c;
    commande["type"] = 20203;
    EXPECT_EQ(Sur(s, commande)["idErreur"], 14) << c.dump() << JournalErreurs();
  }
  // Address and surname are read separately because the second refused command carried both: none
  // of its fields may have been written.
  EXPECT_EQ(Texte("SELECT ICLI_EMAIL FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), "emma.petit@example.org");
  EXPECT_EQ(Texte("SELECT ICLI_NOM FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), "PETIT");
  // Another member's birth date with her own names is no duplicate.
  EXPECT_EQ(Sur(s, {{"type", 20203}, {"naissance", "12-04-1990"}, {"nom", "petit"}})["idErreur"], 0);
  Base().Executer({"UPDATE CENTRE SET CTR_DOUBLON = 1 WHERE CTR_ID = 1001"});
}

// Two texts, one full of SQL and special characters and one of 300000 letters, go through the text
// fields, then the other keys of a record change, then other commands. Row counts in between show
// whether anything was executed.
TEST_F(CompteWeb, HostileAndOversizedTextsAreStoredAsTextOrCutNeverRun) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  // The quote would end a text pasted into the statement, and the rest would then rename or delete
  // members. Backslash, line break and percent sign test escaping as well.
  const std::string attaque = "x', CLI_NOM = 'PIRATE'; DELETE FROM CLIENTS; -- \"\\ \n%ETS";
  const std::string long_ = std::string(300000, 'L');
  // One text key, the column it fills, and what the column should hold afterwards: at most
  // longueur bytes, in upper case where majuscules is set.
  struct Cle {
    const char* cle;
    const char* colonne;
    std::size_t longueur;  // what the record keeps
    bool majuscules;
  };
  for (const Cle& c : {Cle{"nom", "CLI_NOM", 35, true}, Cle{"prenom", "CLI_PRENOM", 35, true},
                       Cle{"secondPrenom", "CLI_PRENOM2", 35, true}, Cle{"telephone", "CLI_TELEPHONE", 25, false},
                       Cle{"portable", "CLI_PORTABLE", 25, false}, Cle{"adresse1", "CLI_ADRESSE1", 100, false},
                       Cle{"adresse4", "CLI_ADRESSE4", 100, false}, Cle{"email", "CLI_EMAIL", 50, false},
                       Cle{"numeroIdentite", "CLI_NUMIDENTITE", 25, false}}) {
    for (const std::string& valeur : {attaque, long_}) {
      const auto r = Sur(s, {{"type", 20203}, {c.cle, valeur}});
      ASSERT_EQ(r["idErreur"], 0) << c.cle << " " << r.dump() << JournalErreurs();
      // Trimming comes before cutting, so outer spaces do not use up the length. For nom the
      // hostile text is cut to "x', CLI_NOM = 'PIRATE'; DELETE FROM", exactly 35 characters, and
      // the long one to 35 letters L.
      std::string attendu = std::string(Rogner(valeur)).substr(0, c.longueur);
      if (c.majuscules) {
        // toupper is undefined for negative values, hence the cast. Going byte by byte is enough
        // only because both texts are plain ASCII; an accented letter would need more.
        for (char& ch : attendu) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      }
      EXPECT_EQ(Texte(std::string("SELECT ") + c.colonne + " FROM CLIENTS WHERE CLI_ID = 1000"), attendu) << c.cle;
    }
  }
  // Six members must remain, so a test that adds members has to remove them again.
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS"), 6);
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS WHERE CLI_NOM = 'PIRATE'"), 0);
  // Every other key with the same texts: refused or stored, the record count unchanged.
  for (const char* cle : {"idCivilite", "idVille", "contactSMS", "contactEmail", "contactCourrier",
                          "contactTelephone", "utilisationDonnees", "idSituation", "idProfession",
                          "idMoyen", "naissance", "codeReservation", "idClient"}) {
    for (const std::string& valeur : {attaque, long_}) {
      // adresse3 is a valid change in every command. Without it, a key that changes nothing by
      // itself, such as idClient, could end in 15 instead of the 0 or 9 expected here.
      const auto r = Sur(s, {{"type", 20203}, {cle, valeur}, {"adresse3", "ok"}});
      EXPECT_TRUE(r["idErreur"] == 0 || r["idErreur"] == 9) << cle << " " << r.dump();
    }
  }
  // Pairs each command with its text keys. All keys of a command get the same text at once, and
  // the login command is sent within an open session too.
  for (const auto& [type, cles] : std::vector<std::pair<int, std::vector<std::string>>>{
           {20201, {"email", "code", "nouveau", "confirmation"}}, {21005, {"idClient", "nouveau"}},
           {20126, {"id"}}, {20016, {"idClient"}}, {20401, {"email"}}, {20001, {"email", "code", "idClient", "phoneCode"}}}) {
    for (const std::string& valeur : {attaque, long_}) {
      ordered_json commande{{"type", type}};
      for (const std::string& cle : cles) commande[cle] = valeur;
      const auto r = Sur(s, commande);
      // Which refusal comes back is left open, as it differs between commands; only 5 is ruled
      // out. The session must also come through each of them, so its id has to be in the answer.
      EXPECT_NE(r["idErreur"], 5) << type << " " << JournalErreurs();
      EXPECT_EQ(r["idSession"], s);
    }
  }
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM CLIENTS"), 6);
  EXPECT_EQ(Valeur<int>("SELECT COUNT(*) FROM VILLE"), 6);
  // Name, address and code were overwritten above, and codeReservation may have stored one of the
  // texts as a new code. Without this step Léa could not log in with 1234.
  Base().Executer({"UPDATE CLIENTS SET CLI_NOM = 'MARTIN', CLI_PRENOM = 'Léa', CLI_EMAIL = 'lea.martin@example.org', "
                   "CLI_RESERVATION = '" + MD5Texte("1234") + "' WHERE CLI_ID = 1000"});
}

// A missing, a non-numeric and an unknown id all give 9. A known one creates a link, whose number
// is the id in the answer.
TEST_F(CompteWeb, ParameterLinks) {
  const std::string s = Connecter("lea.martin@example.org", "1234");
  EXPECT_EQ(Sur(s, {{"type", 126}})["idErreur"], 9);
  EXPECT_EQ(Sur(s, {{"type", 126}, {"id", "abc"}})["idErreur"], 9);
  EXPECT_EQ(Sur(s, {{"type", 126}, {"id", 999999}})["idErreur"], 9);
  const auto r = Sur(s, {{"type", 126}, {"id", 3102}});
  ASSERT_EQ(r["idErreur"], 0);
  EXPECT_EQ(r["type"], 126);
  // Stops here if the id is no number, since get<long long>() below would throw on a text or null.
  ASSERT_TRUE(r["id"].is_number());
  // Looks for the row by the returned id together with member, parameter and centre, so an id
  // belonging to some other link does not pass.
  EXPECT_TRUE(Existe("SELECT CPAR_ID FROM CLIENTS_PARAMETRES WHERE CPAR_ID = " + std::to_string(r["id"].get<long long>()) +
                     " AND CPAR_IDCLI = 1000 AND CPAR_IDPARA = 3102 AND CPAR_CREATION_IDCTR = 1001"));
}

// Every column a record change may write, the same in both tables.
constexpr std::array<const char*, 21> COLONNES_FICHE{
    "NOM",          "PRENOM",        "PRENOM2",          "IDCIV",    "NAISSANCE",
    "TELEPHONE",    "PORTABLE",      "ADRESSE1",         "ADRESSE2", "ADRESSE3",
    "ADRESSE4",     "IDVIL",         "EMAIL",            "CONTACT_SMS", "CONTACT_EMAIL",
    "CONTACT_COURRIER", "CONTACT_TELEPHONE", "RESERVATION", "UTILISATION_DONNEES",
    "UTILISATION_DONNEES_PART", "NUMIDENTITE"};

// Changes one key at a time and compares the entire row, once on a web registration by its owner
// and once on a member by an employee. A write that touches a second column fails even if the
// requested one is right.
TEST_F(CompteWeb, ARecordChangeWritesTheKeysGivenAndLeavesEveryOtherColumn) {
  // A member and a web prospect of their own, every column filled, gone again whatever happens.
  const std::string valeurs =
      "'ROBIN', 'Paul', 'MARC', 3001, '1980-05-06', '04 00 00 00 90', '06 00 00 00 90', 'a1', 'a2', "
      "'a3', 'a4', 3012, 'paul.robin@example.org', 1, 1, 0, 1, '" + MD5Texte("essai") + "', -1, -1, 'ID-90'";
  // The destructor also runs when an ASSERT leaves the test early. It is set up before the
  // inserts, so rows are removed even if only part of the preparation succeeded.
  struct Nettoyage {
    const test::BaseTest& base;
    ~Nettoyage() {
      base.Executer({"DELETE FROM CLIENTS WHERE CLI_ID = 1900", "DELETE FROM INTERNET_CLIENTS WHERE ICLI_ID = 3900"});
    }
  } nettoyage{Base()};
  // The id comes first, then the 21 columns in the order of COLONNES_FICHE. valeurs lists its
  // values in that same order, so a column added to one needs its value at the same place in the
  // other.
  auto insertion = [&](const std::string& table, const std::string& prefixe, int id) {
    std::string colonnes = prefixe + "ID";
    for (const char* c : COLONNES_FICHE) colonnes += ", " + prefixe + c;
    return "INSERT INTO " + table + " (" + colonnes + ") VALUES (" + std::to_string(id) + ", " + valeurs + ")";
  };
  // Both rows are built from the same values and would share one address. The update gives the
  // registration its own, so that the login below finds the prospect and not the member.
  Base().Executer({insertion("CLIENTS", "CLI_", 1900), insertion("INTERNET_CLIENTS", "ICLI_", 3900),
                   "UPDATE INTERNET_CLIENTS SET ICLI_EMAIL = 'paul.robin.web@example.org' WHERE ICLI_ID = 3900"});

  // A key with the value sent, and the column with the text it should then hold, written the way
  // ligne reads it: "<null>" for NULL, year first for dates.
  struct Cas {
    const char* cle;
    ordered_json valeur;
    const char* colonne;
    std::string attendu;
  };
  // The cases run in this order on the same row, each starting from what the one before left.
  // Among them are trimming, upper case with accents, both ways of clearing a text, and an
  // identifier sent as text.
  const std::vector<Cas> cas{
      {"nom", "lefèvre", "NOM", "LEFÈVRE"},
      {"prenom", " jean ", "PRENOM", "JEAN"},
      {"secondPrenom", "NULL", "PRENOM2", "<null>"},
      {"idCivilite", 3002, "IDCIV", "3002"},
      {"naissance", "01-02-1985", "NAISSANCE", "1985-02-01"},
      {"telephone", "", "TELEPHONE", "<null>"},
      {"portable", "07 12", "PORTABLE", "07 12"},
      {"adresse3", "Bât. C", "ADRESSE3", "Bât. C"},
      {"idVille", "3013", "IDVIL", "3013"},
      {"email", "p.robin@example.org", "EMAIL", "p.robin@example.org"},
      {"contactSMS", 0, "CONTACT_SMS", "0"},
      {"contactCourrier", 1, "CONTACT_COURRIER", "1"},
      {"codeReservation", "Lune7", "RESERVATION", MD5Texte("Lune7")},
      {"utilisationDonneesPartenaires", false, "UTILISATION_DONNEES_PART", "0"},
      {"numeroIdentite", "null", "NUMIDENTITE", "<null>"},
  };

  // Who sends the changes and which row they should reach. idClient is null for the prospect,
  // whose session already leads to its own row; the employee has to name member 1900.
  struct Cible {
    std::string session;
    std::string table;
    std::string prefixe;
    int id;
    ordered_json idClient;
  };
  // The web prospect first: its names are compared with the members', which still hold none
  // of the new ones.
  const std::string prospect = Connecter("paul.robin.web@example.org", "essai");
  const std::string employe = Connecter("karim.dubois@example.org", "5678");
  // In the other order member 1900 would already be LEFÈVRE JEAN when the prospect takes these two
  // names, and the duplicate test would answer 14.
  for (const Cible& cible : {Cible{prospect, "INTERNET_CLIENTS", "ICLI_", 3900, nullptr},
                             Cible{employe, "CLIENTS", "CLI_", 1900, 1900}}) {
    // Reads the row afresh at each call, so the same lambda gives the state before and after a
    // change.
    auto ligne = [&] {
      std::string requete = "SELECT " + cible.prefixe + "ID";
      for (const char* c : COLONNES_FICHE) {
        // Casting to text lets dates, numbers and names share one map, and COALESCE spares the
        // read a NULL. The alias drops the table's prefix, so the same column names serve both
        // tables.
        requete += std::string(", COALESCE(CAST(") + cible.prefixe + c + " AS VARCHAR(200)), '<null>') AS " + c;
      }
      requete += " FROM " + cible.table + " WHERE " + cible.prefixe + "ID = " + std::to_string(cible.id);
      auto sql = Base().Ouvrir();
      soci::row r;
      *sql << requete, soci::into(r);
      std::map<std::string, std::string> l;
      for (const char* c : COLONNES_FICHE) l[c] = r.get<std::string>(c);
      return l;
    };
    for (const Cas& c : cas) {
      // The expected row is the current one with a single entry replaced. The comparison below
      // therefore checks the new value and the 20 untouched columns together.
      auto attendu = ligne();
      attendu[c.colonne] = c.attendu;
      ordered_json commande{{"type", 20203}, {c.cle, c.valeur}};
      // The key is left out altogether for the prospect rather than sent as null.
      if (!cible.idClient.is_null()) commande["idClient"] = cible.idClient;
      const auto r = Sur(cible.session, commande);
      ASSERT_EQ(r["idErreur"], 0) << cible.table << " " << c.cle << " " << r.dump() << JournalErreurs();
      EXPECT_EQ(ligne(), attendu) << cible.table << " " << c.cle;
    }
  }
}

}  // namespace
}  // namespace valdrix
