/*
 * Reads from the database the records behind invoices, diet cures and exercise sheets. The public
 * functions send a SELECT keyed by an id and have each row copied into a record, often by one of
 * the readers at the top. LireLignes does the querying, except for the certified invoice lines,
 * which need a second key. Columns are looked up by name, so a SELECT and its reader form a pair:
 * a column that is read must be selected, whereas its position is free. The functions keep no
 * state between calls and share only the session passed in.
 */
#include "reports/report_queries_data.hpp"

#include "db/row_reader.hpp"
#include "db/row_sets.hpp"

#include <soci/soci.h>

#include <map>
#include <utility>

namespace valdrix {
namespace {

// Pairs with the SELECT of LireLignesFacture. The FAC_ columns describe the invoice itself and
// come with every sale line, next to the VTE_ columns of that line.
TEnr_LigneFacture LireLigneFacture(const soci::row& r) {
  TEnr_LigneFacture l;
  l.sNumero = TexteColonne(r, "FAC_NUMERO");
  l.dtFacture = DateColonne(r, "FAC_DATE");
  l.sNom = TexteColonne(r, "FAC_NOM");
  l.sAdresse1 = TexteColonne(r, "FAC_ADRESSE1");
  l.sAdresse2 = TexteColonne(r, "FAC_ADRESSE2");
  l.sAdresse3 = TexteColonne(r, "FAC_ADRESSE3");
  l.sAdresse4 = TexteColonne(r, "FAC_ADRESSE4");
  l.sVille = TexteColonne(r, "FAC_VILLE");
  l.sNumIden = TexteColonne(r, "FAC_NUM_IDEN");
  l.dtVente = DateColonne(r, "VTE_DATE");
  l.sLibelle = TexteColonne(r, "VTE_LIBELLE");
  l.mPu = MontantColonne(r, "VTE_PU");
  l.mRemise = MontantColonne(r, "VTE_REMISE");
  l.iQuantite = Entier32Colonne(r, "VTE_QUANTITE");
  l.mMontantHT = MontantColonne(r, "VTE_MONTANT_HT");
  l.mMontantTTC = MontantColonne(r, "VTE_MONTANT_TTC");
  l.sDevise = TexteColonne(r, "VTE_IDDEVISE");
  // A rate that comes back empty counts as 1.0, the neutral factor, while a stored rate is kept as
  // it is: 0.85 stays 0.85, and 0 stays 0 because only absence triggers the default.
  l.dTauxDevise = ReelNullable(r, "DEV_TAUX").value_or(1.0);
  l.idClient = EntierColonne(r, "FAC_IDCLI");
  l.sLettreTva = TexteColonne(r, "TVA_LETTRE");
  l.idLien = EntierColonne(r, "VTE_IDVTE_LIEN");
  return l;
}

// The payments of either invoice; only the certified one names their currency.
TEnr_ReglementFacture LireReglement(const soci::row& r, bool avecDevise) {
  TEnr_ReglementFacture g;
  g.sBanque = TexteColonne(r, "REG_BANQUE");
  g.sNumCheque = TexteColonne(r, "REG_NUMCHEQUE");
  g.mMontant = MontantColonne(r, "REG_MONTANT");
  g.dtReglement = DateColonne(r, "REG_DATE");
  g.sMode = TexteColonne(r, "MOD_LIBELLE");
  // DEV_ID is in the SELECT of LireReglementsFactureCertifiee only. The ordinary invoice passes
  // false, so the column is not asked of a row that lacks it and sDevise keeps its default value.
  if (avecDevise) g.sDevise = TexteColonne(r, "DEV_ID");
  return g;
}

// Flattens one wide row into the header. The row mixes several subjects, largely told apart by
// prefix: FAC_ for the invoice, TICK_ for the ticket and the company, TTOT_ for the totals and
// DUPLICATA_ for the duplicate. A column added here must also be added to the SELECT of
// LireEnteteFactureCertifiee.
TEnr_EnteteFactureCertifiee LireEnteteCertifiee(const soci::row& r) {
  TEnr_EnteteFactureCertifiee e;
  e.sNumero = TexteColonne(r, "FAC_NUMERO");
  e.dtFacture = DateColonne(r, "FAC_DATE");
  e.idClient = EntierColonne(r, "FAC_IDCLI");
  e.sNom = TexteColonne(r, "FAC_NOM");
  e.sAdresse1 = TexteColonne(r, "FAC_ADRESSE1");
  e.sAdresse2 = TexteColonne(r, "FAC_ADRESSE2");
  e.sAdresse3 = TexteColonne(r, "FAC_ADRESSE3");
  e.sAdresse4 = TexteColonne(r, "FAC_ADRESSE4");
  e.sVille = TexteColonne(r, "FAC_VILLE");
  e.sNumIden = TexteColonne(r, "FAC_NUM_IDEN");
  e.sNumeroTva = TexteColonne(r, "FAC_NUMERO_TVA");
  // FAC_SIRET goes with the invoice's name and address, TICK_SIRET further down with the
  // company's. Both are selected and both are read as text, so swapping them would compile and run
  // while filling in the wrong party's number.
  e.sSiret = TexteColonne(r, "FAC_SIRET");
  e.sNaf = TexteColonne(r, "FAC_NAF");
  e.sCommentaire = TexteColonne(r, "FAC_COMMENTAIRE");
  e.iNombreImpression = Entier32Colonne(r, "FAC_NOMBRE_IMPRESSION");
  e.sTicket = TexteColonne(r, "TICK_NUMERO");
  e.dtTicket = DateColonne(r, "TICK_DATE");
  e.idOperation = EntierColonne(r, "TICK_OPERATION");
  e.sVersion = TexteColonne(r, "TICK_VERSION");
  e.idStation = EntierColonne(r, "TICK_IDSTA");
  e.sStation = TexteColonne(r, "STA_NOM");
  e.idOperateur = EntierColonne(r, "TICK_OPERATEUR_IDEMP");
  e.sOperateur = TexteColonne(r, "TICK_OPERATEUR_NOM");
  e.idVendeur = EntierColonne(r, "TICK_VENDEUR_IDEMP");
  e.sVendeur = TexteColonne(r, "TICK_VENDEUR_NOM");
  e.iNombreClient = Entier32Colonne(r, "TICK_NOMBRE_CLIENT");
  e.sSociete = TexteColonne(r, "TICK_SOCIETE");
  e.sSocieteAdresse1 = TexteColonne(r, "TICK_ADRESSE1");
  e.sSocieteAdresse2 = TexteColonne(r, "TICK_ADRESSE2");
  e.sSocieteCodePostal = TexteColonne(r, "TICK_CODE_POSTAL");
  e.sSocieteVille = TexteColonne(r, "TICK_VILLE");
  e.sSocietePays = TexteColonne(r, "TICK_PAYS");
  e.sSocieteSiret = TexteColonne(r, "TICK_SIRET");
  e.sSocieteNaf = TexteColonne(r, "TICK_CODE_NAF");
  e.sSocieteNumeroTva = TexteColonne(r, "TICK_NUMERO_TVA");
  e.sSocieteCapital = TexteColonne(r, "TICK_CAPITAL_SOCIAL");
  e.sSocieteRcs = TexteColonne(r, "TICK_RCS");
  e.iNombreLigne = Entier32Colonne(r, "NOMBRE_LIGNE");
  e.mTotalHT = MontantColonne(r, "TTOT_TOTAL_HT");
  e.mTotalTTC = MontantColonne(r, "TTOT_TOTAL_TTC");
  e.sRestitutionFacture = TexteColonne(r, "RESTITUTION_FACTURE");
  e.sRestitutionDuplicata = TexteColonne(r, "RESTITUTION_DUPLICATA");
  e.dtDuplicata = DateColonne(r, "DUPLICATA_DATE");
  e.idOperateurDuplicata = EntierColonne(r, "DUPLICATA_OPERATEUR");
  e.sOperateurDuplicata = TexteColonne(r, "DUPLICATA_OPERATEUR_NOM");
  return e;
}

// Carries the sale line alone. Unlike LireLigneFacture it reads no FAC_ column, since the
// certified invoice gets its header from a separate query.
TEnr_LigneFactureCertifiee LireLigneCertifiee(const soci::row& r) {
  TEnr_LigneFactureCertifiee l;
  l.sLibelle = TexteColonne(r, "VTE_LIBELLE");
  l.iQuantite = Entier32Colonne(r, "VTE_QUANTITE");
  l.mMontantHT = MontantColonne(r, "VTE_MONTANT_HT");
  l.dTauxTva = ReelColonne(r, "VTE_TVA_TAUX");
  l.mPuHT = MontantColonne(r, "VTE_PU_HT");
  l.mRemiseHT = MontantColonne(r, "VTE_REMISE_HT");
  l.sComplement = TexteColonne(r, "VTE_COMPLEMENT");
  l.sCodeTva = TexteColonne(r, "TVA_CODE");
  l.dTauxRemise = ReelColonne(r, "VTE_REMISE_TAUX");
  l.dtVente = DateColonne(r, "VTE_DATE");
  l.sEmploye = TexteColonne(r, "EMPLOYE_NOM");
  l.sFonctionEmploye = TexteColonne(r, "EMPLOYE_FONCTION");
  l.sContact = TexteColonne(r, "CONTACT_NOM");
  l.sFonctionContact = TexteColonne(r, "CONTACT_FONCTION");
  return l;
}

// Used by LireDerniereMesureCure directly and by LireSuiviCure through LireSuivi. Both SELECTs
// must therefore name all nine columns read here, and a new one has to go into both.
TEnr_MesureCure LireMesureCure(const soci::row& r) {
  TEnr_MesureCure m;
  m.id = EntierColonne(r, "DCME_ID");
  m.dtMesure = DateColonne(r, "DCME_DATE");
  m.dPoids = ReelColonne(r, "DCME_POIDS");
  m.iTaille = Entier32Colonne(r, "DCME_TAILLE");
  m.iPli1 = Entier32Colonne(r, "DCME_PLI1");
  m.iPli2 = Entier32Colonne(r, "DCME_PLI2");
  m.iPli3 = Entier32Colonne(r, "DCME_PLI3");
  m.iPli4 = Entier32Colonne(r, "DCME_PLI4");
  m.dImc = ReelColonne(r, "DCME_IMC");
  return m;
}

TEnr_SuiviCure LireSuivi(const soci::row& r) {
  TEnr_SuiviCure s;
  s.mesure = LireMesureCure(r);
  s.sCommentaire = TexteColonne(r, "DCME_COMMENTAIRE");
  // NP is not a table column but the alias the SELECT gives to the client's last name, a space and
  // the first name.
  s.sNom = TexteColonne(r, "NP");
  s.dtNaissance = DateColonne(r, "DCUR_NAISSANCE");
  s.iSexe = Entier32Colonne(r, "DCUR_SEXE");
  s.dtDebut = DateColonne(r, "DCUR_DEBUT");
  s.dtFin = DateColonne(r, "DCUR_FIN");
  s.sCommentaireCure = TexteColonne(r, "DCUR_COMMENTAIRE");
  s.dTourCou = ReelColonne(r, "DCME_TOUR_COU");
  s.dTourTaille = ReelColonne(r, "DCME_TOUR_TAILLE");
  s.dTourPoignet = ReelColonne(r, "DCME_TOUR_POIGNET");
  s.dTourPoitrine = ReelColonne(r, "DCME_TOUR_POITRINE");
  s.dTourHanche = ReelColonne(r, "DCME_TOUR_HANCHE");
  s.dTourCuisse = ReelColonne(r, "DCME_TOUR_CUISSE");
  s.dTourBras = ReelColonne(r, "DCME_TOUR_BRAS");
  return s;
}

// Makes one record per series, the lowest level of the sheet. The client, sheet, day, sequence and
// exercise repeat on each record of the series under them, so a change of day or exercise shows by
// comparing neighbouring records. The photo is left unset here and filled in by LireSeriesFiche.
TEnr_SerieFiche LireSerie(const soci::row& r) {
  TEnr_SerieFiche s;
  s.sNom = TexteColonne(r, "CLI_NOM");
  s.sPrenom = TexteColonne(r, "CLI_PRENOM");
  s.dtNaissance = DateColonne(r, "CLI_NAISSANCE");
  // NPE joins the employee's last and first name. The employee comes from a LEFT JOIN, and in SQL
  // a concatenation with NULL is NULL, so a sheet with no employee gives NULL in this column.
  s.sCoach = TexteColonne(r, "NPE");
  s.sFiche = TexteColonne(r, "CFI_LIBELLE");
  s.dtActivation = DateColonne(r, "CFI_ACTIVATION");
  s.dtExpiration = DateColonne(r, "CFI_EXPIRATION");
  s.sCommentaireFiche = TexteColonne(r, "CFI_COMMENTAIRE");
  s.iSeancesTotal = Entier32Colonne(r, "CFI_NUM_SESS_TARGET_TOTAL");
  s.iSeancesSemaine = Entier32Colonne(r, "CFI_NUM_SESS_TARGET_WEEK");
  s.iSeancesSemaineModele = Entier32Colonne(r, "CFI_MODEL_NUM_SESS_TARGET_WEEK");
  s.dtCreation = DateColonne(r, "CFI_CREATION_DATE");
  s.sNiveau = TexteColonne(r, "ENIV_LIBELLE");
  s.sJour = TexteColonne(r, "CFJ_LIBELLE");
  s.sDescriptionJour = TexteColonne(r, "CFJ_DESCRIPTION");
  s.iOrdreJour = Entier32Colonne(r, "CFJ_ORDRE");
  s.iCaloriesJour = Entier32Colonne(r, "CFJ_CALORIES");
  s.iDureeJour = Entier32Colonne(r, "CFJ_DUREE");
  s.iOrdreSequence = Entier32Colonne(r, "CFS_ORDRE");
  s.iTypeSequence = Entier32Colonne(r, "CFS_TYPE");
  s.sCommentaireSequence = TexteColonne(r, "CFS_COMMENTAIRE");
  s.iDureeSequence = Entier32Colonne(r, "CFS_DUREE");
  s.idExercice = EntierColonne(r, "EXE_ID");
  s.sExercice = TexteColonne(r, "EXE_NOM");
  s.sPhotoExtension = TexteColonne(r, "EXE_PHOTO_EXTENSION");
  s.iOrdreDetail = Entier32Colonne(r, "CFD_ORDRE");
  s.sCommentaireDetail = TexteColonne(r, "CFD_COMMENTAIRE");
  s.iDureeDetail = Entier32Colonne(r, "CFD_DUREE");
  s.iNumeroExercice = Entier32Colonne(r, "EXE_NUMERO");
  s.idDetail = EntierColonne(r, "CFD_ID");
  s.iTypeExercice = Entier32Colonne(r, "EXE_TYPE");
  // GPEXE is one group label picked by a subquery, so an exercise that belongs to several groups
  // shows just one of them and its rows are not multiplied.
  s.sGroupe = TexteColonne(r, "GPEXE");
  s.iOrdreSerie = Entier32Colonne(r, "CFSE_ORDRE");
  s.iRepetition = Entier32Colonne(r, "CFSE_REPETITION");
  s.iTravail = Entier32Colonne(r, "CFSE_TRAVAIL");
  s.iRepos = Entier32Colonne(r, "CFSE_REPOS");
  s.iTemps = Entier32Colonne(r, "CFSE_TEMPS");
  s.iInclinaison = Entier32Colonne(r, "CFSE_INCLINAISON");
  s.iVitesse = Entier32Colonne(r, "CFSE_VITESSE");
  s.iRpm = Entier32Colonne(r, "CFSE_RPM");
  s.iDistance = Entier32Colonne(r, "CFSE_DISTANCE");
  s.iNiveauMinimum = Entier32Colonne(r, "CFSE_NIVEAU_MINIMUM");
  s.iNiveauMaximum = Entier32Colonne(r, "CFSE_NIVEAU_MAXIMUM");
  s.iPulsationMinimum = Entier32Colonne(r, "CFSE_PULSATION_MINIMUM");
  s.iPulsationMaximum = Entier32Colonne(r, "CFSE_PULSATION_MAXIMUM");
  s.dPoids = ReelColonne(r, "CFSE_POIDS");
  // Counts the sheet's days in their own table, not in the rows returned. With three days of which
  // one holds no series, the rows cover two days while this value is 3 on each of them.
  s.iNombreJours = Entier32Colonne(r, "NBJOUR");
  return s;
}

}  // namespace

// FACTURE_IMPRESSION is a stored procedure queried like a table, with the invoice id as its
// argument. The SELECT has no ORDER BY, so the lines come in the order in which the procedure
// yields them.
std::vector<TEnr_LigneFacture> LireLignesFacture(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql,
                    "SELECT FAC_NUMERO, FAC_DATE, FAC_NOM, FAC_ADRESSE1, FAC_ADRESSE2, FAC_ADRESSE3, FAC_ADRESSE4, "
                    "FAC_VILLE, FAC_NUM_IDEN, VTE_DATE, VTE_LIBELLE, VTE_PU, VTE_REMISE, VTE_QUANTITE, VTE_MONTANT_HT, "
                    "VTE_MONTANT_TTC, VTE_IDDEVISE, DEV_TAUX, FAC_IDCLI, TVA_LETTRE, VTE_IDVTE_LIEN "
                    "FROM FACTURE_IMPRESSION(:id)",
                    idFacture, LireLigneFacture);
}

