/*
 * Finds the people behind a web login and reads them, their rights and their current access from
 * the club database. Login goes through one template: each identifying function builds a statement
 * for its own table, and PremierCorrespondant runs it, checks the stored codes and converts the
 * matching row. The select lists and the row readers work in pairs by column name, so a column
 * changed in one has to change in the other. An employee link decides whether somebody from
 * CLIENTS is staff or member, while INTERNET_CLIENTS rows give web prospects. Nothing is written
 * here.
 */
#include "webspace/web_members.hpp"

#include "db/client_columns.hpp"
#include "db/date_texts.hpp"
#include "db/personal_code.hpp"
#include "db/row_reader.hpp"
#include "db/typed_text.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

// The rows found by e-mail or identifier, in identifier order, with the stored code upper-cased
// as CODE; the first whose code matches.
template <class Conversion>
std::optional<TEnr_Client> PremierCorrespondant(soci::session& sql, const std::string& requete,
                                                const std::string& emailMajuscules,
                                                std::int64_t idClient, const std::string& code,
                                                bool bClairAccepte, Conversion conversion) {
  // SOCI binds variables by reference, so this local has to stay alive until the rowset has been
  // read to its end.
  const long long id = idClient;
  std::optional<TEnr_Client> trouve;
  auto examiner = [&](const soci::row& r) {
    // Every candidate is compared, so the time taken does not tell which one matched.
    const bool correspond = CodeCorrespond(TexteColonne(r, "CODE"), code, bClairAccepte);
    // The rows arrive in identifier order, so keeping the first match settles a code shared by
    // several candidates: if persons 12 and 40 both match, 12 is kept and 40 is compared but not
    // converted.
    if (correspond && !trouve) trouve = conversion(r);
  };
  // The statement names :email only when the e-mail is not empty. Both callers build their
  // condition from the same string, so this test must stay the same as theirs or the bindings no
  // longer fit the statement.
  if (emailMajuscules.empty()) {
    soci::rowset<soci::row> lignes = (sql.prepare << requete, soci::use(id, "id"));
    for (const soci::row& r : lignes) examiner(r);
  } else {
    soci::rowset<soci::row> lignes =
        (sql.prepare << requete, soci::use(emailMajuscules, "email"), soci::use(id, "id"));
    for (const soci::row& r : lignes) examiner(r);
  }
  return trouve;
}

// An e-mail longer than the column cannot be anybody's: it is looked for as no e-mail.
std::string EmailCherche(const std::string& emailMajuscules) {
  // A length of 100 is still searched. At 101 the result is empty, which removes the e-mail
  // condition from the callers' statements and leaves the identifier as the only way to find the
  // person.
  return NombreCaracteres(emailMajuscules) > LONGUEUR_EMAIL_BASE ? std::string() : emailMajuscules;
}

}  // namespace

// Built on the first call, so the text does not depend on when the SQL fragments of other units
// are initialised. Those three fragments have to supply the columns EMP_ID, TAILLE and CIV_SEXE,
// which ClientDepuisLigne reads by name.
const std::string& ColonnesClient() {
  static const std::string colonnes =
      std::string("CLI_ID, CLI_NOM, CLI_PRENOM, CLI_PORTABLE, CLI_EMAIL, CLI_CONTACT_SMS, "
                  "CLI_CONTACT_EMAIL, CLI_CONTACT_COURRIER, CLI_CONTACT_TELEPHONE, CLI_NAISSANCE, ") +
      SQL_EMPLOYE_DU_CLIENT + ", " + SQL_TAILLE_DU_CLIENT + ", " + SQL_SEXE_DU_CLIENT;
  return colonnes;
}

// ClientInternetDepuisLigne reads exactly these columns. The list ends without a comma because
// IdentifierClientInternet appends its own column and LireClientInternet goes straight on to FROM.
const char* const COLONNES_CLIENT_INTERNET =
    "ICLI_ID, ICLI_NOM, ICLI_PRENOM, ICLI_PORTABLE, ICLI_EMAIL, ICLI_CONTACT_SMS, "
    "ICLI_CONTACT_EMAIL, ICLI_CONTACT_COURRIER, ICLI_CONTACT_TELEPHONE, ICLI_NAISSANCE";

// Columns are fetched by name, so their order is free and a statement may add others, as
// IdentifierClient does with CODE.
TEnr_Client ClientDepuisLigne(const soci::row& r) {
  TEnr_Client c;
  c.idClient = EntierColonne(r, "CLI_ID", -1);
  c.Nom = TexteColonne(r, "CLI_NOM");
  c.Prenom = TexteColonne(r, "CLI_PRENOM");
  c.Portable = TexteColonne(r, "CLI_PORTABLE");
  c.Email = TexteColonne(r, "CLI_EMAIL");
  c.ContactSMS = Entier32Colonne(r, "CLI_CONTACT_SMS");
  c.ContactEmail = Entier32Colonne(r, "CLI_CONTACT_EMAIL");
  c.ContactCourrier = Entier32Colonne(r, "CLI_CONTACT_COURRIER");
  c.ContactTelephone = Entier32Colonne(r, "CLI_CONTACT_TELEPHONE");
  c.dtNaissance = DateColonne(r, "CLI_NAISSANCE");
  c.Taille = Entier32Colonne(r, "TAILLE");
  c.Sexe = Entier32Colonne(r, "CIV_SEXE");
  // Staff is recognised by the null indicator, not by a value of EMP_ID. Both branches set the
  // identifier and the type together so that the two cannot disagree.
  if (r.get_indicator("EMP_ID") != soci::i_null) {
    c.idEmploye = EntierColonne(r, "EMP_ID", -1);
    c.TypeClient = TYPE_CLIENT_EMPLOYE;
  } else {
    c.idEmploye = -1;
    c.TypeClient = TYPE_CLIENT_MEMBRE;
  }
  return c;
}

