/*
 * Reads and changes a person's record through the caller's soci session, choosing between CLIENTS
 * and INTERNET_CLIENTS by `bInternet`. Reading runs one record query whose columns go into
 * TEnr_FicheClient, then separate queries for the photo and the four parameter lists. Changing is
 * driven by the table COLONNES_MODIFIABLES, from which both the UPDATE text and the duplicate test
 * are built, and TValeursLiees holds the bound values while a statement runs. Nothing here
 * commits, so a caller can group several calls in one transaction. The SQL texts are constants or
 * built once, and values reach them only as parameters.
 */
#include "webspace/web_account_data.hpp"

#include "db/client_photo_data.hpp"
#include "db/prepared_statement.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

#include <array>
#include <ctime>
#include <deque>
#include <variant>

namespace valdrix {
namespace {

// ---------------------------------------------------------------------------------------------
// Record

// The portrait of a member, the uploaded photo of a web prospect.
void LirePhoto(soci::session& sql, std::int64_t id, bool bInternet, TEnr_FicheClient& f) {
  auto photo = LirePhotoClient(sql, id, bInternet ? TypePhotoClient::PhotoInternet : TypePhotoClient::Portrait);
  if (!photo) return;
  // The image and its extension are copied independently: an image of zero bytes becomes absent,
  // yet an extension stored with it is still copied. Without a photo record both keep their
  // defaults.
  f.photo = std::move(photo->photo);
  if (f.photo && f.photo->empty()) f.photo.reset();
  if (photo->extension) f.sExtensionPhoto = *photo->extension;
}

// The list is reached through PARAMETRES, because a link row holds only the person and the
// parameter. FIRST 1 has no ORDER BY, so when a person has several links in the same list the
// database decides which one is returned. No link gives nullopt.
std::optional<TEnr_ParametreFiche> LireParametre(soci::session& sql, std::int64_t id, bool bInternet,
                                                 std::int64_t liste) {
  static const std::string internet =
      "SELECT FIRST 1 PARA_LIBELLE, PARA_ID FROM PARAMETRES INNER JOIN INTERNET_CLIENTS_PARAMETRES ON "
      "(ICPA_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = :liste) AND (ICPA_IDICLI = :id)";
  static const std::string membre =
      "SELECT FIRST 1 PARA_LIBELLE, PARA_ID FROM PARAMETRES INNER JOIN CLIENTS_PARAMETRES ON "
      "(CPAR_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = :liste) AND (CPAR_IDCLI = :id)";
  TRequetePreparee q(sql, bInternet ? internet : membre);
  q.Entier("liste", liste).Entier("id", id);
  if (!q.Lire()) return std::nullopt;
  return TEnr_ParametreFiche{TexteColonne(q.Ligne(), "PARA_LIBELLE"), EntierColonne(q.Ligne(), "PARA_ID")};
}

std::optional<std::int64_t> EntierOuAbsent(const soci::row& r, const std::string& nom) {
  // Keeps a NULL apart from a stored 0, which matters for identifiers: "no city" must not read as
  // city 0.
  if (r.get_indicator(nom) == soci::i_null) return std::nullopt;
  return EntierColonne(r, nom);
}

// What the two tables share, under their own prefix.
void LireColonnesCommunes(const soci::row& r, const std::string& p, TEnr_FicheClient& f) {
  // `p` is "CLI_" or "ICLI_", so "NOM" is read as CLI_NOM or ICLI_NOM. The civility columns come
  // from the joined CIVILITE table and have the same name in both queries, hence no prefix. A
  // column read here must appear in both FICHE_MEMBRE and FICHE_INTERNET, since a lookup by a name
  // the row lacks fails at run time.
  f.Nom = TexteColonne(r, p + "NOM");
  f.Prenom = TexteColonne(r, p + "PRENOM");
  f.SecondPrenom = TexteColonne(r, p + "PRENOM2");
  f.Civilite = TexteColonne(r, "CIV_LIBELLE");
  f.idCivilite = EntierOuAbsent(r, "CIV_ID");
  f.dtNaissance = DateColonne(r, p + "NAISSANCE");
  f.Telephone = TexteColonne(r, p + "TELEPHONE");
  f.Portable = TexteColonne(r, p + "PORTABLE");
  for (std::size_t i = 0; i < f.Adresse.size(); ++i) {
    // The array counts from 0 and the columns from 1: Adresse[0] is ADRESSE1 and Adresse[3] is
    // ADRESSE4.
    f.Adresse[i] = TexteColonne(r, p + "ADRESSE" + std::to_string(i + 1));
  }
  f.Email = TexteColonne(r, p + "EMAIL");
  f.ContactSMS = EntierColonne(r, p + "CONTACT_SMS");
  f.ContactEmail = EntierColonne(r, p + "CONTACT_EMAIL");
  f.ContactCourrier = EntierColonne(r, p + "CONTACT_COURRIER");
  f.ContactTelephone = EntierColonne(r, p + "CONTACT_TELEPHONE");
  f.CodeReservation = TexteColonne(r, p + "RESERVATION");
  f.Sexe = EntierColonne(r, "CIV_SEXE");
  f.NumeroIdentite = TexteColonne(r, p + "NUMIDENTITE");
  f.bUtilisationDonnees = BooleenColonne(r, p + "UTILISATION_DONNEES");
  f.bUtilisationDonneesPartenaires = BooleenColonne(r, p + "UTILISATION_DONNEES_PART");
}

// The LEFT JOINs keep the member's row when the civility or city has no match. In SQL a
// concatenation with NULL is NULL, so CPVILLE is NULL as soon as the postcode or the city name is.
constexpr const char* FICHE_MEMBRE =
    "SELECT CLI_NOM, CLI_PRENOM, CIV_ID, CIV_LIBELLE, CLI_NAISSANCE, CLI_TELEPHONE, "
    "CLI_PORTABLE, CLI_ADRESSE1, CLI_ADRESSE2, CLI_ADRESSE3, CLI_ADRESSE4, VIL_CP || ' ' || "
    "VIL_NOM AS CPVILLE, VIL_ID, CLI_CONTACT_SMS, CLI_CONTACT_EMAIL, CLI_CONTACT_COURRIER, "
    "CLI_CONTACT_TELEPHONE, CLI_RESERVATION, CIV_SEXE, CLI_NUMIDENTITE, CLI_NUMTVA, "
    "CLI_CENTRE, CLI_NCC, CLI_EMAIL, CLI_CREATION, CLI_UTILISATION_DONNEES, "
    "CLI_UTILISATION_DONNEES_PART, CLI_PRENOM2, CLI_TYPE FROM CLIENTS LEFT JOIN CIVILITE ON "
    "(CIV_ID = CLI_IDCIV) LEFT JOIN VILLE ON (VIL_ID = CLI_IDVIL) WHERE CLI_ID = :id";

// The city is the text stored in the prospect's own row, so VILLE is not joined; ICLI_IDVIL is
// returned as stored, whether or not it matches a city.
constexpr const char* FICHE_INTERNET =
    "SELECT ICLI_NOM, ICLI_PRENOM, ICLI_PRENOM2, CIV_ID, CIV_LIBELLE, ICLI_NAISSANCE, "
    "ICLI_TELEPHONE, ICLI_PORTABLE, ICLI_ADRESSE1, ICLI_ADRESSE2, ICLI_ADRESSE3, "
    "ICLI_ADRESSE4, ICLI_ADRESSE_VILLE, ICLI_RESERVATION, ICLI_CREATION_IDCTR, "
    "ICLI_UTILISATION_DONNEES, ICLI_UTILISATION_DONNEES_PART, ICLI_NUMIDENTITE, "
    "ICLI_CREATION_DATE, ICLI_CONTACT_SMS, ICLI_CONTACT_EMAIL, ICLI_CONTACT_COURRIER, "
    "ICLI_CONTACT_TELEPHONE, ICLI_IDVIL, ICLI_EMAIL, CIV_SEXE FROM INTERNET_CLIENTS LEFT JOIN "
    "CIVILITE ON (CIV_ID = ICLI_IDCIV) WHERE ICLI_ID = :id";

// ---------------------------------------------------------------------------------------------
// Record change

// The values a statement binds, kept at stable addresses until it has run: the statement holds
// pointers to them.
class TValeursLiees {
 public:
  void Entier(const std::string& nom, std::optional<std::int64_t> v) {
    // An absent value still needs a variable of the right type to bind: the 0 is only a filler,
    // and the null indicator makes the database receive NULL. Texte and Date work the same way.
    Valeur& s = Nouvelle(nom, v.has_value());
    s.contenu = static_cast<long long>(v.value_or(0));
  }
  void Texte(const std::string& nom, const std::optional<std::string>& v) {
    Valeur& s = Nouvelle(nom, v.has_value());
    s.contenu = v.value_or(std::string());
  }
  void Date(const std::string& nom, std::optional<DateHeure> v) {
    Valeur& s = Nouvelle(nom, v.has_value());
    s.contenu = v ? TmDepuisDate(*v) : std::tm{};
  }
  void Drapeau(const std::string& nom, bool b) { Entier(nom, b ? 1 : 0); }

