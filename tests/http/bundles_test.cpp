/*
 * Checks the files built into the program for the five web applications, first through the lookup
 * functions, then over HTTP as a browser would get them. The BundlesHttp tests open a server each
 * and often compare its answers with TrouverEntreeBundle, so they follow the content of the files
 * instead of repeating it. They cover redirections, cache headers, compression, conditional
 * requests, the configuration filled into config.js and the version in the URLs. The last tests
 * deal with the cookie session in which the web space keeps its build.
 */
#include "http/bundles.hpp"

#include "base/system.hpp"
#include "http/cookie_sessions.hpp"
#include "support/http_test_client.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>


namespace valdrix {
namespace {

using namespace test;

// Expands a "deflate" body, which in HTTP is the zlib format that uncompress reads. The output
// buffer is 1 MiB; a larger file would fail the Z_OK check and need a bigger one.
std::string Inflater(const std::string& compresse) {
  std::string sortie(1 << 20, '\0');
  // Goes in as the room available and comes back as the size written, which the resize then
  // applies.
  uLongf taille = sortie.size();
  const int r = uncompress(reinterpret_cast<Bytef*>(sortie.data()), &taille,
                           reinterpret_cast<const Bytef*>(compresse.data()), compresse.size());
  EXPECT_EQ(r, Z_OK);
  sortie.resize(taille);
  return sortie;
}

constexpr const char* CHROME =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";
// Carries the Chrome and Safari names as well, so finding those is not enough to allow
// compression.
constexpr const char* EDGE =
    "Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/70.0 Safari/537.36 Edge/18.1";

TEST(Bundles, EveryApplicationHasItsPagesAndTemplate) {
  struct Cas {
    Application application;
    const char* prefixe;
    const char* nom;  // what the start page says it is
  } cas[] = {{Application::Borne, "BORNE", "Borne interactive"},
             {Application::Acces, "ACCES", "Planning instantané"},
             {Application::ServeurWeb, "SWEB", "Espace membre"},
             {Application::Planning, "PLTV", "Planning TV"},
             {Application::Abonnement, "CONTACT", "Inscription"}};
  for (const auto& c : cas) {
    const auto entrees = EntreesBundle(c.application);
    ASSERT_FALSE(entrees.empty());
    for (std::size_t i = 0; i < entrees.size(); ++i) {
      char nom[32];
      // Resource names follow the table's order, counted from 1 on four digits: the kiosk's first
      // file is BORNE0001.
      std::snprintf(nom, sizeof nom, "%s%04zu", c.prefixe, i + 1);
      EXPECT_STREQ(entrees[i].sNomRessource, nom);
    }
    // Written in another case than the lookups of "index.html" further down, as the search ignores
    // case.
    const EntreeBundle* index = TrouverEntreeBundle(c.application, "INDEX.html");
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->sTypeMime, "text/html");
    EXPECT_NE(index->Contenu().find(std::string("<title>") + c.nom + "</title>"), std::string::npos);
    EXPECT_NE(index->Contenu().find("lang=\"fr\""), std::string::npos);
    for (const char* commun : {"common/api.js", "common/websocket.js", "common/format.js", "common/styles.css"}) {
      EXPECT_NE(TrouverEntreeBundle(c.application, commun), nullptr) << c.prefixe << " " << commun;
    }
    EXPECT_STREQ(TrouverEntreeBundle(c.application, "common/styles.css")->sTypeMime, "text/css");
    EXPECT_STREQ(TrouverEntreeBundle(c.application, "app.js")->sTypeMime, "application/javascript");

    // The template holds its keys in the order the server replaces them.
    const std::string modele(TrouverEntreeBundle(c.application, "config.js")->Contenu());
    // The web space has four more keys, placed among the common ones, so it needs a full list of
    // its own.
    std::vector<std::string> cles{"%ADRESSE%", "%SOCKET%", "%CORDOVA%", "%APP_ID%"};
    if (c.application == Application::ServeurWeb) {
      cles = {"%ADRESSE%", "%SOCKET%", "%IDSITE%", "%CORDOVA%", "%PRIMARYPALETTE%",
              "%ACCENTPALETTE%", "%ISDARK%", "%APP_ID%"};
    }
    std::size_t pos = 0;
    for (const auto& cle : cles) {
      const auto trouve = modele.find(cle);
      ASSERT_NE(trouve, std::string::npos) << c.prefixe << " " << cle;
      // Strictly after the previous key. The order matters because a value put in early may itself
      // contain a later key, which is then replaced too.
      EXPECT_GT(trouve, pos) << c.prefixe << " " << cle;
      pos = trouve;
    }
  }
  EXPECT_EQ(TrouverEntreeBundle(Application::Borne, "absent.js"), nullptr);
}

// The Chrome, Firefox and Safari strings qualify. Edge, curl and an empty header get the plain
// file.
TEST(Bundles, CompressionByUserAgent) {
  EXPECT_TRUE(CompresserPour(CHROME));
  EXPECT_TRUE(CompresserPour("Mozilla/5.0 (X11; rv:121.0) Gecko/20100101 Firefox/121.0"));
  EXPECT_TRUE(CompresserPour("Mozilla/5.0 (iPhone) AppleWebKit/605 Version/17 Mobile Safari/604.1"));
  EXPECT_FALSE(CompresserPour(EDGE));
  EXPECT_FALSE(CompresserPour("curl/8.0"));
  EXPECT_FALSE(CompresserPour(""));
}

TEST(Bundles, ConfigTemplateReplacesEveryKeyInOrder) {
  TEnr_Interface& c = ConfigInterface();
  c.sIP_Interne = "10.0.0.2";
  c.sIP_Externe = "203.0.113.9";
  c.iPort = 83;
  c.InterfaceWeb_IdSite = "%CORDOVA%";  // replaced before the cordova key, so replaced again
  c.ServeurWeb_PalettePrimaire = "indigo";
  c.ServeurWeb_PaletteAccent = "amber";
  c.ServeurWeb_Noir = false;
  c.iCodeCentre = 12;
  // -1 means no forced code, so %APP_ID% gives 12; once it is 3, that wins.
  c.iCodeCentreForce = -1;
  EXPECT_EQ(RemplirConfigJs("%ADRESSE%|%SOCKET%|%IDSITE%|%CORDOVA%|%PRIMARYPALETTE%|%ACCENTPALETTE%|%ISDARK%|%APP_ID%|%AUTRE%",
                            Application::ServeurWeb, true, "10.0.0.50"),
            "http://10.0.0.2:83|ws://10.0.0.2|true|true|indigo|amber|false|12|%AUTRE%");
  c.iCodeCentreForce = 3;
  // Keys of the web space stay as they are in the other templates.
  EXPECT_EQ(RemplirConfigJs("%ADRESSE% %IDSITE% %ISDARK% %CORDOVA% %APP_ID%", Application::Planning, false,
                            "80.12.1.1"),
            "http://203.0.113.9:83 %IDSITE% %ISDARK% false 3");
}

class BundlesHttp : public ::testing::Test {
 protected:
  // Created before `serveur`, whose factory function uses it; members are built in the order they
  // are declared.
  std::shared_ptr<SessionEssai::Partage> partage = std::make_shared<SessionEssai::Partage>();
  // The lambda is called on the spot to fill the factories. The kiosk alone gets one, yet the
  // tests fetch files of the other applications too: serving them needs no factory.
  ServeurEssai serveur{LimitesHttp{}, [this] {
                         FabriquesSessions f;
                         f.borne = FabriqueEssai(partage);
                         return f;
                       }()};
  std::uint16_t port = serveur.Port();
};

TEST_F(BundlesHttp, RedirectsToTheStartPage) {
  const std::string attendu = "http://192.168.1.10:" + std::to_string(port) + "/APPLICATION/BORNE/index.html";
  for (const char* chemin : {"/APPLICATION/BORNE", "/APPLICATION/BORNE/"}) {
    const auto r = Get(port, chemin);
    EXPECT_EQ(r.result_int(), 302);
    EXPECT_EQ(r[http::field::location], attendu);
  }
  // The location repeats the path as it was typed, in small letters here, instead of the prefix's
  // own capitals.
  EXPECT_EQ(Get(port, "/application/planning")[http::field::location],
            "http://192.168.1.10:" + std::to_string(port) + "/application/planning/index.html");
  // The web space answers a relative location with its start page in the body.
  const auto web = Get(port, "/APPLICATION/SERVEURWEB/", {{"User-Agent", CHROME}});
  EXPECT_EQ(web.result_int(), 302);
  EXPECT_EQ(web[http::field::location], "/APPLICATION/SERVEURWEB/index.html");
  EXPECT_EQ(web[http::field::content_encoding], "deflate");
  // A redirection with a body: the start page travels compressed with the 302 itself.
  EXPECT_EQ(Inflater(web.body()), TrouverEntreeBundle(Application::ServeurWeb, "index.html")->Contenu());
  // Nothing of the request path can break out of the Location header.
  const auto piege = Get(port, "/a%0d%0aSet-Cookie:%20x=1/APPLICATION/ACCES");
  EXPECT_EQ(piege[http::field::set_cookie], "");
  // The encoded line break comes back encoded, %0d%0a as %0D%0A, so the text after it remains part
  // of the path and sets no cookie.
  EXPECT_EQ(piege[http::field::location],
            "http://192.168.1.10:" + std::to_string(port) + "/a%0D%0ASet-Cookie:%20x=1/APPLICATION/ACCES/index.html");
}

TEST_F(BundlesHttp, FilesIgnoringCaseWithTheirTypesAndCacheHeaders) {
  auto r = Get(port, "/application/borne/INDEX.HTML");
  EXPECT_EQ(r.result_int(), 200);
  EXPECT_EQ(r[http::field::content_type], "text/html; charset=utf-8");
  // Three policies are checked in this test: the start page is not to be stored, the style sheet
  // is kept a day, and config.js must be checked with the server before reuse.
  EXPECT_EQ(r[http::field::cache_control], "no-cache, no-store, max-age=0, must-revalidate");
  EXPECT_EQ(r.body(), TrouverEntreeBundle(Application::Borne, "index.html")->Contenu());
  EXPECT_NE(r.body().find("Borne interactive"), std::string::npos);

  r = Get(port, "/APPLICATION/ACCES/common/Styles.css");
  EXPECT_EQ(r[http::field::content_type], "text/css; charset=utf-8");
  EXPECT_EQ(r[http::field::cache_control], "public, max-age=86400");
  EXPECT_EQ(r[http::field::last_modified], DateHttp(SecondesBundles()));
  // "Sun, 06 Nov 1994 08:49:37 GMT": a year after the answer's date.
  const std::string expire(r[http::field::expires]), date(r[http::field::date]);
  // The lengths are checked first because the year is cut out by position, characters 12 to 15.
  ASSERT_EQ(expire.size(), 29u);
  ASSERT_EQ(date.size(), 29u);
  EXPECT_EQ(std::stoi(expire.substr(12, 4)), std::stoi(date.substr(12, 4)) + 1);

  r = Get(port, "/APPLICATION/ACCES/config.js");
  EXPECT_EQ(r[http::field::cache_control], "no-cache");
  EXPECT_EQ(r[http::field::content_type], "application/javascript; charset=utf-8");
  EXPECT_EQ(Get(port, "/APPLICATION/ACCES/absent.js").result_int(), 404);
}

TEST_F(BundlesHttp, ConfigOfTheKioskAndTheCordovaFlag) {
  const std::string adresse = "http://192.168.1.10:" + std::to_string(port);
  auto js = Get(port, "/APPLICATION/BORNE/config.js").body();
  EXPECT_NE(js.find("adresse: \"" + adresse + "\""), std::string::npos) << js;
  EXPECT_NE(js.find("socket: \"ws://192.168.1.10\""), std::string::npos);
  EXPECT_NE(js.find("cordova: false"), std::string::npos);
  EXPECT_NE(js.find("appId: 7"), std::string::npos);
  // A percent sign left over would be a key that was not replaced.
  EXPECT_EQ(js.find('%'), std::string::npos);
  // What comes before the prefix decides the flag: "/Cordova" in front of the same file turns it
  // on.
  js = Get(port, "/Cordova/APPLICATION/BORNE/config.js").body();
  EXPECT_NE(js.find("cordova: true"), std::string::npos);

  js = Get(port, "/APPLICATION/SERVEURWEB/config.js").body();
  EXPECT_NE(js.find("idSite: \"SITE42\""), std::string::npos);
  EXPECT_NE(js.find("palettePrimaire: \"teal\""), std::string::npos);
  EXPECT_NE(js.find("paletteAccent: \"pink\""), std::string::npos);
  EXPECT_NE(js.find("sombre: true"), std::string::npos);
  EXPECT_EQ(js.find('%'), std::string::npos);
}

TEST_F(BundlesHttp, DeflateForQualifyingBrowsersOnly) {
  const std::string original(TrouverEntreeBundle(Application::Planning, "common/api.js")->Contenu());
  auto r = Get(port, "/APPLICATION/PLANNING/common/api.js", {{"User-Agent", CHROME}});
  EXPECT_EQ(r[http::field::content_encoding], "deflate");
  EXPECT_EQ(Inflater(r.body()), original);
  r = Get(port, "/APPLICATION/PLANNING/common/api.js", {{"User-Agent", EDGE}});
  EXPECT_EQ(r[http::field::content_encoding], "");
  EXPECT_EQ(r.body(), original);
  // config.js is filled first and compressed afterwards, so the expanded text holds the values and
  // not the keys.
  r = Get(port, "/APPLICATION/PLANNING/config.js", {{"User-Agent", CHROME}});
  EXPECT_EQ(r[http::field::content_encoding], "deflate");
  EXPECT_NE(Inflater(r.body()).find("cordova: false"), std::string::npos);
}

TEST_F(BundlesHttp, ConditionalRequestsOnTheWebSpaceAndContactFormByTheBundlesDate) {
  const std::int64_t date = SecondesBundles();
  ASSERT_GT(date, 1700000000);  // when the files were generated, not a fixed value
  // The limit is exact to the second: one second before the bundles' date sends the file again,
  // while the date itself or a later one gives 304. A header that is no date, or is empty, counts
  // as no condition.
  struct Cas {
    std::string siModifieDepuis;
    int statut;
  } cas[] = {{DateHttp(date - 1), 200},
             {DateHttp(date - 86400 * 400), 200},
             {DateHttp(date), 304},
             {DateHttp(date + 3600), 304},
             {"Thu, 01 Jan 2099 00:00:00 GMT", 304},
             {"Thursday, 01-Jan-70 00:00:00 GMT", 200},
             {"demain", 200},
             {"", 200}};
  for (const char* chemin : {"/APPLICATION/SERVEURWEB/app.js", "/APPLICATION/ABONNEMENT/common/api.js"}) {
    // The unconditional answer is the reference; a 304 must come without a body but still with the
    // cache headers.
    const std::string contenu(Get(port, chemin).body());
    for (const auto& c : cas) {
      const auto r = Get(port, chemin, {{"If-Modified-Since", c.siModifieDepuis}});
      EXPECT_EQ(r.result_int(), c.statut) << chemin << " " << c.siModifieDepuis;
      EXPECT_EQ(r.body(), c.statut == 304 ? "" : contenu) << chemin << " " << c.siModifieDepuis;
      EXPECT_EQ(r[http::field::cache_control], "public, max-age=86400");
      EXPECT_EQ(r[http::field::last_modified], DateHttp(date));
    }
  }
  // What a browser sends back is the date it was given.
  const auto premier = Get(port, "/APPLICATION/SERVEURWEB/common/styles.css");
  EXPECT_EQ(Get(port, "/APPLICATION/SERVEURWEB/common/styles.css",
                {{"If-Modified-Since", std::string(premier[http::field::last_modified])}})
                .result_int(),
            304);
  // The start page stays uncached even when answered 304; "config.js" is filled from the
  // configuration of the moment, so its date never proves the browser's copy right.
  const std::map<std::string, std::string> recent{{"If-Modified-Since", DateHttp(date + 3600)}};
  // `recent` is an hour after the bundles' date, which earns a 304 wherever the condition is
  // honoured.
  const auto index = Get(port, "/APPLICATION/ABONNEMENT/index.html", recent);
  EXPECT_EQ(index.result_int(), 304);
  EXPECT_EQ(index[http::field::cache_control], "no-cache, no-store, max-age=0, must-revalidate");
  const auto config = Get(port, "/APPLICATION/SERVEURWEB/config.js", recent);
  EXPECT_EQ(config.result_int(), 200);
  EXPECT_NE(config.body().find("idSite"), std::string::npos);
  // The other applications do not answer conditional requests.
  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/app.js", recent).result_int(), 200);
}

// The URLs by which an application loads its own files: the attributes of its start page and the
// relative specifiers of its modules' imports.
std::vector<std::string> UrlsPropres(const std::string& texte, const std::regex& forme) {
  std::vector<std::string> urls;
  // A default-made iterator marks the end. The first group of the expression is the URL itself, so
  // each pattern passed in needs one.
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), forme); it != std::sregex_iterator(); ++it) {
    urls.push_back((*it)[1]);
  }
  return urls;
}

