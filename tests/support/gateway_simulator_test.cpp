// The stand-in gateway's cryptography checked against the openssl command line: if the simulator
// signed or checked differently from what the protocol says, the server's payment tests would
// pass against it and fail against the real gateway.

#include "support/gateway_simulator.hpp"
#include "support/test_folder.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace valdrix::essai {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using test::DossierTest;

// The code stays at -1 when the command could not be started or did not exit by itself, so a
// caller that expects 0 never takes a failed run for a success.
struct Sortie {
  int code = -1;
  std::string texte;
};

// Runs the command through the shell and collects its output. Error messages are merged in, so a
// failed expectation can print what openssl complained of. The shell splits the text, so arguments
// must hold no spaces or special characters.
Sortie Executer(const std::string& commande) {
  Sortie s;
  FILE* flux = ::popen((commande + " 2>&1").c_str(), "r");
  if (!flux) return s;
  char tampon[4096];
  while (const std::size_t n = std::fread(tampon, 1, sizeof tampon, flux)) s.texte.append(tampon, n);
  const int statut = ::pclose(flux);
  // The exit code can be read only after a normal exit; a process ended by a signal counts as -1.
  s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return s;
}

// The HMAC as the merchant's own tools would compute it.
std::string HmacOpenssl(const DossierTest& dossier, std::string_view cleHex, std::string_view message) {
  // The message goes through a file because its "&" and spaces would be interpreted by the shell
  // on a command line.
  const auto fichier = dossier.Ecrire("message", message);
  const Sortie s = Executer("openssl dgst -sha256 -mac HMAC -macopt hexkey:" + std::string(cleHex) + " " + fichier.string());
  EXPECT_EQ(s.code, 0) << s.texte;
  // openssl prints a label, then "= " and the digits. The last "= " is searched for, and 2 skips
  // it.
  std::string hex = s.texte.substr(s.texte.rfind("= ") + 2);
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
  // openssl prints lower-case digits; the result is returned in upper case.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// A browser's encoding of a form (spaces as "+"), written apart from the simulator's own.
std::string CorpsNavigateur(const Champs& champs) {
  std::string corps;
  for (const auto& [nom, valeur] : champs) {
    if (!corps.empty()) corps += '&';
    corps += nom + "=";
    // Unsigned, because a negative char is not a valid argument for isalnum and would print as
    // more than two hexadecimal digits.
    for (const unsigned char c : valeur) {
      if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
        corps.push_back(static_cast<char>(c));
      } else if (c == ' ') {
        corps.push_back('+');
      } else {
        // Room for "%", two digits and the terminating null.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        corps += hex;
      }
    }
  }
  return corps;
}

struct ReponseBrute {
  int statut = 0;
  std::string corps;
};

// Sends the body as given, so the caller decides on its encoding. Every call opens its own
// connection and blocks until the whole response is read; a network error throws and fails the
// test.
ReponseBrute PosterBrut(std::uint16_t port, const std::string& cible, const std::string& corps) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> requete{http::verb::post, cible, 11};
  requete.set(http::field::host, "127.0.0.1");
  requete.set(http::field::content_type, "application/x-www-form-urlencoded");
  requete.body() = corps;
  // Sets Content-Length from the body, so it has to come after the body is assigned.
  requete.prepare_payload();
  http::write(socket, requete);
  beast::flat_buffer tampon;
  http::response<http::string_body> reponse;
  http::read(socket, tampon, reponse);
  return {static_cast<int>(reponse.result_int()), reponse.body()};
}

constexpr std::string_view kAdresseRetour = "https://club/APPLICATION/SERVEURWEB/#/paiement";
// A reference that URL-encoding changes, so that a signature of the decoded text shows.
constexpr const char* kReference = "CMD 7/1042";
// The space is "%20" here, as in the returned text, and not the "+" of a browser's form.
constexpr std::string_view kReferenceEncodee = "CMD%207%2F1042";

