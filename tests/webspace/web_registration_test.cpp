// A visitor registers: a web prospect or a person of the club with its parameters, sponsor,
// bank account and photo, written whole or not at all; the banks and cities the forms add.
// Through the real HTTP server on the demo club, whose first centre compares names, date of
// birth and e-mail.

#include "base/base64.hpp"
#include "db/personal_code.hpp"
#include "webspace_fixture.hpp"

#include <soci/soci.h>

#include <span>
#include <string>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;

// These tests post registration, bank and city commands as JSON and check both the answer and what
// the database then holds. Inscrire sends a registration, Ligne reads a row back as one string,
// and Compte and Lignes count rows. A refused request must leave the total of Lignes as it was,
// which is how the tests show that nothing was half written. Identifiers such as 1001 or 3301
// belong to the demo data, so a change there means changing the expected strings here.
const std::string PNG = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, '\x07');

// The span covers the full length of `octets`, so zero bytes inside a picture are encoded too.
// `type` is only a label: nothing here compares it with the bytes, which lets a test announce any
// kind of content.
std::string DataUrl(const std::string& octets, const std::string& type = "image/png") {
  const auto* debut = reinterpret_cast<const unsigned char*>(octets.data());
  return "data:" + type + ";base64," + EncoderBase64(std::span<const unsigned char>(debut, octets.size()));
}

class InscriptionWeb : public SuiteServeurWeb {
 protected:
  // A registration on a fresh session of the web space.
  ordered_json Inscrire(ordered_json demande, const std::string& idSession = "") {
    // `demande` is a copy, so setting the number here leaves the caller's object as it was. It
    // also replaces a "type" the caller may have given, so a test of another number has to call
    // Commande itself.
    demande["type"] = 20303;
    // An empty identifier is left out of the request rather than sent as "", so the server sees a
    // visitor who has no session yet.
    if (!idSession.empty()) demande["idSession"] = idSession;
    return Commande(demande);
  }
  // The columns of the first row of `requete`, joined by "|"; NULL as "<null>"; "" for no row.
  std::string Ligne(const std::string& requete) {
    auto sql = Base().Ouvrir();
    soci::row r;
    *sql << requete, soci::into(r);
    // Without a row there is nothing to read from `r`. The "" returned here differs from a row
    // whose single column is NULL, which gives "<null>".
    if (!sql->got_data()) return "";
    std::string texte;
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (i > 0) texte += "|";
      // The indicator has to be tested before the value is fetched, because SOCI throws when a
      // NULL is read into a plain type.
      if (r.get_indicator(i) == soci::i_null) {
        texte += "<null>";
        continue;
      }
      // SOCI checks the requested C++ type against the column's own type and throws on a mismatch,
      // so each kind of column needs its own get. A kind not handled here becomes "?", which makes
      // the comparison fail visibly instead of stopping the test.
      switch (r.get_properties(i).get_data_type()) {
        case soci::dt_string: texte += r.get<std::string>(i); break;
        case soci::dt_integer: texte += std::to_string(r.get<int>(i)); break;
        case soci::dt_long_long: texte += std::to_string(r.get<long long>(i)); break;
        case soci::dt_date: {
          const std::tm t = r.get<std::tm>(i);
          char jour[40];
          // A tm counts years from 1900 and months from 0: 12 May 1991 is held as year 91, month
          // 4, day 12 and comes out as "1991-05-12". The time of day is dropped.
          std::snprintf(jour, sizeof jour, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
          texte += jour;
          break;
        }
        default: texte += "?";
      }
    }
    return texte;
  }
  long long Compte(const std::string& requete) { return Valeur<long long>(requete); }
  // Rows of every table a registration writes.
  long long Lignes() {
    // RDB$DATABASE holds exactly one row in Firebird, so selecting from it returns the sum of the
    // seven counts once. The sum tells that something was written, not in which table.
    return Compte("SELECT (SELECT COUNT(*) FROM CLIENTS) + (SELECT COUNT(*) FROM INTERNET_CLIENTS) + "
                  "(SELECT COUNT(*) FROM CLIENTS_PARAMETRES) + (SELECT COUNT(*) FROM INTERNET_CLIENTS_PARAMETRES) + "
                  "(SELECT COUNT(*) FROM CLIENTS_PARRAIN) + (SELECT COUNT(*) FROM CLIENTS_MANDAT) + "
                  "(SELECT COUNT(*) FROM CLIENTS_PHOTO) FROM RDB$DATABASE");
  }
  // The identifier must be a number in the answer, as get throws on null. A refused registration
  // carries -1, so check idErreur before using the result in a query.
  static std::string Id(const ordered_json& r) { return std::to_string(r["idClient"].get<long long>()); }
};