std::vector<TEnr_TvaFacture> LireTvaFacture(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql, "SELECT TVA_LIBELLE, TOTAL_TVA FROM FACTURE_IMPRESSION_TVA(:id)", idFacture,
                    [](const soci::row& r) {
                      // Braces fill the record by position, unlike the readers above, so these two
                      // values must stay in the order in which TEnr_TvaFacture declares its
                      // fields.
                      return TEnr_TvaFacture{TexteColonne(r, "TVA_LIBELLE"), MontantColonne(r, "TOTAL_TVA")};
                    });
}

// The lambda supplies LireReglement's second argument, since LireLignes passes just the row. It
// must be false because this SELECT has no DEV_ID.
std::vector<TEnr_ReglementFacture> LireReglementsFacture(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql,
                    "SELECT REG_BANQUE, REG_NUMCHEQUE, REG_MONTANT, REG_DATE, MOD_LIBELLE "
                    "FROM FACTURE_IMPRESSION_REGLEMENT(:id)",
                    idFacture, [](const soci::row& r) { return LireReglement(r, false); });
}

// An id without a row gives an empty list, so test for that before taking the first record.
std::vector<TEnr_EnteteFactureCertifiee> LireEnteteFactureCertifiee(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(
      sql,
      "SELECT FAC_NUMERO, FAC_DATE, FAC_IDCLI, FAC_NOM, FAC_ADRESSE1, FAC_ADRESSE2, FAC_ADRESSE3, FAC_ADRESSE4, "
      "FAC_VILLE, FAC_NUM_IDEN, FAC_NUMERO_TVA, FAC_SIRET, FAC_NAF, FAC_COMMENTAIRE, FAC_NOMBRE_IMPRESSION, "
      "TICK_NUMERO, TICK_DATE, TICK_OPERATION, TICK_VERSION, TICK_IDSTA, STA_NOM, TICK_OPERATEUR_IDEMP, "
      "TICK_OPERATEUR_NOM, TICK_VENDEUR_IDEMP, TICK_VENDEUR_NOM, TICK_NOMBRE_CLIENT, TICK_SOCIETE, TICK_ADRESSE1, "
      "TICK_ADRESSE2, TICK_CODE_POSTAL, TICK_VILLE, TICK_PAYS, TICK_SIRET, TICK_CODE_NAF, TICK_NUMERO_TVA, "
      "TICK_CAPITAL_SOCIAL, TICK_RCS, NOMBRE_LIGNE, TTOT_TOTAL_HT, TTOT_TOTAL_TTC, RESTITUTION_FACTURE, "
      "RESTITUTION_DUPLICATA, DUPLICATA_DATE, DUPLICATA_OPERATEUR, DUPLICATA_OPERATEUR_NOM "
      "FROM FACTURE_IMP_OPE_NF525_ENTETE(:id)",
      idFacture, LireEnteteCertifiee);
}

