/*
 * Carries one print request from its identifier to a PDF. The request is checked first, then the
 * derived form reads its rows inside a read transaction, and only when that has ended are the
 * bands built and rendered. Whatever a report shows must therefore be kept by `Lire`, since
 * `Preparer` is given no connection.
 */
#include "reports/report_form.hpp"

#include "base/log.hpp"
#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/date_texts.hpp"
#include "db/sql_errors.hpp"
#include "db/transaction.hpp"
#include "reports/print_output.hpp"

#include <exception>
#include <utility>

namespace valdrix {
namespace {

constexpr int TEXTE_PAGE = 1641;

}  // namespace

std::string TexteTraduit(int id) {
  const std::string& texte = Traductions()[id];
  return texte.empty() ? TexteIntegre(id) : texte;
}

std::string TextePage() { return TexteTraduit(TEXTE_PAGE) + ": "; }

TFormulaireEtat::TFormulaireEtat(OptionsFormulaire options) : options_(std::move(options)) {}

bool TFormulaireEtat::InitialiserFenetre(const TEnr_Impression& uneImpression) {
  impression_ = uneImpression;
  // One instant is taken for the whole document, so every title strip built later shows the same
  // time, however long the queries take.
  dtImpression_ = DateHeure::Maintenant();
  // `LireDonnees` takes the front of this list, which must not be empty by then.
  if (impression_.lstID.empty()) return false;
  // Checked before any query: nothing is read for an output that cannot be produced.
  switch (impression_.iFormatImpression) {
    case IMPRESSION_PDF:
      break;
    case IMPRESSION_APERCU:
    case IMPRESSION_IMPRIMANTE:
      EcrireFichierLog(options_.sNom + ": unsupported");
      return false;
    default:
      return false;
  }
  if (!LireDonnees()) return false;
  if (options_.bLigneExigee && !AUneLigne()) return false;

  std::vector<TEtat> etats = Preparer();
  if (options_.bComposite) {
    const TEtatComposite composite{std::move(etats)};
    return ImprimerPDF_EtatComposite(&composite, impression_.sFichierDestination);
  }
  // Without the composite option only the first report is rendered, and the emptiness test keeps
  // `front()` valid.
  return !etats.empty() && ImprimerPDF_Etat(&etats.front(), impression_.sFichierDestination);
}

bool TFormulaireEtat::LireDonnees() {
  try {
    TOperation op(ModeTransaction::Lecture);
    Lire(op.sql(), impression_.lstID.front());
    // Both endings count as success: the rows are already held by the form.
    if (options_.bValiderTransaction) op.Valider();
    else op.Annuler();
    return true;
  } catch (const std::exception& e) {
    // The operation has rolled back on its way out.
    if (!options_.bErreurRendFaux) throw;
    EcrireFichierLog(options_.sNom + ": " + MessageErreurSql(e));
    return false;
  }
}

std::string TFormulaireEtat::NomCentre() const {
  const TEnr_Centre* centre = CentreIndice(impression_.iIndiceCentre);
  return centre ? centre->Nom : std::string();
}

std::string TFormulaireEtat::BandeauTitre(std::string_view sTitre) const {
  return NomCentre() + " - " + std::string(sTitre) + " - " + TexteDateHeureCourte(dtImpression_);
}

void TFormulaireEtat::AjouterPiedDePage(TEtat& etat, std::string_view sTitre) const {
  const double largeur = etat.format.LargeurUtile();
  TBande& pied = etat.Ajouter(TypeBande::PiedPage, 22);
  pied.Trait(0, 2, largeur, 2, 0.5);
  const TPolice police{.dTaille = 8};
  pied.Texte({0, 6, 120, 16}, TextePage(), police).variable = Variable::NumeroPage;
  // The default page has 717 usable pixels, of which the strip gets 597.
  pied.Texte({120, 6, largeur - 120, 16}, BandeauTitre(sTitre), police, Alignement::Droite).bRetourLigne = false;
}

}  // namespace valdrix
