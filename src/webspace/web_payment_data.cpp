/*
 * Holds the SQL of online payment, from pricing a tariff to recording the accepted card. A basket
 * is inserted with its reference and no card payment, read back by that reference, and marked once
 * with the card payment that settles it. The null state of VPAI_REGLEMENT is what tells a waiting
 * basket from a recorded one. Other functions find out which table holds the payer, move a web
 * prospect to the members and read the member's name. Nothing commits here, so the caller decides
 * which of these steps succeed or fail together.
 */
#include "webspace/web_payment_data.hpp"

#include "db/row_reader.hpp"
#include "db/sql_amounts.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {

// An unknown tariff and a free one both give 0, so a caller has to check that the tariff exists
// beforehand.
Montant TarifArticle_Montant(soci::session& sql, std::int64_t idTarif) {
  const long long id = idTarif;
  soci::row r;
  sql << "SELECT FIRST 1 ATA_PRIX FROM ARTICLE_TARIF WHERE ATA_ID = :id", soci::use(id, "id"), soci::into(r);
  return sql.got_data() ? MontantColonne(r, "ATA_PRIX") : Montant{};
}

std::int64_t TarifArticle_IDTVA(soci::session& sql, std::int64_t idTarif) {
  const long long id = idTarif;
  soci::row r;
  sql << "SELECT FIRST 1 ATA_IDTVA FROM ARTICLE_TARIF WHERE ATA_ID = :id", soci::use(id, "id"), soci::into(r);
  return sql.got_data() ? EntierColonne(r, "ATA_IDTVA", -1) : -1;
}

Montant TarifArticle_MontantInitial(soci::session& sql, std::int64_t idTarif) {
  const long long id = idTarif;
  soci::row r;
  // The count is needed because SUM over no rows is null and could not be told from a real sum of
  // 0. Two instalments of 20 and 10 without delay give 30; with none, the full price is used.
  sql << "SELECT SUM(APRL_MONTANT) AS MONTANT, COUNT(*) AS NOMBRE FROM ARTICLE_PRELEVEMENT "
         "WHERE (APRL_IDATA = :id) AND (APRL_DIRECT = -1) AND (APRL_DECALAGE_NOMBRE = 0)",
      soci::use(id, "id"), soci::into(r);
  if (sql.got_data() && EntierColonne(r, "NOMBRE") > 0) return MontantColonne(r, "MONTANT");
  return TarifArticle_Montant(sql, idTarif);
}

void EnregistrerPaiementEnAttente(soci::session& sql, const TEnr_PaiementEnAttente& p) {
  // The amount is bound as a whole number of ten-thousandths, so 25.50 travels as 255000 without
  // floating-point rounding. ParametreMontant writes the matching SQL expression, and its name has
  // to be the one given to soci::use.
  long long reference = p.Reference, client = p.idClient, mode = p.idMode, total = p.cTotal.DixMilliemes();
  int centre = p.iCodeCentre;
  std::string lignes = p.sLignes;
  std::tm creation = TmDepuisDate(p.dtCreation);
  sql << "INSERT INTO VALDRIX_PAIEMENT (VPAI_REFERENCE, VPAI_IDCLI, VPAI_IDCTR, VPAI_IDMOD, VPAI_LIGNES, "
         "VPAI_TOTAL, VPAI_CREATION) VALUES (:ref, :cli, :ctr, :mode, :lignes, " +
             ParametreMontant("total") + ", :creation)",
      soci::use(reference, "ref"), soci::use(client, "cli"), soci::use(centre, "ctr"), soci::use(mode, "mode"),
      soci::use(lignes, "lignes"), soci::use(total, "total"), soci::use(creation, "creation");
}

// The comparison is strict, so a basket created exactly at the limit stays.
// MarquerPaiementEnregistre accepts that same instant with its own limit.
void PurgerPaiementsEnAttente(soci::session& sql, DateHeure limite) {
  std::tm avant = TmDepuisDate(limite);
  sql << "DELETE FROM VALDRIX_PAIEMENT WHERE VPAI_CREATION < :avant", soci::use(avant, "avant");
}