TEST_F(InscriptionWeb, AWebProspectWithAllItGives) {
  // The values come in the mixed shapes a form may send: identifiers as numbers or as text
  // ("3002", "1"), consents as text or as a boolean, and spaces around the name and the reference.
  // No typeFiche is given, and the record is then expected in INTERNET_CLIENTS.
  const auto r = Inscrire({{"nom", "  Durand "}, {"prenom", "Zoé"}, {"secondPrenom", "marie"}, {"email", "Zoe.Durand@example.org"},
                           {"code", "Soleil7"}, {"naissance", "12-05-1991"}, {"portable", "06 12 34 56 78"},
                           {"adresse1", "3 place Bellecour"}, {"idVille", 3011}, {"idCivilite", "3002"},
                           {"contactSMS", 2}, {"contactEmail", "1"}, {"idProfession", 3122}, {"idMoyen", 3112},
                           {"banqueNom", "Banque des Tilleuls"}, {"banqueIban", "fr7630001007941234567890185"},
                           {"banqueBic", "tillfrppxxx"}, {"banqueID", 3301}, {"reference", " 1000 "},
                           {"utilisationDonnees", "true"}, {"utilisationDonneesPartenaires", false},
                           {"photoUrl", DataUrl(PNG)}});
  // The queries below are built from the new identifier, so the test stops here if there is none.
  ASSERT_EQ(r["idErreur"], 0) << r.dump() << JournalErreurs();
  EXPECT_EQ(r["type"], 20303);
  const std::string id = Id(r);
  // The row shows each preparation: "  Durand " is trimmed and upper-cased, the e-mail keeps its
  // case, the code is stored as its MD5 text and 12-05-1991 is read day first. Consents keep the
  // number given (2 and 1), "true" becomes -1 and false becomes 0. contactCourrier was not sent
  // and reads 0.
  EXPECT_EQ(Ligne("SELECT ICLI_NOM, ICLI_PRENOM, ICLI_PRENOM2, ICLI_EMAIL, ICLI_RESERVATION, ICLI_NAISSANCE, "
                  "ICLI_PORTABLE, ICLI_ADRESSE1, ICLI_IDVIL, ICLI_IDCIV, ICLI_CONTACT_SMS, ICLI_CONTACT_EMAIL, "
                  "ICLI_CONTACT_COURRIER, ICLI_UTILISATION_DONNEES, ICLI_UTILISATION_DONNEES_PART, "
                  "ICLI_CREATION_IDCTR FROM INTERNET_CLIENTS WHERE ICLI_ID = " + id),
            "DURAND|ZOé|MARIE|Zoe.Durand@example.org|" + MD5Texte("Soleil7") +
                "|1991-05-12|06 12 34 56 78|3 PLACE BELLECOUR|3011|3002|2|1|0|-1|0|1001");
  // The IBAN and BIC are stored in capitals and " 1000 " loses its spaces. The account holder was
  // not sent and stays NULL rather than becoming an empty text.
  EXPECT_EQ(Ligne("SELECT ICLI_NOMBANQUE, ICLI_IBAN, ICLI_BIC, ICLI_PAYEUR, ICLI_IDBANQ, ICLI_REFERENCE_PARRAIN "
                  "FROM INTERNET_CLIENTS WHERE ICLI_ID = " + id),
            "BANQUE DES TILLEULS|FR7630001007941234567890185|TILLFRPPXXX|<null>|3301|1000");
  // idMoyen 3112 and idProfession 3122 are not columns of the person: each makes a row of its own
  // in the parameters table, hence two.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM INTERNET_CLIENTS_PARAMETRES WHERE ICPA_CREATION_IDCTR = 1001 AND "
                   "ICPA_IDPARA IN (3112, 3122) AND ICPA_IDICLI = " + id),
            2);
  // A web prospect keeps no photo; nothing of the club's records was written.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_PHOTO WHERE CPHO_IDCLI = " + id), 0);
  // The new identifier must not exist among the members yet, since the transfer below is expected
  // to create the member under that same number.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID = " + id), 0);

  // Named in the answer, not logged in: the session still has nobody.
  const auto ensuite = Commande({{"type", 20016}, {"idSession", r["idSession"]}});
  // 20016 answers only for a logged-in member, so error 1 shows that registering did not attach
  // the new person to the session.
  EXPECT_EQ(ensuite["idErreur"], 1);
  EXPECT_EQ(ensuite["idClient"], -1);

  // Paying makes the prospect a member: the bank details become its account, the reference
  // its sponsor.
  Base().Executer({"EXECUTE PROCEDURE INTERNET_TRANSFERT_CLIENT(" + id + ", 1001, 0)"});
  // The member is looked up under the prospect's identifier, so the transfer has to keep it.
  EXPECT_EQ(Ligne("SELECT CLI_NOM, CLI_INTERNET FROM CLIENTS WHERE CLI_ID = " + id), "DURAND|-1");
  EXPECT_EQ(Ligne("SELECT CMAN_ACTIF, CMAN_NOMBANQUE, CMAN_IBAN, CMAN_BIC, CMAN_IDBANQ FROM CLIENTS_MANDAT "
                  "WHERE CMAN_IDCLI = " + id),
            "-1|BANQUE DES TILLEULS|FR7630001007941234567890185|TILLFRPPXXX|3301");
  EXPECT_EQ(Ligne("SELECT PAR_IDCLI_PAR FROM CLIENTS_PARRAIN WHERE PAR_IDCLI = " + id), "1000");
}