// The fields before PBX_HMAC of a demo order, with values that differ once URL-encoded.
Champs FormulaireDemo(const std::string& notification = "", const std::string& methode = "POST") {
  // The order matters twice: the signature covers the fields in sequence, and the alteration cases
  // below reach PBX_SITE, PBX_RANG, PBX_TOTAL and PBX_PORTEUR by index (0, 1, 3 and 6).
  Champs f = {{"PBX_SITE", "1999888"},
              {"PBX_RANG", "32"},
              {"PBX_IDENTIFIANT", "107904482"},
              {"PBX_TOTAL", "5980"},
              {"PBX_DEVISE", "978"},
              {"PBX_CMD", kReference},
              {"PBX_PORTEUR", "jean+club@exemple.fr"},
              {"PBX_RETOUR", "reference:R;autorisation:A;identification:T;transaction:S;erreur:E;hmac:K"},
              {"PBX_EFFECTUE", std::string(kAdresseRetour)},
              {"PBX_REFUSE", std::string(kAdresseRetour)},
              {"PBX_ANNULE", std::string(kAdresseRetour)}};
  // Without a notification address the field is left out, not sent empty.
  if (!notification.empty()) f.push_back({"PBX_REPONDRE_A", notification});
  f.push_back({"PBX_RUF1", methode});
  f.push_back({"PBX_HASH", "SHA256"});
  f.push_back({"PBX_TIME", "2024-05-01T10:00:00+02:00"});
  return f;
}

// Has to be the last field added before sending, since the signature covers the fields that
// precede it.
void Signer(Champs& f, const std::string& hmac) { f.push_back({"PBX_HMAC", hmac}); }

// Each case signs the same order with openssl, alters it or not, and posts it as a browser would.
// Only the untouched form may reach the payment page; the others must get the signature error.
TEST(SimulateurPasserelle, AccepteLeFormulaireSigneParOpensslEtRefuseUnChampAltere) {
  DossierTest dossier;
  SimulateurPasserelle passerelle(kCleHmacDemo);
  const std::string autreCle(64, 'A');

  struct Cas {
    const char* nom;
    std::function<void(Champs&)> signerPuisAlterer;  // gets the fields before PBX_HMAC
    int statut;
  };
  // Joins the plain, unencoded values as name=value pairs separated by "&", in field order, and
  // has openssl sign them. None of the simulator's own signing code takes part, so an error there
  // cannot cancel itself out.
  const auto signe = [&](const Champs& f, std::string_view cle = kCleHmacDemo) {
    std::string message;
    for (const auto& [nom, valeur] : f) message += (message.empty() ? "" : "&") + nom + "=" + valeur;
    return HmacOpenssl(dossier, cle, message);
  };
  const Cas cas[] = {
      {"signé tel quel", [&](Champs& f) { Signer(f, signe(f)); }, 200},
      {"montant changé après signature",
       [&](Champs& f) {
         Signer(f, signe(f));
         // PBX_TOTAL goes from 5980 to 598 while the signature still covers 5980.
         f[3].valeur = "598";
       },
       400},
      {"e-mail décodé autrement (+ lu comme espace)",
       [&](Champs& f) {
         Signer(f, signe(f));
         // The value a "+" would give if it were read as a space after decoding; the signature
         // covers the "+".
         f[6].valeur = "jean club@exemple.fr";
       },
       400},
      {"deux champs échangés",
       [&](Champs& f) {
         Signer(f, signe(f));
         // PBX_SITE and PBX_RANG keep their values, so only the order can cause the refusal.
         std::swap(f[0], f[1]);
       },
       400},
      {"signé sur les valeurs encodées",
       [&](Champs& f) {
         Champs encode = f;
         // Only the copy is encoded: the signature covers "CMD%207%2F1042" while the form sent
         // still holds "CMD 7/1042".
         for (auto& c : encode) c.valeur = EncoderUrl(c.valeur);
         Signer(f, signe(encode));
       },
       400},
      {"signé avec une autre clé", [&](Champs& f) { Signer(f, signe(f, autreCle)); }, 400},
      {"sans PBX_HMAC", [](Champs&) {}, 400},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Champs f = FormulaireDemo();
    c.signerPuisAlterer(f);
    const ReponseBrute r = PosterBrut(passerelle.Port(), "/cgi/MYchoix_pagepaiement.cgi", CorpsNavigateur(f));
    EXPECT_EQ(r.statut, c.statut);
    if (c.statut == 200) {
      // PBX_TOTAL is in cents: 5980 is shown as 59,80 €.
      EXPECT_NE(r.corps.find("59,80 €"), std::string::npos);
      EXPECT_NE(r.corps.find(kReference), std::string::npos);
      EXPECT_NE(r.corps.find("jean+club@exemple.fr"), std::string::npos);
    } else {
      EXPECT_NE(r.corps.find("Signature du formulaire invalide"), std::string::npos);
      // A refused form must not offer the payment button either.
      EXPECT_EQ(r.corps.find("Payer"), std::string::npos);
    }
  }
}

