// What the invoices, the certified invoice, the diet cure follow-up and the training sheet read,
// on the demo club's database: Léa MARTIN's two invoices, her cure and her sheet.

#include "reports/report_queries_data.hpp"
#include "db/transaction.hpp"
#include "support/operations_fixture.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace valdrix {
namespace {

// The identifiers belong to the demo rows, so the expected values below hold only as long as that
// data stays as it is. Invoice 5400 goes through the simple readers and also through the certified
// header reader; 5420 goes through the certified ones.
constexpr std::int64_t FACTURE = 5400;
constexpr std::int64_t FACTURE_CERTIFIEE = 5420;
constexpr std::int64_t CURE = 5310;
constexpr std::int64_t FICHE = 5260;
// One loop hands this number to the invoice, cure and sheet readers alike, so it must stay unused
// as an identifier in all three tables.
constexpr std::int64_t INCONNU = 999999;

// The argument is in cents: Euros(48000) is 480.00 and Euros(52) is 0.52.
Montant Euros(std::int64_t centimes) { return Montant::DepuisCentimes(centimes); }

// A date-time to the millisecond: the database's and the calendar's may differ in the last bit.
std::int64_t Date(int annee, int mois, int jour, int heure = 0, int minute = 0) {
  // Hour and minute default to 0, so Date(2024, 3, 4) is midnight. The result is an integer, which
  // EXPECT_EQ can compare exactly with the MillisecondesUnix() of a field.
  return DateHeure::Composer({annee, mois, jour, heure, minute}).value().MillisecondesUnix();
}

// It adds nothing to the fixture. A type of its own keeps these tests in another suite than the
// one that drops the stored procedures.
class RequetesDocuments : public test::SuiteOperations {};

TEST_F(RequetesDocuments, InvoiceGivesItsLinesVatAndPayments) {
  // The read-only operation supplies the session that the three readers of this test share.
  TOperation op(ModeTransaction::Lecture);
  const std::vector<TEnr_LigneFacture> lignes = LireLignesFacture(op.sql(), FACTURE);
  // ASSERT and not EXPECT: the lines below index the vector, and going on with fewer rows would
  // read past its end.
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[0].sNumero, "F2024-0012");
  EXPECT_EQ(lignes[0].dtFacture.MillisecondesUnix(), Date(2024, 3, 4));
  EXPECT_EQ(lignes[0].sNom, "MARTIN Léa");
  EXPECT_EQ(lignes[0].sAdresse2, "Bâtiment B");
  EXPECT_EQ(lignes[0].sAdresse3, "");
  EXPECT_EQ(lignes[0].idClient, 1000);
  EXPECT_EQ(lignes[0].dtVente.MillisecondesUnix(), Date(2024, 3, 4, 18, 10));
  EXPECT_EQ(lignes[0].sLibelle, "Abonnement annuel");
  // The simple invoice shows the unit price before the discount: 480.00 less 30.00 gives the
  // 450.00 with tax. The certified lines further down work the other way round.
  EXPECT_EQ(lignes[0].mPu, Euros(48000));
  EXPECT_EQ(lignes[0].mRemise, Euros(3000));
  EXPECT_EQ(lignes[0].mMontantTTC, Euros(45000));
  EXPECT_EQ(lignes[0].sLettreTva, "A");
  EXPECT_EQ(lignes[0].sDevise, "EUR");
  EXPECT_DOUBLE_EQ(lignes[0].dTauxDevise, 1.0);
  EXPECT_EQ(lignes[1].iQuantite, 2);
  EXPECT_EQ(lignes[2].sLibelle, "Boisson protéinée");
  EXPECT_EQ(lignes[2].mPu, Euros(330));
  // 9.38 before tax plus the 0.52 of the 5.5 % row gives 9.90, three times the unit price of 3.30.
  EXPECT_EQ(lignes[2].mMontantHT, Euros(938));
  EXPECT_EQ(lignes[2].sLettreTva, "B");
  EXPECT_EQ(lignes[2].idLien, 0);