// "dossier/../common/x.js?v=1" seen from "espace/y.js": "common/x.js".
std::string CheminDepuis(const std::string& module, const std::string& url) {
  std::string chemin = url.substr(0, url.find('?'));
  // The folder keeps its closing slash; a module at the root gives an empty one.
  std::string dossier = module.substr(0, module.rfind('/') == std::string::npos ? 0 : module.rfind('/') + 1);
  while (true) {
    if (chemin.rfind("./", 0) == 0) {
      chemin.erase(0, 2);
    } else if (chemin.rfind("../", 0) == 0) {
      chemin.erase(0, 3);
      // Drops the closing slash, then cuts back to the one before: "a/b/" becomes "a/", and
      // "espace/" becomes empty, so "../common/x.js" from "espace/y.js" gives "common/x.js". There
      // must be a folder to leave, as pop_back needs a character.
      dossier.pop_back();
      dossier.erase(dossier.rfind('/') == std::string::npos ? 0 : dossier.rfind('/') + 1);
    } else {
      return dossier + chemin;
    }
  }
}

TEST_F(BundlesHttp, EveryOwnUrlNamesTheVersionAndEveryReachedModuleIsPreloaded) {
  const std::string version(VersionBundles());
  ASSERT_EQ(version.size(), 12u);
  // Leaving out "#" and ":" skips anchors and addresses with a scheme, which are not the
  // application's own files.
  const std::regex attributs(R"re((?:src|href)="([^"#:]+)")re");
  const std::regex prechargements(R"re(<link rel="modulepreload" href="([^"]+)")re");
  const std::regex scripts(R"re(<script type="module" src="([^"]+)")re");
  // Takes "from" clauses, bare imports and import(...) calls, but only for paths that begin with
  // "./" or "../".
  const std::regex imports(R"re((?:from|import)\s*\(?\s*"(\.\.?/[^"]+)")re");
  for (const char* prefixe : {"/APPLICATION/BORNE/", "/APPLICATION/ACCES/", "/APPLICATION/SERVEURWEB/",
                              "/APPLICATION/PLANNING/", "/APPLICATION/ABONNEMENT/"}) {
    SCOPED_TRACE(prefixe);
    const std::string page(Get(port, std::string(prefixe) + "index.html").body());
    const auto propres = UrlsPropres(page, attributs);
    ASSERT_GE(propres.size(), 4u);  // icon, two style sheets, the script
    for (const auto& url : propres) EXPECT_TRUE(url.ends_with("?v=" + version)) << url;

    // Every module the start page reaches, through the server as a browser would fetch it.
    std::set<std::string> atteints;
    std::vector<std::string> aVoir;
    for (const auto& url : UrlsPropres(page, scripts)) aVoir.push_back(CheminDepuis("", url));
    // Copied now, since the walk empties aVoir.
    const std::set<std::string> racines(aVoir.begin(), aVoir.end());
    while (!aVoir.empty()) {
      const std::string module = aVoir.back();
      aVoir.pop_back();
      // Several modules may import the same one; a second visit ends here, which also ends cycles.
      if (!atteints.insert(module).second) continue;
      const auto r = Get(port, prefixe + module + "?v=" + version);
      ASSERT_EQ(r.result_int(), 200) << module;
      EXPECT_EQ(r[http::field::content_type], "application/javascript; charset=utf-8") << module;
      for (const auto& url : UrlsPropres(r.body(), imports)) {
        EXPECT_TRUE(url.ends_with(".js?v=" + version)) << module << ": " << url;
        aVoir.push_back(CheminDepuis(module, url));
      }
    }
    std::set<std::string> annonces;
    for (const auto& url : UrlsPropres(page, prechargements)) {
      EXPECT_TRUE(annonces.insert(CheminDepuis("", url)).second) << "announced twice: " << url;
    }
    std::set<std::string> attendus;
    // The page's own scripts are fetched by their tags, so the expected preloads are the reached
    // modules minus those. set_difference needs sorted input, which std::set gives.
    std::set_difference(atteints.begin(), atteints.end(), racines.begin(), racines.end(),
                        std::inserter(attendus, attendus.end()));
    // Without this, two empty sets would compare equal and prove nothing.
    EXPECT_FALSE(attendus.empty());
    EXPECT_EQ(annonces, attendus);

    // Its icon, where browsers look for it.
    const auto icone = Get(port, std::string(prefixe) + "favicon.ico?v=" + version);
    EXPECT_EQ(icone.result_int(), 200);
    EXPECT_EQ(icone[http::field::content_type], "image/x-icon");
    // The length is given because the text starts with zero characters, at which a plain C string
    // would end.
    EXPECT_EQ(icone.body().substr(0, 4), std::string("\0\0\1\0", 4));
  }
  // A page of an earlier version still gets the files: the version only tells caches apart.
  EXPECT_EQ(Get(port, "/APPLICATION/PLANNING/common/format.js?v=000000000000").body(),
            TrouverEntreeBundle(Application::Planning, "common/format.js")->Contenu());
}

TEST_F(BundlesHttp, WebSpaceKeepsTheBuildInTheCookieSession) {
  auto r = Get(port, "/APPLICATION/SERVEURWEB/app.css");
  const std::string cookie(r[http::field::set_cookie]);
  ASSERT_EQ(cookie.rfind("IDHTTPSESSIONID=", 0), 0u) << cookie;
  // A browser sends back the name and value alone, without the attributes after the first
  // semicolon.
  const std::string valeur = cookie.substr(0, cookie.find(';'));
  r = Get(port, "/APPLICATION/SERVEURWEB/app.js", {{"Cookie", valeur}});
  EXPECT_EQ(r[http::field::set_cookie], "");
  // The start page does not start a session.
  EXPECT_EQ(Get(port, "/APPLICATION/SERVEURWEB/index.html")[http::field::set_cookie], "");
  EXPECT_EQ(Get(port, "/APPLICATION/BORNE/app.css")[http::field::set_cookie], "");
}

TEST(SessionsCookies, ValueKeptUntilExpiry) {
  // Long enough that a loaded machine (a sanitizer build, say) does not expire it mid-test.
  SessionsCookies cookies(std::chrono::minutes(1), 3);
  TRequeteHttp requete;
  TReponseHttp reponse;
  cookies.DefinirSiAbsente(requete, reponse, "build", "7");
  const std::string cookie(reponse.message[http::field::set_cookie]);
  requete.message.set(http::field::cookie, "autre=1; " + cookie.substr(0, cookie.find(';')));
  EXPECT_EQ(cookies.Valeur(requete, "build"), "7");
  // A second value for the same session is ignored: 7 stays.
  cookies.DefinirSiAbsente(requete, reponse, "build", "8");
  EXPECT_EQ(cookies.Valeur(requete, "build"), "7");
  // Bounded: a flood of cookie-less requests never holds more than the maximum.
  for (int i = 0; i < 10; ++i) {
    TReponseHttp r;
    // Each of these ten requests comes without a cookie, so none can find an earlier session; with
    // a maximum of 3, at most 3 may remain.
    cookies.DefinirSiAbsente(TRequeteHttp{}, r, "build", "1");
  }
  EXPECT_LE(cookies.Nombre(), 3u);
}

}  // namespace
}  // namespace valdrix
