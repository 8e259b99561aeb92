// The front through real HTTP requests to the real server; the client-address rules through
// TraiterCommande directly, since loopback tests can only come from 127.0.0.1.

#include "http/http_front.hpp"

#include "base/system.hpp"
#include "http/bundles.hpp"
#include "http/cookie_sessions.hpp"
#include "support/http_test_client.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

using namespace test;
using nlohmann::ordered_json;

// Each test gets its own server, sessions and record of what the handlers saw, so slots start at 0
// and the counts in one test do not depend on another.
class Front : public ::testing::Test {
 protected:
  static FabriquesSessions Fabriques(const std::shared_ptr<SessionEssai::Partage>& partage) {
    FabriquesSessions f;
    f.borne = FabriqueEssai(partage);
    f.planningAcces = FabriqueEssai(partage);
    f.planningTV = FabriqueEssai(partage);
    f.ficheContact = FabriqueEssai(partage, "CONTACT-");
    // The handler runs on a server thread while the test may read the list, hence the lock on both
    // sides.
    f.notification = [partage](const std::string& texte) {
      std::lock_guard l(partage->verrou);
      partage->notifications.push_back(texte);
      return true;
    };
    // The web space's own lookup, reduced to: known identifier, else a new session.
    f.serveurWeb = [partage](ListeSessions& liste, const std::string& id, const std::string& adresse) {
      // An empty identifier skips the search and gives -1, the same as one not found. The new
      // session takes its name from the slot it is given, so the first is "WEB0".
      const int slot = id.empty() ? -1 : liste.Chercher(id);
      if (slot >= 0) return slot;
      return liste.ChercherOuCreer("", [&](int s) {
        ContexteSession ctx{s, "WEB" + std::to_string(s), 0, adresse};
        return SessionCreee{std::make_shared<SessionEssai>(partage, ctx), ctx.idSession};
      });
    };
    return f;
  }

  // The order of these members matters, since they are initialised as declared: Fabriques(partage)
  // needs the record to exist, and the port can be read only once the server has started.
  std::shared_ptr<SessionEssai::Partage> partage = std::make_shared<SessionEssai::Partage>();
  ServeurEssai serveur{LimitesHttp{}, Fabriques(partage)};
  std::uint16_t port = serveur.Port();
};

// Compares the exact header texts, on a normal answer and on a 119 one alike. HEAD and PUT appear
// in Allow but not in the cross-origin list, so the two lists must not be merged.
void AttendreEntetesCommuns(const ReponseClient& r) {
  EXPECT_EQ(r[http::field::server], "Zeriruzor O11");
  EXPECT_EQ(r[http::field::access_control_allow_origin], "*");
  EXPECT_EQ(r[http::field::access_control_allow_credentials], "true");
  EXPECT_EQ(r[http::field::access_control_allow_methods], "POST,GET,OPTIONS");
  EXPECT_EQ(r[http::field::access_control_allow_headers], "Content-Disposition,Content-Type");
  EXPECT_EQ(r[http::field::allow], "POST,GET,OPTIONS,HEAD,PUT");
}

// A "json" segment is enough, in upper or lower case and with other segments around it, as
// "/api/JSON/x" shows.
TEST_F(Front, RootAndJsonPathAnswerTheProductOtherPathsNotFound) {
  for (const char* chemin : {"/", "/json", "/api/JSON/x"}) {
    const auto r = Get(port, chemin);
    EXPECT_EQ(r.result_int(), 200) << chemin;
    EXPECT_EQ(r[http::field::content_type], "application/json; charset=utf-8");
    AttendreEntetesCommuns(r);
    // The body is compared as text, not as parsed JSON, so the order of the members and the
    // absence of spaces are part of what clients are promised.
    EXPECT_EQ(r.body(),
              R"({"idSession":"","idErreur":0,"type":0,"produit":"Brenk Valdrix","product":"Brenk Valdrix",)"
              R"("version":"2024.1.0","versionProgram":")" +
                  VersionProgramme() +
                  R"(","information":"Pour accéder au Serveur Web utilisez l'URL : http://127.0.0.1:)" +
                  std::to_string(port) + R"(/APPLICATION/SERVEURWEB"})")
        << chemin;
  }
  const auto autre = Get(port, "/other");
  EXPECT_EQ(autre.result_int(), 404);
  EXPECT_EQ(autre.body(), "Page non trouvée.");
  EXPECT_EQ(autre[http::field::content_type], "text/plain; charset=utf-8");
}