  // One VAT row per rate, lowest first; they add up to the lines' tax.
  const std::vector<TEnr_TvaFacture> tva = LireTvaFacture(op.sql(), FACTURE);
  ASSERT_EQ(tva.size(), 2u);
  EXPECT_EQ(tva[0].sLibelle, "TVA 5,5 %");
  EXPECT_EQ(tva[0].mTotalTva, Euros(52));
  EXPECT_EQ(tva[1].sLibelle, "TVA 20 %");
  EXPECT_EQ(tva[1].mTotalTva, Euros(9500));
  // The sum starts from a default amount, which is zero, and should reach 95.52: 95.00 of tax at
  // 20 % and 0.52 at 5.5 %.
  Montant taxeLignes;
  for (const TEnr_LigneFacture& l : lignes) taxeLignes += l.mMontantTTC - l.mMontantHT;
  EXPECT_EQ(tva[0].mTotalTva + tva[1].mTotalTva, taxeLignes);

  // The two payments, 300.00 by card and 279.90 by cheque, settle the invoice exactly: 579.90 is
  // the total with tax that the certified header reader gives for it.
  const std::vector<TEnr_ReglementFacture> reglements = LireReglementsFacture(op.sql(), FACTURE);
  ASSERT_EQ(reglements.size(), 2u);
  EXPECT_EQ(reglements[0].sMode, "Carte bancaire");
  EXPECT_EQ(reglements[0].mMontant, Euros(30000));
  // A card payment has no bank, and the reader gives an empty string for it.
  EXPECT_EQ(reglements[0].sBanque, "");
  EXPECT_EQ(reglements[1].dtReglement.MillisecondesUnix(), Date(2024, 3, 5, 9, 30));
  EXPECT_EQ(reglements[1].sBanque, "Crédit Agricole");
  // Cheque numbers are text: as a number, this one would lose its leading zeros.
  EXPECT_EQ(reglements[1].sNumCheque, "0012345");
  EXPECT_EQ(reglements[1].mMontant, Euros(27990));
  EXPECT_EQ(reglements[1].sDevise, "");  // the simple invoice does not read it
}

TEST_F(RequetesDocuments, CertifiedInvoiceHeaderCarriesTheTicketAndTheReprint) {
  TOperation op(ModeTransaction::Lecture);
  const std::vector<TEnr_EnteteFactureCertifiee> entete = LireEnteteFactureCertifiee(op.sql(), FACTURE_CERTIFIEE);
  // The header comes as a vector like the other results, so an unknown invoice can be an empty
  // one. Here front() needs this check first.
  ASSERT_EQ(entete.size(), 1u);
  const TEnr_EnteteFactureCertifiee& e = entete.front();
  EXPECT_EQ(e.sNumero, "F2024-0031");
  EXPECT_EQ(e.idClient, 1000);
  EXPECT_EQ(e.sNumIden, "41000001");
  EXPECT_EQ(e.sCommentaire, "Solde par chèque le 14 juin.");
  EXPECT_EQ(e.iNombreImpression, 2);
  EXPECT_EQ(e.sTicket, "T000123");
  EXPECT_EQ(e.dtTicket.MillisecondesUnix(), Date(2024, 5, 14, 10, 20));
  EXPECT_EQ(e.idOperation, 5411);
  EXPECT_EQ(e.sVersion, "3.2.1");
  EXPECT_EQ(e.idStation, 10);
  EXPECT_FALSE(e.sStation.empty());
  EXPECT_EQ(e.idOperateur, 3020);
  EXPECT_EQ(e.sOperateur, "DUBOIS Karim");
  EXPECT_EQ(e.sVendeur, "DUBOIS Karim");
  EXPECT_EQ(e.iNombreClient, 1);
  EXPECT_EQ(e.sSociete, "SAS Club Valdrix");
  EXPECT_EQ(e.sSocieteAdresse2, "");
  EXPECT_EQ(e.sSocietePays, "France");
  EXPECT_EQ(e.sSocieteNaf, "9313Z");
  EXPECT_EQ(e.sSocieteRcs, "Lyon B 812 345 678");
  // The totals agree with the VAT rows read in the certified lines test: 8.34 + 110.00 = 118.34
  // before tax, and 8.80 + 132.00 = 140.80 with tax.
  EXPECT_EQ(e.iNombreLigne, 3);
  EXPECT_EQ(e.mTotalHT, Euros(11834));
  EXPECT_EQ(e.mTotalTTC, Euros(14080));
  // Characters 3, 7, 13 and 19 of each signature.
  EXPECT_EQ(e.sRestitutionFacture, "4TWH");
  EXPECT_EQ(e.sRestitutionDuplicata, "1CEG");
  // The reprint has its own date and operator, apart from those of the ticket: the ticket dates
  // from 14 May, the duplicate from 20 May.
  EXPECT_EQ(e.dtDuplicata.MillisecondesUnix(), Date(2024, 5, 20, 11, 0));
  EXPECT_EQ(e.idOperateurDuplicata, 3020);
  EXPECT_EQ(e.sOperateurDuplicata, "DUBOIS Karim");

  // The heading is 45 columns wide, from the invoice number to the reprint's operator.
  const long long cle = FACTURE_CERTIFIEE;
  soci::rowset<soci::row> lignes =
      (op.sql().prepare << "SELECT * FROM FACTURE_IMP_OPE_NF525_ENTETE(:id)", soci::use(cle, "id"));
  // The row belongs to the rowset, which is read forward only, so one dereference of begin() is
  // kept and reused. It needs a row to exist, which the header assertion above has already shown.
  const soci::row& r = *lignes.begin();
  ASSERT_EQ(r.size(), 45u);
  // Column positions count from 0, so 0 and 44 are the first and the last of the 45. Checking both
  // ends and the width catches a column added, dropped or moved at either end.
  EXPECT_EQ(r.get_properties(0).get_name(), "FAC_NUMERO");
  EXPECT_EQ(r.get_properties(44).get_name(), "DUPLICATA_OPERATEUR_NOM");
}