// Height and sex keep the defaults of TEnr_Client, since the select list has no column for them.
TEnr_Client ClientInternetDepuisLigne(const soci::row& r) {
  TEnr_Client c;
  c.idClient = EntierColonne(r, "ICLI_ID", -1);
  c.Nom = TexteColonne(r, "ICLI_NOM");
  c.Prenom = TexteColonne(r, "ICLI_PRENOM");
  c.Portable = TexteColonne(r, "ICLI_PORTABLE");
  c.Email = TexteColonne(r, "ICLI_EMAIL");
  c.ContactSMS = Entier32Colonne(r, "ICLI_CONTACT_SMS");
  c.ContactEmail = Entier32Colonne(r, "ICLI_CONTACT_EMAIL");
  c.ContactCourrier = Entier32Colonne(r, "ICLI_CONTACT_COURRIER");
  c.ContactTelephone = Entier32Colonne(r, "ICLI_CONTACT_TELEPHONE");
  c.dtNaissance = DateColonne(r, "ICLI_NAISSANCE");
  c.TypeClient = TYPE_CLIENT_INTERNET;
  c.idEmploye = -1;
  return c;
}

std::optional<TEnr_Client> LireClient(soci::session& sql, std::int64_t idClient) {
  const long long id = idClient;
  soci::row r;
  sql << "SELECT " << ColonnesClient() << " FROM CLIENTS WHERE CLI_ID = :id",
      soci::use(id, "id"), soci::into(r);
  // Without a row there are no columns to look up, so this test has to come before the reader.
  if (!sql.got_data()) return std::nullopt;
  return ClientDepuisLigne(r);
}

std::optional<TEnr_Client> LireClientInternet(soci::session& sql, std::int64_t idClient) {
  const long long id = idClient;
  soci::row r;
  sql << "SELECT " << COLONNES_CLIENT_INTERNET << " FROM INTERNET_CLIENTS WHERE ICLI_ID = :id",
      soci::use(id, "id"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return ClientInternetDepuisLigne(r);
}

// E-mail and identifier are alternatives, so one call can bring back several people, for instance
// relatives sharing an address. The code then decides between them.
std::optional<TEnr_Client> IdentifierClient(soci::session& sql, const std::string& emailMajuscules,
                                            std::int64_t idClient, const std::string& code) {
  const std::string email = EmailCherche(emailMajuscules);
  // Without an e-mail the identifier alone names the person: an empty e-mail of the database
  // must not open somebody else's record.
  const std::string qui = email.empty() ? "(CLI_ID = :id)"
                                        : "((UPPER(CLI_EMAIL) = :email) OR (CLI_ID = :id))";
  // A person without a civility does not log in.
  const std::string requete = "SELECT " + ColonnesClient() +
                              ", UPPER(CLI_RESERVATION) AS CODE FROM CLIENTS INNER JOIN CIVILITE ON "
                              "(CIV_ID = CLI_IDCIV) WHERE " + qui +
                              " AND (CLI_RESERVATION IS NOT NULL) ORDER BY CLI_ID";
  // The true lets a code stored in clear match as well as a digest.
  return PremierCorrespondant(sql, requete, email, idClient, code, true, ClientDepuisLigne);
}

std::optional<TEnr_Client> IdentifierClientInternet(soci::session& sql,
                                                    const std::string& emailMajuscules,
                                                    std::int64_t idClient, const std::string& code) {
  const std::string email = EmailCherche(emailMajuscules);
  // As for members, an empty e-mail drops the comparison instead of matching prospects stored with
  // an empty address.
  const std::string qui = email.empty() ? "(ICLI_ID = :id)"
                                        : "((UPPER(ICLI_EMAIL) = :email) OR (ICLI_ID = :id))";
  const std::string requete = std::string("SELECT ") + COLONNES_CLIENT_INTERNET +
                              ", UPPER(ICLI_RESERVATION) AS CODE FROM INTERNET_CLIENTS WHERE " + qui +
                              " AND (ICLI_RESERVATION IS NOT NULL) ORDER BY ICLI_ID";
  // The false refuses codes stored in clear. The statement has no join on CIVILITE, so a prospect
  // can log in without a civility.
  return PremierCorrespondant(sql, requete, email, idClient, code, false, ClientInternetDepuisLigne);
}

std::vector<std::string> LireDroits(soci::session& sql, std::int64_t idEmploye) {
  const long long id = idEmploye;
  std::vector<std::string> droits;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT DLOG_DROIT FROM DROIT_LOGICIEL WHERE DLOG_IDDATA = :id AND "
                      "DLOG_CATEGORIE < 100 ORDER BY DLOG_DROIT",
       soci::use(id, "id"));
  for (const soci::row& r : lignes) droits.push_back(TexteColonne(r, "DLOG_DROIT"));
  return droits;
}

// Both ends are inclusive by the database's date: an access starting or ending today counts. A
// null end means no limit, whereas a null start fails the comparison and gives no access. Archived
// rows are ignored, and one remaining row is enough.
bool AccesActif(soci::session& sql, std::int64_t idClient) {
  const long long id = idClient;
  soci::row r;
  sql << "SELECT FIRST 1 ACT_ID FROM CLIENTS_ACTIVITE WHERE (ACT_IDCLI = :id) AND "
         "((ACT_FIN >= CURRENT_DATE) OR (ACT_FIN IS NULL)) AND (ACT_DEBUT <= CURRENT_DATE) AND "
         "(ACT_ARCHIVE_DATE IS NULL)",
      soci::use(id, "id"), soci::into(r);
  return sql.got_data();
}

}  // namespace valdrix