// The expected length comes from a real GET of the same path, so it follows the body whenever the
// version text or the port changes.
TEST_F(Front, HeadSendsTheLengthWithoutTheBody) {
  const auto get = Get(port, "/");
  const auto head = Envoyer(port, http::verb::head, "/");
  EXPECT_EQ(head.result_int(), 200);
  EXPECT_EQ(head[http::field::content_length], std::to_string(get.body().size()));
  EXPECT_TRUE(head.body().empty());
}

// The HTTP status stays 200 and the refusal is carried by idErreur alone. The path names the
// kiosk, yet no session may be made for it.
TEST_F(Front, OtherMethodsAnswer119WithTheCrossOriginHeaders) {
  for (const auto methode : {http::verb::options, http::verb::put, http::verb::delete_}) {
    const auto r = Envoyer(port, methode, "/APPLICATION/BORNE/index.html");
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r.body(), R"({"idSession":"","idErreur":119,"type":0})");
    AttendreEntetesCommuns(r);
  }
  EXPECT_EQ(partage->creations, 0);
}

TEST_F(Front, TypesBelow20000AreRaisedThenRoutedByRange) {
  // 5 reaches the web space (20005); the handler gets the command as it was sent.
  auto r = Json(PostJSON(port, "/json", R"({"type":5,"idSession":""})"));
  EXPECT_EQ(r["idSession"], "WEB0");
  EXPECT_EQ(r["recu"]["type"], 5);
  // 10005 becomes 30005: the kiosk.
  r = Json(PostJSON(port, "/json", R"({"type":"10005"})"));
  // The type came as text and was still read as a number: "10005" gives 10005, then 30005. The
  // session is named after the caller's address.
  EXPECT_EQ(r["idSession"], "127.0.0.1");
  EXPECT_EQ(r["port"], 10001);
  r = Json(PostJSON(port, "/json", R"({"type":50001})"));
  EXPECT_EQ(r["port"], 11001);
  r = Json(PostJSON(port, "/json", R"({"type":60001})"));
  EXPECT_EQ(r["port"], 13001);
  // 20000 to 29999 under the contact form's path: the contact form.
  r = Json(PostJSON(port, "/APPLICATION/ABONNEMENT/json", R"({"type":21034})"));
  EXPECT_EQ(r["idSession"], "CONTACT-0");
  // The five commands above each opened one session in a different application: web space, kiosk,
  // 50001, 60001 and contact form. A misrouted command would leave one count at 0 and another at
  // 2.
  EXPECT_EQ(serveur.Http().ActualiserSessions(), (CompteSessions{1, 1, 1, 1, 1}));
}

// Two failures are told apart: 116 when a command was read but its type leads nowhere, 119 when no
// command could be read. "[1,2]" is valid JSON but not an object, so it counts as no command.
// -20000 would become 0 if raised by 20000, which is in no range. The identifier is returned
// trimmed and in upper case, " ab12 " as "AB12", even when no session exists.
TEST_F(Front, UnroutableCommandsAndMissingCommands) {
  struct Cas {
    std::string corps;
    std::string attendu;
  } cas[] = {
      {R"({"type":45000,"idSession":" ab12 "})", R"({"idSession":"AB12","idErreur":116,"type":0})"},
      {R"({"type":70000})", R"({"idSession":"","idErreur":116,"type":0})"},
      {R"({"type":"abc"})", R"({"idSession":"","idErreur":116,"type":0})"},
      {R"({"type":5.5})", R"({"idSession":"","idErreur":116,"type":0})"},
      {R"({"type":-20000})", R"({"idSession":"","idErreur":116,"type":0})"},
      {"", R"({"idSession":"","idErreur":119,"type":0})"},
      {"{malformed", R"({"idSession":"","idErreur":119,"type":0})"},
      {"[1,2]", R"({"idSession":"","idErreur":119,"type":0})"},
  };
  for (const auto& c : cas) {
    const auto r = PostJSON(port, "/json", c.corps);
    EXPECT_EQ(r.result_int(), 200) << c.corps;
    EXPECT_EQ(r.body(), c.attendu) << c.corps;
  }
  EXPECT_EQ(partage->creations, 0);
}