// An invoice that was never a till ticket, nor reprinted, still has its heading.
TEST_F(RequetesDocuments, HeaderOfAnInvoiceWithoutTicketHasEmptyTicketFields) {
  TOperation op(ModeTransaction::Lecture);
  // The same invoice 5400 as in the first test, this time through the certified reader: it has to
  // cope with a row whose ticket and duplicate parts have no data.
  const std::vector<TEnr_EnteteFactureCertifiee> entete = LireEnteteFactureCertifiee(op.sql(), FACTURE);
  ASSERT_EQ(entete.size(), 1u);
  EXPECT_EQ(entete[0].sNumero, "F2024-0012");
  EXPECT_EQ(entete[0].sTicket, "");
  // A missing number comes back as 0, a missing text as an empty string and a missing date as an
  // empty date, so callers need not deal with nulls.
  EXPECT_EQ(entete[0].idOperateur, 0);
  EXPECT_EQ(entete[0].sStation, "");
  EXPECT_EQ(entete[0].sRestitutionFacture, "");
  EXPECT_EQ(entete[0].sRestitutionDuplicata, "");
  EXPECT_TRUE(entete[0].dtDuplicata.EstVide());
  // The number of lines and the total do not depend on a ticket: 579.90 is also what the two
  // payments of this invoice add up to.
  EXPECT_EQ(entete[0].iNombreLigne, 3);
  EXPECT_EQ(entete[0].mTotalTTC, Euros(57990));
}

