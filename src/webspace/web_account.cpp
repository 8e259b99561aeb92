#include "webspace/web_account.hpp"

#include "base/image_export.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "db/date_texts.hpp"
#include "db/numbering.hpp"
#include "db/personal_code.hpp"
#include "db/row_reader.hpp"
#include "db/sql_dates.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "webspace/web_params.hpp"
#include "webspace/web_server.hpp"

#include <soci/soci.h>

#include <array>
#include <deque>

namespace valdrix {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t LONGUEUR_CODE = 25;

// Parameter lists of a person's record.
constexpr std::int64_t LISTE_GROUPE = 2;
constexpr std::int64_t LISTE_MOYEN = 4;
constexpr std::int64_t LISTE_PROFESSION = 5;
constexpr std::int64_t LISTE_SITUATION = 6;

std::string Trim(std::string_view texte) { return std::string(Rogner(texte)); }

bool EstInternet(const TServeurWeb& web) { return web.unClient.TypeClient == TYPE_CLIENT_INTERNET; }

// Writes are recorded under the web space's employee, for the back office's audit.
void ActiverContexte(soci::session& sql, const TServeurWeb& web) {
  const long long employe = web.monCentre.idEMP;
  const int centre = web.CodeCentre();
  const std::string programme = "ServeurWEB";
  sql << "EXECUTE PROCEDURE CONTEXT_ACTIVATION(:employe, :centre, :programme)",
      soci::use(employe, "employe"), soci::use(centre, "centre"), soci::use(programme, "programme");
}

// ---------------------------------------------------------------------------------------------
// Statements whose parameters depend on the keys present: each value is kept here, with its
// indicator, until the statement has run.

struct ValeurSql {
  enum class Type { Texte, Entier, Date } type = Type::Texte;
  std::string texte;
  long long entier = 0;
  std::tm date{};
  soci::indicator indicateur = soci::i_ok;
  std::string nom;
};

class Liaisons {
 public:
  explicit Liaisons(std::string prefixe = "p") : prefixe_(std::move(prefixe)) {}

  // The placeholder of a new value.
  std::string Texte(std::optional<std::string> v) {
    ValeurSql& s = Nouvelle(ValeurSql::Type::Texte);
    if (v) s.texte = std::move(*v); else s.indicateur = soci::i_null;
    return ":" + s.nom;
  }
  std::string Entier(long long v) {
    ValeurSql& s = Nouvelle(ValeurSql::Type::Entier);
    s.entier = v;
    return ":" + s.nom;
  }
  std::string Date(std::optional<DateHeure> v) {
    ValeurSql& s = Nouvelle(ValeurSql::Type::Date);
    if (v) s.date = TmDepuisDate(*v); else s.indicateur = soci::i_null;
    return ":" + s.nom;
  }

  void Lier(soci::statement& st) {
    for (ValeurSql& v : valeurs_) {
      switch (v.type) {
        case ValeurSql::Type::Texte: st.exchange(soci::use(v.texte, v.indicateur, v.nom)); break;
        case ValeurSql::Type::Entier: st.exchange(soci::use(v.entier, v.indicateur, v.nom)); break;
        case ValeurSql::Type::Date: st.exchange(soci::use(v.date, v.indicateur, v.nom)); break;
      }
    }
  }

 private:
  ValeurSql& Nouvelle(ValeurSql::Type type) {
    ValeurSql& v = valeurs_.emplace_back();
    v.type = type;
    v.nom = prefixe_ + std::to_string(valeurs_.size());
    return v;
  }

