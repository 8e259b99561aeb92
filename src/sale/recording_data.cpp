/*
 * Writes the rows of a sale through SOCI: sale lines, stock movements, activities with their
 * configuration, instalments, deferred amounts, insurance and payments; it also looks up the
 * insurance article and assigns gifts. Nothing here begins or commits a transaction, so grouping
 * these writes is up to the caller, and database errors pass through to it. Amounts travel as
 * whole ten-thousandths, while dates and some texts carry an indicator that turns an empty value
 * into NULL. Sales, activities and payments receive their identifiers from the caller; the other
 * inserts draw theirs from the database's sequence.
 */
#include "sale/recording_data.hpp"

#include "db/row_reader.hpp"
#include "db/sql_amounts.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {
namespace {

// Gives the SQL text that stands for an amount parameter. The value bound under the same name must
// be in ten-thousandths, so 12.34 is bound as 123400.
std::string Montant4(const char* parametre) { return ParametreMontant(parametre); }

// A date bound with its NULL indicator: the empty date is NULL.
struct DateSql {
  // `tm` and `ind` are bound by reference, so the object has to be a named local that lives until
  // the statement has run. For an empty date the indicator decides and the content of `tm` is
  // ignored.
  explicit DateSql(DateHeure date)
      : tm(TmDepuisDate(date)), ind(date.EstVide() ? soci::i_null : soci::i_ok) {}
  std::tm tm;
  soci::indicator ind;
};

struct TexteSql {
  // The indicator reads the member, not the parameter that was just moved from. This relies on
  // `texte` being declared before `ind`, because members are initialised in the order of their
  // declaration.
  explicit TexteSql(std::string t) : texte(std::move(t)), ind(texte.empty() ? soci::i_null : soci::i_ok) {}
  std::string texte;
  soci::indicator ind;
};

// Flags are stored as -1 for true, the value that the query on `ATA_DEFAUT` below also compares
// with. Writing 1 would make such a comparison miss the row.
constexpr short VRAI = -1;
constexpr short FAUX = 0;

}  // namespace

// Records one sale line under the identifier already chosen in `v.idVTE`. The fields are copied
// into locals first because SOCI binds references to variables of its own exchange types, and
// those must stay alive until the statement runs at the end of the full expression. The other
// inserts follow the same pattern.
void InsererVente(soci::session& sql, const TEnr_LigneVENTE& v) {
  long long id = v.idVTE, cli = v.idCLI, emp = v.idEmploye, tva = v.idTVA, art = v.idART,
            ope = v.idOPE, act = v.idACT, sta = v.idStation, ata = v.idATA;
  long long pu = v.cPrixUnitaire.DixMilliemes(), remise = v.cRemise.DixMilliemes(),
            ttc = v.cTTC.DixMilliemes(), ht = v.cHT.DixMilliemes(), taux = v.cTauxTVA.DixMilliemes();
  // The 0 is only a filler: when the sale has no link, the indicator makes the column NULL and the
  // number is never stored.
  long long lien = v.idVenteLien.value_or(0);
  soci::indicator indLien = v.idVenteLien ? soci::i_ok : soci::i_null;
  int qte = v.iQuantite, centre = v.iCodeCentre;
  short internet = v.bInternet ? VRAI : FAUX;
  DateSql date(v.dtDate);
  // These two are bound without an indicator, so an empty string is sent as an empty string and
  // not as NULL.
  std::string devise = v.idDEV, libelle = v.sLibelle;
  // Values are matched to placeholders by name, so each name given to `Montant4` must reappear in
  // a `soci::use`. The employee is bound twice, under `emp` and `vendeur`, which records the same
  // person as operator and as seller.
  sql << "INSERT INTO VENTE (VTE_ID, VTE_IDCLI, VTE_OPERATEUR_IDEMP, VTE_VENDEUR_IDEMP, "
         "VTE_IDDEVISE, VTE_IDTVA, VTE_DATE, VTE_QTE, VTE_PU, VTE_REMISE, VTE_IDART, VTE_IDOPE, "
         "VTE_IDACT, VTE_LIBELLE, VTE_MONTANT_TTC, VTE_MONTANT_HT, VTE_TAUX_TVA, VTE_CAISSE_IDSTA, "
         "VTE_IDATA, VTE_INTERNET, VTE_IDVTE_LIEN, VTE_CREATION_IDCTR) VALUES (:id, :cli, :emp, "
         ":vendeur, :dev, :tva, :dat, :qte, " +
             Montant4("pu") + ", " + Montant4("remise") + ", :art, :ope, :act, :lib, " +
             Montant4("ttc") + ", " + Montant4("ht") + ", " + Montant4("taux") +
             ", :sta, :ata, :internet, :lien, :ctr)",
      soci::use(id, "id"), soci::use(cli, "cli"), soci::use(emp, "emp"), soci::use(emp, "vendeur"),
      soci::use(devise, "dev"), soci::use(tva, "tva"), soci::use(date.tm, date.ind, "dat"),
      soci::use(qte, "qte"), soci::use(pu, "pu"), soci::use(remise, "remise"),
      soci::use(art, "art"), soci::use(ope, "ope"), soci::use(act, "act"),
      soci::use(libelle, "lib"), soci::use(ttc, "ttc"), soci::use(ht, "ht"),
      soci::use(taux, "taux"), soci::use(sta, "sta"), soci::use(ata, "ata"),
      soci::use(internet, "internet"), soci::use(lien, indLien, "lien"), soci::use(centre, "ctr");
}