TEST_F(RequetesDocuments, CertifiedInvoiceGivesLinesBeforeTaxVatPaymentsAndInstalments) {
  TOperation op(ModeTransaction::Lecture);
  // Called without its last argument, the reader gives the lines of the whole invoice; a second
  // call below passes an operation to narrow them.
  const std::vector<TEnr_LigneFactureCertifiee> lignes = LireLignesFactureCertifiee(op.sql(), FACTURE_CERTIFIEE);
  ASSERT_EQ(lignes.size(), 3u);
  // 120 with tax less 12 at 20 %: 90 before tax after a discount of 10, a tenth of the price.
  EXPECT_EQ(lignes[0].sLibelle, "Carte 10 séances");
  EXPECT_EQ(lignes[0].sComplement, "Valable un an.");
  // Unlike the simple invoice, this price is already net of the discount: 90.00 is what remains of
  // 100.00, so taking mRemiseHT off again would count the discount twice.
  EXPECT_EQ(lignes[0].mPuHT, Euros(9000));
  EXPECT_EQ(lignes[0].mRemiseHT, Euros(1000));
  EXPECT_DOUBLE_EQ(lignes[0].dTauxRemise, 10.0);
  EXPECT_DOUBLE_EQ(lignes[0].dTauxTva, 20.0);
  EXPECT_EQ(lignes[0].sCodeTva, "A");
  EXPECT_EQ(lignes[0].sEmploye, "DUBOIS Karim");
  EXPECT_EQ(lignes[0].sFonctionEmploye, "Coach");
  EXPECT_EQ(lignes[0].sContact, "MARTIN Léa");
  EXPECT_EQ(lignes[0].sFonctionContact, "Adhérente");
  EXPECT_EQ(lignes[1].iQuantite, 2);
  // Two at 10.00 before tax make 20.00, which with the 90.00 of the first line gives the 110.00 of
  // the 20 % VAT row below.
  EXPECT_EQ(lignes[1].mPuHT, Euros(1000));
  EXPECT_EQ(lignes[1].mRemiseHT, Montant{});
  EXPECT_DOUBLE_EQ(lignes[1].dTauxRemise, 0.0);
  // The sale time is the line's own, one minute before the 10:20 of the ticket.
  EXPECT_EQ(lignes[2].dtVente.MillisecondesUnix(), Date(2024, 5, 14, 10, 19));
  EXPECT_DOUBLE_EQ(lignes[2].dTauxTva, 5.5);

  // One till operation of the ticket: its line alone.
  const std::vector<TEnr_LigneFactureCertifiee> operation = LireLignesFactureCertifiee(op.sql(), FACTURE_CERTIFIEE, 5412);
  ASSERT_EQ(operation.size(), 1u);
  EXPECT_EQ(operation[0].sLibelle, "Barre de céréales");

  const std::vector<TEnr_TvaFactureCertifiee> tva = LireTvaFactureCertifiee(op.sql(), FACTURE_CERTIFIEE);
  ASSERT_EQ(tva.size(), 2u);
  // The rows follow the rate and not the letter: B at 5.5 % comes before A at 20 %.
  EXPECT_EQ(tva[0].sCode, "B");
  EXPECT_DOUBLE_EQ(tva[0].dTaux, 5.5);
  // 8.34 before tax plus 0.46 of VAT makes 8.80.
  EXPECT_EQ(tva[0].mTotalHT, Euros(834));
  EXPECT_EQ(tva[0].mMontantTva, Euros(46));
  EXPECT_EQ(tva[0].mTotalRemise, Montant{});
  EXPECT_EQ(tva[0].mTotalTTC, Euros(880));
  EXPECT_EQ(tva[1].sCode, "A");
  // The total before tax is net of the discount as well: 90.00 + 20.00 = 110.00, with the first
  // line's 10.00 reported beside it and not to be deducted again.
  EXPECT_EQ(tva[1].mTotalHT, Euros(11000));
  EXPECT_EQ(tva[1].mTotalRemise, Euros(1000));
  EXPECT_EQ(tva[1].mMontantTva, Euros(2200));
  EXPECT_EQ(tva[1].mTotalTTC, Euros(13200));

  const std::vector<TEnr_ReglementFacture> reglements = LireReglementsFactureCertifiee(op.sql(), FACTURE_CERTIFIEE);
  ASSERT_EQ(reglements.size(), 1u);
  // 40.80 paid by card and the instalment of 100.00 below make up the 140.80 of the invoice.
  EXPECT_EQ(reglements[0].mMontant, Euros(4080));
  EXPECT_EQ(reglements[0].sMode, "Carte bancaire");
  // Both kinds of invoice return the same record type, but only this reader fills the currency.
  EXPECT_EQ(reglements[0].sDevise, "EUR");

  const std::vector<TEnr_EcheanceFacture> echeances = LireEcheancesFacture(op.sql(), FACTURE_CERTIFIEE);
  // What is still to be paid stays apart from the payments made: the cheque due on 14 June is
  // listed here and not among them.
  ASSERT_EQ(echeances.size(), 1u);
  EXPECT_EQ(echeances[0].dtProchaine.MillisecondesUnix(), Date(2024, 6, 14));
  EXPECT_EQ(echeances[0].sLibelle, "Solde");
  EXPECT_EQ(echeances[0].mMontant, Euros(10000));
  EXPECT_EQ(echeances[0].sChequeNumero, "0045678");
  EXPECT_EQ(echeances[0].sChequeBanque, "La Banque Postale");
}

