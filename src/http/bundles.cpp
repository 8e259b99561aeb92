/*
 * Answers browsers with the files built into the program. LesBundles indexes the entries of each
 * application by path and prepares their plain, deflated and 304 answers in a static that is only
 * read afterwards. EnvoyerFichierBundle turns the rest of a request path into a redirect, a 304, a
 * filled "config.js" or a prepared answer, and says Absent when the index has no match. Prepared
 * answers are pointed to, not copied, whereas redirects and "config.js" get a message of their
 * own.
 */
#include "http/bundles.hpp"

#include "base/config.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "base/translations.hpp"
#include "http/cookie_sessions.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace valdrix {

namespace {

// Paths compared ignoring ASCII case, so that a request path is looked up as it came.
struct HachageSansCasse {
  // FNV-1a over the bytes, with A to Z folded to lower case first. The folding must agree with
  // EgalIgnorantCasse: two paths that compare equal but hash differently would land in different
  // buckets and not be found.
  std::size_t operator()(std::string_view texte) const {
    std::size_t h = 14695981039346656037ull;
    for (char c : texte) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
  }
};
struct EgalIgnorantCasse {
  bool operator()(std::string_view a, std::string_view b) const { return EgalSansCasse(a, b); }
};

bool EstPageDeDepart(const EntreeBundle& entree) { return EgalSansCasse(entree.sChemin, "index.html"); }

// The start page is never kept, so that a new program reaches the browsers at their next visit;
// it names every other file with the bundles' version, so these may be kept.
void EnTetesCacheFichier(TReponseHttp& reponse, const EntreeBundle& entree) {
  if (EstPageDeDepart(entree)) {
    reponse.message.set(http::field::cache_control, "no-cache, no-store, max-age=0, must-revalidate");
  } else {
    EnTetesCache(reponse, SecondesBundles());
  }
}

// A stored file's answers, made once: the files never change while the program runs.
struct FichierPrepare {
  std::string sDeflate;
  ReponseFixe brut;
  ReponseFixe compresse;
  ReponseFixe nonModifie;  // 304 to a browser whose copy is recent enough
};

ReponseFixe ReponseFichier(const EntreeBundle& entree, std::string_view corps, bool compresse) {
  TReponseHttp modele = ReponseInitiale();
  DefinirType(modele, entree.sTypeMime);
  if (compresse) modele.message.set(http::field::content_encoding, "deflate");
  EnTetesCacheFichier(modele, entree);
  return Figer(modele, corps);
}

// `p` is filled in place, in its map node. The deflated text comes first because `compresse` is
// made from it; it is also kept by itself for the redirect, which needs the body without the
// prepared headers.
void Preparer(const EntreeBundle& entree, FichierPrepare& p) {
  p.sDeflate = Deflater(entree.Contenu());
  p.brut = ReponseFichier(entree, entree.Contenu(), false);
  p.compresse = ReponseFichier(entree, p.sDeflate, true);
  TReponseHttp modele = ReponseInitiale();
  modele.message.result(http::status::not_modified);
  EnTetesCacheFichier(modele, entree);
  // A 304 has no body, but repeats the cache headers of the full answer.
  p.nonModifie = Figer(modele, {});
}

// The index keys are views of each entry's sChemin and both maps hold entry addresses, so the
// entry tables must stay in place as long as this object.
struct Bundles {
  std::array<std::unordered_map<std::string_view, const EntreeBundle*, HachageSansCasse, EgalIgnorantCasse>,
             NOMBRE_APPLICATIONS>
      index;
  std::unordered_map<const EntreeBundle*, FichierPrepare> prepares;
};

// Built once, all at once (at the server's start), then only read: no lock on the way of a request.
const Bundles& LesBundles() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait. If a file fails to deflate, the exception leaves the static unbuilt and the next call
  // starts again.
  static const Bundles bundles = [] {
    Bundles b;
    for (int a = 0; a < NOMBRE_APPLICATIONS; ++a) {
      for (const EntreeBundle& e : EntreesBundle(static_cast<Application>(a))) {
        // try_emplace keeps the first entry when two paths differ only by case; the later one is
        // prepared but not reachable by path.
        b.index[static_cast<std::size_t>(a)].try_emplace(e.sChemin, &e);
        Preparer(e, b.prepares[&e]);
      }
    }
    return b;
  }();
  return bundles;
}

}  // namespace

void PreparerBundles() { LesBundles(); }