// Adds one stock movement tied to the sale line `idVTE`. The quantity goes into `STO_OUT` with the
// sign it was given, and no stock total is updated here.
void InsererStock(soci::session& sql, std::int64_t idART, DateHeure dtDate,
                  const std::string& sOperation, std::int32_t iQuantite, std::int64_t idVTE,
                  std::int32_t iCodeCentre) {
  long long art = idART, vte = idVTE;
  int qte = iQuantite, centre = iCodeCentre;
  DateSql date(dtDate);
  std::string operation = sOperation;
  sql << "INSERT INTO ARTICLE_STOCK (STO_ID, STO_IDART, STO_DATE, STO_OPERATION, STO_OUT, "
         "STO_IDVENTE, STO_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :art, :dat, :ope, "
         ":qte, :vte, :ctr)",
      soci::use(art, "art"), soci::use(date.tm, date.ind, "dat"), soci::use(operation, "ope"),
      soci::use(qte, "qte"), soci::use(vte, "vte"), soci::use(centre, "ctr");
}

// Records an activity under the caller's `idACT`, the same identifier that the configuration copy,
// the instalments, the deferred amounts and the insurance take to refer to it. An empty date or
// contract number becomes NULL, whereas the linked identifiers have no indicator, so a 0 is stored
// as 0.
void InsererActivite(soci::session& sql, const TEnr_LigneACTIVITE& a) {
  long long id = a.idACT, cli = a.idCLI, art = a.idART, ata = a.idATA, cpn = a.idCPN,
            ope = a.idOPE, transformation = a.idTransformation;
  short renouvellement = a.bRenouvellement ? VRAI : FAUX, internet = a.bInternet ? VRAI : FAUX;
  int centre = a.iCodeCentre;
  DateSql debut(a.dtDebut), fin(a.dtFin), validation(a.dtValidation);
  TexteSql numero(a.sNumeroContrat);
  sql << "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_IDCLI, ACT_IDART, ACT_DEBUT, ACT_FIN, "
         "ACT_RENOUVELLEMENT, ACT_IDATA, ACT_IDCPN, ACT_IDOPE, ACT_TRANSFORMATION_IDACT, "
         "ACT_INTERNET, ACT_VALIDATION, ACT_CREATION_IDCTR, ACT_NUMCONTRAT) VALUES (:id, :cli, "
         ":art, :debut, :fin, :renouvellement, :ata, :cpn, :ope, :transformation, :internet, "
         ":validation, :ctr, :numero)",
      soci::use(id, "id"), soci::use(cli, "cli"), soci::use(art, "art"),
      soci::use(debut.tm, debut.ind, "debut"), soci::use(fin.tm, fin.ind, "fin"),
      soci::use(renouvellement, "renouvellement"), soci::use(ata, "ata"), soci::use(cpn, "cpn"),
      soci::use(ope, "ope"), soci::use(transformation, "transformation"),
      soci::use(internet, "internet"), soci::use(validation.tm, validation.ind, "validation"),
      soci::use(centre, "ctr"), soci::use(numero.texte, numero.ind, "numero");
}