// Both types are in valid ranges, but this server was given no factories, so the answer is the one
// for an unroutable type and not a crash or a 404.
TEST_F(Front, ApplicationWithoutFactoryAnswers116) {
  ServeurEssai nu;
  EXPECT_EQ(PostJSON(nu.Port(), "/json", R"({"type":30001})").body(),
            R"({"idSession":"","idErreur":116,"type":0})");
  EXPECT_EQ(PostJSON(nu.Port(), "/json", R"({"type":21009,"idSession":"x"})").body(),
            R"({"idSession":"X","idErreur":116,"type":0})");
}

TEST_F(Front, PlainTextAndFormBodies) {
  // The kiosk of 127.0.0.1, which calls itself ABC, receives every command.
  serveur.Http().Sessions().Liste(Application::Borne).Placer(
      {std::make_shared<SessionEssai>(partage, ContexteSession{0, "ABC", 10001, ""}), "127.0.0.1"});
  // Form values stay text: the handler sees the type as "30001" in quotes and the identifier in
  // the lower case it was sent in. Only the answer carries the session's own name, ABC.
  const ordered_json attendu = {{"idSession", "abc"}, {"type", "30001"}};

  auto r = Json(PostJSON(port, "/", "idSession=abc&type=30001", "text/plain"));
  EXPECT_EQ(r["idSession"], "ABC");
  EXPECT_EQ(r["recu"], attendu);

  r = Json(PostJSON(port, "/x/json", "idSession=abc&type=30001", "application/x-www-form-urlencoded"));
  EXPECT_EQ(r["idSession"], "ABC");
  EXPECT_EQ(r["recu"], attendu);

  // The path matters for a form body too: the same pairs are a command under "/x/json" but not
  // under "/other".
  EXPECT_EQ(PostJSON(port, "/other", "idSession=abc&type=30001", "application/x-www-form-urlencoded").body(),
            R"({"idSession":"","idErreur":119,"type":0})");
  // Percent-encoded pieces are decoded; a piece without "=" is no command.
  r = Json(PostJSON(port, "/", "idSession=a%20b&type=30001&nom=%22x%22", "text/plain"));
  EXPECT_EQ(r["recu"]["idSession"], "a b");
  EXPECT_EQ(r["recu"]["nom"], "\"x\"");
  EXPECT_EQ(PostJSON(port, "/", "idSession&type=30001", "text/plain").body(),
            R"({"idSession":"","idErreur":119,"type":0})");
  // Only the placed session: the kiosk is found by its address, whatever identifier comes.
  EXPECT_EQ(partage->creations, 1);
}

// The same slot and a command count of 2 show that one session answered both requests, rather than
// a second one made in its place.
TEST_F(Front, SecondKioskRequestFromTheSameAddressReusesItsSession) {
  auto premier = Json(PostJSON(port, "/json", R"({"type":30001})"));
  auto second = Json(PostJSON(port, "/json", R"({"type":30002})"));
  EXPECT_EQ(premier["slot"], 0);
  EXPECT_EQ(second["slot"], 0);
  EXPECT_EQ(second["commandes"], 2);
  EXPECT_EQ(partage->creations, 1);
  // A file request outside the bundle from the same address finds it too.
  Get(port, "/APPLICATION/BORNE/absent.jpg");
  EXPECT_EQ(partage->creations, 1);
}

