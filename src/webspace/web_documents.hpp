#pragma once
// The documents of a web session. The browser never sees a database identifier: a command that
// lists documents registers each in its session and answers an opaque name, which the browser
// then asks for as a URL path. A name holds the session's slot, the person logged in and an
// internal number drawn at random, so it is good only in that session, for that person, and
// cannot be guessed from another.

#include "http/http_message.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// Document kinds.
inline constexpr std::int32_t DOCUMENT_FICHE = 1;
inline constexpr std::int32_t DOCUMENT_TEST = 2;
inline constexpr std::int32_t DOCUMENT_TEST_COMPARATIF = 3;
inline constexpr std::int32_t DOCUMENT_BILAN = 4;
inline constexpr std::int32_t DOCUMENT_BILAN_COMPARATIF = 5;
inline constexpr std::int32_t DOCUMENT_CURE_SUIVI = 6;
inline constexpr std::int32_t DOCUMENT_CURE = 7;
inline constexpr std::int32_t DOCUMENT_FACTURE = 8;
inline constexpr std::int32_t DOCUMENT_CONDITION_VENTE = 9;  // the centre's terms of sale
inline constexpr std::int32_t DOCUMENT_FACTURE_NF525 = 102;  // an invoice of a certified till ticket

struct TEnr_Document {
  std::int64_t idInterne = 0;    // drawn at random, unique within the session
  std::int64_t idDocument = -1;  // what the document is made from
  std::int32_t iType = 0;
};

class TDocumentsWeb {
 public:
  // The name of the document, registered on first use: "documentServeurWeb_" + slot + "_" +
  // person + "_" + internal number. An invoice of a certified ticket is registered as such and
  // keeps that kind for the session.
  std::string Ajouter(std::int32_t iType, std::int64_t idDocument, std::int32_t iIndiceServeurWeb,
                      std::int64_t idClient);
  // The entry a request path names, or null when the path was made for another slot or person,
  // or names nothing registered.
  const TEnr_Document* Trouver(const std::string& sNomDocument, std::int32_t iIndiceServeurWeb,
                               std::int64_t idClient) const;

 private:
  std::vector<TEnr_Document> lstDocument_;
};

// Sends the terms of sale file `sFichierCondition` as a PDF to read in the browser; 404 when
// it cannot be opened.
void EnvoyerConditionVente(const std::string& sFichierCondition, TReponseHttp& reponse);

// Renders the document for the centre at `iIndiceCentre` and sends it as a PDF to read in the
// browser: 404 when its report writes nothing (no data, or a kind without report), the
// working folder's "no_data.pdf" when its report fails. The file is rendered in a folder the
// front does not serve, under a name of this request's own, and removed once opened for sending.
void EnvoyerDocument(const TEnr_Document& document, int iIndiceCentre, const std::string& sFichierCondition,
                     TReponseHttp& reponse);

}  // namespace valdrix