TEST_F(RequetesDocuments, CureGivesItsMeasurementsNewestFirst) {
  // A second measurement on the day of the newest: entered later, it is the latest.
  Base().Executer({"INSERT INTO DIET_CURE_MESURE (DCME_ID, DCME_IDDCUR, DCME_DATE, DCME_POIDS, DCME_TAILLE, DCME_PLI1) "
                   "VALUES (5399, 5310, '2024-05-13', 59.6, 168, 9)"});
  // Opened after the insert, so the readers work on a database that already holds measurement
  // 5399.
  TOperation op(ModeTransaction::Lecture);
  const std::optional<TEnr_MesureCure> derniere = LireDerniereMesureCure(op.sql(), CURE);
  // The result is optional because a cure may have no measurement; the checks below dereference
  // it, hence the ASSERT.
  ASSERT_TRUE(derniere.has_value());
  // 5399 and 5313 share the date of 13 May, so the date alone cannot decide: the higher identifier
  // wins.
  EXPECT_EQ(derniere->id, 5399);
  EXPECT_DOUBLE_EQ(derniere->dPoids, 59.6);
  EXPECT_EQ(derniere->iPli1, 9);

  const std::vector<TEnr_SuiviCure> suivi = LireSuiviCure(op.sql(), CURE);
  ASSERT_EQ(suivi.size(), 4u);
  std::vector<std::int64_t> ordre;
  for (const TEnr_SuiviCure& s : suivi) ordre.push_back(s.mesure.id);
  // The whole list is compared, which pins both rules at once: dates descending, and within one
  // day the later entry first. The head of this list must be the row that the latest-measurement
  // reader returned.
  EXPECT_EQ(ordre, (std::vector<std::int64_t>{5399, 5313, 5312, 5311}));
  // Newest first means the last row is the cure's first measurement; back() is valid because four
  // rows were asserted.
  const TEnr_SuiviCure& premiere = suivi.back();
  EXPECT_EQ(premiere.mesure.dtMesure.MillisecondesUnix(), Date(2024, 3, 4));
  EXPECT_DOUBLE_EQ(premiere.mesure.dPoids, 61.4);
  EXPECT_EQ(premiere.mesure.iTaille, 168);
  EXPECT_EQ(premiere.mesure.iPli4, 18);
  EXPECT_EQ(premiere.sCommentaire, "Début de la cure.");
  EXPECT_DOUBLE_EQ(premiere.dTourTaille, 76.0);
  EXPECT_DOUBLE_EQ(premiere.dTourBras, 28.0);
  // Each row carries the member and the cure beside its measurement, so the follow-up needs no
  // second query for its heading.
  EXPECT_EQ(premiere.sNom, "MARTIN Léa");
  EXPECT_EQ(premiere.dtNaissance.MillisecondesUnix(), Date(1990, 4, 12));
  EXPECT_EQ(premiere.iSexe, 1);
  EXPECT_EQ(premiere.dtDebut.MillisecondesUnix(), Date(2024, 3, 4));
  // A cure still running has no end, which reads as an empty date.
  EXPECT_TRUE(premiere.dtFin.EstVide());
  EXPECT_EQ(premiere.sCommentaireCure, "Rééquilibrage alimentaire, trois phases.");
}