TEST_F(InscriptionWeb, APersonOfTheClubWithParametersSponsorAccountAndPhoto) {
  // With typeFiche 1 the person goes straight into CLIENTS, and the parameters, sponsor, account
  // and photo go into the tables that accompany it, with no transfer step.
  const auto r = Inscrire({{"typeFiche", 1}, {"nom", "Garnier"}, {"prenom", "Hugo"}, {"email", "hugo@example.org"},
                           {"code", "Lune"}, {"idSituation", 3131}, {"idGroupeClient", "3101"}, {"reference", 1001},
                           {"banquePayeur", "hugo garnier"}, {"banqueIban", "FR7610278001000000000000012"},
                           {"photoUrl", DataUrl(PNG)}},
                          "");
  ASSERT_EQ(r["idErreur"], 0) << r.dump() << JournalErreurs();
  const std::string id = Id(r);
  // The request names no centre and no employee, so 1001 and 3021 are filled in on the server's
  // side. CLI_INTERNET is -1 here too, as for a prospect turned into a member.
  EXPECT_EQ(Ligne("SELECT CLI_TYPE, CLI_INTERNET, CLI_IDEMP1, CLI_CENTRE, CLI_CREATION_IDCTR, CLI_NOM, "
                  "CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = " + id),
            "1|-1|3021|1001|1001|GARNIER|" + MD5Texte("Lune"));
  // idSituation and idGroupeClient give one parameter row each.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_PARAMETRES WHERE CPAR_CREATION_IDCTR = 1001 AND CPAR_IDCLI = " + id), 2);
  EXPECT_EQ(Ligne("SELECT PAR_IDCLI_PAR, PAR_CREATION_IDCTR FROM CLIENTS_PARRAIN WHERE PAR_IDCLI = " + id), "1001|1001");
  // No BIC was sent, and the account is still created and active, with NULL in its place.
  EXPECT_EQ(Ligne("SELECT CMAN_ACTIF, CMAN_PAYEUR, CMAN_IBAN, CMAN_BIC FROM CLIENTS_MANDAT WHERE CMAN_IDCLI = " + id),
            "-1|HUGO GARNIER|FR7610278001000000000000012|<null>");
  // The stored length is that of the decoded picture: 8 signature bytes and 40 filler bytes make
  // 48, where its base64 text would take 64 characters.
  EXPECT_EQ(Ligne("SELECT CPHO_TYPE, CPHO_EXTENSION, OCTET_LENGTH(CPHO_PHOTO) FROM CLIENTS_PHOTO WHERE CPHO_IDCLI = " + id),
            "0|png|" + std::to_string(PNG.size()));

  // Staff records need a logged-in employee; the one created is named, the employee stays.
  EXPECT_EQ(Inscrire({{"typeFiche", 3}, {"nom", "Faure"}, {"prenom", "Nina"}})["idErreur"], 7);
  // Being logged in is not enough: this session belongs to an ordinary member and gets the same
  // refusal as the anonymous one.
  EXPECT_EQ(Inscrire({{"typeFiche", 4}, {"nom", "Salle"}, {"prenom", "Est"}}, Connecter("lea.martin@example.org", "1234"))["idErreur"], 7);
  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  const auto employe = Inscrire({{"typeFiche", 3}, {"nom", "Faure"}, {"prenom", "Nina"}}, karim);
  ASSERT_EQ(employe["idErreur"], 0) << employe.dump();
  EXPECT_EQ(Ligne("SELECT CLI_TYPE FROM CLIENTS WHERE CLI_ID = " + Id(employe)), "3");
  // The session must still show the employee who did the work, not the Faure record it has just
  // created.
  EXPECT_EQ(Commande({{"type", 20016}, {"idSession", karim}})["fiche"]["nom"], "DUBOIS");
  // The anonymous attempt above used the same name, so a count of one also shows that the refused
  // request left no row.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS WHERE CLI_NOM = 'FAURE'"), 1);
}