bool VerifieParOpenssl(const DossierTest& dossier, const std::filesystem::path& pem, std::string_view texte,
                       std::string_view signatureUrl) {
  const auto fichierTexte = dossier.Ecrire("texte", texte);
  // The signature travels as Base64 inside a URL. The two encodings are undone in reverse order,
  // because openssl expects the raw bytes.
  const auto fichierSignature = dossier.Ecrire("signature", DecoderBase64(DecoderUrl(signatureUrl, false)));
  const Sortie s = Executer("openssl dgst -sha1 -verify " + pem.string() + " -signature " +
                            fichierSignature.string() + " " + fichierTexte.string());
  // The exit code and the message must agree: 0 with "Verified OK", anything else without it.
  EXPECT_EQ(s.code == 0, s.texte.find("Verified OK") != std::string::npos) << s.texte;
  return s.code == 0;
}

// The third case repeats the first text with the other key, so its failure can come only from the
// key. The second holds percent-encoded characters, which are signed as they stand, without
// decoding.
TEST(SimulateurPasserelle, SaSignatureSeVerifieAvecSaClePubliqueParOpenssl) {
  DossierTest dossier;
  SimulateurPasserelle passerelle(kCleHmacDemo);
  const auto pem = dossier.Chemin() / "paybox.pem";
  passerelle.EcrireClePublique(pem);

  struct Cas {
    std::string texte;
    bool autreCle;
    bool verifie;
  };
  const Cas cas[] = {
      {"reference=7-1042&autorisation=123456&identification=2401&transaction=9001&erreur=00000", false, true},
      {"reference=A%20B%3AC%26D&autorisation=XXXXXX&identification=2402&transaction=9002&erreur=00105", false, true},
      {"reference=7-1042&autorisation=123456&identification=2401&transaction=9001&erreur=00000", true, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte + (c.autreCle ? " (autre clé)" : ""));
    EXPECT_EQ(VerifieParOpenssl(dossier, pem, c.texte, passerelle.Signer(c.texte, c.autreCle)), c.verifie);
  }
}

// What the club's server would receive: every request, answered 200 with an empty text.
class Recepteur {
 public:
  struct Recu {
    std::string methode;
    std::string cible;
    std::string type;
    std::string corps;
  };

