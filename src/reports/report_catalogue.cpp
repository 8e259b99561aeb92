/*
 * Maps a document type number to the form that prints it and to a short text prefix. The two
 * switches are separate, so a new type has to be added to each one that should know it.
 */
#include "reports/report_catalogue.hpp"

#include "reports/etat_bilan.hpp"
#include "reports/etat_bilan_comparatif.hpp"
#include "reports/etat_cure.hpp"
#include "reports/etat_test.hpp"
#include "reports/etat_test_comparatif.hpp"

namespace valdrix {
namespace {

constexpr std::int32_t DOCUMENT_FICHE = 1;
constexpr std::int32_t DOCUMENT_TEST = 2;
constexpr std::int32_t DOCUMENT_TEST_COMPARATIF = 3;
constexpr std::int32_t DOCUMENT_BILAN = 4;
constexpr std::int32_t DOCUMENT_BILAN_COMPARATIF = 5;
constexpr std::int32_t DOCUMENT_CURE_SUIVI = 6;
constexpr std::int32_t DOCUMENT_CURE = 7;
constexpr std::int32_t DOCUMENT_FACTURE = 8;
constexpr std::int32_t DOCUMENT_FACTURE_CERTIFIEE = 102;

}  // namespace

// Gives a new form on each call, owned by the caller. Types 1, 6, 8 and 102 have a prefix below
// but no form here, so a known prefix doesn't promise a form and the result must be tested for
// null.
std::unique_ptr<TFormulaireEtat> FormulaireDocument(std::int32_t iDocType) {
  switch (iDocType) {
    case DOCUMENT_TEST: return std::make_unique<TfrmEtat_Test>();
    case DOCUMENT_TEST_COMPARATIF: return std::make_unique<TfrmEtat_TestComparatif>();
    case DOCUMENT_BILAN: return std::make_unique<TfrmEtat_Bilan>();
    case DOCUMENT_BILAN_COMPARATIF: return std::make_unique<TfrmEtat_BilanComparatif>();
    case DOCUMENT_CURE: return std::make_unique<TfrmEtat_Cure>();
    default: return nullptr;
  }
}

std::string PrefixeDocument(std::int32_t iDocType) {
  switch (iDocType) {
    case DOCUMENT_FICHE: return "fiche";
    case DOCUMENT_TEST: return "test";
    case DOCUMENT_TEST_COMPARATIF: return "test_cmp";
    case DOCUMENT_BILAN: return "bilan";
    case DOCUMENT_BILAN_COMPARATIF: return "bilan_cmp";
    case DOCUMENT_CURE_SUIVI: return "cure_suivi";
    case DOCUMENT_CURE: return "cure";
    // Both invoice types share one prefix, so it can't tell them apart.
    case DOCUMENT_FACTURE:
    case DOCUMENT_FACTURE_CERTIFIEE: return "facture";
    default: return {};
  }
}

}  // namespace valdrix
