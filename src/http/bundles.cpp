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
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace valdrix {

namespace {

// Lower-cased path to entry, per application; built once, read-only afterwards.
const std::unordered_map<std::string, const EntreeBundle*>& Index(Application application) {
  static const auto index = [] {
    std::array<std::unordered_map<std::string, const EntreeBundle*>, NOMBRE_APPLICATIONS> t;
    for (int a = 0; a < NOMBRE_APPLICATIONS; ++a) {
      for (const EntreeBundle& e : EntreesBundle(static_cast<Application>(a))) {
        t[static_cast<std::size_t>(a)].try_emplace(Minuscules(e.sChemin), &e);
      }
    }
    return t;
  }();
  return index[static_cast<std::size_t>(application)];
}

// The stored files never change while the program runs: each is deflated once, at its first
// request by a browser that takes deflate.
std::string DeflateEnCache(const EntreeBundle& entree) {
  static std::shared_mutex verrou;
  static std::unordered_map<const EntreeBundle*, std::string> cache;
  {
    std::shared_lock lecture(verrou);
    if (const auto it = cache.find(&entree); it != cache.end()) return it->second;
  }
  std::string compresse = Deflater(entree.Contenu());
  std::unique_lock ecriture(verrou);
  return cache.try_emplace(&entree, std::move(compresse)).first->second;
}

void RemplacerTout(std::string& texte, std::string_view cle, std::string_view valeur) {
  for (auto pos = texte.find(cle); pos != std::string::npos; pos = texte.find(cle, pos + valeur.size())) {
    texte.replace(pos, cle.size(), valeur);
  }
}

void Corps(TReponseHttp& reponse, std::string contenu, bool compresse) {
  reponse.fichier.reset();
  reponse.message.body() = std::move(contenu);
  if (compresse) reponse.message.set(http::field::content_encoding, "deflate");
}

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

// The browser's copy is at least as recent as the embedded files. A date that does not read
// proves nothing: the file is sent.
bool CopieAJour(const TRequeteHttp& requete) {
  const auto date = LireDateHttp(requete.Entete(http::field::if_modified_since));
  return date && *date >= SecondesBundles();
}

void Rediriger(const DescripteurApplication& d, const TRequeteHttp& requete, TReponseHttp& reponse, bool compresser) {
  std::string cible = requete.sDocument;
  if (!cible.empty() && cible.back() == '/') cible.pop_back();
  cible += "/index.html";
  reponse.message.result(http::status::found);
  if (d.envoi.bRedirectionRelative) {
    reponse.message.set(http::field::location, PourEnTete(cible));
    const EntreeBundle* index = TrouverEntreeBundle(d.application, "index.html");
    if (index) {
      DefinirType(reponse, index->sTypeMime);
      Corps(reponse, compresser ? DeflateEnCache(*index) : std::string(index->Contenu()), compresser);
    } else {
      reponse.message.body().clear();
    }
  } else {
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
    if (!entree) return ResultatEnvoi::Absent;

    const bool config = EgalSansCasse(entree->sChemin, "config.js");
    // "config.js" is filled from the configuration of the moment: the bundles' date says nothing of it.
    if (d.envoi.bConditionnel && !config && CopieAJour(requete)) {
      reponse.message.result(http::status::not_modified);
      reponse.message.body().clear();
      EnTetesCacheFichier(reponse, *entree);
      return ResultatEnvoi::Envoye;
    }

    DefinirType(reponse, entree->sTypeMime);
    if (config) {
      std::string texte =
          RemplirConfigJs(VersUtf8(entree->Contenu()), d.application, cordova, requete.sAdresseClient,
                          requete.Entete(http::field::host));
      Corps(reponse, compresser ? Deflater(texte) : std::move(texte), compresser);
      reponse.message.set(http::field::cache_control, "no-cache");
    } else {
      Corps(reponse, compresser ? DeflateEnCache(*entree) : std::string(entree->Contenu()), compresser);
      EnTetesCacheFichier(reponse, *entree);
      if (d.envoi.bCookieBuild && !EstPageDeDepart(*entree)) {
        cookies.DefinirSiAbsente(requete, reponse, "build", std::to_string(NumeroBuild()));
      }
    }
    reponse.message.result(http::status::ok);
    return ResultatEnvoi::Envoye;
  } catch (const std::exception& ex) {
    EcrireFichierLog(std::string(d.envoi.sNom) + ": " + ex.what());
    reponse = ReponseInitiale(requete.message.version());
    return ResultatEnvoi::Erreur;
  }
}

const EntreeBundle* TrouverEntreeBundle(Application application, std::string_view chemin) {
  const auto& index = Index(application);
  const auto it = index.find(Minuscules(chemin));
  return it == index.end() ? nullptr : it->second;
}

bool CompresserPour(std::string_view userAgent) {
  const std::string ua = Majuscules(userAgent);
  if (ua.find("EDGE") != std::string::npos) return false;
  return ua.find("SAFARI") != std::string::npos || ua.find("FIREFOX") != std::string::npos ||
         ua.find("CHROME") != std::string::npos;
}

std::string Deflater(std::string_view contenu) {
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
  if (!configuree.empty() || hoteDemande.empty()) return {configuree, std::to_string(c.iPort)};
  // "name", "name:port", "[v6]" or "[v6]:port".
  const auto finV6 = hoteDemande.rfind(']');
  const auto deuxPoints = hoteDemande.rfind(':');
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
  RemplacerTout(texte, "%SOCKET%", "ws://" + serveur.sHote);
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
