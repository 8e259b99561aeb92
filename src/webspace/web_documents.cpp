#include "webspace/web_documents.hpp"

#include "base/log.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace valdrix {

namespace {

std::string Marque(std::int32_t iIndiceServeurWeb, std::int64_t idClient) {
  return "documentServeurWeb_" + std::to_string(iIndiceServeurWeb) + "_" + std::to_string(idClient) + "_";
}

std::int64_t Millisecondes() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string TDocumentsWeb::Ajouter(std::int32_t iType, std::int64_t idDocument, std::int32_t iIndiceServeurWeb,
                                   std::int64_t idClient) {
  auto it = std::find_if(lstDocument_.begin(), lstDocument_.end(), [&](const TEnr_Document& d) {
    return d.idDocument == idDocument && d.iType == iType;
  });
  if (it == lstDocument_.end()) {
    // Two entries made in the same millisecond still get numbers of their own.
    std::int64_t id = Millisecondes();
    if (!lstDocument_.empty()) id = std::max(id, lstDocument_.back().idInterne + 1);
    lstDocument_.push_back({id, idDocument, iType});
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

}  // namespace valdrix