TEST_F(Front, HandlerFailureAnswers117AndTheServerGoesOn) {
  EXPECT_EQ(PostJSON(port, "/json", R"({"type":30001,"idSession":"k","lancer":1})").body(),
            R"({"idSession":"K","idErreur":117,"type":0})");
  // A count of 2 shows that the session survived its failed command: that one was counted as the
  // first, and the session's lock was released, or this request would never be answered.
  EXPECT_EQ(Json(PostJSON(port, "/json", R"({"type":30001})"))["commandes"], 2);
}

// The gateway signs what it sends as it sends it: the handler gets the query or the form body
// still encoded, once, whether or not a web session exists.
TEST_F(Front, PaymentNotificationReachesItsHandlerOnceAsSent) {
  // Decoding would turn "a%2Bb%3D" into "a+b=", which is no longer the text that was signed. The
  // second request checks the same for a form body, which other commands do get decoded.
  const auto r = Get(port, "/APPLICATION/VALDRIX/paybox.html?Mt=1000&Ref=ABC%2012&hmac=a%2Bb%3D");
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_EQ(r[http::field::content_type], "text/plain; charset=utf-8");
  EXPECT_TRUE(r.body().empty());
  const auto p = PostJSON(port, "/APPLICATION/VALDRIX/paybox.html", "reference=12&erreur=00000&hmac=x%2By",
                          "application/x-www-form-urlencoded");
  EXPECT_EQ(p.result_int(), 200);
  EXPECT_TRUE(p.body().empty());
  // The notifications are written from server threads, so the list is read under the same lock.
  std::lock_guard l(partage->verrou);
  EXPECT_EQ(partage->notifications,
            (std::vector<std::string>{"Mt=1000&Ref=ABC%2012&hmac=a%2Bb%3D", "reference=12&erreur=00000&hmac=x%2By"}));
}

// The first number in the path is the slot of the web session. The command opens slot 0, so
// "_0_12_3" reaches it, while "_5_12_3" names a slot nobody holds and gives 404 without making a
// session.
TEST_F(Front, DocumentPathsGoToTheirWebSession) {
  PostJSON(port, "/json", R"({"type":21009})");
  auto r = Get(port, "/documentServeurWeb_0_12_3");
  EXPECT_EQ(r.body(), "document:/documentServeurWeb_0_12_3");
  r = Get(port, "/documentServeurWeb_5_12_3");  // no such slot
  EXPECT_EQ(r.result_int(), 404);
}

TEST_F(Front, WorkingFolderFilesByPath) {
  serveur.Dossier().Ecrire("travail/photo_12.jpg", "JPEG12");
  serveur.Dossier().Ecrire("cache/logo3.png", "PNG3");
  serveur.Dossier().Ecrire("travail/facture.pdf", "PDF");

  auto r = Get(port, "/photo_12.jpg");
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_EQ(r.body(), "JPEG12");
  EXPECT_EQ(r[http::field::content_type], "image/jpeg");
  // 86400 seconds is one day. The picture from the cache folder, below, carries no such header;
  // reading an absent field gives an empty text.
  EXPECT_EQ(r[http::field::cache_control], "public, max-age=86400");
  // The cleaned form: lower case, without an application prefix.
  r = Get(port, "/APPLICATION/VALDRIX/Photo_12.JPG");
  EXPECT_EQ(r.body(), "JPEG12");
  r = Get(port, "/logo3.png");
  EXPECT_EQ(r.body(), "PNG3");
  EXPECT_EQ(r[http::field::cache_control], "");
  EXPECT_EQ(Get(port, "/facture.pdf")[http::field::content_type], "application/pdf");
  r = Get(port, "/absent.jpg");
  EXPECT_EQ(r.result_int(), 404);
  EXPECT_EQ(r.body(), "Page non trouvée.");
  // The length is that of the six bytes "JPEG12", so HEAD also reports the size for files and not
  // only for answers built in memory.
  const auto head = Envoyer(port, http::verb::head, "/photo_12.jpg");
  EXPECT_EQ(head[http::field::content_length], "6");
}

