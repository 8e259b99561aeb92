// Paying the web shop's basket by card: the form the browser posts to the gateway, the gateway
// (the stand-in of tests/support, on loopback) paying, refusing or forging its notification, and
// what the club database holds afterwards; through the real HTTP server on the demo club.

#include "webspace/paybox_form.hpp"
#include "webspace/paybox_signature.hpp"
#include "webspace_fixture.hpp"

#include "support/gateway_simulator.hpp"

#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::SuiteServeurWeb;
namespace essai = valdrix::essai;

// Most tests log in as this member with the code "1234"; their payments are the ones counted for
// client 1000.
constexpr const char* LEA = "lea.martin@example.org";
// No test posts to this address. It is compared with the action of a form, while payments go to
// the simulator's loopback page.
constexpr const char* PAGE_PRODUCTION = "https://production.passerelle.example/cgi/MYchoix_pagepaiement.cgi";

// The settings behind reglages_ are shared with the running server: a test that changes one after
// SetUp, as the test without the gateway's key does, is obeyed without a restart. Each test gets
// its own gateway simulator.
class PaiementWeb : public SuiteServeurWeb {
 protected:
  // The base SetUp must run first, because the lines after it use the temporary folder, the
  // settings and the port of the server.
  void SetUp() override {
    SuiteServeurWeb::SetUp();
    passerelle_.EcrireClePublique(Temp() / "passerelle.pem");
    // The key goes through a PEM file so that the server's own reader is exercised too. A failed
    // read leaves the setting empty and does not stop SetUp; it shows later, in the tests that
    // expect a payment to be recorded.
    reglages_->sClePubliquePasserelle = LireClePubliquePasserelle(Temp() / "passerelle.pem").value_or("");
    reglages_->sPagePaiementPreproduction = passerelle_.AdressePage();
    reglages_->sPagePaiementProduction = PAGE_PRODUCTION;
    // This address and the port below make up the notification address put in the form, so the
    // simulator calls back the test's own server.
    ConfigInterface().sIP_Externe = "127.0.0.1";
    ConfigInterface().iPort = Port();
  }

  // The answer to "Payer" for `ventes` in a session of `email`.
  ordered_json Formulaire(const std::string& email, const std::string& code, const ordered_json& ventes,
                          const ordered_json& autres = ordered_json::object()) {
    // Each call logs in again, so every form belongs to a new log-in.
    ordered_json c = {{"type", 21006}, {"idSession", Connecter(email, code)}, {"ventes", ventes},
                      {"retour", "https://club.example/APPLICATION/SERVEURWEB/#/paiement"}, {"classeBouton", ""}};
    // Merged last so that a test can replace a default as well as add a key: passing an empty
    // "retour" overwrites the return address set above.
    c.update(autres);
    return Commande(c);
  }
  // For baskets that must be accepted. A fatal ASSERT cannot be used in a function that returns a
  // value, so a refusal is reported by the EXPECT and the caller goes on with an empty form.
  std::string FormulaireLea(const ordered_json& ventes) {
    const ordered_json r = Formulaire(LEA, "1234", ventes);
    EXPECT_EQ(r["idErreur"], 0) << r.dump();
    return r.value("formulaire", "");
  }
  static std::string Champ(const std::string& formulaire, const std::string& nom) {
    return essai::Valeur(essai::ChampsCaches(formulaire), nom);
  }

  long long Compte(const std::string& requete) { return Valeur<long long>(requete); }
  // Tests on client 1000 read this before and after a payment and compare the difference, so they
  // do not depend on the rows the demo club starts with.
  long long CartesDe(long long client) {
    return Compte("SELECT COUNT(*) FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_IDCLI = " + std::to_string(client));
  }
  // Counts operations and not sale lines: a basket of two articles adds two VENTE rows under one
  // VTE_IDOPE and must raise this by one.
  long long OperationsDe(long long client) {
    return Compte("SELECT COUNT(DISTINCT VTE_IDOPE) FROM VENTE WHERE VTE_INTERNET = -1 AND VTE_IDCLI = " +
                  std::to_string(client));
  }
  // A notification as the gateway signs it, for a reference of our choosing.
  std::string NotificationSignee(const std::string& reference, const std::string& erreur = "00000") {
    // The field names and their order follow the PBX_RETOUR value that the form test expects. An
    // "erreur" of 00000 announces a payment; the refusal in these tests carries 00105.
    const std::string texte =
        "reference=" + reference + "&autorisation=123456&identification=9&transaction=77&erreur=" + erreur;
    // The signature covers the text before "&hmac=" exactly as it stands, so changing one
    // character of it afterwards makes the signature wrong.
    return texte + "&hmac=" + passerelle_.Signer(texte);
  }
  // Posts straight to the server without going through the simulator's payment page. The status
  // says little: a rejected notification is answered 200 as well, so callers must look at the
  // database or the error log.
  int Notifier(const std::string& texte) {
    return test::PostJSON(Port(), "/APPLICATION/VALDRIX/paybox.html", texte, "application/x-www-form-urlencoded")
        .result_int();
  }

