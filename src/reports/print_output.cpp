/*
 * Sends prepared reports to a PDF file and turns down direct printing. The single and composite
 * PDF routines both reduce their input to a list of pointers for EcrirePDF, which turns exceptions
 * into a log line and false.
 */
#include "reports/print_output.hpp"

#include "base/log.hpp"
#include "reports/replaced_file.hpp"
#include "reports/report_render.hpp"

#include <exception>
#include <string_view>
#include <vector>

namespace valdrix {
namespace {

bool EcrirePDF(std::string_view routine, const std::vector<const TEtat*>& etats, const std::string& sTitre,
               const std::string& sFichier) {
  try {
    // Inside the try, so that a failure to create the temporary file is logged too. If rendering
    // throws, Remplacer is never reached and the destructor removes the temporary file.
    TFichierRemplacant fichier(sFichier);
    RendrePDF(etats, sTitre, fichier.Descripteur());
    fichier.Remplacer();
    return true;
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string(routine) + ": " + e.what());
    return false;
  }
}

bool NonPrisEnCharge(std::string_view routine) {
  EcrireFichierLog(std::string(routine) + ": unsupported");
  return false;
}

}  // namespace

bool ImprimerPDF_Etat(const TEtat* etat, const std::string& sFichier) {
  if (!etat || sFichier.empty()) return false;
  return EcrirePDF("ImprimerPDF_Etat", {etat}, etat->sTitre, sFichier);
}

bool ImprimerPDF_EtatComposite(const TEtatComposite* composite, const std::string& sFichier) {
  if (!composite || sFichier.empty()) return false;
  std::vector<const TEtat*> etats;
  // The pointers refer to the caller's composite, which must stay unchanged until the call
  // returns.
  for (const TEtat& e : composite->lstEtats) etats.push_back(&e);
  const std::string sTitre = etats.empty() ? std::string() : etats.front()->sTitre;
  return EcrirePDF("ImprimerPDF_EtatComposite", etats, sTitre, sFichier);
}

bool ImprimerDirect_Etat(const TEtat* etat, std::int32_t) {
  if (!etat) return false;
  return NonPrisEnCharge("ImprimerDirect_Etat");
}

bool ImprimerDirect_EtatComposite(const TEtatComposite* composite, std::int32_t) {
  if (!composite) return false;
  return NonPrisEnCharge("ImprimerDirect_EtatComposite");
}

}  // namespace valdrix
