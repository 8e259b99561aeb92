/*
 * Builds a sale in memory. Acces_Preparer empties it, adding an article appends sales lines, and
 * the payment plan of a line's tariff then becomes payments made at once and direct-debit
 * schedules. The entry points open a read transaction and pass its session to the methods that do
 * the work on the shared maVente; those that change the sale copy it first and put the copy back
 * on an error. Entries are numbered from 1, and other entries link to a line by that number.
 */
#include "sale/sale_engine.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/prices.hpp"
#include "db/transaction.hpp"
#include "sale/sale_amounts.hpp"
#include "sale/sale_data.hpp"
#include "sale/sale_dates.hpp"

#include <algorithm>
#include <stdexcept>

namespace valdrix {
namespace {

// A direct debit this many months long runs as long as the contract: a later start does not
// push its end.
constexpr std::int32_t DUREE_SANS_FIN = 240;
constexpr std::int32_t MODE_TYPE_PAR_DEFAUT = 3;

void Journaliser(const char* routine, const std::exception& e) {
  EcrireFichierLog(std::string("TVenteAcces.") + routine + ": " + e.what());
}

}  // namespace

TVenteAcces TVenteAcces::CreateWithParam(std::int32_t /*CodeCentre*/, int iIndiceCentre,
                                         std::int64_t idStation) {
  TVenteAcces vente;
  vente.IndiceCentre = iIndiceCentre;
  vente.Station_ID = idStation;
  vente.idEmploye = 0;
  return vente;
}

DateHeure TVenteAcces::Aujourdhui() const { return DateHeure::Maintenant().Jour(); }

// The sale keeps the centre's index and looks its code up when needed; an index without a code
// gives 0.
std::int32_t TVenteAcces::CodeCentre() const { return CodeCentreIndice(IndiceCentre).value_or(0); }

void TVenteAcces::Acces_Preparer(bool bParInternet) {
  // The reset has to come first: it would wipe bInternet, and Initialiser_Vente reads iNbContrat
  // from the sale.
  maVente = TEnr_VenteComplete{};
  maVente.bInternet = bParInternet;
  Initialiser_Vente(0);
  Initialiser_Prelevement(0);
  Initialiser_Reglement(0);
}

void TVenteAcces::Initialiser_Vente(int iIndice) {
  if (iIndice == 0) {
    // Index 0 stands for the whole table, since entries start at 1. The other two Initialiser_
    // methods follow the same convention.
    for (int i = 1; i <= MAX_ENTREES_VENTE; ++i) Initialiser_Vente(i);
    return;
  }
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  const DateHeure aujourdhui = Aujourdhui();
  TEnr_Acces_Vente& l = maVente.Vente(iIndice);
  // The whole entry is replaced, so nothing from an earlier use of the slot survives. Without a
  // known centre, the currency, tax and category keep the struct's defaults.
  l = TEnr_Acces_Vente{};
  l.dtVente = aujourdhui;
  l.dtDebut = aujourdhui;
  l.dtFinInternet = aujourdhui;
  l.bRenouveau = maVente.iNbContrat > 0;
  if (centre) {
    l.idDEV = centre->Defaut_Devise;
    l.idTVA = centre->Defaut_TVA;
    l.idCAP_Point = centre->Defaut_Categorie;
    l.idCAP_Gain = centre->Defaut_Categorie;
  }
}

void TVenteAcces::Initialiser_Reglement(int iIndice) {
  if (iIndice == 0) {
    for (int i = 1; i <= MAX_ENTREES_VENTE; ++i) Initialiser_Reglement(i);
    return;
  }
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  TEnr_Acces_Reglement& r = maVente.Reglement(iIndice);
  r = TEnr_Acces_Reglement{};
  r.dtDate = Aujourdhui();
  if (centre) {
    r.idMOD = centre->Defaut_Mode;
    r.idDEV = centre->Defaut_Devise;
    r.idCAP_Cout = centre->Defaut_Categorie;
    r.idCAP_Gain = centre->Defaut_Categorie;
    r.sModeLibelle = centre->Defaut_Mode_Libelle;
  }
}

void TVenteAcces::Initialiser_Prelevement(int iIndice) {
  if (iIndice == 0) {
    for (int i = 1; i <= MAX_ENTREES_VENTE; ++i) Initialiser_Prelevement(i);
    return;
  }
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  TEnr_Acces_Prelevement& p = maVente.Prelevement(iIndice);
  p = TEnr_Acces_Prelevement{};
  if (centre) {
    p.idMOD = centre->Defaut_Mode;
    p.idDEV = centre->Defaut_Devise;
    p.idCAP_Gain = centre->Defaut_Categorie;
    p.sModeLibelle = centre->Defaut_Mode_Libelle;
  }
}

// A sale cut short would record an article without part of its lines or payments: an entry
// past the 50th refuses the whole article instead.
int TVenteAcces::NouvelleLigne() {
  if (maVente.iNbAccesVente >= MAX_ENTREES_VENTE)
    throw VentePleine("plus de " + std::to_string(MAX_ENTREES_VENTE) + " lignes");
  // The counter moves first, so the number returned is both the new count and the index of the
  // entry just reset. The limit is tested before that, which leaves the count unchanged when it
  // throws.
  Initialiser_Vente(++maVente.iNbAccesVente);
  return maVente.iNbAccesVente;
}

int TVenteAcces::NouveauReglement() {
  if (maVente.iNbAccesReglement >= MAX_ENTREES_VENTE)
    throw VentePleine("plus de " + std::to_string(MAX_ENTREES_VENTE) + " règlements");
  Initialiser_Reglement(++maVente.iNbAccesReglement);
  return maVente.iNbAccesReglement;
}

int TVenteAcces::NouveauPrelevement() {
  if (maVente.iNbAccesPrelevement >= MAX_ENTREES_VENTE)
    throw VentePleine("plus de " + std::to_string(MAX_ENTREES_VENTE) + " prélèvements");
  Initialiser_Prelevement(++maVente.iNbAccesPrelevement);
  return maVente.iNbAccesPrelevement;
}

bool TVenteAcces::AjouterAcces(std::int64_t IDArticle, std::int64_t idModePaiement,
                               bool bDetailSeulement, DateHeure /*dtDebut*/, int Quantite,
                               std::optional<std::int64_t> idTarif) {
  // Lines, payments and the credit note change step by step while the article is added, so a
  // failure halfway can be undone only from a full copy.
  const TEnr_VenteComplete avant = maVente;
  try {
    TOperation op(ModeTransaction::Lecture);
    // A false result means no tariff was found. It is returned before a line is added, so that
    // path has nothing to restore.
    return AjouterArticle(op.sql(), IDArticle, idModePaiement, bDetailSeulement, Quantite, idTarif);
  } catch (const std::exception& e) {
    maVente = avant;
    EcrireFichierLog("TVenteAcces.AjouterAcces: article " + std::to_string(IDArticle) + ": " +
                     e.what());
    return false;
  }
}

void TVenteAcces::FixerPrix(soci::session& sql, TEnr_Acces_Vente& l, const TEnr_ArticleTarif& a) {
  l.cMontantTarif = a.cPrix;
  l.cMontantSaisie = a.cPrix;
  // The member's price is stored as a discount amount, not as a lower charged price. A tariff of
  // 50 with a member price of 45 gives a discount of 5, and without insurance EchelleTarif then
  // scales the plan by 45 / 50. The client must already be set in the sale.
  l.cRemiseMontant = a.cPrix - PrixAvecRemise(sql, a.idART, maVente.idCLI, a.idATA, a.cPrix);
  l.idATA = a.idATA;
  l.iNbPoint = a.iCout;
  l.iGainPoint = a.iGain;
  l.idCAP_Point = a.idCAP_Cout;
  l.idCAP_Gain = a.idCAP_Gain;
}

namespace {

// What a line takes of its article whether it is sold alone or in a pack.
void Caracteristiques(TEnr_Acces_Vente& l, const TEnr_ArticleTarif& a, bool bRenouveau) {
  l.bRenouveau = bRenouveau;
  l.idDEV = a.idDEV;
  l.idTVA = a.idTVA;
  l.cAssPourcentage = a.cAssPourcentage;
  l.cAssMontant = a.cAssFixe;
  l.iPCA = a.iPCA;
  l.iNombre_Contrat = a.iContratNombre;
  l.idDoc_Contrat = a.idContratDoc;
  l.bControlerDebut = a.bLimiteActive;
  l.iJourAvant = a.iLimiteAvant;
  l.ijourApres = a.iLimiteApres;
}

}  // namespace

bool TVenteAcces::AjouterArticle(soci::session& sql, std::int64_t IDArticle,
                                 std::int64_t idModePaiement, bool bDetailSeulement, int Quantite,
                                 std::optional<std::int64_t> idTarif) {
  const DateHeure aujourdhui = Aujourdhui();
  // Lines up to N were there before this call; the new ones start at N + 1, and the tariff loop
  // further down relies on that.
  const int N = maVente.iNbAccesVente;
  const bool renouveau = maVente.iNbContrat > 0;
  int ligneArticle = N + 1;
  bool pack = false;
  // In this mode the article's own line already exists as the last one, and only its components
  // are appended and linked to it.
  if (bDetailSeulement) {
    if (N == 0) throw std::runtime_error("aucune ligne à détailler");
    ligneArticle = N;
  } else {
    const auto article = LireArticleTarif(sql, IDArticle, maVente.bInternet, idTarif);
    if (!article) return false;
    const int i = NouvelleLigne();
    TEnr_Acces_Vente& l = maVente.Vente(i);
    l.iQuantite = Quantite;
    l.idART = article->idART;
    l.idASE = article->idASE;
    l.sNomArticle = article->sNom;
    switch (article->iCategorie) {
      case CATEGORIE_ACCES:
        // An access becomes the main one here only as the very first line of the sale. Otherwise
        // the choice is left to the components and to the search after the tariffs.
        if (N == 0) {
          l.iTypeVente = VENTE_ACCES_PRINCIPAL;
          maVente.iAccesPrincipal = i;
        } else {
          l.iTypeVente = VENTE_ACCES;
        }
        l.dtDebut = DateDeDebut(sql, aujourdhui, IDArticle);
        l.dtFin = DateDeFin(sql, aujourdhui, IDArticle);
        break;
      case CATEGORIE_ARTICLE: l.iTypeVente = VENTE_ARTICLE; break;
      case CATEGORIE_PACK:
        l.iTypeVente = VENTE_PACK;
        pack = true;
        break;
      default: l.iTypeVente = VENTE_AUTRE; break;
    }
    // A pack's line gets no price or tariff: its components carry the money.
    if (!pack) {
      Caracteristiques(l, *article, renouveau);
      FixerPrix(sql, l, *article);
      l.dtFinInternet = article->iLimiteApres != 0 ? AjouterJours(aujourdhui, article->iValidite)
                                                   : DateHeure();
    }
  }

  // This runs for every category, not just packs, since a plain article may include components
  // too. With none, the loop does nothing.
  for (const TEnr_ArticleTarif& c : LireComposants(sql, IDArticle, CodeCentre())) {
    const int j = NouvelleLigne();
    TEnr_Acces_Vente& l = maVente.Vente(j);
    l.idLien = ligneArticle;
    l.idART = c.idART;
    l.sNomArticle = c.sNom;
    switch (c.iCategorie) {
      case CATEGORIE_ACCES:
        if (c.bPrincipal && maVente.iAccesPrincipal == 0) {
          l.iTypeVente = VENTE_ACCES_PRINCIPAL;
          maVente.iAccesPrincipal = j;
        } else {
          l.iTypeVente = VENTE_ACCES;
        }
        // The start stays at today, as Initialiser_Vente set it; the end follows the component's
        // own periods and validity rows.
        l.dtFin = DateDeFin(sql, aujourdhui, c.idART);
        break;
      case CATEGORIE_PACK: l.iTypeVente = VENTE_PACK; break;
      default: l.iTypeVente = VENTE_ARTICLE; break;
    }
    Caracteristiques(l, c, renouveau);
    l.iQuantite = c.iQuantite;
    if (pack) {
      FixerPrix(sql, l, c);
    } else {
      // Included in the article, which carries the money.
      l.bArticleSansFinancier = true;
      // The included component's line holds the fixed insurance part, so the same amount comes off
      // the article. Lowering the tariff price and the charged price together keeps them equal
      // when they were equal, so this alone does not make EchelleTarif scale the plan.
      if (maVente.idCPN >= 0) {
        TEnr_Acces_Vente& article = maVente.Vente(ligneArticle);
        article.cMontantTarif -= l.cAssMontant;
        article.cMontantSaisie -= l.cAssMontant;
      }
    }
  }

  // The tariffs wait until the components are in, because an included component may still lower
  // the article's price, on which the due amount and the scale depend.
  for (int j = N + 1; j <= maVente.iNbAccesVente; ++j) {
    // The later lines take this line's sale date before their own tariffs are added, as
    // AjouterTarif dates payments from it.
    if (maVente.Vente(j).iTypeVente == VENTE_AUTRE) {
      for (int m = j + 1; m <= maVente.iNbAccesVente; ++m)
        maVente.Vente(m).dtVente = maVente.Vente(j).dtVente;
    }
    AjouterTarif(sql, j, false, idModePaiement);
  }

  // No main access was designated on the way, so the first access in the whole sale takes the
  // role, lines from earlier calls included.
  if (maVente.iAccesPrincipal == 0) {
    for (int j = 1; j <= maVente.iNbAccesVente; ++j) {
      if (maVente.Vente(j).iTypeVente == VENTE_ACCES) {
        maVente.Vente(j).iTypeVente = VENTE_ACCES_PRINCIPAL;
        maVente.iAccesPrincipal = j;
        break;
      }
    }
  }
  // AjouterTarif linked each schedule to the line it came from. Here every schedule of the sale is
  // moved to the main access, or to 0 when there is none.
  for (int p = 1; p <= maVente.iNbAccesPrelevement; ++p)
    maVente.Prelevement(p).idLien = maVente.iAccesPrincipal;
  return true;
}

bool TVenteAcces::Acces_AjouterTarif(int iIndiceVente, bool bExclureImmediat,
                                     std::int64_t idModePaiement) {
  // Adding a tariff also uses up the credit note, so the copy covers the balance as well as the
  // new entries.
  const TEnr_VenteComplete avant = maVente;
  try {
    TOperation op(ModeTransaction::Lecture);
    AjouterTarif(op.sql(), iIndiceVente, bExclureImmediat, idModePaiement);
    return true;
  } catch (const std::exception& e) {
    maVente = avant;
    Journaliser("Acces_AjouterTarif", e);
    return false;
  }
}

void TVenteAcces::AjouterTarif(soci::session& sql, int iIndiceVente, bool bExclureImmediat,
                               std::int64_t idModePaiement) {
  const TEnr_Acces_Vente& l = maVente.Vente(iIndiceVente);
  // The components of a pack go through this method on their own lines.
  if (l.iTypeVente == VENTE_PACK) return;
  const std::vector<TEnr_LignePlan> plan = LirePlanPaiement(sql, l.idATA);
  const Montant du = MontantDu(l);
  const TEchelle w = EchelleTarif(l);
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  const int delai = centre ? centre->DelaiEcheance : 0;

  // The sale's credit note pays what it can of each payment, in order.
  const auto avoirUtilise = [this](Montant montant) {
    // The balance is shared by the whole sale and shrinks with each call. A credit of 30 against
    // two payments of 20 takes 20 from the first and 10 from the second, leaving 0 and 10 to pay.
    if (maVente.cMontant_Avoir <= Montant{}) return Montant{};
    const Montant utilise = std::min(montant, maVente.cMontant_Avoir);
    maVente.cMontant_Avoir -= utilise;
    return utilise;
  };

  // Entry number of the first payment made at once, 0 while there is none. It is the payment that
  // absorbs the rounding difference at the end.
  int premierImmediat = 0;
  Montant sommeEchelonnee;
  for (const TEnr_LignePlan& p : plan) {
    // A skipped row still counts as part of the plan, so a plan made only of zero amounts creates
    // nothing, not even the default payment below.
    if (p.cMontant <= Montant{}) continue;
    if (p.bDirect) {
      // Leaving out the immediate payment moves a row that starts in month 0 to month 1. If its
      // last month is 0 as well, the loop does not run.
      const int debut = bExclureImmediat && p.iDecalage == 0 ? 1 : p.iDecalage;
      for (int k = debut; k <= p.iNombre; ++k) {
        const int numero = NouveauReglement();
        TEnr_Acces_Reglement& r = maVente.Reglement(numero);
        r.idLien = iIndiceVente;
        // The namespace is needed: the method of the same name hides the free function here.
        r.dtDate = valdrix::DateEcheance(p.sJours, k, delai, l.dtVente);
        // -1 means the caller chose no mode, and the plan row's own mode applies.
        r.idMOD = idModePaiement != -1 ? idModePaiement : p.idMOD;
        r.idDEV = p.idDEV;
        r.idCAP_Gain = p.idCAP;
        r.iPoint_Gain = p.iPoint * l.iQuantite;
        r.sModeLibelle = TrouverNomMode(sql, p.idMOD);
        r.idATA = l.idATA;
        r.bEcheance = true;
        r.bModeRIB = p.bModeRIB;
        r.iModeType = p.iModeType;
        const Montant echelonne = Echelonner(p.cMontant, w, l.iQuantite);
        // The sum is taken before the credit note is deducted. Otherwise the credit used would
        // look like a rounding difference and be charged back at the end.
        sommeEchelonnee += echelonne;
        r.cMontant = echelonne - avoirUtilise(echelonne);
        if (premierImmediat == 0) premierImmediat = numero;
      }
    } else {
      const int numero = NouveauPrelevement();
      TEnr_Acces_Prelevement& e = maVente.Prelevement(numero);
      e.idLien = iIndiceVente;
      e.cMontant = p.cMontant * l.iQuantite;
      e.idMOD = p.idMOD;
      e.idDEV = p.idDEV;
      e.sJour = p.sJours;
      e.iDebut = p.iDecalage;
      e.iFin = p.iNombre;
      e.bInfini = p.bInfini;
      e.idCAP_Gain = p.idCAP;
      e.iPoint_Gain = p.iPoint * l.iQuantite;
      e.sModeLibelle = TrouverNomMode(sql, p.idMOD);
      e.bModeRIB = p.bModeRIB;
      e.iModeType = p.iModeType;
      e.iDelai = 0;
      e.idATA = l.idATA;
      // The first period holding the day decides, both bounds included. With a period from 20 to
      // 31 and a sale on the 25th, a schedule over months 1 to 12 becomes 2 to 13. A period with
      // bCourant set changes nothing but still ends the search.
      for (const TEnr_PeriodeTarif& periode : LirePeriodesTarif(sql, l.idATA)) {
        const int jour = (periode.bAcces ? l.dtDebut : l.dtVente).Decomposer().jour;
        if (jour < periode.iDebut || jour > periode.iFin) continue;
        if (!periode.bCourant) {
          ++e.iDebut;
          if (e.iFin != DUREE_SANS_FIN) ++e.iFin;
        }
        break;
      }
    }
  }

  // An article with no money of its own (a pack's included component) owes nothing here.
  if (plan.empty() && l.iTypeVente == VENTE_ARTICLE && !maVente.bInternet &&
      !l.bArticleSansFinancier) {
    // One payment with mode -1 anywhere in the sale is enough to hold back the default payment.
    bool modeSansPlan = false;
    for (int n = 1; n <= maVente.iNbAccesReglement; ++n)
      modeSansPlan = modeSansPlan || maVente.Reglement(n).idMOD == -1;
    if (!modeSansPlan) {
      const int numero = NouveauReglement();
      TEnr_Acces_Reglement& r = maVente.Reglement(numero);
      r.idLien = iIndiceVente;
      // With no plan, the whole due amount, quantity and discount included, falls on one payment
      // dated the day of the sale, less what the credit note covers.
      r.cMontant = du - avoirUtilise(du);
      r.dtDate = l.dtVente;
      r.idMOD = TrouverModeType(sql, MODE_TYPE_PAR_DEFAUT, IndiceCentre);
      r.sModeLibelle = TrouverNomMode(sql, r.idMOD);
      r.idDEV = l.idDEV;
      r.idCAP_Cout = l.idCAP_Point;
      // The points an article costs go on this payment, multiplied by the quantity; payments made
      // from a plan carry points gained instead.
      r.iPoint_Cout = l.iNbPoint * l.iQuantite;
      r.iModeType = MODE_TYPE_PAR_DEFAUT;
      r.bEcheance = false;
      r.idATA = l.idATA;
    }
  }

  // Scaled amounts rounded one by one may miss the due amount by a few ten-thousandths.
  if (!w.EstUnite() && premierImmediat != 0 && sommeEchelonnee != du)
    maVente.Reglement(premierImmediat).cMontant += du - sommeEchelonnee;
}

DateHeure TVenteAcces::DateDeDebut(soci::session& sql, DateHeure date, std::int64_t article) {
  for (const TEnr_PeriodeVente& p : LirePeriodesVente(sql, article, date)) {
    // Only a start still to come moves the date. A period whose access start is empty or already
    // past is passed over, and with no other the date comes back unchanged.
    if (!p.dtAccesDebut.EstVide() && p.dtAccesDebut > date) return p.dtAccesDebut;
  }
  return date;
}

DateHeure TVenteAcces::DateDeFin(soci::session& sql, DateHeure date, std::int64_t article) {
  for (const TEnr_PeriodeVente& p : LirePeriodesVente(sql, article, date)) {
    // A fixed end from a sale period takes precedence over the validity rows, which are read only
    // when no period gives one. They count from the date passed in.
    if (!p.dtAccesFin.EstVide()) return p.dtAccesFin;
  }
  return FinDeValidite(date, LireValidites(sql, article));
}

DateHeure TVenteAcces::Acces_DateDeDebut(DateHeure date, std::int64_t article) {
  try {
    TOperation op(ModeTransaction::Lecture);
    return DateDeDebut(op.sql(), date, article);
  } catch (const std::exception& e) {
    Journaliser("Acces_DateDeDebut", e);
    // After an error the date asked about is the answer, the same as for an article without a
    // later start.
    return date;
  }
}

DateHeure TVenteAcces::Acces_DateDeFin(DateHeure date, std::int64_t article) {
  try {
    TOperation op(ModeTransaction::Lecture);
    return DateDeFin(op.sql(), date, article);
  } catch (const std::exception& e) {
    Journaliser("Acces_DateDeFin", e);
    // An empty date is also the normal answer for an open-ended access, so the log is what tells
    // an error apart.
    return {};
  }
}

DateHeure TVenteAcces::DateEcheance(const std::string& sJours, int k, int delai,
                                    DateHeure reference) const {
  const TEnr_Centre* centre = CentreIndice(IndiceCentre);
  const int minimum = centre ? centre->DelaiEcheance : 0;
  // The centre's delay is a floor: with a centre delay of 10, asking for 5 gives 10 and asking for
  // 15 gives 15.
  return valdrix::DateEcheance(sJours, k, std::max(delai, minimum), reference);
}

}  // namespace valdrix