  // The simulator checks forms with this HMAC key, so it has to be the one the server signs with
  // for its page to answer 200.
  essai::SimulateurPasserelle passerelle_{essai::kCleHmacDemo};
};

// Two subscriptions whose plan takes 29.90 at once, sent with a price of a cent: the gateway is
// asked for what the plan takes, in the order and form it signs.
TEST_F(PaiementWeb, TheFormAsksWhatThePlanTakesAtOnceWhateverPriceIsSent) {
  // The second update removes the currency of the payment mode; the form must still ask for 978,
  // as checked below.
  Base().Executer({"UPDATE ARTICLE_PRELEVEMENT SET APRL_MONTANT = 29.90 WHERE APRL_ID = 432",
                   "UPDATE MODE_PAIEMENT SET MOD_LIGNE_DEVISE = NULL WHERE MOD_ID = 47"});
  // One price is sent as text with a comma and the other as a number, and both must be ignored.
  // The second line has no quantity and counts as one.
  const ordered_json r = Formulaire(LEA, "1234",
                                    {{{"idArticle", 200}, {"idTarif", 411}, {"quantite", 1}, {"prixUnitaire", "0,01"}},
                                     {{"idArticle", 200}, {"idTarif", 411}, {"prixUnitaire", 0.01}}},
                                    {{"mobile", "true"}, {"classeBouton", "gros\" onclick=\"x"}});
  // The rows are put back before the first ASSERT, which would leave the test at once and keep the
  // altered values in the database.
  Base().Executer({"UPDATE ARTICLE_PRELEVEMENT SET APRL_MONTANT = 34.90 WHERE APRL_ID = 432",
                   "UPDATE MODE_PAIEMENT SET MOD_LIGNE_DEVISE = '978' WHERE MOD_ID = 47"});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(r["type"], 21006);
  const std::string f = r["formulaire"];

  EXPECT_EQ(essai::ActionFormulaire(f), passerelle_.AdressePage());
  const essai::Champs champs = essai::ChampsCaches(f);
  std::vector<std::string> noms;
  for (const auto& c : champs) noms.push_back(c.nom);
  // Comparing the whole list makes a missing, added or moved field fail, not just a wrong value.
  // PBX_HMAC comes last, after the fields it signs.
  EXPECT_EQ(noms, (std::vector<std::string>{"PBX_SITE", "PBX_RANG", "PBX_IDENTIFIANT", "PBX_TOTAL", "PBX_DEVISE",
                                            "PBX_CMD", "PBX_PORTEUR", "PBX_RETOUR", "PBX_HASH", "PBX_TIME",
                                            "PBX_REPONDRE_A", "PBX_EFFECTUE", "PBX_REFUSE", "PBX_ANNULE", "PBX_RUF1",
                                            "PBX_SOURCE", "PBX_HMAC"}));
  // Two subscriptions at 29.90 make 59.80, sent as 5980 cents. The price of a cent sent by the
  // browser would have given 2.
  EXPECT_EQ(Champ(f, "PBX_TOTAL"), "5980");
  EXPECT_EQ(Champ(f, "PBX_DEVISE"), "978");
  EXPECT_EQ(Champ(f, "PBX_SITE"), "1999888");
  EXPECT_EQ(Champ(f, "PBX_PORTEUR"), LEA);
  EXPECT_EQ(Champ(f, "PBX_RETOUR"), "reference:R;autorisation:A;identification:T;transaction:S;erreur:E;hmac:K");
  EXPECT_EQ(Champ(f, "PBX_REPONDRE_A"), "http://127.0.0.1:" + std::to_string(Port()) + "/APPLICATION/VALDRIX/paybox.html");
  EXPECT_EQ(Champ(f, "PBX_EFFECTUE"), "https://club.example/APPLICATION/SERVEURWEB/#/paiement");
  EXPECT_EQ(Champ(f, "PBX_SOURCE"), "XHTML");
  // The browser's class cannot leave its attribute.
  EXPECT_NE(f.find("class=\"gros&quot; onclick=&quot;x\""), std::string::npos) << f;
  // The basket waits in the database under the form's reference, with what the plan takes.
  EXPECT_EQ(Valeur<double>("SELECT VPAI_TOTAL FROM VALDRIX_PAIEMENT WHERE VPAI_REFERENCE = " + Champ(f, "PBX_CMD")),
            59.80);
  // The gateway takes the form as signed.
  EXPECT_EQ(passerelle_.OuvrirPage(champs).statut, 200);
}