// Values as the table of keys prepares them, each on a record of its own.
TEST_F(InscriptionWeb, ValuesArePreparedAsTheFormsExpect) {
  struct Cas {
    ordered_json demande;
    std::string requete;  // "{id}": the new record
    std::string attendu;
  };
  // Far longer than the columns it is sent to, so the lengths read back show where each value is
  // cut.
  const std::string longue(10000, 'x');
  // Cuts are counted in characters: a name of 41 comes back as 35. The code is cut to 25 before it
  // is hashed, so the expected MD5 is that of 25 letters, not of 10000. The name with the SQL text
  // is 32 characters long, stays under 35 and is compared whole. For the unreadable date the
  // database does the comparison with its own current date, so the test holds no fixed day.
  const std::vector<Cas> cas{
      // Only a to z change case; accented letters are kept whole, one character each.
      {{{"nom", "éloïse-ANNÉ"}, {"prenom", "çà"}}, "SELECT ICLI_NOM || '/' || ICLI_PRENOM FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}",
       "éLOïSE-ANNÉ/çà"},
      {{{"nom", std::string(40, 'e') + "é"}, {"prenom", "Long"}}, "SELECT CHAR_LENGTH(ICLI_NOM) FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}", "35"},
      {{{"nom", "Long2"}, {"prenom", "Texte"}, {"adresse1", longue}, {"email", longue}, {"portable", longue},
        {"banqueBic", longue}, {"numeroIdentite", longue}, {"code", longue}},
       "SELECT CHAR_LENGTH(ICLI_ADRESSE1), CHAR_LENGTH(ICLI_EMAIL), CHAR_LENGTH(ICLI_PORTABLE), "
       "CHAR_LENGTH(ICLI_BIC), CHAR_LENGTH(ICLI_NUMIDENTITE), ICLI_RESERVATION FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}",
       "100|50|25|11|25|" + MD5Texte(std::string(25, 'x'))},
      // SQL meta-characters are text like any other.
      {{{"nom", "O'Brien\"; DROP TABLE CLIENTS; --"}, {"prenom", "x' OR '1'='1"}},
       "SELECT ICLI_NOM || '/' || ICLI_PRENOM FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}",
       "O'BRIEN\"; DROP TABLE CLIENTS; --/X' OR '1'='1"},
      // A date that does not read is today; "null" writes none; the date fields' own form reads.
      {{{"nom", "Date"}, {"prenom", "Illisible"}, {"naissance", "31-31-2000"}},
       "SELECT IIF(ICLI_NAISSANCE = CURRENT_DATE, 1, 0) FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}", "1"},
      {{{"nom", "Date"}, {"prenom", "Nulle"}, {"naissance", "null"}}, "SELECT ICLI_NAISSANCE FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}", "<null>"},
      {{{"nom", "Date"}, {"prenom", "Champ"}, {"naissance", "1988-02-29"}}, "SELECT ICLI_NAISSANCE FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}", "1988-02-29"},
      // Consents: absent leaves the column's default, given is written as given.
      {{{"nom", "Sans"}, {"prenom", "Accord"}}, "SELECT ICLI_CONTACT_SMS, ICLI_EMAIL, ICLI_RESERVATION FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}",
       "0||" + MD5Texte("")},
      {{{"nom", "Refus"}, {"prenom", "Sms"}, {"contactSMS", 2}, {"contactCourrier", "abc"}},
       "SELECT ICLI_CONTACT_SMS, ICLI_CONTACT_COURRIER FROM INTERNET_CLIENTS WHERE ICLI_ID = {id}", "2|0"},
  };
  for (const Cas& c : cas) {
    // Each case has its own pair of names, because the records of the earlier cases stay in the
    // table and a repeated pair could be refused as a duplicate.
    const auto r = Inscrire(c.demande);
    ASSERT_EQ(r["idErreur"], 0) << c.demande.dump() << r.dump() << JournalErreurs();
    std::string requete = c.requete;
    // 4 is the length of "{id}". A case whose query lacks the mark would make replace throw, since
    // find then returns npos.
    requete.replace(requete.find("{id}"), 4, Id(r));
    EXPECT_EQ(Ligne(requete), c.attendu) << c.demande.dump();
  }
}