// Copies the article's configuration rows to the activity in one statement, each under a new
// identifier. The activity thus keeps the terms as they stood at this moment, whatever later
// happens to the article's own rows. An article with three rows gives three copies; one without
// configuration gives none, and that is not an error.
void CopierConfiguration(soci::session& sql, std::int64_t idACT, std::int64_t idART,
                         std::int32_t iCodeCentre) {
  long long act = idACT, art = idART;
  int centre = iCodeCentre;
  // The two column lists correspond by position, so a column added to one needs its counterpart at
  // the same place in the other. The casts are needed because a parameter standing alone in a
  // select list has no column from which the database could infer its type.
  sql << "INSERT INTO CLIENTS_ACTIVITE_CONFIGURATION (ACTC_ID, ACTC_IDACT, ACTC_IDACFG, "
         "ACTC_ORDRE, ACTC_VALIDITE_DEBUT, ACTC_VALIDITE_FIN, ACTC_VALIDITE_UNITE, "
         "ACTC_VALIDITE_ILLIMITE, ACTC_PASSAGE_ILLIMITE, ACTC_PASSAGE_NOMBRE, ACTC_PASSAGE_UNITE, "
         "ACTC_RESTRICTION_ILLIMITE, ACTC_RESTRICTION_FOIS_NOMBRE, ACTC_RESTRICTION_FOIS_UNITE, "
         "ACTC_RESTRICTION_SUR_NOMBRE, ACTC_RESTRICTION_SUR_UNITE, ACTC_POINT, ACTC_IDCAP, "
         "ACTC_MONTANT, ACTC_IDDEV, ACTC_IDTVA, ACTC_MENSUEL, ACTC_CREATION_IDCTR) "
         "SELECT NEXT VALUE FOR IDGENERIQUE, CAST(:act AS BIGINT), ACFG_ID, ACFG_ORDRE, "
         "ACFG_VALIDITE_DEBUT, ACFG_VALIDITE_FIN, ACFG_VALIDITE_UNITE, ACFG_VALIDITE_ILLIMITE, "
         "ACFG_PASSAGE_ILLIMITE, ACFG_PASSAGE_NOMBRE, ACFG_PASSAGE_UNITE, "
         "ACFG_RESTRICTION_ILLIMITE, ACFG_RESTRICTION_FOIS_NOMBRE, ACFG_RESTRICTION_FOIS_UNITE, "
         "ACFG_RESTRICTION_SUR_NOMBRE, ACFG_RESTRICTION_SUR_UNITE, ACFG_POINT, ACFG_IDCAP, "
         "ACFG_MONTANT, ACFG_IDDEV, ACFG_IDTVA, ACFG_MENSUEL, CAST(:ctr AS INTEGER) "
         "FROM ARTICLE_CONFIGURATION WHERE ACFG_IDART = :art",
      soci::use(act, "act"), soci::use(centre, "ctr"), soci::use(art, "art");
}

// Adds one instalment of an activity. Its identifier is drawn inside the statement and is not
// handed back to the caller.
void InsererEcheancier(soci::session& sql, const TEnr_LigneECHEANCIER& e) {
  long long cli = e.idCLI, tva = e.idTVA, mod = e.idMOD, cap = e.idCAP, art = e.idART,
            act = e.idACT, montant = e.cMontant.DixMilliemes();
  // The period is the same for every instalment written here: an interval of 1 with unit code 6.
  // Only the dates, amount and points come from the caller.
  int point = e.iPoint, centre = e.iCodeCentre, intervalle = 1, unite = 6;
  // One variable serves both the `vente` and the `reglement` flags, so the two are set together.
  short oui = VRAI;
  DateSql prochaine(e.dtProchaine), derniere(e.dtDerniere);
  std::string devise = e.idDEV, libelle = e.sLibelle;
  sql << "INSERT INTO ECHEANCIER (ECHE_ID, ECHE_IDCLI, ECHE_IDTVA, ECHE_IDMOD, ECHE_IDCAP, "
         "ECHE_IDDEV, ECHE_IDART, ECHE_IDACT, ECHE_PROCHAINE, ECHE_DERNIERE, ECHE_MONTANT, "
         "ECHE_POINT, ECHE_LIBELLE, ECHE_PERIODE_INTERVALLE, ECHE_PERIODE_UNITE, ECHE_VENTE, "
         "ECHE_REGLEMENT, ECHE_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :cli, :tva, "
         ":mod, :cap, :dev, :art, :act, :prochaine, :derniere, " +
             Montant4("montant") +
             ", :point, :lib, :intervalle, :unite, :vente, :reglement, :ctr)",
      soci::use(cli, "cli"), soci::use(tva, "tva"), soci::use(mod, "mod"), soci::use(cap, "cap"),
      soci::use(devise, "dev"), soci::use(art, "art"), soci::use(act, "act"),
      soci::use(prochaine.tm, prochaine.ind, "prochaine"),
      soci::use(derniere.tm, derniere.ind, "derniere"), soci::use(montant, "montant"),
      soci::use(point, "point"), soci::use(libelle, "lib"), soci::use(intervalle, "intervalle"),
      soci::use(unite, "unite"), soci::use(oui, "vente"), soci::use(oui, "reglement"),
      soci::use(centre, "ctr");
}