// Runs its query directly because the procedure takes two arguments, the invoice and the
// operation, while LireLignes is handed a single id elsewhere.
std::vector<TEnr_LigneFactureCertifiee> LireLignesFactureCertifiee(soci::session& sql, std::int64_t idFacture,
                                                                   std::int64_t idOperation) {
  // soci::use keeps a reference to the variable rather than its value, so both keys are named
  // locals that stay alive until the loop below has fetched the last row.
  const long long cle = idFacture;
  const long long operation = idOperation;
  soci::rowset<soci::row> lignes =
      (sql.prepare << "SELECT VTE_LIBELLE, VTE_QUANTITE, VTE_MONTANT_HT, VTE_TVA_TAUX, VTE_PU_HT, VTE_REMISE_HT, "
                      "VTE_COMPLEMENT, TVA_CODE, VTE_REMISE_TAUX, VTE_DATE, EMPLOYE_NOM, EMPLOYE_FONCTION, "
                      "CONTACT_NOM, CONTACT_FONCTION FROM FACTURE_IMP_OPE_NF525(:id, :operation)",
       soci::use(cle, "id"), soci::use(operation, "operation"));
  std::vector<TEnr_LigneFactureCertifiee> liste;
  // SOCI reuses the row object as the rowset advances, so each row is copied into a record before
  // the next is fetched.
  for (const soci::row& r : lignes) liste.push_back(LireLigneCertifiee(r));
  return liste;
}

