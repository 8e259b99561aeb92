#pragma once
// What the invoices, the certified invoices, a diet cure's follow-up and a training sheet read
// from the club database. Plain functions on the connection a report form holds in its read
// transaction; the identifier is always a bound parameter; they throw the database's errors
// (a missing back-office procedure included), which the forms pass on or turn into "no document".

#include "base/amount.hpp"
#include "base/date_time.hpp"
#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrix {

// One line of a simple invoice, with the invoice's heading repeated on each. Prices and amounts
// with tax unless named HT, in the line's currency (`dTauxDevise` converts to the centre's).
struct TEnr_LigneFacture {
  std::string sNumero;
  DateHeure dtFacture;
  std::string sNom;
  std::string sAdresse1, sAdresse2, sAdresse3, sAdresse4, sVille;
  std::string sNumIden;
  DateHeure dtVente;  // empty for a pack's component
  std::string sLibelle;
  Montant mPu;
  Montant mRemise;  // by unit
  std::int32_t iQuantite = 0;
  Montant mMontantHT;
  Montant mMontantTTC;
  std::string sDevise;
  double dTauxDevise = 1;
  std::int64_t idClient = 0;
  std::string sLettreTva;
  std::int64_t idLien = 0;  // the pack's line, 0 for a line of its own
};
// The lines in their order; empty for an unknown invoice.
std::vector<TEnr_LigneFacture> LireLignesFacture(soci::session& sql, std::int64_t idFacture);

struct TEnr_TvaFacture {
  std::string sLibelle;
  Montant mTotalTva;
};
// The tax by rate, lowest rate first.
std::vector<TEnr_TvaFacture> LireTvaFacture(soci::session& sql, std::int64_t idFacture);

struct TEnr_ReglementFacture {
  std::string sBanque;
  std::string sNumCheque;
  Montant mMontant;
  DateHeure dtReglement;
  std::string sMode;
  std::string sDevise;  // the certified invoice's only
};
std::vector<TEnr_ReglementFacture> LireReglementsFacture(soci::session& sql, std::int64_t idFacture);

// The certified invoice's heading: the invoice, the till ticket it comes from as it was printed
// (the seller's identification included), the totals and the reprints. The ticket's fields are
// empty for an invoice without ticket.
struct TEnr_EnteteFactureCertifiee {
  std::string sNumero;
  DateHeure dtFacture;
  std::int64_t idClient = 0;
  std::string sNom;
  std::string sAdresse1, sAdresse2, sAdresse3, sAdresse4, sVille;
  std::string sNumIden;
  std::string sNumeroTva, sSiret, sNaf;  // the customer's
  std::string sCommentaire;
  std::int32_t iNombreImpression = 0;
  std::string sTicket;
  DateHeure dtTicket;
  std::int64_t idOperation = 0;
  std::string sVersion;
  std::int64_t idStation = 0;
  std::string sStation;
  std::int64_t idOperateur = 0;
  std::string sOperateur;
  std::int64_t idVendeur = 0;
  std::string sVendeur;
  std::int32_t iNombreClient = 0;
  std::string sSociete;
  std::string sSocieteAdresse1, sSocieteAdresse2, sSocieteCodePostal, sSocieteVille, sSocietePays;
  std::string sSocieteSiret, sSocieteNaf, sSocieteNumeroTva, sSocieteCapital, sSocieteRcs;
  std::int32_t iNombreLigne = 0;
  Montant mTotalHT;
  Montant mTotalTTC;
  std::string sRestitutionFacture;
  std::string sRestitutionDuplicata;  // empty before any reprint
  DateHeure dtDuplicata;
  std::int64_t idOperateurDuplicata = 0;
  std::string sOperateurDuplicata;
};
// Empty for an unknown invoice.
std::vector<TEnr_EnteteFactureCertifiee> LireEnteteFactureCertifiee(soci::session& sql, std::int64_t idFacture);

// One line of a certified invoice: before-tax unit price after discount and unit discount, the
// discount as a percentage of the price; who deals with the customer on each side.
struct TEnr_LigneFactureCertifiee {
  std::string sLibelle;
  std::int32_t iQuantite = 0;
  Montant mMontantHT;
  double dTauxTva = 0;
  Montant mPuHT;
  Montant mRemiseHT;
  std::string sComplement;
  std::string sCodeTva;
  double dTauxRemise = 0;
  DateHeure dtVente;
  std::string sEmploye, sFonctionEmploye;
  std::string sContact, sFonctionContact;
};
inline constexpr std::int64_t TOUTES_OPERATIONS = -1;
// The invoice's lines, or those of one till operation.
std::vector<TEnr_LigneFactureCertifiee> LireLignesFactureCertifiee(soci::session& sql, std::int64_t idFacture,
                                                                   std::int64_t idOperation = TOUTES_OPERATIONS);