// The same person registered twice, as the centre's comparison finds it.
TEST_F(InscriptionWeb, DuplicatesAsTheCentreComparesThem) {
  // This record is the one the cases below are compared with, so it has to be accepted first.
  ASSERT_EQ(Inscrire({{"nom", "Roux"}, {"prenom", "Inès"}, {"naissance", "01-02-1985"}, {"email", "ines@example.org"}})["idErreur"], 0);
  struct Cas {
    // Written to CTR_DOUBLON before the request. A value of 8 compares the date of birth; 40 is 8
    // + 32, the date and the e-mail.
    int doublon;
    ordered_json demande;
    int attendu;
  };
  const std::vector<Cas> cas{
      // Names only: the same names are the same person, whatever else differs.
      {0, {{"nom", "roux"}, {"prenom", "Inès"}, {"naissance", "02-02-1985"}, {"email", "autre@example.org"}}, 301},
      // A second first name tells them apart.
      {0, {{"nom", "Roux"}, {"prenom", "Inès"}, {"secondPrenom", "Léa"}, {"email", "autre@example.org"}}, 0},
      // The date compared: another date of birth passes, the same does not.
      {8, {{"nom", "Roux"}, {"prenom", "Inès"}, {"naissance", "03-03-1985"}, {"email", "autre2@example.org"}}, 0},
      {8, {{"nom", "Roux"}, {"prenom", "Inès"}, {"naissance", "01-02-1985"}, {"email", "autre3@example.org"}}, 301},
      // Date and e-mail compared, the e-mail whatever its case.
      {40, {{"nom", "Roux"}, {"prenom", "Inès"}, {"naissance", "01-02-1985"}, {"email", "INES@example.org"}}, 301},
      {40, {{"nom", "Roux"}, {"prenom", "Inès"}, {"naissance", "01-02-1985"}, {"email", "ines.roux@example.org"}}, 0},
      // An e-mail already used, by a web prospect or by a member, even from another name.
      {0, {{"nom", "Autre"}, {"prenom", "Nom"}, {"email", "ines@example.org"}}, 302},
      {0, {{"nom", "Autre"}, {"prenom", "Nom"}, {"email", "lea.martin@example.org"}}, 302},
      {0, {{"typeFiche", 0}, {"nom", "Autre"}, {"prenom", "Nom"}, {"email", "emma.petit@example.org"}}, 0},
      // Without e-mail nobody shares one; the same names still count.
      {43, {{"nom", "Sans"}, {"prenom", "Courriel"}}, 0},
      {43, {{"nom", "Sans"}, {"prenom", "Adresse"}}, 0},
      {43, {{"nom", "Sans"}, {"prenom", "Adresse"}}, 301},
  };
  for (const Cas& c : cas) {
    // The server is not restarted between cases, so a changed setting has to take effect on the
    // very next request.
    Base().Executer({"UPDATE CENTRE SET CTR_DOUBLON = " + std::to_string(c.doublon) + " WHERE CTR_ID = 1001"});
    // Counted again for each case, because an accepted one adds rows.
    const long long avant = Lignes();
    const auto r = Inscrire(c.demande);
    EXPECT_EQ(r["idErreur"], c.attendu) << c.doublon << " " << c.demande.dump() << r.dump();
    if (c.attendu != 0) {
      EXPECT_EQ(r["idClient"], -1);
      EXPECT_EQ(Lignes(), avant) << c.demande.dump();
    }
  }
}

