#pragma once
// What a caller asks of a report form: the output mode, the records to print, where the file
// goes, and the fields a mailing or a ticket printer would carry along. A value record: copying
// it copies its texts and its list.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <vector>

namespace valdrix {

// Output modes of `iFormatImpression`.
inline constexpr std::int32_t IMPRESSION_APERCU = 0;
inline constexpr std::int32_t IMPRESSION_PDF = 1;
inline constexpr std::int32_t IMPRESSION_IMPRIMANTE = 3;

struct TEnr_Impression {
  std::int32_t iFormatImpression = IMPRESSION_PDF;
  std::vector<std::int64_t> lstID;  // report forms read the first element only
  soci::session* dbImpression = nullptr;  // carried, never used: forms lease their own connection
  std::string sFichierDestination;
  std::int32_t iExemplaire = 1;
  std::string sSQLSpecifique;
  std::string sSujet;
  std::string sMessage;
  std::string sCopieCachee;
  std::string sFichierData;
  std::string sDossierOOO;
  std::int32_t iIndiceCentre = 0;
  std::string sSignature;
  std::int32_t Doc_Type = 0;
  std::int64_t Doc_ID = 0;
  std::string Doc_FichierSource;
  bool Doc_Integre = false;
  std::int32_t Doc_Format = 0;
  std::int32_t Etat_Type = 0;
  DateHeure Etat_Debut;
  DateHeure Etat_Fin;
  std::int32_t iOriginal = 0;  // invoice banner: 0 none, 1 "ORIGINAL", 2 "DUPLICATA"
  bool bOuvrirTiroir = false;
};

// Puts every field back to its default for a request on centre `iIndiceCentre`; the period is
// today. `sSignature` and `Doc_Type` are kept: callers set them before and rely on them after.
void InitialiserImpression(TEnr_Impression& req, std::int32_t iIndiceCentre);

}  // namespace valdrix