// The procedure name starts with FACTURE_IMPRESSION_NF525, whereas the other certified queries use
// FACTURE_IMP_OPE_NF525. A search for that prefix does not find this one.
std::vector<TEnr_TvaFactureCertifiee> LireTvaFactureCertifiee(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql,
                    "SELECT TTVA_TOTAL_HT, TTVA_TVA_CODE, TTVA_TVA_TAUX, TTVA_MONTANT_TVA, TTVA_TOTAL_REMISE, "
                    "TTVA_TOTAL_TTC FROM FACTURE_IMPRESSION_NF525_TVA(:id)",
                    idFacture, [](const soci::row& r) {
                      TEnr_TvaFactureCertifiee t;
                      t.mTotalHT = MontantColonne(r, "TTVA_TOTAL_HT");
                      t.sCode = TexteColonne(r, "TTVA_TVA_CODE");
                      t.dTaux = ReelColonne(r, "TTVA_TVA_TAUX");
                      t.mMontantTva = MontantColonne(r, "TTVA_MONTANT_TVA");
                      t.mTotalRemise = MontantColonne(r, "TTVA_TOTAL_REMISE");
                      t.mTotalTTC = MontantColonne(r, "TTVA_TOTAL_TTC");
                      return t;
                    });
}

// Selects DEV_ID on top of the five columns of LireReglementsFacture, hence the true that makes
// LireReglement read it. The two must change together.
std::vector<TEnr_ReglementFacture> LireReglementsFactureCertifiee(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql,
                    "SELECT REG_BANQUE, REG_NUMCHEQUE, REG_MONTANT, REG_DATE, MOD_LIBELLE, DEV_ID "
                    "FROM FACTURE_IMP_OPE_NF525_REG(:id)",
                    idFacture, [](const soci::row& r) { return LireReglement(r, true); });
}

