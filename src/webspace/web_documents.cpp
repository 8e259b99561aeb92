#include "webspace/web_documents.hpp"

#include "base/log.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"
#include "reports/print_request.hpp"
#include "reports/report_catalogue.hpp"
#include "reports/report_form.hpp"
#include "webspace/secure_ids.hpp"
#include "webspace/web_documents_data.hpp"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <mutex>

namespace valdrix {

namespace {

std::string Marque(std::int32_t iIndiceServeurWeb, std::int64_t idClient) {
  return "documentServeurWeb_" + std::to_string(iIndiceServeurWeb) + "_" + std::to_string(idClient) + "_";
}

namespace fs = std::filesystem;

// Where documents are rendered: a folder of this process's own (mode 0700) in the system's
// temporary folder, which no route of the front serves. Empty when it cannot be made.
fs::path DossierRendu() {
  static std::once_flag fait;
  static fs::path dossier;
  std::call_once(fait, [] {
    std::error_code ec;
    std::string modele = (fs::temp_directory_path(ec) / "valdrix-documents-XXXXXX").string();
    if (!ec && mkdtemp(modele.data())) dossier = modele;
  });
  return dossier;
}

// What the error log says of a kind's failed rendering.
std::string JournalType(std::int32_t iType) {
  switch (iType) {
    case DOCUMENT_FICHE: return "ImprimerDocument (Fiche): ";
    case DOCUMENT_TEST: return "ImprimerDocument (test): ";
    case DOCUMENT_TEST_COMPARATIF: return "ImprimerDocument (test comparatif): ";
    case DOCUMENT_BILAN: return "ImprimerDocument (bilan): ";
    case DOCUMENT_BILAN_COMPARATIF: return "ImprimerDocument (bilan comparatif): ";
    case DOCUMENT_CURE_SUIVI: return "ImprimerDocument (cure suivi): ";
    case DOCUMENT_CURE: return "ImprimerDocument (cure): ";
    case DOCUMENT_FACTURE: return "ImprimerDocument (facture): ";
    case DOCUMENT_FACTURE_NF525: return "ImprimerDocument (facture NF525): ";
    default: return "ImprimerDocument: ";
  }
}

// The placeholder sent when a report fails, without a file name.
void EnvoyerSansDonnees(TReponseHttp& reponse) {
  const auto fichier = TrouverFichierTravail("no_data.pdf");
  EcrireFichierLog("Document: " + (fichier ? fichier->string() : std::string("no_data.pdf")));
  if (!fichier || !ServirFichier(*fichier, "application/pdf", reponse)) PageNonTrouvee(reponse);
}

}  // namespace

std::string TDocumentsWeb::Ajouter(std::int32_t iType, std::int64_t idDocument, std::int32_t iIndiceServeurWeb,
                                   std::int64_t idClient) {
  // An invoice keeps the kind it was first registered with, plain or certified.
  auto it = std::find_if(lstDocument_.begin(), lstDocument_.end(), [&](const TEnr_Document& d) {
    return d.idDocument == idDocument &&
           (d.iType == iType || (iType == DOCUMENT_FACTURE && d.iType == DOCUMENT_FACTURE_NF525));
  });
  if (it == lstDocument_.end()) {
    // The front finds the session by the slot in the name: the number is what keeps another
    // browser from asking for this member's documents, so it is not one to be counted to.
    std::int64_t id = NombreAleatoire();
    while (std::any_of(lstDocument_.begin(), lstDocument_.end(),
                       [id](const TEnr_Document& d) { return d.idInterne == id; })) {
      id = NombreAleatoire();
    }
    const std::int32_t type = iType == DOCUMENT_FACTURE ? TypeFactureImprimee(idDocument) : iType;
    lstDocument_.push_back({id, idDocument, type});
    it = std::prev(lstDocument_.end());
  }
  return Marque(iIndiceServeurWeb, idClient) + std::to_string(it->idInterne);
}

const TEnr_Document* TDocumentsWeb::Trouver(const std::string& sNomDocument, std::int32_t iIndiceServeurWeb,
                                            std::int64_t idClient) const {
  const std::string marque = "/" + Marque(iIndiceServeurWeb, idClient);
  std::string reste = sNomDocument;
  for (auto pos = reste.find(marque); pos != std::string::npos; pos = reste.find(marque)) reste.erase(pos, marque.size());
  std::int64_t id = -1;
  const auto [fin, ec] = std::from_chars(reste.data(), reste.data() + reste.size(), id);
  if (ec != std::errc() || fin != reste.data() + reste.size() || id < 0) return nullptr;
  const auto it = std::find_if(lstDocument_.begin(), lstDocument_.end(),
                               [&](const TEnr_Document& d) { return d.idInterne == id; });
  return it == lstDocument_.end() ? nullptr : &*it;
}

void EnvoyerConditionVente(const std::string& sFichierCondition, TReponseHttp& reponse) {
  EcrireFichierLog("Document: " + sFichierCondition);
  if (sFichierCondition.empty() || !ServirFichier(sFichierCondition, "application/pdf", reponse)) {
    PageNonTrouvee(reponse);
    return;
  }
  reponse.message.set(http::field::content_disposition, "inline; filename=\"conditionVente.pdf\"");
}

void EnvoyerDocument(const TEnr_Document& document, int iIndiceCentre, const std::string& sFichierCondition,
                     TReponseHttp& reponse) {
  if (document.iType == DOCUMENT_CONDITION_VENTE) {
    EnvoyerConditionVente(sFichierCondition, reponse);
    return;
  }
  const auto formulaire = FormulaireDocument(document.iType);
  const fs::path dossier = DossierRendu();
  if (!formulaire || dossier.empty()) {
    PageNonTrouvee(reponse);
    return;
  }
  const std::string nom = PrefixeDocument(document.iType) + std::to_string(document.idDocument) + ".pdf";
  TEnr_Impression impression;
  InitialiserImpression(impression, iIndiceCentre);
  impression.iFormatImpression = 1;
  impression.lstID = {document.idDocument};
  impression.iExemplaire = 1;
  impression.iOriginal = 0;
  impression.Doc_Type = document.iType == DOCUMENT_FACTURE_NF525 ? DOCUMENT_FACTURE : document.iType;
  // A name of this request's own: two downloads of one document never write into each other.
  impression.sFichierDestination = (dossier / (std::to_string(NombreAleatoire()) + "-" + nom)).string();
  if (document.iType == DOCUMENT_FACTURE) EcrireFichierLog("Impression facture: " + impression.sFichierDestination);
  if (document.iType == DOCUMENT_FACTURE_NF525) {
    EcrireFichierLog("Impression facture NF525: " + impression.sFichierDestination);
  }
  bool ecrit = false;
  try {
    ecrit = formulaire->InitialiserFenetre(impression);
  } catch (const std::exception& e) {
    EcrireFichierLog(JournalType(document.iType) + e.what());
    EnvoyerSansDonnees(reponse);
    return;
  }
  if (!ecrit) {
    PageNonTrouvee(reponse);
    return;
  }
  EcrireFichierLog("Document: " + impression.sFichierDestination);
  const bool ouvert = ServirFichier(impression.sFichierDestination, "application/pdf", reponse);
  // Once open for sending, the file is read through its descriptor: its name can go.
  std::error_code ec;
  fs::remove(impression.sFichierDestination, ec);
  if (!ouvert) {
    PageNonTrouvee(reponse);
    return;
  }
  reponse.message.set(http::field::content_disposition, "inline; filename=\"" + nom + "\"");
}

}  // namespace valdrix