TEST_F(Front, KioskPicturesAndVideosOutsideTheBundle) {
  serveur.Dossier().Ecrire("travail/exercice5.jpg", "EXO");
  serveur.Dossier().Ecrire("cache/pub2.png", "PUB");
  // The kiosk session supplies the path of a video, so the file may lie outside the working and
  // cache folders. This record stands for what the session would answer.
  partage->cheminVideo = serveur.Dossier().Ecrire("videos/cours.mp4", "MP4DATA").string();

  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/Exercice5.jpg").body(), "EXO");
  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/pub2.png").body(), "PUB");
  const auto video = Get(port, "/APPLICATION/BORNE/42.mp4");
  EXPECT_EQ(video.body(), "MP4DATA");
  EXPECT_EQ(video[http::field::content_type], "video/mp4");
  // The session is given the bare name, without the application prefix.
  EXPECT_EQ(partage->videos, std::vector<std::string>{"42.mp4"});
  // With no path from the session, the video is simply not found.
  partage->cheminVideo.clear();
  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/43.avi").result_int(), 404);
  // All four requests came from one address and so share one kiosk session.
  EXPECT_EQ(partage->creations, 1);
}

// The device applications do not exist for callers outside the club's network.
TEST_F(Front, DeviceApplicationsAnswerOnlyTheClubNetwork) {
  // Loopback is this machine and so the club's; narrowed to the private ranges, 127.0.0.2 is a
  // caller from outside.
  serveur.Http().Sessions().DefinirReseauClub([](std::string_view a) { return EstAdresseLocale(a); });
  const std::string dehors = "127.0.0.2";
  for (const char* commande : {R"({"type":30001})", R"({"type":30005})", R"({"type":10002})",
                               R"({"type":50001,"idSession":"127.0.0.1"})", R"({"type":50002})",
                               R"({"type":60001})"}) {
    const auto r = EnvoyerDepuis(dehors, port, http::verb::post, "/json", commande,
                                 {{"Content-Type", "application/json"}});
    // The answer is the same page as for an unknown path, not a 116, so it does not tell the
    // caller that the application exists.
    EXPECT_EQ(r.result_int(), 404) << commande;
    EXPECT_EQ(r.body(), "Page non trouvée.") << commande;
  }
  // Nor the kiosk's files that would make a session.
  partage->cheminVideo = serveur.Dossier().Ecrire("videos/cours.mp4", "MP4DATA").string();
  EXPECT_EQ(EnvoyerDepuis(dehors, port, http::verb::get, "/APPLICATION/BORNE/42.mp4").result_int(), 404);
  EXPECT_EQ(partage->creations, 0);
  // The web space and the contact form are the public's; bundles are served to everyone.
  EXPECT_EQ(Json(EnvoyerDepuis(dehors, port, http::verb::post, "/json", R"({"type":21009})"))["idSession"], "WEB0");
  EXPECT_EQ(EnvoyerDepuis(dehors, port, http::verb::get, "/APPLICATION/BORNE/index.html").result_int(), 200);

  // From the club's network, another device's identifier reaches the caller's own session.
  serveur.Http().Sessions().Liste(Application::Acces).Ajouter(
      {std::make_shared<SessionEssai>(partage, ContexteSession{0, "10.0.0.9", 0, "10.0.0.9"}), "10.0.0.9"});
  const auto r = Json(PostJSON(port, "/json", R"({"type":50001,"idSession":"10.0.0.9"})"));
  EXPECT_EQ(r["idSession"], "127.0.0.1");
}

// The front without the network, for a browser at any address: the server's addresses as
// configured (an empty `externe`: no public address known).
class FrontSansReseau {
 public:
  // These settings go into the configuration shared by the whole test program, so only one such
  // object may be in use at a time. The destructor puts the public address back for the tests that
  // follow.
  explicit FrontSansReseau(const char* externe) {
    ConfigInterface().sIP_Interne = "192.168.1.10";
    ConfigInterface().sIP_Externe = externe;
    ConfigInterface().iPort = 8083;
  }
  ~FrontSansReseau() { ConfigInterface().sIP_Externe = "80.1.2.3"; }