TEST_F(InscriptionWeb, BadRequestsWriteNothing) {
  // Members without their braces: the last check adds the opening brace only, so that the body is
  // cut short.
  const std::string bonne = R"("nom": "Vidal", "prenom": "Paul", "typeFiche": 1)";
  struct Cas {
    ordered_json demande;
    int attendu;
  };
  // A missing or blank name answers 300, while a value of the wrong kind answers 9. An unknown
  // sponsor is refused for a prospect and for a person of the club alike. The oversized photo
  // begins with the same PNG bytes as the accepted one, so its 5500048 bytes are what sets it
  // apart.
  const std::vector<Cas> cas{
      {{{"prenom", "Paul"}}, 300},
      {{{"nom", "Vidal"}, {"prenom", "   "}}, 300},
      {{{"nom", ordered_json::object()}, {"prenom", "Paul"}}, 9},
      {{{"nom", "Vidal"}, {"prenom", ordered_json::array({"Paul"})}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"reference", "1 OR 1=1"}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"reference", "999999"}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"reference", "999999"}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"photoUrl", DataUrl("nom;prenom\nVidal;Paul\n", "text/csv")}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"photoUrl", DataUrl(PNG + std::string(5500000, 'p'))}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"photoUrl", "http://127.0.0.1:3050/"}}, 9},
      {{{"nom", "Vidal"}, {"prenom", "Paul"}, {"typeFiche", 1}, {"photoUrl", "file:///etc/passwd"}}, 9},
  };
  // Counted once for the whole list, since not one of these cases may add a row.
  const long long avant = Lignes();
  for (const Cas& c : cas) {
    const auto r = Inscrire(c.demande);
    EXPECT_EQ(r["idErreur"], c.attendu) << c.demande.dump() << r.dump();
    EXPECT_EQ(r["idClient"], -1);
  }
  EXPECT_EQ(Lignes(), avant);
  // A body that is not JSON reaches no command at all.
  const auto brut = test::PostJSON(Port(), "/APPLICATION/SERVEURWEB/json", "{\"type\": 20303, " + bonne);
  EXPECT_NE(nlohmann::ordered_json::parse(brut.body())["idErreur"], 0);
  EXPECT_EQ(Lignes(), avant);
}

