// Recording a sale built by sale_engine.cpp, in the order and with the rows the club's back
// office writes at its till, so that a sale made on the web appears there like any other.

#include "sale/sale_engine.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "base/value_helpers.hpp"
#include "db/centres.hpp"
#include "db/numbering.hpp"
#include "db/points.hpp"
#include "db/prices.hpp"
#include "db/transaction.hpp"
#include "db/typed_text.hpp"
#include "sale/recording_data.hpp"
#include "sale/sale_amounts.hpp"
#include "sale/sale_dates.hpp"

#include <cmath>
#include <vector>

namespace valdrix {
namespace {

constexpr std::size_t LONGUEUR_LIBELLE = 50;
// The TEXTE_ numbers are keys into Traductions(), which supplies the wording of the labels written
// in the rows.
constexpr int TEXTE_ECHEANCE = 755;
constexpr int TEXTE_ECHEANCE_PRELEVEMENT = 2828;
constexpr int TEXTE_TICKET = 4549;
constexpr int TEXTE_CHEQUE_CADEAU = 5622;
constexpr std::int32_t TYPE_REGLEMENT_ECHEANCE = 2;
constexpr int MODE_TYPE_INTERNET = 8;
constexpr std::int32_t MODE_TYPE_CADEAU = 7;

std::string Libelle(const std::string& texte) { return PremiersCaracteres(texte, LONGUEUR_LIBELLE); }

// The stock movement's label: the till ticket of the operation.
std::string LibelleTicket(std::int64_t idOPE) {
  // Only the translated text is cut. The operation number is appended afterwards, so it always
  // stays whole and the result can be longer than LONGUEUR_LIBELLE.
  return Libelle(Traductions()[TEXTE_TICKET]) + " " + std::to_string(idOPE);
}

}  // namespace

// Every writer called here reports failure by throwing, so reaching op.Valider() means that all
// rows were accepted. The writers also pass keys to one another through maVente: idOPE is drawn
// first, each line then receives its idACT and idVTE, and the payments read the main access's
// idACT last.
bool TVenteAcces::Valider_Inscription() {
  // The writers change the sale as they go (idOPE, idACT, idVTE, idREG, sometimes a payment). This
  // copy must be taken before the first key is drawn, or a failed attempt would leave keys of rows
  // that do not exist.
  const TEnr_VenteComplete avant = maVente;
  routine_ = "Valider_Inscription";
  try {
    TOperation op(ModeTransaction::Ecriture);
    soci::session& sql = op.sql();
    maVente.idOPE = GetIDGenerique(sql);

    // The main access first, so that the rows of the others can name it; a pack's head before
    // its components, whose rows point to the head's.
    const int principal = maVente.iAccesPrincipal;
    const bool principalSeul = principal > 0 && maVente.Vente(principal).idLien == 0;
    std::vector<int> ordre;
    if (principalSeul) ordre.push_back(principal);
    for (int i = 1; i <= maVente.iNbAccesVente; ++i)
      if (maVente.Vente(i).idLien == 0 && i != principal) ordre.push_back(i);
    // Every line without a pack is queued by now, so the head is ahead of the main access, which
    // still precedes the other components.
    if (principal > 0 && !principalSeul) ordre.push_back(principal);
    for (int i = 1; i <= maVente.iNbAccesVente; ++i)
      if (maVente.Vente(i).idLien != 0 && i != principal) ordre.push_back(i);

    for (const int i : ordre) {
      const TEnr_Acces_Vente& l = maVente.Vente(i);
      switch (l.iTypeVente) {
        case VENTE_ACCES_PRINCIPAL:
        case VENTE_ACCES: Enregistrer_Acces(sql, i); break;
        // A pack head is sold at a unit price of zero: its cTTC is zero and its cRemise equals its
        // whole cMontantTarif.
        case VENTE_PACK: Enregistrer_Vente(sql, i, Montant{}); break;
        default: Enregistrer_Vente(sql, i, MontantNetUnitaire(l)); break;
      }
    }
    // The line writers left their own name in routine_; without this, an error while balancing
    // would be logged under the last of them.
    routine_ = "Valider_Inscription";
    // Balancing must come before the payment loop, since it may add a payment or change the first
    // one, and the loop records what it finds in maVente.
    EquilibrerInternet(sql);
    for (int n = 1; n <= maVente.iNbAccesReglement; ++n) Enregistrer_Reglement(sql, n);
    routine_ = "Valider_Inscription";
    op.Valider();
    return true;
  } catch (const std::exception& e) {
    // Logged before the restore, while maVente.idOPE still holds the number drawn for the failed
    // attempt.
    EcrireFichierLog(std::string("TVenteAcces.") + routine_ + " (" +
                     std::to_string(maVente.idOPE) + "): " + e.what());
    maVente = avant;
    return false;
  }
}

// Makes the payments of a web sale add up to its lines, in memory only. Other sales are left as
// they are, even when the two sums differ.
void TVenteAcces::EquilibrerInternet(soci::session& sql) {
  if (!maVente.bInternet) return;
  Montant lignes;
  for (int i = 1; i <= maVente.iNbAccesVente; ++i)
    lignes += maVente.Vente(i).cMontantSaisie * maVente.Vente(i).iQuantite;
  // With no payment at all, one is created for the full amount and tied to the main access, with
  // the centre's mode of type MODE_TYPE_INTERNET. Fields not set here keep their prepared values.
  if (maVente.iNbAccesReglement == 0) {
    TEnr_Acces_Reglement& r = maVente.Reglement(NouveauReglement());
    r.idLien = maVente.iAccesPrincipal;
    r.idMOD = TrouverModeType(sql, MODE_TYPE_INTERNET, IndiceCentre);
    r.sModeLibelle = TrouverNomMode(sql, r.idMOD);
    r.iModeType = MODE_TYPE_INTERNET;
    r.cMontant = lignes;
    return;
  }
  Montant reglements;
  for (int n = 1; n <= maVente.iNbAccesReglement; ++n) reglements += maVente.Reglement(n).cMontant;
  if (reglements == lignes) return;
  // The card payment is what the member paid: a first payment changed here is worth a look.
  TEnr_Acces_Reglement& premier = maVente.Reglement(1);
  const Montant ancien = premier.cMontant;
  // The whole gap goes to the first payment, in either direction. Lines of 2 x 30 and 1 x 15 make
  // 75; with payments of 50 and 20, the first becomes 50 + (75 - 70) = 55.
  premier.cMontant += lignes - reglements;
  EcrireFichierLog("TVenteAcces.Valider_Inscription (" + std::to_string(maVente.idOPE) +
                   "): premier règlement porté de " + MontantVersTexte(ancien) + " à " +
                   MontantVersTexte(premier.cMontant) + " pour équilibrer la vente Internet");
}

// Relies on the head having been recorded already, since Enregistrer_Vente is what fills its
// idVTE. A line of its own gives no value.
std::optional<std::int64_t> TVenteAcces::VenteDuPack(const TEnr_Acces_Vente& l) const {
  if (l.idLien <= 0) return std::nullopt;
  return maVente.Vente(l.idLien).idVTE;
}

void TVenteAcces::Enregistrer_Vente(soci::session& sql, int iLigne, Montant cPrixUnitaire) {
  routine_ = "Enregistrer_Vente";
  TEnr_Acces_Vente& l = maVente.Vente(iLigne);
  const std::int32_t code = CodeCentre();
  // Kept on the line as well as in the row: the components of a pack and the stock movement refer
  // to it.
  l.idVTE = GetIDGenerique(sql);
  TEnr_LigneVENTE v;
  v.idVTE = l.idVTE;
  v.idCLI = maVente.idCLI;
  v.idEmploye = idEmploye;
  v.idDEV = l.idDEV;
  v.idTVA = l.idTVA;
  v.dtDate = l.dtVente;
  v.iQuantite = l.iQuantite;
  v.cPrixUnitaire = cPrixUnitaire;
  // The discount is per unit, whereas cTTC covers the quantity. A tariff of 40 sold at 30 for 2
  // units gives cRemise 10 and cTTC 60.
  v.cRemise = l.cMontantTarif - cPrixUnitaire;
  v.idART = l.idART;
  v.idOPE = maVente.idOPE;
  v.idACT = l.idACT;
  v.sLibelle = l.sNomArticle;
  v.cTTC = cPrixUnitaire * l.iQuantite;
  v.cHT = CalculerHT(sql, v.cTTC, l.idTVA);
  v.cTauxTVA = TrouverTauxTVA(sql, l.idTVA);
  v.idStation = Station_ID;
  v.idATA = l.idATA;
  v.bInternet = maVente.bInternet;
  v.idVenteLien = VenteDuPack(l);
  v.iCodeCentre = code;
  InsererVente(sql, v);
  if (l.iGainPoint > 0) {
    Point_Ajouter(sql, l.iGainPoint, code, l.idCAP_Gain, maVente.idCLI, maVente.idOPE, l.idACT,
                  l.dtVente, l.sNomArticle);
  }
  // Points are taken from the member only when the sale is paid in points; the points gained above
  // do not depend on that.
  if (maVente.bVenteEnPoint && l.iNbPoint != 0)
    Point_Enlever(sql, l.iNbPoint, l.idCAP_Point, maVente.idCLI, maVente.idOPE, IndiceCentre);
  InsererStock(sql, l.idART, l.dtVente,
               LibelleTicket(maVente.idOPE),
               l.iQuantite, l.idVTE, code);
}

// The rights come first because the schedules, deferred revenue, sales row and insurance all carry
// l.idACT, which is drawn in the loop.
void TVenteAcces::Enregistrer_Acces(soci::session& sql, int iLigne) {
  routine_ = "Enregistrer_Acces";
  TEnr_Acces_Vente& l = maVente.Vente(iLigne);
  const std::int32_t code = CodeCentre();
  // One right per unit; the line, its sales row and the payments name the last one.
  for (int unite = 0; unite < l.iQuantite; ++unite) {
    l.idACT = GetIDGenerique(sql);
    TEnr_LigneACTIVITE a;
    a.idACT = l.idACT;
    a.idCLI = maVente.idCLI;
    a.idART = l.idART;
    a.dtDebut = l.dtDebut;
    a.dtFin = l.dtFin;
    a.bRenouvellement = l.bRenouveau;
    a.idATA = l.idATA;
    a.idCPN = maVente.idCPN;
    a.idOPE = maVente.idOPE;
    a.idTransformation = l.idTransformation;
    a.bInternet = maVente.bInternet;
    // The validation date is set for web sales only; at the till it stays unset.
    if (maVente.bInternet) a.dtValidation = l.dtFinInternet;
    a.iCodeCentre = code;
    a.sNumeroContrat = CreerNumeroContrat(sql, maVente.sNom, maVente.sPrenom, IndiceCentre);
    InsererActivite(sql, a);
    CopierConfiguration(sql, l.idACT, l.idART, code);
  }

  for (int n = 1; n <= maVente.iNbAccesPrelevement; ++n) {
    const TEnr_Acces_Prelevement& p = maVente.Prelevement(n);
    // Here idLien is the number of the sale line that owns the schedule, not a pack. Schedules are
    // written once per line, whatever its quantity.
    if (p.idLien != iLigne) continue;
    TEnr_LigneECHEANCIER e;
    e.idCLI = maVente.idCLI;
    e.idTVA = l.idTVA;
    e.idMOD = p.idMOD;
    e.idCAP = p.idCAP_Gain;
    e.idDEV = p.idDEV;
    e.idART = l.idART;
    e.idACT = l.idACT;
    e.dtProchaine = DateEcheance(p.sJour, p.iDebut, p.iDelai, l.dtVente);
    // iFin counts months from the first due date: a first debit on 5 March with iFin 11 ends on 5
    // February. An unlimited schedule keeps dtDerniere unset.
    if (!p.bInfini) e.dtDerniere = AjouterMois(e.dtProchaine, p.iFin);
    e.cMontant = p.cMontant;
    e.iPoint = p.iPoint_Gain;
    e.sLibelle = Libelle(Traductions()[TEXTE_ECHEANCE_PRELEVEMENT]);
    e.iCodeCentre = code;
    InsererEcheancier(sql, e);
  }

  const Montant net = MontantNetUnitaire(l);
  // Revenue is spread only for a positive price over at least two months; an iPCA of 0 or 1 writes
  // no deferred row.
  if (net > Montant{} && l.iPCA > 1) EnregistrerRevenuDiffere(sql, l, net);
  Enregistrer_Vente(sql, iLigne, net);
  // Enregistrer_Vente has put its own name in routine_, so it is set back before the insurance is
  // written.
  routine_ = "Enregistrer_Acces";
  EnregistrerAssurance(sql, l, net);
}

// Writes either one row with a daily amount or one row per month. The daily form needs both the
// centre's setting and a usable end date; everything else falls through to the monthly form, for
// which the caller guarantees iPCA above 1.
void TVenteAcces::EnregistrerRevenuDiffere(soci::session& sql, const TEnr_Acces_Vente& l,
                                           Montant net) {
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  const std::string devise = centre ? centre->Defaut_Devise : l.idDEV;
  const std::int32_t code = CodeCentre();
  if (centre && centre->bPCAJournalier) {
    if (!l.dtFin.EstVide() && l.dtFin >= l.dtDebut) {
      // Both end days count, hence the + 1: 1 to 31 March is 30 + 1 = 31 days. An access that
      // starts and ends on the same day gives 1, so the divisor is never zero.
      const auto jours =
          static_cast<std::int64_t>(std::floor(l.dtFin.Jour().Jours() - l.dtDebut.Jour().Jours())) + 1;
      const TRepartitionJour r = RepartirParJour(net, jours);
      TEnr_LignePCA p;
      p.idACT = l.idACT;
      p.idTVA = l.idTVA;
      p.idDEV = devise;
      p.dtDebut = l.dtDebut;
      p.dtFin = l.dtFin;
      p.cTTC = net;
      p.cHT = CalculerHT(sql, net, l.idTVA);
      p.cTTCJour = r.cJour;
      // What the equal daily amounts leave over is stored apart, with its own amount before tax.
      p.cTTCArrondi = r.cReste;
      p.cHTJour = CalculerHT(sql, r.cJour, l.idTVA);
      p.cHTArrondi = CalculerHT(sql, r.cReste, l.idTVA);
      p.iCodeCentre = code;
      InsererPCA(sql, p);
      // Leaving here keeps the same revenue from being spread a second time by month.
      return;
    }
    // Without an end (or with one before the start) there is no day count to divide by.
    EcrireFichierLog("TVenteAcces.Enregistrer_Acces (" + std::to_string(maVente.idOPE) +
                     "): accès " + std::to_string(l.idACT) +
                     " sans fin d'accès, revenu étalé par mois sur " + std::to_string(l.iPCA) +
                     " mois");
  }
  const TRepartitionMois r = RepartirParMois(net, l.iPCA);
  for (int mois = 1; mois <= l.iPCA; ++mois) {
    TEnr_LignePCAMensuel p;
    p.idACT = l.idACT;
    p.idTVA = l.idTVA;
    p.idDEV = devise;
    // The first share falls on the start date itself: three months from 10 January give 10
    // January, 10 February and 10 March.
    p.dtDate = AjouterMois(l.dtDebut, mois - 1);
    // The first month has its own amount, so it can absorb what an even split leaves over.
    p.cTTC = mois == 1 ? r.cPremier : r.cMois;
    p.cHT = CalculerHT(sql, p.cTTC, l.idTVA);
    p.iCodeCentre = code;
    InsererPCAMensuel(sql, p);
  }
}

// The insurance row is written as soon as there is an amount. The sales row and stock movement
// follow only if an insurance article is found, and they use that article's currency and tax
// rather than the line's.
void TVenteAcces::EnregistrerAssurance(soci::session& sql, const TEnr_Acces_Vente& l, Montant net) {
  const Montant parUnite = MontantAssurance(net, l);
  if (parUnite <= Montant{}) return;
  const std::int32_t code = CodeCentre();
  // MontantAssurance works on one unit: 2.50 for 3 units is recorded as 7.50.
  const Montant total = parUnite * l.iQuantite;
  InsererAssurance(sql, l.idACT, l.idDEV, l.dtVente, total, code);
  const auto article = LireArticleAssurance(sql);
  if (!article) return;
  TEnr_LigneVENTE v;
  v.idVTE = GetIDGenerique(sql);
  v.idCLI = maVente.idCLI;
  v.idEmploye = idEmploye;
  v.idDEV = article->idDEV;
  v.idTVA = article->idTVA;
  v.dtDate = l.dtVente;
  v.iQuantite = l.iQuantite;
  v.cPrixUnitaire = parUnite;
  v.idART = article->idART;
  v.idOPE = maVente.idOPE;
  v.idACT = l.idACT;
  v.sLibelle = article->sNom;
  v.cTTC = total;
  v.cHT = CalculerHT(sql, total, article->idTVA);
  v.cTauxTVA = TrouverTauxTVA(sql, article->idTVA);
  v.idStation = Station_ID;
  v.idATA = article->idATA;
  v.bInternet = maVente.bInternet;
  v.idVenteLien = VenteDuPack(l);
  v.iCodeCentre = code;
  InsererVente(sql, v);
  InsererStock(sql, article->idART, l.dtVente,
               LibelleTicket(maVente.idOPE),
               l.iQuantite, v.idVTE, code);
}

void TVenteAcces::Enregistrer_Reglement(soci::session& sql, int iReglement) {
  routine_ = "Enregistrer_Reglement";
  TEnr_Acces_Reglement& r = maVente.Reglement(iReglement);
  const std::int32_t code = CodeCentre();
  const int principal = maVente.iAccesPrincipal;
  // Payments are attached to the main access, not to the line in r.idLien. Its idACT exists only
  // once the lines are recorded, so this writer must run after them.
  const TEnr_Acces_Vente* acces = principal > 0 ? &maVente.Vente(principal) : nullptr;
  std::string nom;
  if (acces) {
    // For a component, the member bought the pack, so the label shows the pack's name.
    nom = acces->idLien > 0 ? maVente.Vente(acces->idLien).sNomArticle : acces->sNomArticle;
  } else if (maVente.iNbAccesVente > 0) {
    nom = maVente.Vente(1).sNomArticle;
  }
  r.idREG = GetIDGenerique(sql);
  TEnr_LigneREGLEMENT l;
  l.idREG = r.idREG;
  l.idMOD = r.idMOD;
  l.idCLI = maVente.idCLI;
  l.idEmploye = idEmploye;
  l.idDEV = r.idDEV;
  l.dtDate = r.dtDate;
  l.cMontant = r.cMontant;
  l.idOPE = maVente.idOPE;
  l.idACT = acces ? acces->idACT : 0;
  // The cut is applied after joining, so a long article name loses its end. Payments that are not
  // instalments get no label.
  if (r.bEcheance) l.sLibelle = Libelle(Traductions()[TEXTE_ECHEANCE] + ": " + nom);
  l.iType = r.bEcheance ? TYPE_REGLEMENT_ECHEANCE : 0;
  // An unpaid instalment keeps its due date in dtDate but has no payment date.
  if (r.bPaye) l.dtPaiement = r.dtDate;
  l.bInternet = maVente.bInternet;
  l.idStation = Station_ID;
  l.iCodeCentre = code;
  InsererReglement(sql, l);
  // Points are earned only on money already received, and need a main access to be tied to.
  if (acces && r.bPaye && r.iPoint_Gain > 0) {
    Point_Ajouter(sql, r.iPoint_Gain, code, r.idCAP_Gain, maVente.idCLI, maVente.idOPE,
                  acces->idACT, r.dtDate,
                  Libelle(Traductions()[TEXTE_ECHEANCE] + " : " + acces->sNomArticle));
  }
  if (r.iModeType == MODE_TYPE_CADEAU) EnregistrerCadeau(sql, r);
}

// Writes a payment and a sale of the same amount, so the operation stays balanced: a difference of
// 20 adds 20 on each side. Neither is added to maVente, so they play no part in
// EquilibrerInternet, which has already run.
void TVenteAcces::EnregistrerCadeau(soci::session& sql, const TEnr_Acces_Reglement& r) {
  const Montant difference = AffecterCadeau(sql, r.iCreditClient_ID, maVente.idCLI);
  if (difference.EstNul() || maVente.iNbAccesVente == 0) return;
  // What the voucher is worth beyond its price is paid and sold as part of the main access.
  const int principal = maVente.iAccesPrincipal > 0 ? maVente.iAccesPrincipal : 1;
  const TEnr_Acces_Vente& acces = maVente.Vente(principal);
  const std::int32_t code = CodeCentre();
  const std::string libelle = Libelle(MajusculesUtf8(Traductions()[TEXTE_CHEQUE_CADEAU]));

  TEnr_LigneREGLEMENT l;
  l.idREG = GetIDGenerique(sql);
  l.idMOD = r.idMOD;
  l.idCLI = maVente.idCLI;
  l.idEmploye = idEmploye;
  l.idDEV = r.idDEV;
  l.dtDate = r.dtDate;
  l.cMontant = difference;
  l.idOPE = maVente.idOPE;
  l.idACT = acces.idACT;
  l.sLibelle = libelle;
  l.dtPaiement = r.dtDate;
  l.bInternet = maVente.bInternet;
  l.idStation = Station_ID;
  l.iCodeCentre = code;
  InsererReglement(sql, l);

  // Unlike an ordinary line, this row has no link to a pack and no stock movement, even when the
  // access is a pack's component.
  TEnr_LigneVENTE v;
  v.idVTE = GetIDGenerique(sql);
  v.idCLI = maVente.idCLI;
  v.idEmploye = idEmploye;
  v.idDEV = acces.idDEV;
  v.idTVA = acces.idTVA;
  v.dtDate = acces.dtVente;
  v.iQuantite = 1;
  v.cPrixUnitaire = difference;
  v.idART = acces.idART;
  v.idOPE = maVente.idOPE;
  v.idACT = acces.idACT;
  v.sLibelle = libelle;
  v.cTTC = difference;
  v.cHT = CalculerHT(sql, difference, acces.idTVA);
  v.cTauxTVA = TrouverTauxTVA(sql, acces.idTVA);
  v.idStation = Station_ID;
  v.idATA = acces.idATA;
  v.bInternet = maVente.bInternet;
  v.iCodeCentre = code;
  InsererVente(sql, v);
}

}  // namespace valdrix