TEST_F(PaiementWeb, TheGatewayOfTheModeIsTheProductionOneWhenTheModeIsLive) {
  // The mode is live only while the form is built, then put back before the checks. The form is
  // not paid, since its action is no longer the simulator.
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_LIGNE_REEL = -1 WHERE MOD_ID = 47"});
  const std::string f = FormulaireLea({{{"idArticle", 202}, {"idTarif", 413}}});
  Base().Executer({"UPDATE MODE_PAIEMENT SET MOD_LIGNE_REEL = 0 WHERE MOD_ID = 47"});
  EXPECT_EQ(essai::ActionFormulaire(f), PAGE_PRODUCTION);
  // A computer's screen: no phone variable.
  EXPECT_EQ(Champ(f, "PBX_SOURCE"), "");
  // One unit of tariff 413 costs 3.50, hence 350 cents.
  EXPECT_EQ(Champ(f, "PBX_TOTAL"), "350");
}

// The gateway's HMAC as the openssl command computes it for a known message.
TEST(SignaturePaybox, HmacIsTheOneOpensslComputes) {
  const std::string cle(essai::kCleHmacDemo);
  const std::string message = "PBX_SITE=1999888&PBX_RANG=32&PBX_IDENTIFIANT=&PBX_TOTAL=5980&PBX_RUF1=POST";
  // The single quotes keep the shell from reading "&" as an operator, and printf '%s' adds no
  // newline, which would change the digest. The message must therefore hold no single quote.
  const std::string commande = "printf '%s' '" + message + "' | openssl dgst -sha256 -mac HMAC -macopt hexkey:" + cle;
  FILE* flux = popen(commande.c_str(), "r");
  ASSERT_NE(flux, nullptr);
  char ligne[512] = {};
  ASSERT_NE(fgets(ligne, sizeof ligne, flux), nullptr);
  pclose(flux);
  std::string attendu(ligne);
  // The digest follows the last space of the output. Taking 64 characters keeps the 32 bytes in
  // hexadecimal and drops the final newline; with no space at all, rfind gives npos and npos + 1
  // is 0, so the text is read from its start.
  attendu = attendu.substr(attendu.rfind(' ') + 1, 64);
  // openssl prints lowercase digits and CalculerHMAC256 returns uppercase ones. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  for (char& c : attendu) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(CalculerHMAC256(cle, message), attendu);
  // A key must be whole bytes in hexadecimal: this one has other characters, and "ABC" below has
  // valid digits but an odd number of them.
  EXPECT_THROW(CalculerHMAC256("clé du marchand", message), std::invalid_argument);
  EXPECT_THROW(CalculerHMAC256("ABC", message), std::invalid_argument);
}

TEST(SignaturePaybox, TheAmountInCentsIsTruncated) {
  // The argument is in ten-thousandths: 100050 is 10.0050 and gives 1000 cents. The next case,
  // 10.0099, tells truncation from rounding, which would give 1001.
  EXPECT_EQ(MontantEnCentimes(Montant::DepuisDixMilliemes(100050)), 1000);
  EXPECT_EQ(MontantEnCentimes(Montant::DepuisDixMilliemes(100099)), 1000);
  EXPECT_EQ(MontantEnCentimes(Montant::DepuisDixMilliemes(598000)), 5980);
}

