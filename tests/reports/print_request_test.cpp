// The print request's defaults, and what resetting a used request keeps.

#include "reports/print_request.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// Fills a request with values that differ from its defaults, resets it with InitialiserImpression,
// then checks which fields went back and which stayed. The filling has to come first and touch
// each field checked later: one still at its default would pass even if the reset ignored it.
TEST(RequeteImpression, ResetGivesEveryDefaultButSignatureAndKind) {
  TEnr_Impression req;
  req.iFormatImpression = 3;
  req.lstID = {12, 13};
  // Only a non-null pointer is needed to show that the reset clears it. It holds the request's own
  // address and this test never uses it as a session, so no database is involved.
  soci::session* connexion = reinterpret_cast<soci::session*>(&req);
  req.dbImpression = connexion;
  req.sFichierDestination = "/tmp/x.pdf";
  req.iExemplaire = 4;
  for (std::string* s : {&req.sSQLSpecifique, &req.sSujet, &req.sMessage, &req.sCopieCachee, &req.sFichierData,
                         &req.sDossierOOO, &req.Doc_FichierSource})
    *s = "reste";
  req.iIndiceCentre = 5;
  req.sSignature = "Cordialement";
  req.Doc_Type = 8;
  req.Doc_ID = 99;
  req.Doc_Integre = true;
  req.Doc_Format = 2;
  req.Etat_Type = 7;
  req.Etat_Debut = DateHeure(100.5);
  req.Etat_Fin = DateHeure(200.5);
  req.iOriginal = 2;
  req.bOuvrirTiroir = true;

  // Read on both sides of the reset, so that the day it picks is one of the two.
  const DateHeure avant = DateHeure::Maintenant().Jour();
  // The second argument ends up in iIndiceCentre, which goes from 5 to 2.
  InitialiserImpression(req, 2);
  const DateHeure apres = DateHeure::Maintenant().Jour();

  EXPECT_EQ(req.iFormatImpression, IMPRESSION_PDF);
  EXPECT_TRUE(req.lstID.empty());
  EXPECT_EQ(req.dbImpression, nullptr);
  EXPECT_EQ(req.iExemplaire, 1);
  for (const std::string* s : {&req.sFichierDestination, &req.sSQLSpecifique, &req.sSujet, &req.sMessage,
                               &req.sCopieCachee, &req.sFichierData, &req.sDossierOOO, &req.Doc_FichierSource})
    EXPECT_EQ(*s, "");
  EXPECT_EQ(req.iIndiceCentre, 2);
  EXPECT_EQ(req.Doc_ID, 0);
  EXPECT_FALSE(req.Doc_Integre);
  EXPECT_EQ(req.Doc_Format, 0);
  EXPECT_EQ(req.Etat_Type, 0);
  EXPECT_EQ(req.iOriginal, 0);
  EXPECT_FALSE(req.bOuvrirTiroir);
  // Kept: the caller sets them before and reads them after.
  EXPECT_EQ(req.sSignature, "Cordialement");
  EXPECT_EQ(req.Doc_Type, 8);
  // Today, without a time of day (a run across midnight sees either day).
  for (const DateHeure d : {req.Etat_Debut, req.Etat_Fin}) {
    EXPECT_EQ(d, d.Jour());
    EXPECT_TRUE(d == avant || d == apres) << d.Jours();
  }
}

}  // namespace
}  // namespace valdrix