// Stores the deferred amounts of an activity for one period, with and without tax: the total, the
// amount by day and the rounding part. All of them are taken as computed by the caller; nothing
// checks here that the days and the rounding add up to the total.
void InsererPCA(soci::session& sql, const TEnr_LignePCA& p) {
  long long act = p.idACT, tva = p.idTVA, ttc = p.cTTC.DixMilliemes(), ht = p.cHT.DixMilliemes(),
            ttcJour = p.cTTCJour.DixMilliemes(), ttcArrondi = p.cTTCArrondi.DixMilliemes(),
            htJour = p.cHTJour.DixMilliemes(), htArrondi = p.cHTArrondi.DixMilliemes();
  int centre = p.iCodeCentre;
  DateSql debut(p.dtDebut), fin(p.dtFin);
  std::string devise = p.idDEV;
  // The parameter names are shorter than the variables, `ttcj` for `ttcJour` for instance, and it
  // is the name in the SQL that the binding must match.
  sql << "INSERT INTO PCA (PCA_ID, PCA_IDACT, PCA_IDTVA, PCA_IDDEV, PCA_DEBUT, PCA_FIN, "
         "PCA_MONTANT_TTC, PCA_MONTANT_HT, PCA_TTC_JOUR, PCA_TTC_ARRONDI, PCA_HT_JOUR, "
         "PCA_HT_ARRONDI, PCA_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :act, :tva, "
         ":dev, :debut, :fin, " +
             Montant4("ttc") + ", " + Montant4("ht") + ", " + Montant4("ttcj") + ", " +
             Montant4("ttca") + ", " + Montant4("htj") + ", " + Montant4("hta") + ", :ctr)",
      soci::use(act, "act"), soci::use(tva, "tva"), soci::use(devise, "dev"),
      soci::use(debut.tm, debut.ind, "debut"), soci::use(fin.tm, fin.ind, "fin"),
      soci::use(ttc, "ttc"), soci::use(ht, "ht"), soci::use(ttcJour, "ttcj"),
      soci::use(ttcArrondi, "ttca"), soci::use(htJour, "htj"), soci::use(htArrondi, "hta"),
      soci::use(centre, "ctr");
}

void InsererPCAMensuel(soci::session& sql, const TEnr_LignePCAMensuel& p) {
  long long act = p.idACT, tva = p.idTVA, ttc = p.cTTC.DixMilliemes(), ht = p.cHT.DixMilliemes();
  // The year is derived from the date and not passed separately, so the two columns agree: a date
  // in March 2024 is stored with 2024.
  int centre = p.iCodeCentre, annee = p.dtDate.Decomposer().annee;
  DateSql date(p.dtDate);
  std::string devise = p.idDEV;
  sql << "INSERT INTO PCA_MENSUEL (PCAM_ID, PCAM_IDACT, PCAM_IDTVA, PCAM_IDDEV, PCAM_DATE, "
         "PCAM_ANNEE, PCAM_MONTANT, PCAM_MONTANT_HT, PCAM_CREATION_IDCTR) VALUES (NEXT VALUE FOR "
         "IDGENERIQUE, :act, :tva, :dev, :dat, :annee, " +
             Montant4("ttc") + ", " + Montant4("ht") + ", :ctr)",
      soci::use(act, "act"), soci::use(tva, "tva"), soci::use(devise, "dev"),
      soci::use(date.tm, date.ind, "dat"), soci::use(annee, "annee"), soci::use(ttc, "ttc"),
      soci::use(ht, "ht"), soci::use(centre, "ctr");
}

// Ties an insurance amount to an activity at a given date. The currency is sent as it is, while an
// empty date becomes NULL.
void InsererAssurance(soci::session& sql, std::int64_t idACT, const std::string& idDEV,
                      DateHeure dtDate, Montant cMontant, std::int32_t iCodeCentre) {
  long long act = idACT, montant = cMontant.DixMilliemes();
  int centre = iCodeCentre;
  DateSql date(dtDate);
  std::string devise = idDEV;
  sql << "INSERT INTO CLIENTS_ACTIVITE_ASSURANCE (ASS_ID, ASS_IDACT, ASS_IDDEV, ASS_DATE, "
         "ASS_MONTANT, ASS_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :act, :dev, :dat, " +
             Montant4("montant") + ", :ctr)",
      soci::use(act, "act"), soci::use(devise, "dev"), soci::use(date.tm, date.ind, "dat"),
      soci::use(montant, "montant"), soci::use(centre, "ctr");
}