TEST_F(PaiementWeb, ABasketTheShopDoesNotSellGetsNoForm) {
  const auto avant = Compte("SELECT COUNT(*) FROM VALDRIX_PAIEMENT");
  // Each basket is refused for one reason. The mixed one shows that a single bad line refuses the
  // whole basket, and the last that "ventes" must be an array, not JSON text.
  const std::vector<std::pair<const char*, ordered_json>> paniers = {
      {"another article's tariff", {{{"idArticle", 200}, {"idTarif", 412}}}},
      {"a contact-form tariff", {{{"idArticle", 201}, {"idTarif", 419}}}},
      {"a till-only tariff", {{{"idArticle", 206}, {"idTarif", 417}}}},
      {"an article barred in this centre", {{{"idArticle", 208}, {"idTarif", 490}}}},
      {"a tariff at 0", {{{"idArticle", 204}, {"idTarif", 415}}}},
      {"no tariff", {{{"idArticle", 200}}}},
      {"quantity 0", {{{"idArticle", 200}, {"idTarif", 411}, {"quantite", 0}}}},
      {"quantity -1", {{{"idArticle", 200}, {"idTarif", 411}, {"quantite", -1}}}},
      {"quantity 100", {{{"idArticle", 200}, {"idTarif", 411}, {"quantite", 100}}}},
      {"a token line", {{{"idArticle", 200}, {"token", "true"}}}},
      {"a good line and a bad one", {{{"idArticle", 200}, {"idTarif", 411}}, {{"idArticle", 200}, {"idTarif", 412}}}},
      {"no line", ordered_json::array()},
      {"a basket as text", "[{\"idArticle\":200,\"idTarif\":411}]"},
  };
  for (const auto& [cas, ventes] : paniers) {
    const ordered_json r = Formulaire(LEA, "1234", ventes);
    EXPECT_EQ(r["idErreur"], 9) << cas << ": " << r.dump();
    EXPECT_FALSE(r.contains("formulaire")) << cas;
  }
  // A good basket without the address to come back to.
  EXPECT_EQ(Formulaire(LEA, "1234", {{{"idArticle", 202}, {"idTarif", 413}}}, {{"retour", ""}})["idErreur"], 9);
  // Neither the refused baskets nor the one without a return address may leave a waiting row
  // behind.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VALDRIX_PAIEMENT"), avant);
}

TEST_F(PaiementWeb, PaidOnTheGatewayRecordsOneCardPaymentAndOneSaleOnce) {
  const auto cartes = CartesDe(1000), operations = OperationsDe(1000);
  // One subscription at 34.90 and two articles at 3.50 make the 41.90 expected in the card payment
  // and in the sale's payment lines.
  const std::string f = FormulaireLea({{{"idArticle", 200}, {"idTarif", 411}}, {{"idArticle", 202}, {"idTarif", 413}, {"quantite", 2}}});
  const essai::RetourNavigateur retour = passerelle_.Payer(f, essai::Bouton::Payer);
  // Two separate answers: 303 sends the browser back to the shop, while statutNotification is what
  // the server replied to the gateway's own call.
  EXPECT_EQ(retour.statut, 303);
  EXPECT_EQ(retour.statutNotification, 200);
  EXPECT_NE(retour.location.find("#/paiement?reference=" + Champ(f, "PBX_CMD") + "&"), std::string::npos);
  EXPECT_EQ(CartesDe(1000), cartes + 1);
  EXPECT_EQ(OperationsDe(1000), operations + 1);
  const std::string reference = Champ(f, "PBX_CMD");
  // Reaches the card payment through the basket's own row, which also checks that the basket was
  // linked to the payment that settled it.
  const std::string carte = "(SELECT VPAI_REGLEMENT FROM VALDRIX_PAIEMENT WHERE VPAI_REFERENCE = " + reference + ")";
  EXPECT_EQ(Valeur<double>("SELECT RCBA_MONTANT FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_ID = " + carte), 41.90);
  EXPECT_EQ(Valeur<int>("SELECT RCBA_CODE_ERREUR FROM REGLEMENT_CARTE_BANCAIRE WHERE RCBA_ID = " + carte), 0);
  // The sale: both articles, by the tariff paid, and the card mode for what was paid today.
  const std::string ope = "(SELECT MAX(VTE_IDOPE) FROM VENTE WHERE VTE_IDCLI = 1000 AND VTE_INTERNET = -1)";
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_IDATA = 411"), 1);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VENTE WHERE VTE_IDOPE = " + ope + " AND VTE_IDART = 202 AND VTE_QTE = 2"), 1);
  EXPECT_EQ(Valeur<double>("SELECT SUM(REG_MONTANT) FROM REGLEMENT WHERE REG_IDMOD = 47 AND REG_IDOPE = " + ope), 41.90);

  // The gateway saying it again, as it was, records nothing more.
  EXPECT_EQ(passerelle_.Rejouer(), 200);
  EXPECT_EQ(CartesDe(1000), cartes + 1);
  EXPECT_EQ(OperationsDe(1000), operations + 1);
  // The repeat is answered 200 like the first notification, so the log is where it can be seen to
  // have been recognised.
  EXPECT_NE(JournalErreurs().find("Transaction " + reference + " déjà traitée"), std::string::npos);
}

