/*
 * Inserts the sale and payment rows of a direct sale, one row per call. Both functions take the
 * same author record, so client, employee, currency, centre and operation number agree across the
 * rows of one sale. They neither compute nor check amounts, and leave the commit to the caller.
 */
#include "webspace/web_direct_sale_data.hpp"

#include "db/sql_amounts.hpp"
#include "db/sql_dates.hpp"

#include <soci/soci.h>

namespace valdrix {

void InsererVenteDirecte(soci::session& sql, const TEnr_AuteurVente& a, const TEnr_LigneVenteDirecte& l) {
  // soci::use keeps references, so each bound value is a local that outlives the statement, with
  // integers widened to long long.
  long long cli = a.idClient, emp = a.idEmploye, ope = a.idOperation, tva = l.idTva, art = l.idArticle;
  // Amounts travel as whole ten-thousandths, which avoids floating point: 12.50 is bound as
  // 125000. ParametreMontant writes the SQL for each of these parameters, so an amount must not be
  // bound to a bare placeholder.
  long long pu = l.cPrixUnitaire.DixMilliemes(), ttc = l.cTTC.DixMilliemes(), ht = l.cHT.DixMilliemes(),
            taux = l.cTauxTva.DixMilliemes();
  int qte = l.iQuantite, centre = a.iCodeCentre;
  std::string devise = a.idDevise, libelle = l.sLibelle;
  // The row's own id is drawn from the sequence inside the statement; it is distinct from the
  // operation number, which arrives as :ope. The employee is bound twice, as operator and as
  // seller.
  sql << "INSERT INTO VENTE (VTE_ID, VTE_IDCLI, VTE_OPERATEUR_IDEMP, VTE_VENDEUR_IDEMP, VTE_IDDEVISE, VTE_IDTVA, "
         "VTE_IDART, VTE_QTE, VTE_PU, VTE_IDOPE, VTE_LIBELLE, VTE_MONTANT_TTC, VTE_MONTANT_HT, VTE_TAUX_TVA, "
         "VTE_INTERNET, VTE_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, :cli, :emp, :vendeur, :dev, :tva, "
         ":art, :qte, " +
             ParametreMontant("pu") + ", :ope, :lib, " + ParametreMontant("ttc") + ", " + ParametreMontant("ht") +
             ", " + ParametreMontant("taux") + ", -1, :ctr)",
      soci::use(cli, "cli"), soci::use(emp, "emp"), soci::use(emp, "vendeur"), soci::use(devise, "dev"),
      soci::use(tva, "tva"), soci::use(art, "art"), soci::use(qte, "qte"), soci::use(pu, "pu"), soci::use(ope, "ope"),
      soci::use(libelle, "lib"), soci::use(ttc, "ttc"), soci::use(ht, "ht"), soci::use(taux, "taux"),
      soci::use(centre, "ctr");
}

void InsererReglementDirect(soci::session& sql, const TEnr_AuteurVente& a, const TEnr_ReglementDirect& r) {
  long long cli = a.idClient, emp = a.idEmploye, ope = a.idOperation, mode = r.idMode,
            montant = r.cMontant.DixMilliemes();
  int centre = a.iCodeCentre;
  std::string devise = a.idDevise, libelle = r.sLibelle;
  // The date is converted to a std::tm, the type SOCI binds for dates.
  std::tm date = TmDepuisDate(r.dtPaiement);
  // Follows the sale insert in its id, its doubled employee and its operation number; a change to
  // those shared columns belongs in both.
  sql << "INSERT INTO REGLEMENT (REG_ID, REG_IDMOD, REG_IDCLI, REG_OPERATEUR_IDEMP, REG_VENDEUR_IDEMP, REG_IDDEVISE, "
         "REG_MONTANT, REG_IDOPE, REG_LIBELLE, REG_INTERNET, REG_DATE_PAIEMENT, REG_CREATION_IDCTR) VALUES "
         "(NEXT VALUE FOR IDGENERIQUE, :mode, :cli, :emp, :vendeur, :dev, " +
             ParametreMontant("montant") + ", :ope, :lib, -1, :date, :ctr)",
      soci::use(mode, "mode"), soci::use(cli, "cli"), soci::use(emp, "emp"), soci::use(emp, "vendeur"),
      soci::use(devise, "dev"), soci::use(montant, "montant"), soci::use(ope, "ope"), soci::use(libelle, "lib"),
      soci::use(date, "date"), soci::use(centre, "ctr");
}

}  // namespace valdrix