  // Builds by hand what a connection would deliver, 11 being HTTP/1.1. Preparer is called last,
  // once the path, the host and the client's address are all set. A null host leaves the header
  // out.
  TReponseHttp Get(const char* chemin, const char* client, const char* hote = nullptr) {
    TRequeteHttp requete;
    requete.message = {http::verb::get, chemin, 11};
    if (hote) requete.message.set(http::field::host, hote);
    requete.sAdresseClient = client;
    requete.Preparer();
    return TraiterCommande(requete, ctx_);
  }

 private:
  TListesSessions sessions_;
  SessionsCookies cookies_;
  // Built from the two members above, so it must stay declared after them.
  ContexteFront ctx_{sessions_, cookies_};
};

// The client's address decides which server address a browser is sent to.
TEST(FrontAdresses, RedirectsAndTemplatesFollowTheClientAddress) {
  FrontSansReseau front("80.1.2.3");
  struct Cas {
    const char* client;
    const char* serveur;
  } cas[] = {{"192.168.1.20", "192.168.1.10"},
             {"80.12.1.1", "80.1.2.3"},
             {"172.31.0.5", "192.168.1.10"},
             {"172.200.0.1", "192.168.1.10"}};
  for (const auto& c : cas) {
    // The redirect must name index.html in full whether or not the path ends in a slash.
    for (const char* chemin : {"/APPLICATION/BORNE", "/APPLICATION/BORNE/"}) {
      const TReponseHttp r = front.Get(chemin, c.client);
      EXPECT_EQ(r.message.result_int(), 302);
      EXPECT_EQ(r.message[http::field::location],
                std::string("http://") + c.serveur + ":8083/APPLICATION/BORNE/index.html")
          << c.client << " " << chemin;
    }
    const std::string js = RemplirConfigJs("%ADRESSE% %SOCKET%", Application::Acces, false, c.client);
    EXPECT_EQ(js, std::string("http://") + c.serveur + ":8083 ws://" + c.serveur);
  }
}

// Without a known public address, an outside browser is sent back to the host it asked for,
// never to an empty one.
TEST(FrontAdresses, WithoutAPublicAddressTheRequestedHostIsUsed) {
  FrontSansReseau front("");
  struct Cas {
    const char* client;
    const char* hote;
    const char* location;
    const char* config;
  } cas[] = {
      {"80.12.1.1", "club.example.org:8083", "http://club.example.org:8083/APPLICATION/BORNE/index.html",
       "http://club.example.org:8083 ws://club.example.org"},
      {"80.12.1.1", "club.example.org", "http://club.example.org/APPLICATION/BORNE/index.html",
       "http://club.example.org ws://club.example.org"},
      {"80.12.1.1", "[2001:db8::5]:83", "http://[2001:db8::5]:83/APPLICATION/BORNE/index.html",
       "http://[2001:db8::5]:83 ws://[2001:db8::5]"},
      // A local browser keeps the internal address whatever it asked for.
      {"192.168.1.20", "ailleurs:1", "http://192.168.1.10:8083/APPLICATION/BORNE/index.html",
       "http://192.168.1.10:8083 ws://192.168.1.10"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(front.Get("/APPLICATION/BORNE", c.client, c.hote).message[http::field::location], c.location) << c.hote;
    EXPECT_EQ(RemplirConfigJs("%ADRESSE% %SOCKET%", Application::Borne, false, c.client, c.hote), c.config) << c.hote;
  }
  ConfigInterface().sIP_Externe = "80.1.2.3";
}

// Each application's sessions answer with an identifier that names the application.
TEST(FrontDescripteurs, CommandsReachTheApplicationTheirTypeAndPathName) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage, "BORNE-");
  f.planningAcces = FabriqueEssai(partage, "ACCES-");
  f.planningTV = FabriqueEssai(partage, "TV-");
  f.ficheContact = FabriqueEssai(partage, "CONTACT-");
  // The identifier is ignored here: this test only asks which application answers, not which
  // session.
  f.serveurWeb = [partage](ListeSessions& liste, const std::string&, const std::string& adresse) {
    return liste.ChercherOuCreer("", [&](int s) {
      ContexteSession ctx{s, "WEB-" + std::to_string(s), 0, adresse};
      return SessionCreee{std::make_shared<SessionEssai>(partage, ctx), ctx.idSession};
    });
  };
  ServeurEssai serveur{LimitesHttp{}, f};
  struct Cas {
    const char* chemin;
    const char* corps;
    const char* application;  // the start of the answering session's identifier
  } cas[] = {
      {"/json", R"({"type":30001})", "BORNE-"},
      {"/APPLICATION/ACCES/json", R"({"type":"50001"})", "ACCES-"},
      {"/APPLICATION/BORNE/json", R"({"type":60000})", "TV-"},
      {"/json", R"({"type":21009})", "WEB-"},
      {"/json", R"({"type":1009})", "WEB-"},  // raised by 20000
      {"/application/abonnement/json", R"({"type":21034})", "CONTACT-"},
      {"/APPLICATION/SERVEURWEB/json", R"({"type":10001})", "BORNE-"},
      {"/APPLICATION/ABONNEMENT/json", R"({"type":30002})", "BORNE-"},
      {"/json", R"({"idSession":"x"})", "WEB-"},  // no type: 0, raised to the web space's first
      {"/APPLICATION/ABONNEMENT/json", R"({})", "CONTACT-"},
  };
  for (const Cas& c : cas) {
    const ordered_json r = Json(PostJSON(serveur.Port(), c.chemin, c.corps));
    // rfind with position 0 looks only at the start of the text, so this reads "begins with".
    EXPECT_EQ(r["idSession"].get<std::string>().rfind(c.application, 0), 0u) << c.chemin << " " << c.corps << " " << r.dump();
  }
}