// Finds the article of category 128 with the lowest identifier among those that have a default
// tariff. The inner join drops the others: if article 12 has no default tariff and article 40 has
// one, 40 is returned. The tax, currency and tariff identifiers come from that same tariff row.
std::optional<TEnr_ArticleAssurance> LireArticleAssurance(soci::session& sql) {
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT FIRST 1 ART_ID, ART_NOM, ATA_IDTVA, ATA_IDDEV, ATA_ID FROM ARTICLE "
                      "INNER JOIN ARTICLE_TARIF ON (ATA_IDART = ART_ID) AND (ATA_DEFAUT = -1) "
                      "WHERE ART_CATEGORIE = 128 ORDER BY ART_ID");
  // The loop leaves with the first row, so its end is reached only when the query found nothing.
  for (const soci::row& r : lignes) {
    return TEnr_ArticleAssurance{EntierColonne(r, "ART_ID"), TexteColonne(r, "ART_NOM"),
                                 EntierColonne(r, "ATA_IDTVA"), TexteColonne(r, "ATA_IDDEV"),
                                 EntierColonne(r, "ATA_ID")};
  }
  return std::nullopt;
}

// Records one payment under the caller's `idREG`. It keeps two dates, that of the entry and that
// of the payment, each NULL when empty; an empty label is NULL too, unlike that of a sale line. As
// for sales, the employee fills both the operator and the seller columns.
void InsererReglement(soci::session& sql, const TEnr_LigneREGLEMENT& r) {
  long long id = r.idREG, mod = r.idMOD, cli = r.idCLI, emp = r.idEmploye, ope = r.idOPE,
            act = r.idACT, sta = r.idStation, montant = r.cMontant.DixMilliemes();
  int type = r.iType, centre = r.iCodeCentre;
  short internet = r.bInternet ? VRAI : FAUX;
  DateSql date(r.dtDate), paiement(r.dtPaiement);
  TexteSql libelle(r.sLibelle);
  std::string devise = r.idDEV;
  sql << "INSERT INTO REGLEMENT (REG_ID, REG_IDMOD, REG_IDCLI, REG_OPERATEUR_IDEMP, "
         "REG_VENDEUR_IDEMP, REG_IDDEVISE, REG_DATE, REG_MONTANT, REG_IDOPE, REG_IDACT, "
         "REG_LIBELLE, REG_TYPE, REG_DATE_PAIEMENT, REG_INTERNET, REG_CAISSE_IDSTA, "
         "REG_CREATION_IDCTR) VALUES (:id, :mod, :cli, :emp, :vendeur, :dev, :dat, " +
             Montant4("montant") +
             ", :ope, :act, :lib, :type, :paiement, :internet, :sta, :ctr)",
      soci::use(id, "id"), soci::use(mod, "mod"), soci::use(cli, "cli"), soci::use(emp, "emp"),
      soci::use(emp, "vendeur"), soci::use(devise, "dev"), soci::use(date.tm, date.ind, "dat"),
      soci::use(montant, "montant"), soci::use(ope, "ope"), soci::use(act, "act"),
      soci::use(libelle.texte, libelle.ind, "lib"), soci::use(type, "type"),
      soci::use(paiement.tm, paiement.ind, "paiement"), soci::use(internet, "internet"),
      soci::use(sta, "sta"), soci::use(centre, "ctr");
}

// Assigns the gift to the customer, dated by the database's own calendar day, and returns its real
// value minus its face value. A gift with a face value of 50 and a real value of 45 gives -50000
// ten-thousandths, hence -5. For an unknown identifier the update changes no row and raises no
// error.
Montant AffecterCadeau(soci::session& sql, std::int64_t idCadeau, std::int64_t idCLI) {
  long long cadeau = idCadeau, cli = idCLI;
  sql << "UPDATE CADEAU SET CADE_AFFECTATION_IDCLI = :cli, CADE_AFFECTATION_DATE = CURRENT_DATE "
         "WHERE CADE_ID = :id",
      soci::use(cli, "cli"), soci::use(cadeau, "id");
  long long difference = 0;
  // The indicator is required because the difference is NULL as soon as one of the two values is,
  // and SOCI throws when it fetches a NULL without one.
  soci::indicator ind = soci::i_null;
  sql << "SELECT CAST((CADE_VALEUR_REELLE - CADE_VALEUR_FACIALE) * 10000 AS BIGINT) FROM CADEAU "
         "WHERE CADE_ID = :id",
      soci::use(cadeau, "id"), soci::into(difference, ind);
  // Zero therefore has several meanings: equal values, a missing value or an unknown gift. A
  // caller that must tell them apart cannot do so from this result.
  return sql.got_data() && ind == soci::i_ok ? Montant::DepuisDixMilliemes(difference) : Montant{};
}

}  // namespace valdrix