  // Port 0 lets the system pick a free one. The socket already listens before the thread starts,
  // so a notification sent right after construction waits in the queue and is not refused.
  Recepteur() : accepteur_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { Boucle(); });
  }
  // The thread may be blocked in accept, which the flag alone does not end. The flag is set first,
  // then a connection wakes the thread, which sees the flag and returns; in the other order it
  // could go on to read from the waking connection.
  ~Recepteur() {
    arret_ = true;
    boost::system::error_code ec;
    tcp::socket reveil(ioc_);
    reveil.connect(accepteur_.local_endpoint(), ec);
    thread_.join();
  }
  std::string Adresse() const {
    return "http://127.0.0.1:" + std::to_string(accepteur_.local_endpoint().port()) + "/APPLICATION/SERVEURWEB/paybox.html";
  }
  // Returns a copy made under the lock, as the thread may be adding to the list meanwhile.
  std::vector<Recu> Recus() const {
    std::lock_guard l(verrou_);
    return recus_;
  }
  // The returned text of the last request, from its body or its query.
  std::string DernierTexte() const {
    const auto r = Recus();
    if (r.empty()) return {};
    if (r.back().methode == "POST") return r.back().corps;
    // A target without "?" is returned whole, since npos + 1 is 0.
    return r.back().cible.substr(r.back().cible.find('?') + 1);
  }

 private:
  // Serves one connection at a time and one request on each; the socket closes at the end of the
  // turn. A failed accept or read is dropped without being recorded.
  void Boucle() {
    for (;;) {
      tcp::socket socket(ioc_);
      boost::system::error_code ec;
      accepteur_.accept(socket, ec);
      if (arret_) return;
      if (ec) continue;
      beast::flat_buffer tampon;
      http::request<http::string_body> requete;
      http::read(socket, tampon, requete, ec);
      if (ec) continue;
      {
        // Recorded before the answer is written, so once the simulator has its 200 the test can
        // read the request without waiting.
        std::lock_guard l(verrou_);
        recus_.push_back({std::string(requete.method_string()), std::string(requete.target()),
                          std::string(requete[http::field::content_type]), requete.body()});
      }
      http::response<http::string_body> reponse{http::status::ok, 11};
      reponse.set(http::field::content_type, "text/plain");
      // Announces a length of 0, so the client knows the response ends at the headers.
      reponse.prepare_payload();
      http::write(socket, reponse, ec);
    }
  }

  asio::io_context ioc_;
  tcp::acceptor accepteur_;
  std::atomic<bool> arret_{false};
  mutable std::mutex verrou_;
  std::vector<Recu> recus_;
  std::thread thread_;
};

// The returned text cut at its signature, as the server must verify it.
std::pair<std::string, std::string> Couper(const std::string& texte) {
  // "reference=7&hmac=AB" gives "reference=7" and "AB"; 6 is the length of "&hmac=". Text without
  // a signature comes back whole with an empty second part. The cut works because PBX_RETOUR puts
  // hmac last.
  const auto hmac = texte.find("&hmac=");
  if (hmac == std::string::npos) return {texte, ""};
  return {texte.substr(0, hmac), texte.substr(hmac + 6)};
}

std::string Variable(const std::string& texte, const std::string& nom) {
  return Valeur(LireCorpsFormulaire(texte), nom);
}

// Presses each button of the payment page and compares what the browser gets with what the server
// received. Both must carry the same signed text, which openssl verifies without any decoding.
TEST(SimulateurPasserelle, LaNotificationEnvoyeeSeVerifieSurLeTexteTelQuEnvoye) {
  DossierTest dossier;
  SimulateurPasserelle passerelle(kCleHmacDemo);
  const auto pem = dossier.Chemin() / "paybox.pem";
  passerelle.EcrireClePublique(pem);
  Recepteur serveur;

  struct Cas {
    Bouton bouton;
    std::string methode;  // PBX_RUF1
    std::string erreur;   // empty: nothing sent
    bool autorise;
  };
  const Cas cas[] = {
      {Bouton::Payer, "POST", "00000", true},
      {Bouton::Refuser, "GET", "00105", false},
      {Bouton::Annuler, "POST", "", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.erreur.empty() ? "Annuler" : c.erreur);
    Champs f = FormulaireDemo(serveur.Adresse(), c.methode);
    f.push_back({"PBX_HMAC", HmacSha256Hex(kCleHmacDemo, MessageSigneFormulaire(f))});
    // The receiver is shared by the cases, so each one counts from where the previous one stopped.
    const std::size_t avant = serveur.Recus().size();
    const RetourNavigateur r = passerelle.Appuyer(passerelle.OuvrirPage(f), c.bouton);
    ASSERT_EQ(r.statut, 303);
    // rfind from position 0 tests the prefix only. The reference must come back percent-encoded.
    ASSERT_EQ(r.location.rfind(std::string(kAdresseRetour) + "?reference=" + std::string(kReferenceEncodee) + "&", 0), 0u)
        << r.location;
    const std::string texte = r.location.substr(kAdresseRetour.size() + 1);
    const auto [signe, signature] = Couper(texte);
    EXPECT_TRUE(VerifieParOpenssl(dossier, pem, signe, signature));
    // Cancelling sends the server nothing: the notification status stays 0 and only the browser's
    // return carries error 00001.
    if (c.erreur.empty()) {
      EXPECT_EQ(serveur.Recus().size(), avant);
      EXPECT_EQ(r.statutNotification, 0);
      EXPECT_EQ(Variable(texte, "erreur"), "00001");
      continue;
    }
    // No waiting is needed: the status in the result shows that the notification was answered
    // before the button call returned.
    ASSERT_EQ(serveur.Recus().size(), avant + 1);
    EXPECT_EQ(r.statutNotification, 200);
    EXPECT_EQ(serveur.Recus().back().methode, c.methode);
    if (c.methode == "POST") {
      EXPECT_EQ(serveur.Recus().back().type, "application/x-www-form-urlencoded");
    }
    // Equal byte for byte, signature included, so the verification above holds for the
    // notification too.
    EXPECT_EQ(serveur.DernierTexte(), texte);
    EXPECT_EQ(Variable(texte, "erreur"), c.erreur);
    const std::string autorisation = Variable(texte, "autorisation");
    if (c.autorise) {
      // An authorised payment has a six-character number; a refused one has "XXXXXX", which is
      // also six long and so is excluded by name.
      EXPECT_TRUE(autorisation.size() == 6 && autorisation != "XXXXXX") << autorisation;
    } else {
      EXPECT_EQ(autorisation, "XXXXXX");
    }
  }
}