namespace {

// Looked up by address: `entree` must be an element of the EntreesBundle tables, as
// TrouverEntreeBundle returns. A copy of an entry would make at() throw.
const FichierPrepare& Prepare(const EntreeBundle& entree) { return LesBundles().prepares.at(&entree); }

// The answer is `fixe`; its own headers come after, as this request needs them.
void Figee(TReponseHttp& reponse, const ReponseFixe& fixe) {
  // Whatever was set in the message before is dropped, so a cookie must be added after this call.
  // `fixe` is kept by address and must outlive the sending, which those in the static do.
  reponse.message = {};
  reponse.fichier.reset();
  reponse.fixe = &fixe;
}

void RemplacerTout(std::string& texte, std::string_view cle, std::string_view valeur) {
  // The search resumes after the inserted value, so a value that contains its own key is not
  // expanded again and the loop ends. `cle` must not be empty.
  for (auto pos = texte.find(cle); pos != std::string::npos; pos = texte.find(cle, pos + valeur.size())) {
    texte.replace(pos, cle.size(), valeur);
  }
}

// Clears the file and the prepared answer, so that the message's own body is the only content left
// in the answer.
void Corps(TReponseHttp& reponse, std::string contenu, bool compresse) {
  reponse.fichier.reset();
  reponse.fixe = nullptr;
  reponse.message.body() = std::move(contenu);
  if (compresse) reponse.message.set(http::field::content_encoding, "deflate");
}

// The browser's copy is at least as recent as the embedded files. A date that does not read
// proves nothing: the file is sent.
bool CopieAJour(const TRequeteHttp& requete) {
  const auto date = LireDateHttp(requete.Entete(http::field::if_modified_since));
  // Equal dates count as up to date: HTTP dates stop at the second, and SecondesBundles is in
  // seconds too.
  return date && *date >= SecondesBundles();
}

void Rediriger(const DescripteurApplication& d, const TRequeteHttp& requete, TReponseHttp& reponse, bool compresser) {
  std::string cible = requete.sDocument;
  // With or without the final slash the target is the same: "/application/borne/" and
  // "/application/borne" both give "/application/borne/index.html".
  if (!cible.empty() && cible.back() == '/') cible.pop_back();
  cible += "/index.html";
  reponse.message.result(http::status::found);
  if (d.envoi.bRedirectionRelative) {
    reponse.message.set(http::field::location, PourEnTete(cible));
    const EntreeBundle* index = TrouverEntreeBundle(d.application, "index.html");
    if (index) {
      DefinirType(reponse, index->sTypeMime);
      // The relative redirect carries the start page itself as its body. It is built here rather
      // than taken from the prepared answers because the status and Location belong to this
      // request.
      Corps(reponse, compresser ? Prepare(*index).sDeflate : std::string(index->Contenu()), compresser);
    } else {
      reponse.message.body().clear();
    }
  } else {
    // The absolute form needs a host this browser can reach, hence the choice by client address
    // with the "Host" header as fallback.
    const AdresseServeur serveur = AdresseServeurPour(requete.sAdresseClient, requete.Entete(http::field::host));
    reponse.message.set(http::field::location, "http://" + PourEnTete(serveur.HotePort()) + PourEnTete(cible));
    reponse.message.body().clear();
  }
}

}  // namespace

ResultatEnvoi EnvoyerFichierBundle(const DescripteurApplication& d, std::string_view reste, bool cordova,
                                   const TRequeteHttp& requete, TReponseHttp& reponse,
                                   SessionsCookies& cookies) {
  try {
    const bool compresser = CompresserPour(requete.Entete(http::field::user_agent));
    if (reste.empty() || reste == "/") {
      Rediriger(d, requete, reponse, compresser);
      return ResultatEnvoi::Envoye;
    }
    if (reste.front() == '/') reste.remove_prefix(1);
    const EntreeBundle* entree = TrouverEntreeBundle(d.application, reste);
    // The answer has not been touched yet, so the caller can hand it to another route.
    if (!entree) return ResultatEnvoi::Absent;

    const bool config = EgalSansCasse(entree->sChemin, "config.js");
    // "config.js" is filled from the configuration of the moment: the bundles' date says nothing of it.
    if (d.envoi.bConditionnel && !config && CopieAJour(requete)) {
      Figee(reponse, Prepare(*entree).nonModifie);
      return ResultatEnvoi::Envoye;
    }

    if (config) {
      DefinirType(reponse, entree->sTypeMime);
      // Filled at each request, since the text depends on the configuration, the client's address
      // and the host it asked for. That is why it is deflated here and sent as "no-cache".
      std::string texte =
          RemplirConfigJs(VersUtf8(entree->Contenu()), d.application, cordova, requete.sAdresseClient,
                          requete.Entete(http::field::host));
      Corps(reponse, compresser ? Deflater(texte) : std::move(texte), compresser);
      reponse.message.set(http::field::cache_control, "no-cache");
      reponse.message.result(http::status::ok);
    } else {
      const FichierPrepare& prepare = Prepare(*entree);
      Figee(reponse, compresser ? prepare.compresse : prepare.brut);
      // Must follow Figee, which empties the message and would lose the cookie.
      if (d.envoi.bCookieBuild && !EstPageDeDepart(*entree)) {
        cookies.DefinirSiAbsente(requete, reponse, "build", std::to_string(NumeroBuild()));
      }
    }
    return ResultatEnvoi::Envoye;
  } catch (const std::exception& ex) {
    EcrireFichierLog(std::string(d.envoi.sNom) + ": " + ex.what());
    // Drops whatever was half built before the failure, while keeping the HTTP version of the
    // request.
    reponse = ReponseInitiale(requete.message.version());
    return ResultatEnvoi::Erreur;
  }
}