std::vector<TEnr_EcheanceFacture> LireEcheancesFacture(soci::session& sql, std::int64_t idFacture) {
  return LireLignes(sql,
                    "SELECT ECHE_PROCHAINE, ECHE_LIBELLE, ECHE_MONTANT, ECHE_CHEQUE_NUMERO, ECHE_CHEQUE_BANQUE "
                    "FROM FACTURE_IMP_OPE_NF525_ECH(:id)",
                    idFacture, [](const soci::row& r) {
                      // Filled by position. Three of the five values are read as text, so the
                      // label, cheque number and cheque bank must keep this order, or they would
                      // land in each other's field with no compile error.
                      return TEnr_EcheanceFacture{DateColonne(r, "ECHE_PROCHAINE"), TexteColonne(r, "ECHE_LIBELLE"),
                                                  MontantColonne(r, "ECHE_MONTANT"),
                                                  TexteColonne(r, "ECHE_CHEQUE_NUMERO"),
                                                  TexteColonne(r, "ECHE_CHEQUE_BANQUE")};
                    });
}

// The database does the choosing: rows are sorted newest first and FIRST 1 keeps the top one. Two
// measurements of one day with ids 7 and 9 therefore give 9.
std::optional<TEnr_MesureCure> LireDerniereMesureCure(soci::session& sql, std::int64_t idCure) {
  // The measurement's id breaks a tie between two of the same day: the later entered wins.
  std::vector<TEnr_MesureCure> mesures =
      LireLignes(sql,
                 "SELECT FIRST 1 DCME_ID, DCME_DATE, DCME_POIDS, DCME_TAILLE, DCME_PLI1, DCME_PLI2, DCME_PLI3, "
                 "DCME_PLI4, DCME_IMC FROM DIET_CURE INNER JOIN DIET_CURE_MESURE ON (DCUR_ID = DCME_IDDCUR) "
                 "WHERE DCME_IDDCUR = :id ORDER BY DCME_DATE DESC, DCME_ID DESC",
                 idCure, LireMesureCure);
  // A cure with no measurement, or an unknown id, is a normal outcome and gives nullopt, not an
  // exception.
  if (mesures.empty()) return std::nullopt;
  return std::move(mesures.front());
}