TEST_F(RequetesDocuments, SheetGivesOneRowPerSeriesInTheCoachsOrder) {
  TOperation op(ModeTransaction::Lecture);
  const std::vector<TEnr_SerieFiche> series = LireSeriesFiche(op.sql(), FICHE);
  // One row per series, not per exercise: three for detail 5434, two for 5435 and one for 5436
  // make six.
  ASSERT_EQ(series.size(), 6u);
  std::vector<std::pair<std::int64_t, std::int32_t>> ordre;
  for (const TEnr_SerieFiche& s : series) ordre.emplace_back(s.idDetail, s.iOrdreSerie);
  EXPECT_EQ(ordre, (std::vector<std::pair<std::int64_t, std::int32_t>>{
                       {5434, 1}, {5434, 2}, {5434, 3}, {5435, 1}, {5435, 2}, {5436, 1}}));

  // Index 1 is the pair {5434, 2}, the second series of the first exercise. The sheet, day and
  // exercise data are repeated on its row, so any row can be checked for them.
  const TEnr_SerieFiche& s = series[1];
  EXPECT_EQ(s.sNom, "MARTIN");
  EXPECT_EQ(s.sPrenom, "Léa");
  EXPECT_EQ(s.dtNaissance.MillisecondesUnix(), Date(1990, 4, 12));
  EXPECT_EQ(s.sCoach, "DUBOIS Karim");
  EXPECT_EQ(s.sFiche, "Remise en forme");
  EXPECT_EQ(s.dtActivation.MillisecondesUnix(), Date(2024, 5, 14));
  EXPECT_EQ(s.dtExpiration.MillisecondesUnix(), Date(2024, 7, 13));
  EXPECT_EQ(s.sCommentaireFiche, "Reprise en douceur, bien s'hydrater.");
  EXPECT_EQ(s.iSeancesTotal, 16);
  EXPECT_EQ(s.iSeancesSemaine, 2);
  EXPECT_EQ(s.dtCreation.MillisecondesUnix(), Date(2024, 5, 14, 10, 30));
  EXPECT_EQ(s.sNiveau, "Débutant");
  EXPECT_EQ(s.sJour, "Haut du corps");
  EXPECT_EQ(s.iOrdreJour, 1);
  EXPECT_EQ(s.iCaloriesJour, 350);
  EXPECT_EQ(s.sCommentaireSequence, "Échauffement inclus");
  EXPECT_EQ(s.iDureeSequence, 30);
  EXPECT_EQ(s.idExercice, 5220);
  EXPECT_EQ(s.sExercice, "Développé couché");
  EXPECT_EQ(s.iNumeroExercice, 12);
  EXPECT_EQ(s.sPhotoExtension, ".jpg");
  // The next check dereferences the photo, so its absence has to stop the test here.
  ASSERT_TRUE(s.photo.has_value());
  EXPECT_EQ(s.photo->substr(0, 3), "\xFF\xD8\xFF");  // a JPEG
  EXPECT_FALSE(s.sGroupe.empty());
  EXPECT_EQ(s.sCommentaireDetail, "Charge légère");
  EXPECT_EQ(s.iRepetition, 10);
  EXPECT_EQ(s.iTravail, 70);
  EXPECT_DOUBLE_EQ(s.dPoids, 22.5);
  // This is a figure for the whole sheet and not for the row: the series belong to days 1 and 2.
  EXPECT_EQ(s.iNombreJours, 2);

  // The cardio series: its settings filled in, the strength quantities left at 0.
  const TEnr_SerieFiche& cardio = series.back();
  EXPECT_EQ(cardio.iOrdreJour, 2);
  EXPECT_EQ(cardio.iTypeSequence, 1);
  EXPECT_EQ(cardio.sCommentaireSequence, "");
  EXPECT_EQ(cardio.iTypeExercice, 1);
  // An exercise without a picture gives no value at all, so callers test the optional before they
  // use the image.
  EXPECT_FALSE(cardio.photo.has_value());
  EXPECT_EQ(cardio.sGroupe, "Cardio-vasculaire");
  EXPECT_EQ(cardio.iTemps, 1200);
  EXPECT_EQ(cardio.iInclinaison, 2);
  EXPECT_EQ(cardio.iVitesse, 8);
  EXPECT_EQ(cardio.iRpm, 60);
  EXPECT_EQ(cardio.iDistance, 4000);
  EXPECT_EQ(cardio.iNiveauMaximum, 7);
  EXPECT_EQ(cardio.iPulsationMinimum, 120);
  EXPECT_EQ(cardio.iRepetition, 0);
  EXPECT_DOUBLE_EQ(cardio.dPoids, 0.0);
}

// Each reader, by the number of rows it gives for one identifier.
struct CasLecture {
  // It names the failing case in the trace, but it is also data: the test of empty identifiers
  // compares it with "certified header", so renaming that entry changes what is expected.
  std::string nom;
  std::function<std::size_t(soci::session&, std::int64_t)> lire;
};