TEST_F(PaiementWeb, ForgedOrRefusedNotificationsRecordNothing) {
  const std::string f = FormulaireLea({{{"idArticle", 200}, {"idTarif", 411}}});
  const std::string reference = Champ(f, "PBX_CMD");
  // Refusing on the simulator's page yields a notification really signed by the gateway, which the
  // altered case below starts from.
  const essai::RetourNavigateur refus = passerelle_.Payer(f, essai::Bouton::Refuser);
  ASSERT_EQ(refus.statutNotification, 200);
  const std::string refuse = passerelle_.DerniereNotification()->texte;
  const std::string paye = NotificationSignee(reference);
  const std::string payeSansSignature = paye.substr(0, paye.find("&hmac="));
  std::string payeAltere = refuse;
  // The error code changes but the signature stays that of the refusal. Both texts are 12
  // characters long; if the refusal did not contain this code, find would return npos and replace
  // would throw.
  payeAltere.replace(payeAltere.find("erreur=00105"), 12, "erreur=00000");
  std::string autreReference = paye;
  // The reference is the first field, so the text up to the first "&" is replaced. The new number
  // is one higher and the signature still belongs to the old one.
  autreReference.replace(0, autreReference.find('&'), "reference=" + std::to_string(std::stoll(reference) + 1));

  const auto cartes = CartesDe(1000), operations = OperationsDe(1000);
  const std::vector<std::pair<const char*, std::string>> notifications = {
      {"the refusal", refuse},
      {"the refusal turned into a payment", payeAltere},
      {"a payment signed by another key", payeSansSignature + "&hmac=" + passerelle_.Signer(payeSansSignature, true)},
      {"a payment without signature", payeSansSignature},
      {"a payment of an unknown reference", NotificationSignee("999999999")},
      {"a reference that is not a number", NotificationSignee("REF-" + reference)},
      {"a payment with its signature cut", paye.substr(0, paye.size() - 8)},
      {"a payment's reference altered", autreReference},
  };
  for (const auto& [cas, texte] : notifications) {
    // Every case is answered 200, valid or not; the unchanged counts are what prove that nothing
    // was recorded.
    EXPECT_EQ(Notifier(texte), 200) << cas;
    EXPECT_EQ(CartesDe(1000), cartes) << cas;
    EXPECT_EQ(OperationsDe(1000), operations) << cas;
  }
  EXPECT_NE(JournalErreurs().find("signature invalide"), std::string::npos);
  EXPECT_NE(JournalErreurs().find("référence non numérique"), std::string::npos);

  // A refusal leaves the basket waiting: the buyer may still pay it.
  EXPECT_EQ(Notifier(paye), 200);
  // This also shows that the forged notifications before it did not use up the basket: the same
  // reference, properly signed, is still recorded once.
  EXPECT_EQ(CartesDe(1000), cartes + 1);
  EXPECT_EQ(OperationsDe(1000), operations + 1);
}