// Uses the sort of LireDerniereMesureCure without its limit, so the list runs from the newest
// measurement to the oldest, and the cure and client details repeat on every entry. Code that
// needs them in order of time has to walk the list backwards.
std::vector<TEnr_SuiviCure> LireSuiviCure(soci::session& sql, std::int64_t idCure) {
  return LireLignes(sql,
                    "SELECT DCME_ID, DCME_DATE, DCME_POIDS, DCME_TAILLE, DCME_COMMENTAIRE, "
                    "CLI_NOM || ' ' || CLI_PRENOM AS NP, DCUR_NAISSANCE, DCUR_SEXE, DCUR_DEBUT, DCUR_FIN, "
                    "DCUR_COMMENTAIRE, DCME_TOUR_COU, DCME_TOUR_TAILLE, DCME_TOUR_POIGNET, DCME_TOUR_POITRINE, "
                    "DCME_TOUR_HANCHE, DCME_TOUR_CUISSE, DCME_TOUR_BRAS, DCME_PLI1, DCME_PLI2, DCME_PLI3, DCME_PLI4, "
                    "DCME_IMC FROM DIET_CURE INNER JOIN CLIENTS ON (CLI_ID = DCUR_IDCLI) "
                    "LEFT JOIN DIET_CURE_MESURE ON (DCUR_ID = DCME_IDDCUR) "
                    "WHERE DCME_IDDCUR = :id ORDER BY DCME_DATE DESC, DCME_ID DESC",
                    idCure, LireSuivi);
}

