#pragma once
// The contract every report form keeps, and the header and footer every document shares.
//
// A form is created for one request, `InitialiserFenetre` is called once, then the caller frees
// it. A derived form supplies its queries (run with the identifier as a bound parameter, in the
// form's own read transaction on its own pooled connection) and builds its reports from what
// they returned; the base does the rest:
//
//   class TfrmEtat_Exemple : public TFormulaireEtat {
//    public:
//     TfrmEtat_Exemple() : TFormulaireEtat({.sNom = "TfrmEtat_Exemple"}) {}
//    protected:
//     void Lire(soci::session& sql, std::int64_t id) override { ... soci::use(id, "id") ... }
//     bool AUneLigne() const override { return !lignes_.empty(); }
//     std::vector<TEtat> Preparer() override { ... }
//   };

#include "base/date_time.hpp"
#include "reports/print_request.hpp"
#include "reports/report_layout.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

struct OptionsFormulaire {
  std::string sNom;                  // the form's name, as the error log shows it
  bool bLigneExigee = true;          // no row for the identifier: false and no file; else an empty document
  bool bErreurRendFaux = false;      // a query error answers false (logged) instead of reaching the caller
  bool bComposite = false;           // its reports print as one composite
  bool bValiderTransaction = false;  // commits what its queries' procedures record, instead of rolling back
};

class TFormulaireEtat {
 public:
  explicit TFormulaireEtat(OptionsFormulaire options);
  virtual ~TFormulaireEtat() = default;
  TFormulaireEtat(const TFormulaireEtat&) = delete;
  TFormulaireEtat& operator=(const TFormulaireEtat&) = delete;

  // True when the requested output was produced (mode 1: the PDF file `sFichierDestination`).
  // False for an empty `lstID`, for no row in a form that needs one, for a mode other than 1
  // (modes 0 and 3 log "<form>: unsupported": a server has no screen and no printer), when
  // rendering fails. A query error reaches the caller once the transaction is rolled back,
  // unless the form answers false for it.
  bool InitialiserFenetre(const TEnr_Impression& uneImpression);

  const std::string& Nom() const { return options_.sNom; }

 protected:
  // Runs the form's queries for the first identifier of the request and keeps their rows.
  virtual void Lire(soci::session& sql, std::int64_t id) = 0;
  // Whether the main query returned a row.
  virtual bool AUneLigne() const = 0;
  // The reports to print from the rows kept: one, or the parts of a composite in order.
  virtual std::vector<TEtat> Preparer() = 0;

  // The form's own copy of the request.
  const TEnr_Impression& Impression() const { return impression_; }
  DateHeure DateImpression() const { return dtImpression_; }
  // The name of the centre at the request's `iIndiceCentre`; empty when there is no such centre.
  std::string NomCentre() const;
  // "<centre> - <title> - dd/mm/yyyy hh:nn", at the time of printing.
  std::string BandeauTitre(std::string_view sTitre) const;
  // A page footer band: "Page: n" at the left, the title strip at the right.
  void AjouterPiedDePage(TEtat& etat, std::string_view sTitre) const;

 private:
  bool LireDonnees();

  OptionsFormulaire options_;
  TEnr_Impression impression_;
  DateHeure dtImpression_;
};

// The interface text `id` of the loaded language, the built-in French one when it has none.
std::string TexteTraduit(int id);
// "Page: ", what the page number follows.
std::string TextePage();

}  // namespace valdrix