  // Binds what has been added so far, so it comes after the last Entier, Texte, Date or Drapeau
  // call. The statement then refers to the elements of `valeurs_`, so this object must outlive the
  // statement's execution.
  void Lier(soci::statement& st) {
    for (Valeur& v : valeurs_) {
      // The alternative held by the variant decides the type soci binds, so a NULL text is still
      // bound as a text and a NULL date as a date.
      std::visit([&](auto& contenu) { st.exchange(soci::use(contenu, v.indicateur, v.nom)); }, v.contenu);
    }
  }

 private:
  struct Valeur {
    std::string nom;
    soci::indicator indicateur = soci::i_ok;
    std::variant<long long, std::string, std::tm> contenu;
  };

  Valeur& Nouvelle(const std::string& nom, bool present) {
    // Adding at the end of a deque leaves the existing elements where they are, so references to
    // them stay valid; a vector could move them when it grows.
    Valeur& v = valeurs_.emplace_back();
    v.nom = nom;
    v.indicateur = present ? soci::i_ok : soci::i_null;
    return v;
  }

  std::deque<Valeur> valeurs_;
};

// One overload per value type, so that the generic lambdas given to PourChaqueColonne can bind a
// column without knowing its type.
void LierValeur(TValeursLiees& l, const std::string& nom, const std::optional<std::string>& v) { l.Texte(nom, v); }
void LierValeur(TValeursLiees& l, const std::string& nom, const std::optional<std::int64_t>& v) { l.Entier(nom, v); }
void LierValeur(TValeursLiees& l, const std::string& nom, const std::optional<DateHeure>& v) { l.Date(nom, v); }

using ChampTexte = TChampModifie<std::string> TEnr_ModificationFiche::*;
using ChampEntier = TChampModifie<std::int64_t> TEnr_ModificationFiche::*;
using ChampDate = TChampModifie<DateHeure> TEnr_ModificationFiche::*;

// A column a change may write: its name after the table's prefix, its parameter, its type in
// the database (Firebird types a parameter only through a CAST), the member of the change that
// carries it, and whether the duplicate test may compare it.
struct ColonneModifiable {
  const char* suffixe;
  const char* parametre;
  const char* type;
  std::variant<ChampTexte, ChampEntier, ChampDate> champ;
  bool bComparable = false;
};

// Adding a column means adding a row and raising the count of 21; a count larger than the rows
// would leave entries with null names at the end. Each `parametre` must be unique, as it also
// yields the flag names: "nom" gives :nom, :nomDonne in the UPDATE and :nomCompare in the
// duplicate test. The name "cible" is taken by the identifier of the row.
const std::array<ColonneModifiable, 21> COLONNES_MODIFIABLES{{
    {"NOM", "nom", "VARCHAR(60)", &TEnr_ModificationFiche::Nom, true},
    {"PRENOM", "prenom", "VARCHAR(60)", &TEnr_ModificationFiche::Prenom, true},
    {"PRENOM2", "prenom2", "VARCHAR(60)", &TEnr_ModificationFiche::SecondPrenom, true},
    {"IDCIV", "idCivilite", "BIGINT", &TEnr_ModificationFiche::idCivilite},
    {"NAISSANCE", "naissance", "DATE", &TEnr_ModificationFiche::Naissance, true},
    {"TELEPHONE", "telephone", "VARCHAR(30)", &TEnr_ModificationFiche::Telephone},
    {"PORTABLE", "portable", "VARCHAR(30)", &TEnr_ModificationFiche::Portable},
    {"ADRESSE1", "adresse1", "VARCHAR(100)", &TEnr_ModificationFiche::Adresse1},
    {"ADRESSE2", "adresse2", "VARCHAR(100)", &TEnr_ModificationFiche::Adresse2},
    {"ADRESSE3", "adresse3", "VARCHAR(100)", &TEnr_ModificationFiche::Adresse3},
    {"ADRESSE4", "adresse4", "VARCHAR(100)", &TEnr_ModificationFiche::Adresse4},
    {"IDVIL", "idVille", "BIGINT", &TEnr_ModificationFiche::idVille},
    {"EMAIL", "email", "VARCHAR(100)", &TEnr_ModificationFiche::Email, true},
    {"CONTACT_SMS", "contactSMS", "INTEGER", &TEnr_ModificationFiche::ContactSMS},
    {"CONTACT_EMAIL", "contactEmail", "INTEGER", &TEnr_ModificationFiche::ContactEmail},
    {"CONTACT_COURRIER", "contactCourrier", "INTEGER", &TEnr_ModificationFiche::ContactCourrier},
    {"CONTACT_TELEPHONE", "contactTelephone", "INTEGER", &TEnr_ModificationFiche::ContactTelephone},
    {"RESERVATION", "reservation", "VARCHAR(50)", &TEnr_ModificationFiche::Reservation},
    {"UTILISATION_DONNEES", "utilisationDonnees", "SMALLINT", &TEnr_ModificationFiche::UtilisationDonnees},
    {"UTILISATION_DONNEES_PART", "utilisationDonneesPart", "SMALLINT",
     &TEnr_ModificationFiche::UtilisationDonneesPartenaires},
    {"NUMIDENTITE", "numeroIdentite", "VARCHAR(25)", &TEnr_ModificationFiche::NumeroIdentite},
}};

// Calls `f(colonne, champ)` for every column with the change's member that carries it.
template <class Fonction>
void PourChaqueColonne(const TEnr_ModificationFiche& m, Fonction f) {
  for (const ColonneModifiable& c : COLONNES_MODIFIABLES) {
    // The variant holds a pointer to a member, and `m.*membre` turns it into that field of this
    // change. Its type varies with the column, so `f` must accept text, integer and date fields
    // alike, as a lambda with an `auto` parameter does.
    std::visit([&](auto membre) { f(c, m.*membre); }, c.champ);
  }
}

std::string Valeur(const ColonneModifiable& c) {
  // For the name column this gives CAST(:nom AS VARCHAR(60)).
  return std::string("CAST(:") + c.parametre + " AS " + c.type + ")";
}

// The one change statement of a table: every column is written, with its new value when its
// flag says it was given, else with its own value.
std::string RequeteModification(const std::string& table, const std::string& prefixe) {
  std::string sql = "UPDATE " + table + " SET ";
  for (std::size_t i = 0; i < COLONNES_MODIFIABLES.size(); ++i) {
    const ColonneModifiable& c = COLONNES_MODIFIABLES[i];
    const std::string colonne = prefixe + c.suffixe;
    if (i > 0) sql += ", ";
    // For CLIENTS the first column gives CLI_NOM = CASE WHEN :nomDonne = 1 THEN CAST(:nom AS
    // VARCHAR(60)) ELSE CLI_NOM END. The text doesn't depend on which columns are given, so one
    // string per table serves every change, but all 43 parameters (21 values, 21 flags and :cible)
    // must be bound each time.
    sql += colonne + " = CASE WHEN :" + c.parametre + "Donne = 1 THEN " + Valeur(c) + " ELSE " +
           colonne + " END";
  }
  return sql + " WHERE " + prefixe + "ID = :cible";
}

// The duplicate test: another member of CLIENTS with every compared value.
std::string RequeteDoublon() {
  std::string sql = "SELECT FIRST 1 CLI_ID FROM CLIENTS WHERE (CLI_ID <> :cible)";
  for (const ColonneModifiable& c : COLONNES_MODIFIABLES) {
    if (!c.bComparable) continue;
    // A flag of 0 makes the whole parenthesis true and so drops the column from the test. For the
    // name: AND ((:nomCompare = 0) OR (CLI_NOM = CAST(:nom AS VARCHAR(60)))). The prefix is fixed
    // because duplicates are looked for among members only.
    sql += std::string(" AND ((:") + c.parametre + "Compare = 0) OR (CLI_" + c.suffixe + " = " +
           Valeur(c) + "))";
  }
  return sql;
}

}  // namespace

void ActiverContexteWeb(soci::session& sql, std::int64_t idEmploye, std::int32_t codeCentre) {
  // soci binds variables by reference and runs the statement at the end of the full expression, so
  // the values are first copied into locals of types it can bind.
  const long long employe = idEmploye;
  const int centre = codeCentre;
  const std::string programme = "ServeurWEB";
  sql << "EXECUTE PROCEDURE CONTEXT_ACTIVATION(:employe, :centre, :programme)",
      soci::use(employe, "employe"), soci::use(centre, "centre"), soci::use(programme, "programme");
}

std::optional<std::string> LireCodeStocke(soci::session& sql, std::int64_t id, bool bInternet) {
  const long long idClient = id;
  std::string code;
  // The indicator is needed because soci throws when it fetches a NULL into a variable without
  // one. An empty stored code is not NULL and comes back as an empty string, not as nullopt.
  soci::indicator indicateur = soci::i_null;
  sql << (bInternet ? "SELECT ICLI_RESERVATION FROM INTERNET_CLIENTS WHERE ICLI_ID = :id"
                    : "SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = :id"),
      soci::use(idClient, "id"), soci::into(code, indicateur);
  if (!sql.got_data() || indicateur == soci::i_null) return std::nullopt;
  return code;
}

// Stores the text exactly as received, so any digest must be computed by the caller. An identifier
// without a row changes nothing and raises no error.
void EnregistrerCode(soci::session& sql, std::int64_t id, bool bInternet, const std::string& code) {
  const long long idClient = id;
  sql << (bInternet ? "UPDATE INTERNET_CLIENTS SET ICLI_RESERVATION = :code WHERE ICLI_ID = :id"
                    : "UPDATE CLIENTS SET CLI_RESERVATION = :code WHERE CLI_ID = :id"),
      soci::use(code, "code"), soci::use(idClient, "id");
}

bool PersonneExiste(soci::session& sql, std::int64_t id, bool bInternet) {
  static const std::string internet = "SELECT ICLI_ID FROM INTERNET_CLIENTS WHERE ICLI_ID = :id";
  static const std::string membre = "SELECT CLI_TYPE FROM CLIENTS WHERE CLI_ID = :id";
  TRequetePreparee q(sql, bInternet ? internet : membre);
  q.Entier("id", id);
  // Only the presence of a row counts, so a member whose CLI_TYPE is NULL still exists.
  return q.Lire();
}

std::optional<TEnr_FicheClient> LireFicheClient(soci::session& sql, std::int64_t id, bool bInternet) {
  static const std::string internet = FICHE_INTERNET;
  static const std::string membre = FICHE_MEMBRE;
  TRequetePreparee q(sql, bInternet ? internet : membre);
  q.Entier("id", id);
  if (!q.Lire()) return std::nullopt;
  // `r` refers to the row held by `q`, so `q` must stay alive until the last column has been read.
  const soci::row& r = q.Ligne();
  TEnr_FicheClient f;
  if (bInternet) {
    LireColonnesCommunes(r, "ICLI_", f);
    f.CpVille = TexteColonne(r, "ICLI_ADRESSE_VILLE");
    f.idVille = EntierOuAbsent(r, "ICLI_IDVIL");
    f.idCentre = EntierOuAbsent(r, "ICLI_CREATION_IDCTR");
    f.dtCreation = DateColonne(r, "ICLI_CREATION_DATE");
  } else {
    LireColonnesCommunes(r, "CLI_", f);
    f.CpVille = TexteColonne(r, "CPVILLE");
    // Taken from the joined VILLE row and not from CLI_IDVIL, so a member whose city identifier
    // matches no city reads as having none. CIV_ID behaves likewise for the civility.
    f.idVille = EntierOuAbsent(r, "VIL_ID");
    f.NumeroTVA = TexteColonne(r, "CLI_NUMTVA");
    f.idCentre = EntierOuAbsent(r, "CLI_CENTRE");
    f.NumeroComptable = TexteColonne(r, "CLI_NCC");
    f.dtCreation = DateColonne(r, "CLI_CREATION");
    f.TypeFiche = EntierOuAbsent(r, "CLI_TYPE");
  }
  LirePhoto(sql, id, bInternet, f);
  // Each list takes its own query; a list in which the person has no link leaves its field absent.
  f.Profession = LireParametre(sql, id, bInternet, LISTE_PROFESSION);
  f.Situation = LireParametre(sql, id, bInternet, LISTE_SITUATION);
  f.GroupeClient = LireParametre(sql, id, bInternet, LISTE_GROUPE);
  f.Moyen = LireParametre(sql, id, bInternet, LISTE_MOYEN);
  return f;
}

bool ColonnesDonnees(const TEnr_ModificationFiche& m) {
  bool donnee = false;
  // Looks at the flag and not at the value, so a column given as NULL, which clears it, counts as
  // a change.
  PourChaqueColonne(m, [&](const ColonneModifiable&, const auto& champ) { donnee = donnee || champ.bDonne; });
  return donnee;
}

bool ExisteDoublon(soci::session& sql, const TEnr_ModificationFiche& m, std::int64_t cible) {
  static const std::string requete = RequeteDoublon();
  TValeursLiees valeurs;
  bool compare = false;
  PourChaqueColonne(m, [&](const ColonneModifiable& c, const auto& champ) {
    if (!c.bComparable) return;
    // A column marked for comparison but not given is left out: its value says nothing about the
    // person.
    const bool compareCelleCi = champ.bDonne && champ.bCompare;
    compare = compare || compareCelleCi;
    valeurs.Drapeau(std::string(c.parametre) + "Compare", compareCelleCi);
    // Bound even when it is not compared, because the fixed text of the request names all the
    // parameters.
    LierValeur(valeurs, c.parametre, champ.valeur);
  });
  // Comparing nothing would find every other member.
  if (!compare) return false;
  valeurs.Entier("cible", cible);
  long long id = 0;
  soci::indicator indicateur = soci::i_null;
  soci::statement st(sql);
  // The SELECT returns a column, which needs a destination, but the identifier is not used: only
  // whether a row was fetched matters. The exchanges come before alloc, prepare and
  // define_and_bind, since that last step binds the variables registered so far.
  st.exchange(soci::into(id, indicateur));
  valeurs.Lier(st);
  st.alloc();
  st.prepare(requete);
  st.define_and_bind();
  // With `true`, execute also fetches, and its result says whether a row was found.
  return st.execute(true);
}

bool EcrireModification(soci::session& sql, const TEnr_ModificationFiche& m, std::int64_t cible,
                        bool bInternet) {
  static const std::string membre = RequeteModification("CLIENTS", "CLI_");
  static const std::string internet = RequeteModification("INTERNET_CLIENTS", "ICLI_");
  TValeursLiees valeurs;
  PourChaqueColonne(m, [&](const ColonneModifiable& c, const auto& champ) {
    // After Telephone.Donner(nullopt), telephoneDonne is 1 and telephone is NULL, so the column is
    // cleared. With Email not given, emailDonne is 0 and CLI_EMAIL is set to itself, whatever is
    // bound to :email.
    valeurs.Drapeau(std::string(c.parametre) + "Donne", champ.bDonne);
    LierValeur(valeurs, c.parametre, champ.valeur);
  });
  valeurs.Entier("cible", cible);
  soci::statement st(sql);
  valeurs.Lier(st);
  st.alloc();
  st.prepare(bInternet ? internet : membre);
  st.define_and_bind();
  st.execute(true);
  // The count is of rows matched by the identifier, not of columns changed: a change that gives
  // nothing still returns true when the row exists.
  return st.get_affected_rows() > 0;
}

bool ParametreExiste(soci::session& sql, std::int64_t parametre) {
  const long long p = parametre;
  soci::row r;
  sql << "SELECT PARA_ID FROM PARAMETRES WHERE PARA_ID = :p", soci::use(p, "p"), soci::into(r);
  return sql.got_data();
}

bool ParametreDeLaListe(soci::session& sql, std::int64_t parametre, std::int64_t liste) {
  const long long p = parametre;
  const long long l = liste;
  soci::row r;
  // A parameter that exists in another list gets the same false as an unknown one.
  sql << "SELECT PARA_ID FROM PARAMETRES WHERE (PARA_ID = :p) AND (PARA_IDPLIS = :l)",
      soci::use(p, "p"), soci::use(l, "l"), soci::into(r);
  return sql.got_data();
}

// Looks for the person's link in `liste`, then changes it or inserts one. It doesn't check that
// `parametre` belongs to `liste`; ParametreDeLaListe can tell the caller. A parameter of another
// list would move the link there, and the next search in `liste` would not find it.
void LierParametre(soci::session& sql, std::int64_t cible, bool bInternet, std::int64_t liste,
                   std::int64_t parametre, std::int32_t codeCentre) {
  const long long id = cible;
  const long long l = liste;
  const long long para = parametre;
  long long lien = 0;
  soci::indicator indicateur = soci::i_null;
  if (bInternet) {
    sql << "SELECT FIRST 1 ICPA_ID FROM PARAMETRES INNER JOIN INTERNET_CLIENTS_PARAMETRES ON "
           "(ICPA_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = :liste) AND (ICPA_IDICLI = :id)",
        soci::use(l, "liste"), soci::use(id, "id"), soci::into(lien, indicateur);
  } else {
    sql << "SELECT FIRST 1 CPAR_ID FROM PARAMETRES INNER JOIN CLIENTS_PARAMETRES ON "
           "(CPAR_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = :liste) AND (CPAR_IDCLI = :id)",
        soci::use(l, "liste"), soci::use(id, "id"), soci::into(lien, indicateur);
  }
  // Must be worked out before the next statement, because got_data speaks of the last one run on
  // the session.
  const bool existe = sql.got_data() && indicateur != soci::i_null;
  if (bInternet) {
    if (existe) {
      // Updates by the link's own key, so if the list holds several links only the one found
      // changes.
      sql << "UPDATE INTERNET_CLIENTS_PARAMETRES SET ICPA_IDPARA = :para WHERE ICPA_ID = :lien",
          soci::use(para, "para"), soci::use(lien, "lien");
    } else {
      sql << "INSERT INTO INTERNET_CLIENTS_PARAMETRES (ICPA_ID,ICPA_IDICLI,ICPA_IDPARA) VALUES "
             "(NEXT VALUE FOR IDGENERIQUE,:id,:para)",
          soci::use(id, "id"), soci::use(para, "para");
    }
  } else {
    if (existe) {
      sql << "UPDATE CLIENTS_PARAMETRES SET CPAR_IDPARA = :para WHERE CPAR_ID = :lien",
          soci::use(para, "para"), soci::use(lien, "lien");
    } else {
      // The centre is recorded only on insertion; an update keeps that of the link's creation.
      const int centre = codeCentre;
      sql << "INSERT INTO CLIENTS_PARAMETRES (CPAR_ID,CPAR_IDCLI,CPAR_IDPARA,CPAR_CREATION_IDCTR) "
             "VALUES (NEXT VALUE FOR IDGENERIQUE,:id,:para,:centre)",
          soci::use(id, "id"), soci::use(para, "para"), soci::use(centre, "centre");
    }
  }
}

// Inserts without looking first, unlike LierParametre, so a person can hold several links in one
// list. The caller supplies the key of the link, which lets it know the identifier beforehand; a
// key already used makes the database raise its error if the column is unique.
void AjouterLienParametre(soci::session& sql, std::int64_t idLien, std::int64_t idPersonne,
                          bool bInternet, std::int64_t parametre, std::int32_t codeCentre) {
  const long long id = idLien;
  const long long membre = idPersonne;
  const long long para = parametre;
  if (bInternet) {
    sql << "INSERT INTO INTERNET_CLIENTS_PARAMETRES (ICPA_ID,ICPA_IDICLI,ICPA_IDPARA) VALUES "
           "(:id,:membre,:para)",
        soci::use(id, "id"), soci::use(membre, "membre"), soci::use(para, "para");
  } else {
    const int centre = codeCentre;
    sql << "INSERT INTO CLIENTS_PARAMETRES (CPAR_ID,CPAR_IDCLI,CPAR_IDPARA,CPAR_CREATION_IDCTR) "
           "VALUES (:id,:membre,:para,:centre)",
        soci::use(id, "id"), soci::use(membre, "membre"), soci::use(para, "para"),
        soci::use(centre, "centre");
  }
}

}  // namespace valdrix
