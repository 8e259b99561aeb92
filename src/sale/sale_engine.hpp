#pragma once
// The sale engine: one sale built in memory (prepared, then filled article by article with its
// payments and direct-debit schedules) before it is recorded. One object serves one sale at a
// time, on the thread of its caller; it may be reused after `Acces_Preparer`.
//
//   TVenteAcces vente;                  // centre at position 0, station 0, employee 0
//   vente.Acces_Preparer(true);         // a sale made on the Internet
//   vente.maVente.idCLI = ...; vente.maVente.sNom = ...; vente.maVente.sPrenom = ...;
//   if (!vente.AjouterAcces(idArticle, idMode, false, aujourdhui, 1, idTarifPaye)) ...refuse

#include "sale/sale_record.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>

namespace valdrix {

struct TEnr_ArticleTarif;

class TVenteAcces {
 public:
  TVenteAcces() = default;
  // The selling centre's position in ListeCentre and the station recorded as the till; the
  // centre's code is not kept.
  static TVenteAcces CreateWithParam(std::int32_t CodeCentre, int iIndiceCentre,
                                     std::int64_t idStation);

  int IndiceCentre = 0;
  std::int64_t Station_ID = 0;
  std::int64_t idEmploye = 0;  // operator and seller; 0 for the web shop
  TEnr_VenteComplete maVente;

  // Resets the whole sale; the centre's defaults come from entry IndiceCentre of ListeCentre.
  void Acces_Preparer(bool bParInternet);
  // Entry `iIndice` (1 to 50) back to its prepared values; 0 for all 50.
  void Initialiser_Vente(int iIndice);
  void Initialiser_Reglement(int iIndice);
  void Initialiser_Prelevement(int iIndice);

  // Adds one basket line (and a pack's components) with its payments and schedules. idModePaiement
  // -1 takes the modes of the tariff's payment plan; `idTarif` chooses the tariff among the
  // article's (the one the web shop was paid for). `dtDebut` is not used: the dates are
  // computed from today. With bDetailSeulement the sale's last line is taken as the article's
  // and only its components are added. False, with the sale as it was before the call, when
  // the article has no such tariff, a price cannot be read, the sale has no room left for all
  // it needs, or the database fails (logged).
  bool AjouterAcces(std::int64_t IDArticle, std::int64_t idModePaiement, bool bDetailSeulement,
                    DateHeure dtDebut, int Quantite,
                    std::optional<std::int64_t> idTarif = std::nullopt);
  // Payments and schedules of line `iIndiceVente` by its tariff's plan; bExclureImmediat moves
  // a first payment due at once to the next month. False, the sale unchanged, on failure (logged).
  bool Acces_AjouterTarif(int iIndiceVente, bool bExclureImmediat, std::int64_t idModePaiement);

  // The start of an access to `article` sold on `date`: a later start of a sale period holding
  // the date, else the date. The date on failure (logged).
  DateHeure Acces_DateDeDebut(DateHeure date, std::int64_t article);
  // Its end: the end of such a period, else by the article's validity rows; empty when
  // open-ended. Empty on failure (logged).
  DateHeure Acces_DateDeFin(DateHeure date, std::int64_t article);
  // Due date with the centre's minimum delay (DelaiEcheance) as the least delay.
  DateHeure DateEcheance(const std::string& sJours, int k, int delai, DateHeure reference) const;

  // Records the sale: every row of it, points included, in one transaction committed once,
  // its keys drawn inside it. False when anything fails: nothing of the sale stays, the sale
  // in memory is as before the call, and the error log tells the routine and the operation.
  bool Valider_Inscription();

 private:
  DateHeure Aujourdhui() const;
  std::int32_t CodeCentre() const;
  // A new prepared entry at the end of its list; VentePleine past 50.
  int NouvelleLigne();
  int NouveauReglement();
  int NouveauPrelevement();

  bool AjouterArticle(soci::session& sql, std::int64_t IDArticle, std::int64_t idModePaiement,
                      bool bDetailSeulement, int Quantite, std::optional<std::int64_t> idTarif);
  void FixerPrix(soci::session& sql, TEnr_Acces_Vente& ligne, const TEnr_ArticleTarif& article);
  void AjouterTarif(soci::session& sql, int iIndiceVente, bool bExclureImmediat,
                    std::int64_t idModePaiement);
  DateHeure DateDeDebut(soci::session& sql, DateHeure date, std::int64_t article);
  DateHeure DateDeFin(soci::session& sql, DateHeure date, std::int64_t article);

  // The writers of one sale, on its transaction; `routine_` names the one at work for the log.
  void Enregistrer_Vente(soci::session& sql, int iLigne, Montant cPrixUnitaire);
  void Enregistrer_Acces(soci::session& sql, int iLigne);
  void Enregistrer_Reglement(soci::session& sql, int iReglement);
  void EnregistrerRevenuDiffere(soci::session& sql, const TEnr_Acces_Vente& ligne, Montant net);
  void EnregistrerAssurance(soci::session& sql, const TEnr_Acces_Vente& ligne, Montant net);
  void EnregistrerCadeau(soci::session& sql, const TEnr_Acces_Reglement& reglement);
  void EquilibrerInternet(soci::session& sql);
  // The sales row of line `iLigne`'s pack, for the rows of its components.
  std::optional<std::int64_t> VenteDuPack(const TEnr_Acces_Vente& ligne) const;
  const char* routine_ = "Valider_Inscription";
};

}  // namespace valdrix