// One real payment is replayed with different changes. Changed text is signed again and must
// verify, so a server cannot rely on the signature alone to notice another reference or error
// code; only the wrong key or a missing signature shows.
TEST(SimulateurPasserelle, UneNotificationRejoueeNeSeVerifiePlusQueForgee) {
  DossierTest dossier;
  SimulateurPasserelle passerelle(kCleHmacDemo);
  const auto pem = dossier.Chemin() / "paybox.pem";
  passerelle.EcrireClePublique(pem);
  Recepteur serveur;
  Champs f = FormulaireDemo(serveur.Adresse(), "POST");
  f.push_back({"PBX_HMAC", HmacSha256Hex(kCleHmacDemo, MessageSigneFormulaire(f))});
  ASSERT_EQ(passerelle.Appuyer(passerelle.OuvrirPage(f), Bouton::Payer).statutNotification, 200);
  const std::string envoye = serveur.DernierTexte();

  struct Cas {
    const char* modifier;
    const char* reference;  // expected in the replayed text
    const char* erreur;
    bool signee;
    bool verifie;
  };
  const Cas cas[] = {
      {"", kReference, "00000", true, true},
      {"reference", "999999999", "00000", true, true},
      {"erreur", kReference, "00105", true, true},
      {"reference-texte", "REF-ABC", "00000", true, true},
      {"autre-cle", kReference, "00000", true, false},
      {"sans-signature", kReference, "00000", false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.modifier);
    // Through the HTTP control, as the browser tests use it.
    const ReponseBrute r = PosterBrut(passerelle.Port(), "/simulateur/rejouer", std::string("modifier=") + c.modifier);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps, "200");
    const std::string texte = serveur.DernierTexte();
    if (std::string_view(c.modifier).empty()) {
      EXPECT_EQ(texte, envoye);
    }
    EXPECT_EQ(Variable(texte, "reference"), c.reference);
    EXPECT_EQ(Variable(texte, "erreur"), c.erreur);
    const auto [signe, signature] = Couper(texte);
    // Checked apart from the verification, because without a signature there is nothing to give
    // openssl.
    EXPECT_EQ(!signature.empty(), c.signee);
    if (c.signee) {
      EXPECT_EQ(VerifieParOpenssl(dossier, pem, signe, signature), c.verifie);
    }
  }
  // Replays leave the stored notification as it was. The cases rely on this: "erreur" follows
  // "reference" and still expects the first reference, not 999999999.
  EXPECT_EQ(passerelle.DerniereNotification()->texte, envoye);
}

}  // namespace
}  // namespace valdrix::essai
