/*
 * Looks for duplicates of a new person and writes the person's rows, either as a web prospect in
 * INTERNET_CLIENTS or as a club record in CLIENTS. The caller first runs ChercherDoublon, then
 * PersonneClubExiste when there is a sponsor, and last EnregistrerPersonne with an identifier
 * already drawn. All of it runs on the caller's session and nothing is committed here, so a
 * failure partway leaves the whole registration to be undone by the caller's transaction. TValeurs
 * binds the values, and TInsertion builds an INSERT on top of it.
 */
#include "webspace/web_registration_data.hpp"

#include "db/sql_dates.hpp"

#include <soci/soci.h>

#include <deque>
#include <variant>

namespace valdrix {
namespace {

// Named values a statement binds, kept at stable addresses until it has run (the statement
// holds pointers to them); only those the statement's text names may be bound.
class TValeurs {
 public:
  // The cast selects the `long long` alternative of the variant whatever type std::int64_t is on
  // the platform.
  void Entier(const std::string& nom, std::int64_t v) { Ajouter(nom, static_cast<long long>(v)); }
  void Texte(const std::string& nom, const std::string& v) { Ajouter(nom, v); }
  void Date(const std::string& nom, DateHeure v) { Ajouter(nom, TmDepuisDate(v.Jour())); }

  // Runs `requete`; true when it returned a row into `id` (a SELECT of one column).
  bool Executer(soci::session& sql, const std::string& requete, long long* id = nullptr) {
    soci::statement st(sql);
    // SOCI throws when a NULL is fetched without an indicator, so one is given even though it is
    // not read afterwards.
    soci::indicator indicateur = soci::i_null;
    if (id) st.exchange(soci::into(*id, indicateur));
    // Values are matched to the placeholders by name, so the order in which they were added does
    // not matter.
    for (Valeur& v : valeurs_) {
      std::visit([&](auto& contenu) { st.exchange(soci::use(contenu, v.nom)); }, v.contenu);
    }
    // The into and use elements are registered before this point because define_and_bind attaches
    // them to the prepared statement.
    st.alloc();
    st.prepare(requete);
    st.define_and_bind();
    // `true` makes the call fetch the first row as well, and the result tells whether there was
    // one. An INSERT has none, so TInsertion ignores the result and relies on exceptions for
    // errors.
    return st.execute(true);
  }

 private:
  struct Valeur {
    std::string nom;
    std::variant<long long, std::string, std::tm> contenu;
  };
  template <class T>
  void Ajouter(const std::string& nom, T contenu) {
    valeurs_.push_back(Valeur{nom, std::move(contenu)});
  }
  // A deque leaves its elements in place when it grows at the end, whereas a vector could move
  // them.
  std::deque<Valeur> valeurs_;
};

// INSERT INTO <table> of the columns given, each value bound.
class TInsertion {
 public:
  explicit TInsertion(std::string table) : table_(std::move(table)) {}

  // A value that is absent leaves its column out of the statement, so the database applies the
  // column's default, or NULL if it has none.
  void Entier(const std::string& colonne, std::optional<std::int64_t> v) {
    if (v) valeurs_.Entier(Colonne(colonne), *v);
  }
  // An empty string is a value like any other and is written; only an empty optional skips the
  // column.
  void Texte(const std::string& colonne, const std::optional<std::string>& v) {
    if (v) valeurs_.Texte(Colonne(colonne), *v);
  }
  void Date(const std::string& colonne, std::optional<DateHeure> v) {
    if (v) valeurs_.Date(Colonne(colonne), *v);
  }
  // A value the statement computes itself.
  void Expression(const std::string& colonne, const std::string& expression) {
    // Both texts grow together, so the nth expression belongs to the nth column. After CLI_ID and
    // CLI_TYPE they read "CLI_ID, CLI_TYPE" and ":CLI_ID, :CLI_TYPE". The expression enters the
    // SQL as text, so request values must go through the binding methods instead.
    colonnes_ += (colonnes_.empty() ? "" : ", ") + colonne;
    expressions_ += (expressions_.empty() ? "" : ", ") + expression;
  }

  void Executer(soci::session& sql) {
    // At least one column must have been set, or the lists would be empty parentheses; each
    // insertion below sets its identifier first.
    valeurs_.Executer(sql, "INSERT INTO " + table_ + " (" + colonnes_ + ") VALUES (" + expressions_ + ")");
  }