TEST_F(PaiementWeb, TwoIdenticalNotificationsAtOnceRecordOneSale) {
  const std::string f = FormulaireLea({{{"idArticle", 202}, {"idTarif", 413}}});
  const std::string texte = NotificationSignee(Champ(f, "PBX_CMD"));
  const auto cartes = CartesDe(1000), operations = OperationsDe(1000);
  std::vector<std::future<int>> envois;
  // launch::async is needed: with the default policy the calls could be deferred until get() and
  // run one after the other, and the two notifications would no longer compete.
  for (int i = 0; i < 2; ++i) envois.push_back(std::async(std::launch::async, [&] { return Notifier(texte); }));
  // get() waits for both answers, so the counts below are read once neither request is still
  // running.
  for (auto& e : envois) EXPECT_EQ(e.get(), 200);
  EXPECT_EQ(CartesDe(1000), cartes + 1);
  EXPECT_EQ(OperationsDe(1000), operations + 1);
}

// The basket waits in the database: neither the idle purge of the sessions nor a restart of the
// server loses a payment made meanwhile.
TEST_F(PaiementWeb, APaymentNotifiedAfterThePurgeOrARestartIsRecorded) {
  const auto cartes = CartesDe(1000), operations = OperationsDe(1000);
  const std::string avantPurge = FormulaireLea({{{"idArticle", 202}, {"idTarif", 413}}});
  // The date given is a day ahead, so that even the session just opened for this basket is old
  // enough to be purged.
  Http().Sessions().PurgerInactives(DateHeure(DateHeure::Maintenant().Jours() + 1));
  EXPECT_EQ(passerelle_.Payer(avantPurge, essai::Bouton::Payer).statutNotification, 200);
  EXPECT_EQ(CartesDe(1000), cartes + 1);

  const std::string avantRedemarrage = FormulaireLea({{{"idArticle", 202}, {"idTarif", 413}}});
  Arreter();
  Demarrer();
  // Notifier asks for the port at the time of the call, so it does not depend on the address
  // written in the form before the restart.
  EXPECT_EQ(Notifier(NotificationSignee(Champ(avantRedemarrage, "PBX_CMD"))), 200);
  // Both counts are measured from the start of the test, so the purge payment and the restart
  // payment together make two.
  EXPECT_EQ(CartesDe(1000), cartes + 2);
  EXPECT_EQ(OperationsDe(1000), operations + 2);
}