// The order matters. The first eight entries stand in the same order as the procedure names of the
// last test, which pairs them by index; new readers that need no procedure go after them.
std::vector<CasLecture> Lectures() {
  // Turns a reader that returns a vector into one that returns its size. It calls the reader with
  // two arguments, and a default argument is lost through a function pointer, so the certified
  // lines need a lambda of their own.
  auto taille = [](auto lecture) {
    return [lecture](soci::session& sql, std::int64_t id) { return lecture(sql, id).size(); };
  };
  return {
      {"invoice lines", taille(LireLignesFacture)},
      {"invoice VAT", taille(LireTvaFacture)},
      {"invoice payments", taille(LireReglementsFacture)},
      {"certified header", taille(LireEnteteFactureCertifiee)},
      {"certified lines",
       [](soci::session& sql, std::int64_t id) { return LireLignesFactureCertifiee(sql, id).size(); }},
      {"certified VAT", taille(LireTvaFactureCertifiee)},
      {"certified payments", taille(LireReglementsFactureCertifiee)},
      {"certified instalments", taille(LireEcheancesFacture)},
      {"cure latest", [](soci::session& sql, std::int64_t id) {
         // An optional has no size: a measurement found counts as 1 row, none as 0.
         return static_cast<std::size_t>(LireDerniereMesureCure(sql, id).has_value());
       }},
      {"cure follow-up", taille(LireSuiviCure)},
      {"sheet series", taille(LireSeriesFiche)},
  };
}

TEST_F(RequetesDocuments, IdentifierWithoutDataGivesNoRow) {
  // An invoice without lines nor payments, a cure without measurements, a sheet without days.
  Base().Executer({"INSERT INTO FACTURE (FAC_ID, FAC_IDCLI, FAC_NUMERO, FAC_NF525, FAC_IDTICK) VALUES (5490, 1000, 'F9', -1, 5410)",
                   "INSERT INTO DIET_CURE (DCUR_ID, DCUR_IDCLI, DCUR_DEBUT) VALUES (5490, 1000, '2024-06-01')",
                   "INSERT INTO CLIENTS_FICHE (CFI_ID, CFI_IDCLI, CFI_LIBELLE) VALUES (5490, 1000, 'Vide')"});
  TOperation op(ModeTransaction::Lecture);
  // The invoice, the cure and the sheet inserted above all have the identifier 5490, so the same
  // loop can put that one number to every reader whatever table it reads.
  for (const CasLecture& c : Lectures()) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(c.lire(op.sql(), INCONNU), 0u);
    // The empty invoice still has its heading, and only that.
    EXPECT_EQ(c.lire(op.sql(), 5490), c.nom == "certified header" ? 1u : 0u);
  }
}

// Without its back-office procedure, an invoice query fails and says so to its caller.
class RequetesFacturesSansProcedures : public test::SuiteOperations {};

// The fixture is separate because this test removes procedures that the tests of the other suite
// call.
TEST_F(RequetesFacturesSansProcedures, MissingProcedureReachesTheCaller) {
  // Entry i must be the procedure behind reader i of Lectures(): FACTURE_IMPRESSION with the
  // invoice lines, and so on to the instalments.
  const std::vector<std::string> procedures{
      "FACTURE_IMPRESSION",        "FACTURE_IMPRESSION_TVA",       "FACTURE_IMPRESSION_REGLEMENT",
      "FACTURE_IMP_OPE_NF525_ENTETE", "FACTURE_IMP_OPE_NF525",     "FACTURE_IMPRESSION_NF525_TVA",
      "FACTURE_IMP_OPE_NF525_REG", "FACTURE_IMP_OPE_NF525_ECH"};
  std::vector<std::string> instructions;
  for (const std::string& p : procedures) instructions.push_back("DROP PROCEDURE " + p);
  Base().Executer(instructions);
  // Opened only after the drops, so that no reader can still find its procedure.
  TOperation op(ModeTransaction::Lecture);
  const std::vector<CasLecture> lectures = Lectures();
  // The bound is the eight procedures and not the eleven readers: the cure and sheet readers come
  // last in the list and are left out.
  for (std::size_t i = 0; i < procedures.size(); ++i) {
    SCOPED_TRACE(lectures[i].nom);
    // An empty result would look like an invoice without data, so the reader has to let the
    // database error through.
    EXPECT_THROW(lectures[i].lire(op.sql(), FACTURE_CERTIFIEE), soci::soci_error);
  }
}

}  // namespace
}  // namespace valdrix