 private:
  // The parameter is named after its column, which names it only once.
  const std::string& Colonne(const std::string& colonne) {
    // The colon belongs to the SQL text only: the column CLI_ID gives the placeholder ":CLI_ID"
    // and is bound as "CLI_ID".
    Expression(colonne, ":" + colonne);
    return colonne;
  }

  std::string table_;
  std::string colonnes_;
  std::string expressions_;
  TValeurs valeurs_;
};

// One duplicate test of a table whose columns begin with `prefixe`: surname, first name and
// second first name always, birth date and e-mail when the centre asks. A value not given is
// matched by a record without one.
bool MemePersonne(soci::session& sql, const std::string& table, const std::string& prefixe,
                  const TEnr_NouvellePersonne& p, std::int32_t iDoublon) {
  TValeurs v;
  // With the prefix "CLI_" this begins "SELECT FIRST 1 CLI_ID FROM CLIENTS WHERE (CLI_NOM =
  // :nom)". One row is enough, as only its existence matters. Each later condition is added
  // together with its binding, so that no value is bound that the text does not name.
  std::string requete = "SELECT FIRST 1 " + prefixe + "ID FROM " + table + " WHERE (" + prefixe + "NOM = :nom) AND (" +
                        prefixe + "PRENOM = :prenom)";
  v.Texte("nom", p.Nom);
  v.Texte("prenom", p.Prenom);
  if (p.SecondPrenom) {
    requete += " AND (" + prefixe + "PRENOM2 = :prenom2)";
    v.Texte("prenom2", *p.SecondPrenom);
  } else {
    // An equality with NULL is never true in SQL, so a missing value needs its own test.
    requete += " AND (" + prefixe + "PRENOM2 IS NULL)";
  }
  // `iDoublon` is a set of bits: the two tests can be on together, and with neither bit set the
  // names alone decide.
  if ((iDoublon & DOUBLON_NAISSANCE) != 0) {
    if (p.Naissance) {
      requete += " AND (" + prefixe + "NAISSANCE = :naissance)";
      v.Date("naissance", *p.Naissance);
    } else {
      requete += " AND (" + prefixe + "NAISSANCE IS NULL)";
    }
  }
  if ((iDoublon & DOUBLON_EMAIL) != 0) {
    if (!p.Email.empty()) {
      // The comparison ignores case on both sides. Inside UPPER the parameter has no column to
      // take its type from, so the CAST gives it one.
      requete += " AND (UPPER(" + prefixe + "EMAIL) = UPPER(CAST(:email AS VARCHAR(100))))";
      v.Texte("email", p.Email);
    } else {
      // Registrations without an e-mail store an empty one.
      requete += " AND ((" + prefixe + "EMAIL IS NULL) OR (" + prefixe + "EMAIL = ''))";
    }
  }
  long long id = 0;
  return v.Executer(sql, requete, &id);
}

// Looks for the address alone, whatever the name and whatever the centre's duplicate settings. The
// address must not be empty: registrations without one store an empty text and would all match.
bool EmailPris(soci::session& sql, const std::string& table, const std::string& prefixe, const std::string& email) {
  TValeurs v;
  v.Texte("email", email);
  long long id = 0;
  return v.Executer(sql, "SELECT FIRST 1 " + prefixe + "ID FROM " + table + " WHERE " + prefixe + "EMAIL = :email",
                    &id);
}

// Both tables name these columns alike but for the prefix, so "NOM" becomes ICLI_NOM or CLI_NOM.
// Surname, first name, e-mail and reservation code are written even when empty; the rest is
// skipped when not given.
void EcrireColonnesPersonne(TInsertion& ins, const std::string& prefixe, const TEnr_NouvellePersonne& p) {
  ins.Texte(prefixe + "NOM", p.Nom);
  ins.Texte(prefixe + "PRENOM", p.Prenom);
  ins.Texte(prefixe + "EMAIL", p.Email);
  ins.Texte(prefixe + "RESERVATION", p.Reservation);
  ins.Texte(prefixe + "PRENOM2", p.SecondPrenom);
  ins.Entier(prefixe + "IDCIV", p.idCivilite);
  ins.Date(prefixe + "NAISSANCE", p.Naissance);
  ins.Texte(prefixe + "TELEPHONE", p.Telephone);
  ins.Texte(prefixe + "PORTABLE", p.Portable);
  for (std::size_t i = 0; i < p.Adresse.size(); ++i) {
    // Columns count from 1, so Adresse[0] goes to ADRESSE1. A missing line leaves a gap and does
    // not shift the following ones.
    ins.Texte(prefixe + "ADRESSE" + std::to_string(i + 1), p.Adresse[i]);
  }
  ins.Entier(prefixe + "IDVIL", p.idVille);
  ins.Entier(prefixe + "CONTACT_SMS", p.ContactSMS);
  ins.Entier(prefixe + "CONTACT_EMAIL", p.ContactEmail);
  ins.Entier(prefixe + "CONTACT_COURRIER", p.ContactCourrier);
  ins.Entier(prefixe + "CONTACT_TELEPHONE", p.ContactTelephone);
  ins.Entier(prefixe + "UTILISATION_DONNEES", p.UtilisationDonnees);
  ins.Entier(prefixe + "UTILISATION_DONNEES_PART", p.UtilisationDonneesPartenaires);
  ins.Texte(prefixe + "NUMIDENTITE", p.NumeroIdentite);
}

// One row per parameter-list value of the new person, in `table` whose columns begin with
// `prefixe` and name the person in `colonnePersonne`.
void EcrireParametres(soci::session& sql, const std::string& table, const std::string& prefixe,
                      const std::string& colonnePersonne, std::int64_t id, const std::vector<std::int64_t>& parametres,
                      std::int32_t codeCentre) {
  for (const std::int64_t parametre : parametres) {
    // A new insertion per value is needed, since a TInsertion keeps the columns it was given. An
    // empty list writes nothing, and a value present twice gives two rows.
    TInsertion lien(table);
    lien.Expression(prefixe + "ID", "NEXT VALUE FOR IDGENERIQUE");
    lien.Entier(colonnePersonne, id);
    lien.Entier(prefixe + "IDPARA", parametre);
    lien.Entier(prefixe + "CREATION_IDCTR", codeCentre);
    lien.Executer(sql);
  }
}

void EcrireProspectInternet(soci::session& sql, std::int64_t id, const TEnr_NouvellePersonne& p,
                            std::int32_t codeCentre) {
  TInsertion ins("INTERNET_CLIENTS");
  ins.Entier("ICLI_ID", id);
  EcrireColonnesPersonne(ins, "ICLI_", p);
  // A prospect's bank details sit on its own row, while a club record has them in CLIENTS_MANDAT.
  ins.Texte("ICLI_NOMBANQUE", p.Banque.Nom);
  ins.Texte("ICLI_IBAN", p.Banque.Iban);
  ins.Texte("ICLI_BIC", p.Banque.Bic);
  ins.Texte("ICLI_PAYEUR", p.Banque.Payeur);
  ins.Entier("ICLI_IDBANQ", p.Banque.idBanque);
  // The sponsor is kept as text here, not as a link row.
  if (p.idParrain) ins.Texte("ICLI_REFERENCE_PARRAIN", std::to_string(*p.idParrain));
  ins.Entier("ICLI_CREATION_IDCTR", codeCentre);
  ins.Executer(sql);
  EcrireParametres(sql, "INTERNET_CLIENTS_PARAMETRES", "ICPA_", "ICPA_IDICLI", id, p.lstParametres, codeCentre);
}

void EcrirePhoto(soci::session& sql, std::int64_t id, const TPhotoRecue& photo, std::int32_t codeCentre) {
  soci::blob octets(sql);
  // A picture without bytes leaves the blob empty, and the row is still written.
  if (!photo.sOctets.empty()) octets.append(photo.sOctets.data(), photo.sOctets.size());
  // These locals are bound by reference and must live until the statement runs, at the end of the
  // full expression below.
  long long idClient = id;
  int centre = codeCentre;
  std::string extension = photo.sExtension;
  sql << "INSERT INTO CLIENTS_PHOTO (CPHO_ID, CPHO_IDCLI, CPHO_TYPE, CPHO_PHOTO, CPHO_EXTENSION, "
         "CPHO_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :id, 0, :photo, :extension, :centre)",
      soci::use(idClient, "id"), soci::use(octets, "photo"), soci::use(extension, "extension"),
      soci::use(centre, "centre");
}

void EcrirePersonneClub(soci::session& sql, std::int64_t id, const TEnr_NouvellePersonne& p, std::int64_t idEmploye,
                        std::int32_t codeCentre, const std::optional<TPhotoRecue>& photo) {
  TInsertion ins("CLIENTS");
  ins.Entier("CLI_ID", id);
  ins.Entier("CLI_IDEMP1", idEmploye);
  ins.Entier("CLI_TYPE", p.iTypeFiche);
  ins.Entier("CLI_CENTRE", codeCentre);
  ins.Entier("CLI_INTERNET", -1);
  EcrireColonnesPersonne(ins, "CLI_", p);
  ins.Entier("CLI_CREATION_IDCTR", codeCentre);
  // The person's row goes in before the rows that refer to its identifier.
  ins.Executer(sql);
  EcrireParametres(sql, "CLIENTS_PARAMETRES", "CPAR_", "CPAR_IDCLI", id, p.lstParametres, codeCentre);
  if (p.idParrain) {
    TInsertion parrain("CLIENTS_PARRAIN");
    parrain.Expression("PAR_ID", "NEXT VALUE FOR IDGENERIQUE");
    // PAR_IDCLI is the new person and PAR_IDCLI_PAR the sponsor, whose existence the caller has
    // already checked.
    parrain.Entier("PAR_IDCLI", id);
    parrain.Entier("PAR_IDCLI_PAR", *p.idParrain);
    parrain.Entier("PAR_CREATION_IDCTR", codeCentre);
    parrain.Executer(sql);
  }
  // Donnee() decides whether there is a row at all; within it, each detail not given is still left
  // out.
  if (p.Banque.Donnee()) {
    TInsertion mandat("CLIENTS_MANDAT");
    mandat.Expression("CMAN_ID", "NEXT VALUE FOR IDGENERIQUE");
    mandat.Entier("CMAN_IDCLI", id);
    mandat.Entier("CMAN_ACTIF", -1);
    mandat.Texte("CMAN_NOMBANQUE", p.Banque.Nom);
    mandat.Texte("CMAN_IBAN", p.Banque.Iban);
    mandat.Texte("CMAN_BIC", p.Banque.Bic);
    mandat.Texte("CMAN_PAYEUR", p.Banque.Payeur);
    mandat.Entier("CMAN_IDBANQ", p.Banque.idBanque);
    mandat.Entier("CMAN_CREATION_IDCTR", codeCentre);
    mandat.Executer(sql);
  }
  if (photo) EcrirePhoto(sql, id, *photo, codeCentre);
}

}  // namespace

Doublon ChercherDoublon(soci::session& sql, const TEnr_NouvellePersonne& p, std::int32_t iDoublon) {
  // A prospect is compared with the other prospects and then with the club's records, a club
  // record with CLIENTS only. The first match wins: a prospect whose e-mail is taken in
  // INTERNET_CLIENTS is answered Email even if CLIENTS holds the same person.
  if (p.bInternet) {
    if (MemePersonne(sql, "INTERNET_CLIENTS", "ICLI_", p, iDoublon)) return Doublon::Personne;
    if (!p.Email.empty() && EmailPris(sql, "INTERNET_CLIENTS", "ICLI_", p.Email)) return Doublon::Email;
  }
  if (MemePersonne(sql, "CLIENTS", "CLI_", p, iDoublon)) return Doublon::Personne;
  if (!p.Email.empty() && EmailPris(sql, "CLIENTS", "CLI_", p.Email)) return Doublon::Email;
  return Doublon::Aucun;
}

bool PersonneClubExiste(soci::session& sql, std::int64_t id) {
  TValeurs v;
  v.Entier("id", id);
  long long trouve = 0;
  // Only CLIENTS is searched, so the number of a web prospect is not accepted as a sponsor.
  return v.Executer(sql, "SELECT FIRST 1 CLI_ID FROM CLIENTS WHERE CLI_ID = :id", &trouve);
}

void EnregistrerPersonne(soci::session& sql, std::int64_t id, const TEnr_NouvellePersonne& p, std::int64_t idEmploye,
                         std::int32_t codeCentre, const std::optional<TPhotoRecue>& photo) {
  // The same flag chose the tables searched by ChercherDoublon. The employee and the photo are not
  // passed on for a prospect, whose row has no place for them here.
  if (p.bInternet) {
    EcrireProspectInternet(sql, id, p, codeCentre);
  } else {
    EcrirePersonneClub(sql, id, p, idEmploye, codeCentre, photo);
  }
}

}  // namespace valdrix