const EntreeBundle* TrouverEntreeBundle(Application application, std::string_view chemin) {
  // The enum value is used as an array index without a check, so it must be one of the declared
  // applications.
  const auto& index = LesBundles().index[static_cast<std::size_t>(application)];
  const auto it = index.find(chemin);
  return it == index.end() ? nullptr : it->second;
}

bool CompresserPour(std::string_view userAgent) {
  // `mot` in capitals: clearing the 0x20 bit of a byte gives a capital letter only from that
  // letter in either case.
  const auto contient = [userAgent](std::string_view mot) {
    // Written as a sum because the sizes are unsigned: with an agent shorter than `mot`, a
    // subtraction would wrap to a huge bound.
    for (std::size_t i = 0; i + mot.size() <= userAgent.size(); ++i) {
      std::size_t j = 0;
      while (j < mot.size() && (userAgent[i + j] & ~0x20) == mot[j]) ++j;
      if (j == mot.size()) return true;
    }
    return false;
  };
  // Tested first, because Edge's agent string also names Chrome and Safari.
  if (contient("EDGE")) return false;
  return contient("SAFARI") || contient("FIREFOX") || contient("CHROME");
}

std::string Deflater(std::string_view contenu) {
  // `taille` goes in as the room available, the worst case for this input, and comes back as the
  // bytes written; the resize below cuts the rest.
  uLongf taille = compressBound(static_cast<uLong>(contenu.size()));
  std::string sortie(taille, '\0');
  const int r = compress2(reinterpret_cast<Bytef*>(sortie.data()), &taille,
                          reinterpret_cast<const Bytef*>(contenu.data()),
                          static_cast<uLong>(contenu.size()), Z_DEFAULT_COMPRESSION);
  if (r != Z_OK) throw std::runtime_error("deflate failed (" + std::to_string(r) + ")");
  sortie.resize(taille);
  return sortie;
}

AdresseServeur AdresseServeurPour(std::string_view adresseClient, std::string_view hoteDemande) {
  const TEnr_Interface& c = ConfigInterface();
  const std::string& configuree = EstAdresseLocale(adresseClient) ? c.sIP_Interne : c.sIP_Externe;
  // A configured address wins and goes with the configured port. Without a "Host" header there is
  // nothing better to offer, so the host may then be empty.
  if (!configuree.empty() || hoteDemande.empty()) return {configuree, std::to_string(c.iPort)};
  // "name", "name:port", "[v6]" or "[v6]:port".
  const auto finV6 = hoteDemande.rfind(']');
  const auto deuxPoints = hoteDemande.rfind(':');
  // A colon before the "]" belongs to the IPv6 address: "[::1]" has its last colon at 2 and its
  // bracket at 4, so it is all host. In "[::1]:8080" the colon is at 5, which gives "[::1]" and
  // "8080".
  if (deuxPoints == std::string_view::npos || (finV6 != std::string_view::npos && deuxPoints < finV6)) {
    return {std::string(hoteDemande), ""};
  }
  return {std::string(hoteDemande.substr(0, deuxPoints)), std::string(hoteDemande.substr(deuxPoints + 1))};
}

std::string RemplirConfigJs(std::string_view modele, Application application, bool cordova,
                            std::string_view adresseClient, std::string_view hoteDemande) {
  const TEnr_Interface& c = ConfigInterface();
  const bool web = DescripteurDeBase(application).envoi.bModeleSiteEtTheme;
  const AdresseServeur serveur = AdresseServeurPour(adresseClient, hoteDemande);
  std::string texte(modele);
  RemplacerTout(texte, "%ADRESSE%", "http://" + serveur.HotePort());
  // Host only: the template receives no port with this key.
  RemplacerTout(texte, "%SOCKET%", "ws://" + serveur.sHote);
  // The site and palette keys are replaced only for applications with bModeleSiteEtTheme; in
  // another template they would stay as written.
  if (web) RemplacerTout(texte, "%IDSITE%", c.InterfaceWeb_IdSite);
  RemplacerTout(texte, "%CORDOVA%", cordova ? "true" : "false");
  if (web) {
    RemplacerTout(texte, "%PRIMARYPALETTE%", c.ServeurWeb_PalettePrimaire);
    RemplacerTout(texte, "%ACCENTPALETTE%", c.ServeurWeb_PaletteAccent);
    RemplacerTout(texte, "%ISDARK%", c.ServeurWeb_Noir ? "true" : "false");
  }
  RemplacerTout(texte, "%APP_ID%",
                std::to_string(c.iCodeCentreForce >= 1 ? c.iCodeCentreForce : c.iCodeCentre));
  return texte;
}

}  // namespace valdrix