// A row the database refuses after the person's own: nothing of the person remains.
TEST_F(InscriptionWeb, ARefusedRowUndoesTheWholeRegistration) {
  Base().Executer({"CREATE EXCEPTION MANDAT_REFUSE 'mandat refusé'"});
  // The trigger raises an exception on each insert into CLIENTS_MANDAT, which makes the bank
  // account the step that fails. It stays in force until it is dropped further down.
  Base().Executer({"CREATE TRIGGER REFUS_MANDAT FOR CLIENTS_MANDAT BEFORE INSERT AS BEGIN EXCEPTION MANDAT_REFUSE; END"});
  const long long avant = Lignes();
  // A profession, a sponsor and a photo are sent along with the account, so that several tables
  // would show a leftover row if the registration were not undone as a whole.
  const auto r = Inscrire({{"typeFiche", 1}, {"nom", "Blanc"}, {"prenom", "Alice"}, {"email", "alice@example.org"},
                           {"idProfession", 3121}, {"reference", 1000}, {"banqueIban", "FR76"}, {"photoUrl", DataUrl(PNG)}});
  EXPECT_EQ(r["idErreur"], 5) << r.dump();
  EXPECT_EQ(r["idClient"], -1);
  EXPECT_EQ(Lignes(), avant);
  // The visitor gets only the number 5; the command that failed is named in the error log.
  EXPECT_NE(JournalErreurs().find("ServeurWeb.AjouterClient: "), std::string::npos);
  // Once the database accepts it, the same registration goes through: no half record stands in
  // its way.
  Base().Executer({"DROP TRIGGER REFUS_MANDAT"});
  const auto encore = Inscrire({{"typeFiche", 1}, {"nom", "Blanc"}, {"prenom", "Alice"}, {"email", "alice@example.org"},
                                {"banqueIban", "FR76"}});
  // The name and e-mail are those of the refused attempt, so a leftover person would make this
  // answer a duplicate error instead of 0.
  EXPECT_EQ(encore["idErreur"], 0) << encore.dump();
}

TEST_F(InscriptionWeb, TheContactFormRegistersToo) {
  // Sent through Commande because Inscrire would put 20303 in place of 303.
  const auto r = Commande({{"type", 303}, {"typeFiche", 1}, {"nom", "Contact"}, {"prenom", "Formulaire"}},
                          "/APPLICATION/ABONNEMENT/json");
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  // On this path the number comes back as it was sent, where 1016 or 1018 on the other path are
  // raised by 20000.
  EXPECT_EQ(r["type"], 303);
  EXPECT_EQ(Ligne("SELECT CLI_TYPE FROM CLIENTS WHERE CLI_ID = " + Id(r)), "1");
}