std::optional<TEnr_PaiementEnAttente> LirePaiementEnAttente(soci::session& sql, std::int64_t reference) {
  const long long ref = reference;
  soci::row r;
  sql << "SELECT VPAI_REFERENCE, VPAI_IDCLI, VPAI_IDCTR, VPAI_IDMOD, VPAI_LIGNES, VPAI_TOTAL, VPAI_CREATION, "
         "VPAI_REGLEMENT FROM VALDRIX_PAIEMENT WHERE VPAI_REFERENCE = :ref",
      soci::use(ref, "ref"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  TEnr_PaiementEnAttente p;
  p.Reference = EntierColonne(r, "VPAI_REFERENCE");
  p.idClient = EntierColonne(r, "VPAI_IDCLI");
  p.iCodeCentre = Entier32Colonne(r, "VPAI_IDCTR");
  p.idMode = EntierColonne(r, "VPAI_IDMOD");
  p.sLignes = TexteColonne(r, "VPAI_LIGNES");
  p.cTotal = MontantColonne(r, "VPAI_TOTAL");
  p.dtCreation = DateColonne(r, "VPAI_CREATION");
  // The optional stays empty for a null column, since a default number would make a waiting basket
  // look recorded.
  if (r.get_indicator("VPAI_REGLEMENT") != soci::i_null) p.idReglement = EntierColonne(r, "VPAI_REGLEMENT");
  return p;
}

bool MarquerPaiementEnregistre(soci::session& sql, std::int64_t reference, std::int64_t idReglement,
                               DateHeure limite) {
  long long ref = reference, reglement = idReglement;
  std::tm depuis = TmDepuisDate(limite);
  // Checking and marking are one statement, which leaves no gap between a read and a write for
  // another notification to slip into. If the same reference is notified twice, the second update
  // finds VPAI_REGLEMENT filled, changes no row and returns false.
  soci::statement st = (sql.prepare << "UPDATE VALDRIX_PAIEMENT SET VPAI_REGLEMENT = :reglement "
                                       "WHERE (VPAI_REFERENCE = :ref) AND (VPAI_REGLEMENT IS NULL) "
                                       "AND (VPAI_CREATION >= :depuis)",
                        soci::use(reglement, "reglement"), soci::use(ref, "ref"), soci::use(depuis, "depuis"));
  // The true makes SOCI run the statement with its bound values; the affected row count has a
  // meaning only after that.
  st.execute(true);
  return st.get_affected_rows() == 1;
}

// The card number and expiry are stored as fixed masks because the structure carries neither. The
// transaction date is the database's clock at the insert, not a time given by the gateway.
void InsererReglementCarte(soci::session& sql, const TEnr_ReglementCarte& c) {
  long long id = c.idReglement, client = c.idClient, montant = c.cMontant.DixMilliemes();
  int erreur = c.iCodeErreur, centre = c.iCodeCentre;
  std::string reponse = c.sReponse, autorisation = c.sAutorisation, transaction = c.sTransaction;
  sql << "INSERT INTO REGLEMENT_CARTE_BANCAIRE (RCBA_ID, RCBA_IDCLI, RCBA_MONTANT, RCBA_NUMERO_CARTE, "
         "RCBA_EXPIRATION, RCBA_VALIDE, RCBA_PAYBOX_REPONSE, RCBA_LIBELLE, RCBA_DATE_TRANSACTION, "
         "RCBA_NUMERO_AUTORISATION, RCBA_NUMERO_TRANSACTION, RCBA_CODE_ERREUR, RCBA_CREATION_IDCTR) "
         "VALUES (:id, :cli, " +
             ParametreMontant("montant") +
             ", 'xxxx', 'xxxx', -1, :reponse, 'Achat par Internet', CURRENT_TIMESTAMP, :autorisation, "
             ":transaction, :erreur, :ctr)",
      soci::use(id, "id"), soci::use(client, "cli"), soci::use(montant, "montant"), soci::use(reponse, "reponse"),
      soci::use(autorisation, "autorisation"), soci::use(transaction, "transaction"), soci::use(erreur, "erreur"),
      soci::use(centre, "ctr");
}

// CLIENTS is asked first, so somebody present in both tables counts as a member. Each got_data
// speaks of the statement just run, which is why the first answer is tested before the second
// query.
FichePersonne TrouverFichePersonne(soci::session& sql, std::int64_t idClient) {
  const long long id = idClient;
  int trouve = 0;
  sql << "SELECT FIRST 1 1 FROM CLIENTS WHERE CLI_ID = :id", soci::use(id, "id"), soci::into(trouve);
  if (sql.got_data()) return FichePersonne::Membre;
  sql << "SELECT FIRST 1 1 FROM INTERNET_CLIENTS WHERE ICLI_ID = :id", soci::use(id, "id"), soci::into(trouve);
  return sql.got_data() ? FichePersonne::Internet : FichePersonne::Inconnue;
}

// A database procedure does the move on the caller's transaction, so it is undone with the rest if
// the caller rolls back.
void TransfererClientInternet(soci::session& sql, std::int64_t idClient, std::int32_t codeCentre) {
  long long id = idClient;
  int centre = codeCentre;
  sql << "EXECUTE PROCEDURE INTERNET_TRANSFERT_CLIENT(:id, :ctr, 0)", soci::use(id, "id"), soci::use(centre, "ctr");
}

// Only CLIENTS is searched: a person still only among the web prospects gives nullopt until the
// transfer has been made.
std::optional<TEnr_NomClient> LireNomClient(soci::session& sql, std::int64_t idClient) {
  const long long id = idClient;
  soci::row r;
  sql << "SELECT CLI_NOM, CLI_PRENOM FROM CLIENTS WHERE CLI_ID = :id", soci::use(id, "id"), soci::into(r);
  if (!sql.got_data()) return std::nullopt;
  return TEnr_NomClient{TexteColonne(r, "CLI_NOM"), TexteColonne(r, "CLI_PRENOM")};
}

}  // namespace valdrix