struct TEnr_TvaFactureCertifiee {
  Montant mTotalHT;  // after discount
  std::string sCode;
  double dTaux = 0;
  Montant mMontantTva;
  Montant mTotalRemise;  // before tax
  Montant mTotalTTC;
};
std::vector<TEnr_TvaFactureCertifiee> LireTvaFactureCertifiee(soci::session& sql, std::int64_t idFacture);
std::vector<TEnr_ReglementFacture> LireReglementsFactureCertifiee(soci::session& sql, std::int64_t idFacture);

struct TEnr_EcheanceFacture {
  DateHeure dtProchaine;
  std::string sLibelle;
  Montant mMontant;
  std::string sChequeNumero;
  std::string sChequeBanque;
};
std::vector<TEnr_EcheanceFacture> LireEcheancesFacture(soci::session& sql, std::int64_t idFacture);

// A measurement of a diet cure: height in whole centimetres, weight in kilograms, skinfolds in
// whole millimetres, the body-mass index entered with it (0 when none).
struct TEnr_MesureCure {
  std::int64_t id = 0;
  DateHeure dtMesure;
  double dPoids = 0;
  std::int32_t iTaille = 0;
  std::int32_t iPli1 = 0, iPli2 = 0, iPli3 = 0, iPli4 = 0;
  double dImc = 0;
};
// The cure's newest measurement; nullopt when it has none.
std::optional<TEnr_MesureCure> LireDerniereMesureCure(soci::session& sql, std::int64_t idCure);

// One measurement with its girths (centimetres), the member and the cure.
struct TEnr_SuiviCure {
  TEnr_MesureCure mesure;
  std::string sCommentaire;
  std::string sNom;  // "SURNAME First name"
  DateHeure dtNaissance;
  std::int32_t iSexe = 0;  // 0 man, 1 woman
  DateHeure dtDebut, dtFin;
  std::string sCommentaireCure;
  double dTourCou = 0, dTourTaille = 0, dTourPoignet = 0, dTourPoitrine = 0, dTourHanche = 0, dTourCuisse = 0,
         dTourBras = 0;
};
// Every measurement of the cure, newest first.
std::vector<TEnr_SuiviCure> LireSuiviCure(soci::session& sql, std::int64_t idCure);

// One series of a training sheet, with what it belongs to: member, coach, sheet, day, sequence
// and exercise line. Lengths in minutes, times and rests in seconds, loads in kilograms; a
// quantity the coach left empty reads 0.
struct TEnr_SerieFiche {
  std::string sNom, sPrenom;
  DateHeure dtNaissance;
  std::string sCoach;  // "SURNAME First name", empty without coach
  std::string sFiche;
  DateHeure dtActivation, dtExpiration;
  std::string sCommentaireFiche;
  std::int32_t iSeancesTotal = 0, iSeancesSemaine = 0, iSeancesSemaineModele = 0;
  DateHeure dtCreation;
  std::string sNiveau;
  std::string sJour, sDescriptionJour;
  std::int32_t iOrdreJour = 0, iCaloriesJour = 0, iDureeJour = 0;
  std::int32_t iOrdreSequence = 0, iTypeSequence = 0;
  std::string sCommentaireSequence;
  std::int32_t iDureeSequence = 0;
  std::int64_t idExercice = 0;
  std::string sExercice;
  ChampImage photo;  // the exercise's picture, nullopt when none
  std::string sPhotoExtension;
  std::int32_t iOrdreDetail = 0;
  std::string sCommentaireDetail;
  std::int32_t iDureeDetail = 0;
  std::int32_t iNumeroExercice = 0;
  std::int64_t idDetail = 0;
  std::int32_t iTypeExercice = 0;
  std::string sGroupe;  // one muscle group of the exercise
  std::int32_t iOrdreSerie = 0, iRepetition = 0, iTravail = 0, iRepos = 0, iTemps = 0;
  std::int32_t iInclinaison = 0, iVitesse = 0, iRpm = 0, iDistance = 0;
  std::int32_t iNiveauMinimum = 0, iNiveauMaximum = 0, iPulsationMinimum = 0, iPulsationMaximum = 0;
  double dPoids = 0;
  std::int32_t iNombreJours = 0;  // of the sheet
};
// The sheet's series by day, sequence, exercise line and series; empty for an unknown sheet or
// one without series.
std::vector<TEnr_SerieFiche> LireSeriesFiche(soci::session& sql, std::int64_t idFiche);

}  // namespace valdrix