  std::string prefixe_;
  std::deque<ValeurSql> valeurs_;  // stable addresses: the statement keeps pointers to them
};

// ---------------------------------------------------------------------------------------------
// Personal code

std::optional<std::string> CodeStocke(soci::session& sql, const TServeurWeb& web) {
  const long long id = web.unClient.idClient;
  std::string code;
  soci::indicator indicateur = soci::i_null;
  if (EstInternet(web)) {
    sql << "SELECT ICLI_RESERVATION FROM INTERNET_CLIENTS WHERE ICLI_ID = :id", soci::use(id, "id"),
        soci::into(code, indicateur);
  } else {
    sql << "SELECT CLI_RESERVATION FROM CLIENTS WHERE CLI_ID = :id", soci::use(id, "id"),
        soci::into(code, indicateur);
  }
  if (!sql.got_data() || indicateur == soci::i_null) return std::nullopt;
  return code;
}

// ---------------------------------------------------------------------------------------------
// Record

struct Liste {
  std::int64_t numero;
  const char* libelle;
  const char* identifiant;
};

constexpr std::array<Liste, 4> LISTES_FICHE{{{LISTE_PROFESSION, "profession", "idProfession"},
                                             {LISTE_SITUATION, "situation", "idSituation"},
                                             {LISTE_GROUPE, "groupeClient", "idGroupeClient"},
                                             {LISTE_MOYEN, "moyen", "idMoyen"}}};

ordered_json TexteOuNul(const soci::row& r, const std::string& nom) {
  return ValeurTexteJSON(TexteColonne(r, nom));
}

ordered_json EntierOuNul(const soci::row& r, const std::string& nom) {
  if (r.get_indicator(nom) == soci::i_null) return nullptr;
  return EntierColonne(r, nom);
}

ordered_json DateOuNul(const soci::row& r, const std::string& nom) {
  const std::string texte = TexteDate(DateColonne(r, nom));
  return texte.empty() ? ordered_json(nullptr) : ordered_json(texte);
}

// URL path of the person's picture (portrait for a member, uploaded photo for a web prospect),
// written again each time so a new picture shows; the avatar when there is none.
std::string Photo(soci::session& sql, std::int64_t id, bool bInternet) {
  soci::blob photo(sql);
  soci::indicator indPhoto = soci::i_null;
  std::string extension;
  soci::indicator indExtension = soci::i_null;
  const long long idClient = id;
  const int type = bInternet ? 1 : 0;
  sql << "SELECT FIRST 1 CPHO_PHOTO, CPHO_EXTENSION FROM CLIENTS_PHOTO WHERE (CPHO_TYPE = :type) "
         "AND (CPHO_IDCLI = :id)",
      soci::use(type, "type"), soci::use(idClient, "id"), soci::into(photo, indPhoto),
      soci::into(extension, indExtension);
  ChampImage champ;
  if (sql.got_data()) champ = LireBlob(photo, indPhoto);
  if (champ && champ->empty()) champ.reset();
  if (indExtension == soci::i_null) extension.clear();
  const auto chemin = CheminImageExportee(champ, bInternet ? "internet" : "client", extension, true, id);
  return chemin.value_or("/user-avatar.png");
}

void AjouterListes(soci::session& sql, ordered_json& fiche, std::int64_t id, bool bInternet) {
  const long long idClient = id;
  const std::string requete =
      bInternet ? "SELECT FIRST 1 PARA_LIBELLE, PARA_ID FROM PARAMETRES INNER JOIN "
                  "INTERNET_CLIENTS_PARAMETRES ON (ICPA_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = "
                  ":liste) AND (ICPA_IDICLI = :id)"
                : "SELECT FIRST 1 PARA_LIBELLE, PARA_ID FROM PARAMETRES INNER JOIN "
                  "CLIENTS_PARAMETRES ON (CPAR_IDPARA = PARA_ID) WHERE (PARA_IDPLIS = :liste) AND "
                  "(CPAR_IDCLI = :id)";
  for (const Liste& l : LISTES_FICHE) {
    const long long liste = l.numero;
    soci::row r;
    sql << requete, soci::use(liste, "liste"), soci::use(idClient, "id"), soci::into(r);
    if (sql.got_data()) {
      fiche[l.libelle] = TexteOuNul(r, "PARA_LIBELLE");
      fiche[l.identifiant] = EntierOuNul(r, "PARA_ID");
    } else {
      fiche[l.libelle] = nullptr;
      fiche[l.identifiant] = nullptr;
    }
  }
}

std::optional<ordered_json> FicheMembre(soci::session& sql, std::int64_t id) {
  const long long idClient = id;
  soci::row r;
  // Civility and city are optional in the record: a person without them still has a record.
  sql << "SELECT CLI_NOM, CLI_PRENOM, CIV_ID, CIV_LIBELLE, CLI_NAISSANCE, CLI_TELEPHONE, "
         "CLI_PORTABLE, CLI_ADRESSE1, CLI_ADRESSE2, CLI_ADRESSE3, CLI_ADRESSE4, VIL_CP || ' ' || "
         "VIL_NOM AS CPVILLE, VIL_ID, CLI_CONTACT_SMS, CLI_CONTACT_EMAIL, CLI_CONTACT_COURRIER, "
         "CLI_CONTACT_TELEPHONE, CLI_RESERVATION, CIV_SEXE, CLI_NUMIDENTITE, CLI_NUMTVA, "
         "CLI_CENTRE, CLI_NCC, CLI_EMAIL, CLI_CREATION, CLI_UTILISATION_DONNEES, "
         "CLI_UTILISATION_DONNEES_PART, CLI_PRENOM2, CLI_TYPE FROM CLIENTS LEFT JOIN CIVILITE ON "
         "(CIV_ID = CLI_IDCIV) LEFT JOIN VILLE ON (VIL_ID = CLI_IDVIL) WHERE CLI_ID = :id",
      soci::use(idClient, "id"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  ordered_json f = ordered_json::object();
  f["photo"] = Photo(sql, id, false);
  f["nom"] = TexteOuNul(r, "CLI_NOM");
  f["prenom"] = TexteOuNul(r, "CLI_PRENOM");
  f["secondPrenom"] = TexteOuNul(r, "CLI_PRENOM2");
  f["civilite"] = TexteOuNul(r, "CIV_LIBELLE");
  f["idCivilite"] = EntierOuNul(r, "CIV_ID");
  f["naissance"] = DateOuNul(r, "CLI_NAISSANCE");
  f["telephone"] = TexteOuNul(r, "CLI_TELEPHONE");
  f["portable"] = TexteOuNul(r, "CLI_PORTABLE");
  f["adresse1"] = TexteOuNul(r, "CLI_ADRESSE1");
  f["adresse2"] = TexteOuNul(r, "CLI_ADRESSE2");
  f["adresse3"] = TexteOuNul(r, "CLI_ADRESSE3");
  f["adresse4"] = TexteOuNul(r, "CLI_ADRESSE4");
  f["cpVille"] = TexteOuNul(r, "CPVILLE");
  f["idVille"] = EntierOuNul(r, "VIL_ID");
  f["email"] = TexteOuNul(r, "CLI_EMAIL");
  f["contactSMS"] = EntierColonne(r, "CLI_CONTACT_SMS");
  f["contactEmail"] = EntierColonne(r, "CLI_CONTACT_EMAIL");
  f["contactCourrier"] = EntierColonne(r, "CLI_CONTACT_COURRIER");
  f["contactTelephone"] = EntierColonne(r, "CLI_CONTACT_TELEPHONE");
  f["codeReservation"] = TexteOuNul(r, "CLI_RESERVATION");
  f["sexe"] = EntierColonne(r, "CIV_SEXE");
  f["numeroIdentite"] = TexteOuNul(r, "CLI_NUMIDENTITE");
  f["numeroTVA"] = TexteOuNul(r, "CLI_NUMTVA");
  f["idCentre"] = EntierOuNul(r, "CLI_CENTRE");
  f["numeroComptable"] = TexteOuNul(r, "CLI_NCC");
  f["creation"] = DateOuNul(r, "CLI_CREATION");
  f["utilisationDonnees"] = BooleenColonne(r, "CLI_UTILISATION_DONNEES");
  f["utilisationDonneesPartenaires"] = BooleenColonne(r, "CLI_UTILISATION_DONNEES_PART");
  f["typeFiche"] = EntierOuNul(r, "CLI_TYPE");
  AjouterListes(sql, f, id, false);
  f["passTokenId"] = nullptr;
  return f;
}

std::optional<ordered_json> FicheInternet(soci::session& sql, std::int64_t id) {
  const long long idClient = id;
  soci::row r;
  sql << "SELECT ICLI_NOM, ICLI_PRENOM, ICLI_PRENOM2, CIV_ID, CIV_LIBELLE, ICLI_NAISSANCE, "
         "ICLI_TELEPHONE, ICLI_PORTABLE, ICLI_ADRESSE1, ICLI_ADRESSE2, ICLI_ADRESSE3, "
         "ICLI_ADRESSE4, ICLI_ADRESSE_VILLE, ICLI_RESERVATION, ICLI_CREATION_IDCTR, "
         "ICLI_UTILISATION_DONNEES, ICLI_UTILISATION_DONNEES_PART, ICLI_NUMIDENTITE, "
         "ICLI_CREATION_DATE, ICLI_CONTACT_SMS, ICLI_CONTACT_EMAIL, ICLI_CONTACT_COURRIER, "
         "ICLI_CONTACT_TELEPHONE, ICLI_IDVIL, ICLI_EMAIL, CIV_SEXE FROM INTERNET_CLIENTS LEFT JOIN "
         "CIVILITE ON (CIV_ID = ICLI_IDCIV) WHERE ICLI_ID = :id",
      soci::use(idClient, "id"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  ordered_json f = ordered_json::object();
  f["photo"] = Photo(sql, id, true);
  f["nom"] = TexteOuNul(r, "ICLI_NOM");
  f["prenom"] = TexteOuNul(r, "ICLI_PRENOM");
  f["secondPrenom"] = TexteOuNul(r, "ICLI_PRENOM2");
  f["civilite"] = TexteOuNul(r, "CIV_LIBELLE");
  f["idCivilite"] = EntierOuNul(r, "CIV_ID");
  f["naissance"] = DateOuNul(r, "ICLI_NAISSANCE");
  f["telephone"] = TexteOuNul(r, "ICLI_TELEPHONE");
  f["portable"] = TexteOuNul(r, "ICLI_PORTABLE");
  f["adresse1"] = TexteOuNul(r, "ICLI_ADRESSE1");
  f["adresse2"] = TexteOuNul(r, "ICLI_ADRESSE2");
  f["adresse3"] = TexteOuNul(r, "ICLI_ADRESSE3");
  f["adresse4"] = TexteOuNul(r, "ICLI_ADRESSE4");
  f["cpVille"] = TexteOuNul(r, "ICLI_ADRESSE_VILLE");
  f["idVille"] = EntierOuNul(r, "ICLI_IDVIL");
  f["email"] = TexteOuNul(r, "ICLI_EMAIL");
  f["contactSMS"] = EntierColonne(r, "ICLI_CONTACT_SMS");
  f["contactEmail"] = EntierColonne(r, "ICLI_CONTACT_EMAIL");
  f["contactCourrier"] = EntierColonne(r, "ICLI_CONTACT_COURRIER");
  f["contactTelephone"] = EntierColonne(r, "ICLI_CONTACT_TELEPHONE");
  f["codeReservation"] = TexteOuNul(r, "ICLI_RESERVATION");
  f["sexe"] = EntierColonne(r, "CIV_SEXE");
  f["numeroIdentite"] = TexteOuNul(r, "ICLI_NUMIDENTITE");
  f["numeroTVA"] = nullptr;
  f["idCentre"] = EntierOuNul(r, "ICLI_CREATION_IDCTR");
  f["numeroComptable"] = nullptr;
  f["creation"] = DateOuNul(r, "ICLI_CREATION_DATE");
  f["utilisationDonnees"] = BooleenColonne(r, "ICLI_UTILISATION_DONNEES");
  f["utilisationDonneesPartenaires"] = BooleenColonne(r, "ICLI_UTILISATION_DONNEES_PART");
  f["typeFiche"] = nullptr;
  AjouterListes(sql, f, id, true);
  f["passTokenId"] = nullptr;
  return f;
}

// ---------------------------------------------------------------------------------------------
// Record change

// The person whose record a command names: `idClient` when given, else the one logged in. Only
// an employee may name somebody else.
struct Cible {
  std::int64_t id = -1;
  bool bInternet = false;  // the logged-in web prospect's own record
  bool bSoiMeme = false;
};

std::optional<Cible> CibleDemandee(const TServeurWeb& web, const ParametresWeb& p) {
  Cible c;
  const std::int64_t demande = p.Entier("idClient");
  if (demande == -1 || demande == web.unClient.idClient) {
    c.id = web.unClient.idClient;
    c.bSoiMeme = true;
    c.bInternet = EstInternet(web);
    return c;
  }
  if (web.unClient.idEmploye == -1) return std::nullopt;
  c.id = demande;
  return c;
}

struct Modification {
  std::string sSet;        // "COL = :p1, COL = :p2"
  std::vector<std::string> lstDoublon;  // conditions of the duplicate test
  bool bDoublonImpossible = false;      // a compared value is NULL: nothing can equal it
  std::vector<std::pair<std::int64_t, std::int64_t>> lstListes;  // (list, parameter)
  Liaisons liaisons;         // values of the SET list
  Liaisons liaisonsDoublon{"d"};  // values of the duplicate test
};

// Reads the keys present into the SET list and the duplicate test. Throws ParametreIllisible.
void LireModification(const ParametresWeb& p, const std::string& prefixe, std::int32_t iDoublon,
                      Modification& m) {
  auto colonne = [&](const char* nom) { return prefixe + nom; };
  auto ajouter = [&](const char* nom, const std::string& marque) {
    if (!m.sSet.empty()) m.sSet += ", ";
    m.sSet += colonne(nom) + " = " + marque;
  };
  // `marque` is the placeholder of the compared value in m.liaisonsDoublon.
  auto doublon = [&](const char* nom, bool nul, const std::string& marque) {
    if (nul) m.bDoublonImpossible = true;
    m.lstDoublon.push_back("(" + colonne(nom) + " = " + marque + ")");
  };
  auto texteCourt = [&](const char* cle, std::size_t longueur) -> std::optional<std::optional<std::string>> {
    const auto t = p.Texte(cle);
    if (!t) return std::nullopt;
    if (t->empty()) return std::optional<std::string>();
    return std::optional<std::string>(PremiersCaracteres(*t, longueur));
  };
  auto nomPropre = [&](const char* cle, const char* col) {
    if (const auto t = p.Texte(cle)) {
      const std::string v = PremiersCaracteres(MajusculesUtf8(*t), 35);
      ajouter(col, m.liaisons.Texte(v));
      doublon(col, false, m.liaisonsDoublon.Texte(v));
    }
  };
  auto entier = [&](const char* cle, const char* col) {
    if (const auto v = p.EntierStrict(cle)) ajouter(col, m.liaisons.Entier(*v));
  };
  auto texte = [&](const char* cle, const char* col, std::size_t longueur) {
    if (const auto v = texteCourt(cle, longueur)) ajouter(col, m.liaisons.Texte(*v));
  };
  auto bit = [&](int n) { return ((iDoublon >> n) & 1) != 0; };

  nomPropre("nom", "NOM");
  nomPropre("prenom", "PRENOM");
  if (const auto t = p.Texte("secondPrenom")) {
    const std::string v = PremiersCaracteres(MajusculesUtf8(*t), 35);
    const bool nul = v.empty() || v == "NULL";
    const auto valeur = nul ? std::nullopt : std::optional<std::string>(v);
    ajouter("PRENOM2", m.liaisons.Texte(valeur));
    if (bit(2)) doublon("PRENOM2", nul, m.liaisonsDoublon.Texte(valeur));
  }
  entier("idCivilite", "IDCIV");
  if (const auto t = p.Texte("naissance")) {
    std::optional<DateHeure> date;
    if (!t->empty() && *t != "null") {
      date = LireDateSaisie(*t);
      if (!date) throw ParametreIllisible("naissance");
    }
    ajouter("NAISSANCE", m.liaisons.Date(date));
    if (bit(3)) doublon("NAISSANCE", !date, m.liaisonsDoublon.Date(date));
  }
  texte("telephone", "TELEPHONE", 25);
  texte("portable", "PORTABLE", 25);
  texte("adresse1", "ADRESSE1", 100);
  texte("adresse2", "ADRESSE2", 100);
  texte("adresse3", "ADRESSE3", 100);
  texte("adresse4", "ADRESSE4", 100);
  entier("idVille", "IDVIL");
  if (const auto t = p.Texte("email")) {
    const std::string v = PremiersCaracteres(*t, 50);
    ajouter("EMAIL", m.liaisons.Texte(v));
    if (bit(5)) doublon("EMAIL", false, m.liaisonsDoublon.Texte(v));
  }
  entier("contactSMS", "CONTACT_SMS");
  entier("contactEmail", "CONTACT_EMAIL");
  entier("contactCourrier", "CONTACT_COURRIER");
  entier("contactTelephone", "CONTACT_TELEPHONE");
  if (const auto t = p.Texte("codeReservation"); t && !t->empty()) {
    // A digest (what the record shows) is kept as it is; a code typed in clear is stored as
    // its digest, never in clear.
    const std::string code = PremiersCaracteres(*t, 50);
    ajouter("RESERVATION", m.liaisons.Texte(EstEmpreinte(code) ? MajusculesUtf8(code) : MD5Texte(code)));
  }
  if (const auto t = p.Texte("utilisationDonnees")) ajouter("UTILISATION_DONNEES", m.liaisons.Entier(*t == "true" ? -1 : 0));
  if (const auto t = p.Texte("utilisationDonneesPartenaires")) {
    ajouter("UTILISATION_DONNEES_PART", m.liaisons.Entier(*t == "true" ? -1 : 0));
  }
  if (const auto t = p.Texte("numeroIdentite")) {
    const bool nul = t->empty() || *t == "null";
    ajouter("NUMIDENTITE", m.liaisons.Texte(nul ? std::nullopt : std::optional<std::string>(PremiersCaracteres(*t, 25))));
  }
  for (const auto& [cle, liste] : {std::pair{"idSituation", LISTE_SITUATION},
                                   std::pair{"idProfession", LISTE_PROFESSION},
                                   std::pair{"idMoyen", LISTE_MOYEN}}) {
    if (const auto v = p.EntierStrict(cle)) m.lstListes.emplace_back(liste, *v);
  }
}

bool ExisteDoublon(soci::session& sql, Modification& m, std::int64_t cible) {
  if (m.lstDoublon.empty() || m.bDoublonImpossible) return false;
  std::string conditions;
  for (const std::string& c : m.lstDoublon) conditions += c + " AND ";
  long long id = 0;
  soci::indicator indicateur = soci::i_null;
  soci::statement st(sql);
  st.exchange(soci::into(id, indicateur));
  m.liaisonsDoublon.Lier(st);
  long long autre = cible;
  st.exchange(soci::use(autre, "cible"));
  st.alloc();
  st.prepare("SELECT FIRST 1 CLI_ID FROM CLIENTS WHERE " + conditions + "(CLI_ID <> :cible)");
  st.define_and_bind();
  return st.execute(true);
}

// True when the row was changed (false: no such person).
bool Ecrire(soci::session& sql, Modification& m, const std::string& table, const std::string& cle,
            std::int64_t cible) {
  soci::statement st(sql);
  m.liaisons.Lier(st);
  long long id = cible;
  st.exchange(soci::use(id, "cible"));
  st.alloc();
  st.prepare("UPDATE " + table + " SET " + m.sSet + " WHERE " + cle + " = :cible");
  st.define_and_bind();
  st.execute(true);
  return st.get_affected_rows() > 0;
}

bool ParametreDeLaListe(soci::session& sql, std::int64_t parametre, std::int64_t liste) {
  const long long p = parametre;
  const long long l = liste;
  soci::row r;
  sql << "SELECT PARA_ID FROM PARAMETRES WHERE (PARA_ID = :p) AND (PARA_IDPLIS = :l)",
      soci::use(p, "p"), soci::use(l, "l"), soci::into(r);
  return sql.got_data();
}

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
  const bool existe = sql.got_data() && indicateur != soci::i_null;
  if (bInternet) {
    if (existe) {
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
      const int centre = codeCentre;
      sql << "INSERT INTO CLIENTS_PARAMETRES (CPAR_ID,CPAR_IDCLI,CPAR_IDPARA,CPAR_CREATION_IDCTR) "
             "VALUES (NEXT VALUE FOR IDGENERIQUE,:id,:para,:centre)",
          soci::use(id, "id"), soci::use(para, "para"), soci::use(centre, "centre");
    }
  }
}

// The session's copy of the person follows what was written.
void ActualiserCopie(TServeurWeb& web, const ParametresWeb& p) {
  TEnr_Client& c = web.unClient;
  if (const auto t = p.Texte("nom")) c.Nom = PremiersCaracteres(MajusculesUtf8(*t), 35);
  if (const auto t = p.Texte("prenom")) c.Prenom = PremiersCaracteres(MajusculesUtf8(*t), 35);
  if (const auto t = p.Texte("portable")) c.Portable = PremiersCaracteres(*t, 25);
  if (const auto t = p.Texte("email")) c.Email = PremiersCaracteres(*t, 50);
  if (const auto v = p.EntierStrict("contactSMS")) c.ContactSMS = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactEmail")) c.ContactEmail = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactCourrier")) c.ContactCourrier = static_cast<std::int32_t>(*v);
  if (const auto v = p.EntierStrict("contactTelephone")) c.ContactTelephone = static_cast<std::int32_t>(*v);
  if (const auto t = p.Texte("naissance")) c.dtNaissance = LireDateSaisie(*t).value_or(DateHeure());
}

}  // namespace