TEST_F(InscriptionWeb, BanksListedAndAdded) {
  auto r = Commande({{"type", 1016}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 21016);
  // The size is asserted before the third bank is read by its index.
  ASSERT_EQ(r["banques"].size(), 3u);
  EXPECT_EQ(r["banques"][0], (ordered_json{{"id", 3301}, {"societe", "BANQUE DES TILLEULS"}, {"code", "30001"}, {"bic", "TILLFRPPXXX"}}));
  EXPECT_EQ(r["banques"][2]["societe"], "CRÉDIT DE SAÔNE");

  struct Cas {
    ordered_json demande;
    int erreur;
  };
  // A missing BIC or a blank name answers 9. A BIC that is present but of the wrong length answers
  // 107: nine and seven letters are refused here, while eight pass for the new bank below.
  for (const Cas& c : std::vector<Cas>{{{{"societe", "Banque"}, {"code", "1"}}, 9},
                                       {{{"societe", " "}, {"code", "1"}, {"bic", "ABCDEFGH"}}, 9},
                                       {{{"societe", "Banque"}, {"code", "1"}, {"bic", "ABCDEFGHI"}}, 107},
                                       {{{"societe", "Banque"}, {"code", "1"}, {"bic", "ABCDEFG"}}, 107}}) {
    ordered_json d = c.demande;
    d["type"] = 21017;
    const auto refus = Commande(d);
    EXPECT_EQ(refus["idErreur"], c.erreur) << d.dump();
    EXPECT_EQ(refus["type"], 21017);
  }
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM BANQUE"), 3);

  // The apostrophes must reach the table as plain text, and the spaces around the name must go.
  const ordered_json nouvelle{{"type", 1017}, {"societe", " banque d'O'Neil "}, {"code", "12345"}, {"bic", "oneifrpp"}};
  r = Commande(nouvelle);
  ASSERT_EQ(r["idErreur"], 0) << r.dump() << JournalErreurs();
  EXPECT_EQ(r["type"], 21017);
  const long long id = r["id"].get<long long>();
  // The request gives neither country nor centre, so FR and 1001 are set by the server.
  EXPECT_EQ(Ligne("SELECT BANQ_SOCIETE, BANQ_BANQUE, BANQ_BIC, BANQ_CODE_PAYS, BANQ_CREATION_IDCTR FROM BANQUE WHERE BANQ_ID = " +
                  std::to_string(id)),
            "BANQUE D'O'NEIL|12345|ONEIFRPP|FR|1001");
  // Sending the same bank again must return the existing row, not add a second one.
  EXPECT_EQ(Commande(nouvelle)["id"], id);
  // The code and BIC of a known bank are enough to find it: the different name neither prevents
  // the match nor creates a row.
  EXPECT_EQ(Commande({{"type", 21017}, {"societe", "Autre nom"}, {"code", "30001"}, {"bic", "TILLFRPPXXX"}})["id"], 3301);
  // Three banks at the start and one added; the two repeated requests add nothing.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM BANQUE"), 4);
}

TEST_F(InscriptionWeb, CitiesFoundOrAdded) {
  auto r = Commande({{"type", 1018}, {"ville", " lyon "}, {"codePostal", "69003"}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 21018);
  // " lyon " matches the stored city once trimmed and whatever its case, so an existing identifier
  // comes back.
  EXPECT_EQ(r["id"], 3311);
  // A city needs both its name and its postal code; either one alone answers 9.
  EXPECT_EQ(Commande({{"type", 21018}, {"ville", "Lyon"}})["idErreur"], 9);
  EXPECT_EQ(Commande({{"type", 21018}, {"codePostal", "69003"}})["idErreur"], 9);

  r = Commande({{"type", 21018}, {"ville", "Saint-Genis-Laval"}, {"codePostal", "69230"}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  const long long id = r["id"].get<long long>();
  // No country was sent, and the new city is stored with FRANCE.
  EXPECT_EQ(Ligne("SELECT VIL_NOM, VIL_CP, VIL_PAYS, VIL_CREATION_IDCTR FROM VILLE WHERE VIL_ID = " + std::to_string(id)),
            "SAINT-GENIS-LAVAL|69230|FRANCE|1001");
  // The search goes by name and postal code: another country in the request still finds the same
  // city and does not change which row is returned.
  EXPECT_EQ(Commande({{"type", 21018}, {"ville", "saint-genis-laval"}, {"codePostal", "69230"}, {"pays", "Belgique"}})["id"], id);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VILLE WHERE VIL_CP = '69230'"), 1);
}

}  // namespace
}  // namespace valdrix