TEST_F(PaiementWeb, AWebProspectWhoPaysBecomesAMemberAndKeepsTheirCode) {
  const ordered_json r = Formulaire("emma.petit@example.org", "7890", {{{"idArticle", 200}, {"idTarif", 411}}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(Champ(r["formulaire"], "PBX_PORTEUR"), "emma.petit@example.org");
  EXPECT_EQ(passerelle_.Payer(r["formulaire"].get<std::string>(), essai::Bouton::Payer).statutNotification, 200);
  // The prospect moves from INTERNET_CLIENTS to CLIENTS under the same number, 3160, and the
  // parameter checked below is found under that number too.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID = 3160 AND CLI_NOM = 'PETIT'"), 1);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM INTERNET_CLIENTS WHERE ICLI_ID = 3160"), 0);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_PARAMETRES WHERE CPAR_IDCLI = 3160 AND CPAR_IDPARA = 3123"), 1);
  EXPECT_EQ(CartesDe(3160), 1);
  EXPECT_EQ(OperationsDe(3160), 1);
  // Logging in again with the same address and code proves that the code survived the move, and
  // the answer must give the same client number.
  const ordered_json connexion = Commande({{"type", 20001}, {"email", "emma.petit@example.org"}, {"code", "7890"}});
  EXPECT_EQ(connexion["idErreur"], 0) << connexion.dump();
  EXPECT_EQ(connexion["idClient"], 3160);
}

// The contact form sells its own offers, which the web space's shop does not: the sale records
// the contact form's tariff that was paid.
TEST_F(PaiementWeb, TheContactFormPaysForItsOwnOffers) {
  // The path decides which offers are on sale: this same article and tariff are refused with error
  // 9 through the web space. Both the log-in and the order must use it.
  const std::string chemin = "/APPLICATION/ABONNEMENT/json";
  const ordered_json connexion = Commande({{"type", 20001}, {"email", LEA}, {"code", "1234"}}, chemin);
  ASSERT_EQ(connexion["idErreur"], 0) << connexion.dump();
  const ordered_json r = Commande({{"type", 21006}, {"idSession", connexion["idSession"]},
                                   {"ventes", {{{"idArticle", 201}, {"idTarif", 419}}}},
                                   {"retour", "https://club.example/APPLICATION/ABONNEMENT/"}},
                                  chemin);
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  EXPECT_EQ(Champ(r["formulaire"], "PBX_TOTAL"), "9900");
  EXPECT_EQ(passerelle_.Payer(r["formulaire"].get<std::string>(), essai::Bouton::Payer).statutNotification, 200);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VENTE WHERE VTE_IDCLI = 1000 AND VTE_IDATA = 419 AND VTE_INTERNET = -1"), 1);
}

TEST_F(PaiementWeb, WithoutTheGatewaysKeyNoNotificationIsBelieved) {
  const std::string f = FormulaireLea({{{"idArticle", 202}, {"idTarif", 413}}});
  const auto cartes = CartesDe(1000);
  const std::string cle = reglages_->sClePubliquePasserelle;
  reglages_->sClePubliquePasserelle.clear();
  // The notification is correctly signed, so the missing public key is the sole reason for it to
  // be turned down.
  EXPECT_EQ(Notifier(NotificationSignee(Champ(f, "PBX_CMD"))), 200);
  // The key is put back before the checks, and the log must name the setting that was empty.
  reglages_->sClePubliquePasserelle = cle;
  EXPECT_EQ(CartesDe(1000), cartes);
  EXPECT_NE(JournalErreurs().find("PayboxClePublique"), std::string::npos);
}

TEST_F(PaiementWeb, ADirectSaleIsForEmployeesAndNeedsItsTextForm) {
  // The sale and its payment travel as JSON text inside the JSON command. Tariff 417 is the
  // till-only one that the shop's basket refuses.
  const std::string vente = R"({"ventes":[{"idArticle":206,"idTarif":417,"quantite":2}]})";
  const std::string reglement = R"({"reglements":[{"idMode":46,"montant":"24,00"}]})";
  const auto lignes = Compte("SELECT COUNT(*) FROM VENTE WHERE VTE_IDART = 206 AND VTE_INTERNET = -1");
  // A member's session gets error 7 even though the sale itself is well formed.
  EXPECT_EQ(Commande({{"type", 20302}, {"idSession", Connecter(LEA, "1234")}, {"vente", vente}, {"reglement", reglement}})["idErreur"], 7);

  const std::string karim = Connecter("karim.dubois@example.org", "5678");
  // A plain array is not the form this command reads: nothing is written.
  EXPECT_EQ(Commande({{"type", 20302}, {"idSession", karim}, {"vente", ordered_json::parse(vente)["ventes"]}})["idErreur"], 0);
  // The answer to the plain array was 0, so the error code alone does not prove a sale; the line
  // count does.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM VENTE WHERE VTE_IDART = 206 AND VTE_INTERNET = -1"), lignes);

  const ordered_json r = Commande({{"type", 20302}, {"idSession", karim}, {"vente", vente}, {"reglement", reglement}});
  ASSERT_EQ(r["idErreur"], 0) << r.dump();
  const std::string ligne = "FROM VENTE WHERE VTE_IDART = 206 AND VTE_INTERNET = -1 AND VTE_IDCLI = 1001";
  // Two at 12.00 make 24.00 with tax; at 20 % that is 24.00 / 1.20 = 20.00 without. The request
  // carried no price, rate or label for the sale, so these values come from the server's side.
  EXPECT_EQ(Valeur<double>("SELECT VTE_MONTANT_TTC " + ligne), 24.0);
  EXPECT_EQ(Valeur<double>("SELECT VTE_MONTANT_HT " + ligne), 20.0);
  EXPECT_EQ(Valeur<double>("SELECT VTE_TAUX_TVA " + ligne), 20.0);
  EXPECT_EQ(Valeur<std::string>("SELECT VTE_LIBELLE " + ligne), "Serviette Oxygène");
  // The amount was sent as the text "24,00" and must be stored as a number. The label below was
  // not sent either: the request gave just mode 46.
  EXPECT_EQ(Valeur<double>("SELECT REG_MONTANT FROM REGLEMENT WHERE REG_IDOPE = (SELECT VTE_IDOPE " + ligne + ")"), 24.0);
  EXPECT_EQ(Valeur<std::string>("SELECT REG_LIBELLE FROM REGLEMENT WHERE REG_IDOPE = (SELECT VTE_IDOPE " + ligne + ")"),
            "Espèces");
}

}  // namespace
}  // namespace valdrix