// The chain of INNER JOINs gives a row only where every level exists down to the series, so a day,
// sequence or exercise without a series does not appear. A sheet without an employee still does,
// thanks to the LEFT JOIN. The sort follows the levels from day to series, and CFSE_ID settles
// equal CFSE_ORDRE values.
std::vector<TEnr_SerieFiche> LireSeriesFiche(soci::session& sql, std::int64_t idFiche) {
  // The pictures come apart, once per exercise: a row set reads no BLOB.
  std::vector<TEnr_SerieFiche> series = LireLignes(
      sql,
      "SELECT CLI_NOM, CLI_PRENOM, CLI_NAISSANCE, EMP_NOM || ' ' || EMP_PRENOM AS NPE, CFI_LIBELLE, CFI_ACTIVATION, "
      "CFI_EXPIRATION, CFI_COMMENTAIRE, CFI_NUM_SESS_TARGET_TOTAL, CFI_NUM_SESS_TARGET_WEEK, "
      "CFI_MODEL_NUM_SESS_TARGET_WEEK, CFI_CREATION_DATE, ENIV_LIBELLE, CFJ_LIBELLE, CFJ_DESCRIPTION, CFJ_ORDRE, "
      "CFJ_CALORIES, CFJ_DUREE, CFS_ORDRE, CFS_TYPE, CFS_COMMENTAIRE, CFS_DUREE, EXE_ID, EXE_NOM, "
      "EXE_PHOTO_EXTENSION, CFD_ORDRE, CFD_COMMENTAIRE, CFD_DUREE, EXE_NUMERO, CFD_ID, EXE_TYPE, "
      "(SELECT FIRST 1 GEX_LIBELLE FROM EXERCICE_GROUPE INNER JOIN EXERCICE_GROUPE_LIEN ON (EGL_IDGEX = GEX_ID) "
      "WHERE EGL_IDEXE = EXE_ID) AS GPEXE, CFSE_ORDRE, CFSE_REPETITION, CFSE_TRAVAIL, CFSE_REPOS, CFSE_TEMPS, "
      "CFSE_INCLINAISON, CFSE_VITESSE, CFSE_RPM, CFSE_DISTANCE, CFSE_NIVEAU_MINIMUM, CFSE_NIVEAU_MAXIMUM, "
      "CFSE_PULSATION_MINIMUM, CFSE_PULSATION_MAXIMUM, CFSE_POIDS, "
      "(SELECT COUNT(*) FROM CLIENTS_FICHE_JOUR WHERE CFJ_IDCFI = CFI_ID) AS NBJOUR "
      "FROM CLIENTS_FICHE INNER JOIN CLIENTS ON (CLI_ID = CFI_IDCLI) LEFT JOIN EMPLOYE ON (EMP_ID = CFI_IDEMP) "
      "INNER JOIN CLIENTS_FICHE_JOUR ON (CFJ_IDCFI = CFI_ID) INNER JOIN EXERCICE_NIVEAU ON (ENIV_ID = CFJ_IDENIV) "
      "INNER JOIN CLIENTS_FICHE_SEQUENCE ON (CFS_IDCFJ = CFJ_ID) INNER JOIN CLIENTS_FICHE_DETAIL ON (CFD_IDCFS = CFS_ID) "
      "INNER JOIN EXERCICE ON (EXE_ID = CFD_IDEXE) INNER JOIN CLIENTS_FICHE_SERIE ON (CFSE_IDCFD = CFD_ID) "
      "WHERE CFI_ID = :id ORDER BY CFJ_ORDRE, CFS_ORDRE, CFD_ORDRE, CFSE_ORDRE, CFSE_ID",
      idFiche, LireSerie);
  std::map<std::int64_t, ChampImage> photos;
  for (TEnr_SerieFiche& s : series) {
    // try_emplace adds an empty entry only when the id is new and says so in nouvelle. Twelve
    // series over three exercises thus lead to three photo queries, not twelve.
    auto [photo, nouvelle] = photos.try_emplace(s.idExercice);
    // The entry exists from here on, so an exercise whose read yields an empty picture is not
    // queried again either.
    if (nouvelle) photo->second = LireImage(sql, "SELECT EXE_PHOTO FROM EXERCICE WHERE EXE_ID = :id", s.idExercice);
    s.photo = photo->second;
  }
  return series;
}

}  // namespace valdrix