TResultatWeb ModifierMDP(TServeurWeb& web, const ParametresWeb& p) {
  int resultat = NO_ERROR;
  std::string email, code, nouveau, confirmation;
  try {
    email = p.TexteOuVide("email");
    code = p.TexteOuVide("code");
    nouveau = p.TexteOuVide("nouveau");
    confirmation = p.TexteOuVide("confirmation");
  } catch (const ParametreIllisible&) {
    email.clear();
    code.clear();
    nouveau.clear();
    confirmation.clear();
    resultat = INVALID_ID;
  }
  if (MajusculesUtf8(email) != MajusculesUtf8(web.unClient.Email)) {
    resultat = PROVIDED_EMAIL_DOESNT_MATCH_THE_CLIENT_EMAIL;
  }
  // A new code must not be empty: nobody could log in with it.
  if (email.empty() || (code.empty() && nouveau.empty() && confirmation.empty()) || nouveau.empty()) {
    resultat = INVALID_LOGIN_STRUCTURE;
  }
  if (nouveau != confirmation) resultat = INVALID_PASSWORD_CONFIRMATION;
  if (resultat != NO_ERROR) return {resultat};

  code = PremiersCaracteres(Trim(code), LONGUEUR_CODE);
  nouveau = PremiersCaracteres(Trim(nouveau), LONGUEUR_CODE);
  try {
    TOperation op(ModeTransaction::Ecriture);
    const auto stocke = CodeStocke(op.sql(), web);
    // Only a digest is accepted here: a code still stored in clear must be renewed by mail.
    const bool accepte = stocke && !code.empty() &&
                         (CodesEgaux(*stocke, MD5Texte(code)) | CodesEgaux(*stocke, MD5Texte(MajusculesUtf8(code))));
    if (!accepte) return {INVALID_OLD_PASSWORD};
    ActiverContexte(op.sql(), web);
    const std::string empreinte = MD5Texte(nouveau);
    const long long id = web.unClient.idClient;
    if (EstInternet(web)) {
      op.sql() << "UPDATE INTERNET_CLIENTS SET ICLI_RESERVATION = :code WHERE ICLI_ID = :id",
          soci::use(empreinte, "code"), soci::use(id, "id");
    } else {
      op.sql() << "UPDATE CLIENTS SET CLI_RESERVATION = :code WHERE CLI_ID = :id",
          soci::use(empreinte, "code"), soci::use(id, "id");
    }
    op.Valider();
    TResultatWeb r;
    r.charge["code"] = empreinte;
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ModifierMDP: " + MessageErreurSql(e));
    return {SQL};
  }
}