// "type" is read once, by the front: whatever the application's path, a type that does not read
// or that no application takes finds no session.
TEST(FrontDescripteurs, UnreadableAndForeignTypesGetTheSameAnswerOnEveryPath) {
  auto partage = std::make_shared<SessionEssai::Partage>();
  FabriquesSessions f;
  f.borne = FabriqueEssai(partage);
  f.planningAcces = FabriqueEssai(partage);
  f.planningTV = FabriqueEssai(partage);
  f.ficheContact = FabriqueEssai(partage, "CONTACT-");
  ServeurEssai serveur{LimitesHttp{}, f};
  for (const char* chemin : {"/json", "/APPLICATION/BORNE/json", "/APPLICATION/ACCES/json",
                             "/APPLICATION/SERVEURWEB/json", "/APPLICATION/PLANNING/json",
                             "/APPLICATION/ABONNEMENT/json"}) {
    // Several of these would pass with a looser reading: "3e4" as a floating-point number is
    // 30000, a kiosk type, and 1.5 cut to 1 would be raised to 20001. A null type is refused,
    // unlike a missing one, which counts as 0.
    for (const char* type : {R"("abc")", "1.5", R"("")", "null", "[30001]", "-3", "45000", "70000", R"("3e4")"}) {
      const std::string corps = std::string(R"({"idSession":"s1","type":)") + type + "}";
      EXPECT_EQ(PostJSON(serveur.Port(), chemin, corps).body(), R"({"idSession":"S1","idErreur":116,"type":0})")
          << chemin << " " << corps;
    }
  }
  // A refused type must not leave a session behind on any of the paths.
  EXPECT_EQ(partage->creations, 0);
}

TEST(FrontDescripteurs, AnApplicationsOwnRouteIsServedWithoutTheFrontKnowingIt) {
  ServeurEssai serveur;
  // The route is added to a server without factories, so it needs no session. "/ecran-special/1"
  // matches because the path begins with the registered text; the handler writes the body itself
  // and returns true. Other paths still get the usual 404.
  serveur.Http().Sessions().AjouterRoute(
      Application::Planning, RouteApplication{MomentRoute::ParChemin, "/ecran-special", [](const ContexteRoute& r) {
                                                r.reponse.message.body() = "special";
                                                return true;
                                              }});
  EXPECT_EQ(Get(serveur.Port(), "/ecran-special/1").body(), "special");
  EXPECT_EQ(Get(serveur.Port(), "/ailleurs").result_int(), 404);
}

}  // namespace
}  // namespace valdrix