TResultatWeb ChangerMDPClient(TServeurWeb& web, const ParametresWeb& p) {
  if (web.unClient.idEmploye == -1) return {EMPLOYEE_REQUIRED};
  const std::int64_t idClient = p.Entier("idClient");
  std::string nouveau;
  try {
    nouveau = PremiersCaracteres(MajusculesUtf8(p.TexteOuVide("nouveau")), LONGUEUR_CODE);
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (idClient == -1) return {NO_ERROR};
  if (nouveau.empty()) return {INVALID_LOGIN_STRUCTURE};
  try {
    TOperation op(ModeTransaction::Ecriture);
    ActiverContexte(op.sql(), web);
    const std::string empreinte = MD5Texte(nouveau);
    const long long id = idClient;
    op.sql() << "UPDATE CLIENTS SET CLI_RESERVATION = :code WHERE CLI_ID = :id",
        soci::use(empreinte, "code"), soci::use(id, "id");
    op.Valider();
    return {NO_ERROR};
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ChangerMDPClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

TResultatWeb FicheClient(TServeurWeb& web, const ParametresWeb& p) {
  // Somebody else's record is only shown to an employee; a member always gets their own.
  std::int64_t id = web.unClient.idClient;
  bool bInternet = EstInternet(web);
  const std::int64_t demande = p.Entier("idClient");
  if (web.unClient.idEmploye != -1 && demande != -1) {
    id = demande;
    bInternet = false;
  }
  try {
    TOperation op(ModeTransaction::Lecture);
    soci::session& sql = op.sql();
    const long long idClient = id;
    if (!bInternet) {
      soci::row r;
      sql << "SELECT CLI_TYPE FROM CLIENTS WHERE CLI_ID = :id", soci::use(idClient, "id"), soci::into(r);
      if (!sql.got_data()) {
        sql << "SELECT ICLI_ID FROM INTERNET_CLIENTS WHERE ICLI_ID = :id", soci::use(idClient, "id"),
            soci::into(r);
        if (!sql.got_data()) return {INVALID_ID};
        bInternet = true;
      }
    }
    auto fiche = bInternet ? FicheInternet(sql, id) : FicheMembre(sql, id);
    if (!fiche) return {INVALID_ID};
    TResultatWeb r;
    r.charge["fiche"] = std::move(*fiche);
    return r;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.FicheClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

TResultatWeb ModifierFicheClient(TServeurWeb& web, const ParametresWeb& p) {
  const auto cible = CibleDemandee(web, p);
  if (!cible) return {EMPLOYEE_REQUIRED};
  const std::int32_t iDoublon =
      web.monCentre.idServeurWEB != -1 ? web.monCentre.iDoublon : web.DoublonCentre();
  Modification m;
  try {
    LireModification(p, cible->bInternet ? "ICLI_" : "CLI_", iDoublon, m);
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (m.sSet.empty() && m.lstListes.empty()) return {NOTHING_TO_UPDATE};
  try {
    TOperation op(ModeTransaction::Ecriture);
    soci::session& sql = op.sql();
    ActiverContexte(sql, web);
    if (ExisteDoublon(sql, m, cible->id)) return {PREVENT_CLIENT_DUPLICATION};
    for (const auto& [liste, parametre] : m.lstListes) {
      if (!ParametreDeLaListe(sql, parametre, liste)) return {INVALID_ID};
    }
    if (!m.sSet.empty()) {
      const bool ecrit = cible->bInternet ? Ecrire(sql, m, "INTERNET_CLIENTS", "ICLI_ID", cible->id)
                                          : Ecrire(sql, m, "CLIENTS", "CLI_ID", cible->id);
      if (!ecrit) return {INVALID_ID};
    }
    for (const auto& [liste, parametre] : m.lstListes) {
      LierParametre(sql, cible->id, cible->bInternet, liste, parametre, web.CodeCentre());
    }
    op.Valider();
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.ModifierFicheClient: " + MessageErreurSql(e));
    return {SQL};
  }
  if (cible->bSoiMeme) ActualiserCopie(web, p);
  return {NO_ERROR};
}

TResultatWeb AjouterParametreClient(TServeurWeb& web, const ParametresWeb& p) {
  std::optional<std::int64_t> parametre;
  try {
    parametre = p.EntierStrict("id");
  } catch (const ParametreIllisible&) {
    return {INVALID_ID};
  }
  if (!parametre) return {INVALID_ID};
  try {
    const std::int64_t nouveau = GetIDGenerique();
    if (nouveau == 0) return {SQL};
    TOperation op(ModeTransaction::Ecriture);
    soci::session& sql = op.sql();
    const long long para = *parametre;
    soci::row r;
    sql << "SELECT PARA_ID FROM PARAMETRES WHERE PARA_ID = :para", soci::use(para, "para"), soci::into(r);
    if (!sql.got_data()) return {INVALID_ID};
    const long long id = nouveau;
    const long long membre = web.unClient.idClient;
    if (EstInternet(web)) {
      sql << "INSERT INTO INTERNET_CLIENTS_PARAMETRES (ICPA_ID,ICPA_IDICLI,ICPA_IDPARA) VALUES "
             "(:id,:membre,:para)",
          soci::use(id, "id"), soci::use(membre, "membre"), soci::use(para, "para");
    } else {
      const int centre = web.CodeCentre();
      sql << "INSERT INTO CLIENTS_PARAMETRES (CPAR_ID,CPAR_IDCLI,CPAR_IDPARA,CPAR_CREATION_IDCTR) "
             "VALUES (:id,:membre,:para,:centre)",
          soci::use(id, "id"), soci::use(membre, "membre"), soci::use(para, "para"),
          soci::use(centre, "centre");
    }
    op.Valider();
    TResultatWeb resultat;
    resultat.charge["id"] = nouveau;
    return resultat;
  } catch (const std::exception& e) {
    EcrireFichierLog("ServeurWeb.AjouterParametreClient: " + MessageErreurSql(e));
    return {SQL};
  }
}

}  // namespace valdrix
