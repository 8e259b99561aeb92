#include "http/http_front.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "http/bundles.hpp"
#include "http/command.hpp"
#include "http/cookie_sessions.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"
#include "http/session_lists.hpp"

#include <array>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

void ReponseProduit(const TRequeteHttp& requete, TReponseHttp& reponse) {
  ordered_json r = EnveloppeJSON("", 0, 0);
  r["produit"] = "Brenk Valdrix";
  r["product"] = "Brenk Valdrix";
  r["version"] = ConfigInterface().sVersionBase;
  r["versionProgram"] = VersionProgramme();
  r["information"] = "Pour accéder au Serveur Web utilisez l'URL : http://" +
                     std::string(requete.Entete(http::field::host)) + "/APPLICATION/SERVEURWEB";
  reponse.fichier.reset();
  reponse.message.result(http::status::ok);
  DefinirType(reponse, "application/json");
  reponse.message.body() = EcrireJSON(r);
}

ContexteRoute Contexte(std::string_view chemin, const TRequeteHttp& requete, TReponseHttp& reponse,
                       TListesSessions& sessions, Application application) {
  return ContexteRoute{chemin, requete, reponse, sessions.Liste(application),
                       [&sessions, application](const std::string& id, const std::string& adresse) {
                         return sessions.Trouver(application, id, adresse);
                       }};
}

// The routes of every application tried at `moment` for a path containing their mark. True
// when one answered.
bool EssayerRoutes(MomentRoute moment, const TRequeteHttp& requete, TReponseHttp& reponse,
                   TListesSessions& sessions) {
  for (const DescripteurApplication& d : sessions.Descripteurs()) {
    for (const RouteApplication& route : d.routes) {
      if (route.moment != moment || requete.sDocument.find(route.sMarque) == std::string::npos) continue;
      if (route.traiter(Contexte(requete.sDocument, requete, reponse, sessions, d.application))) return true;
    }
  }
  return false;
}

// An application's files under its prefix: its bundle, then its own routes. True when the
// request is answered.
bool TraiterPrefixe(const DescripteurApplication& d, std::string_view reste, bool cordova,
                    const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte) {
  switch (EnvoyerFichierBundle(d, reste, cordova, requete, reponse, contexte.cookies)) {
    case ResultatEnvoi::Envoye: return true;
    case ResultatEnvoi::Erreur: return false;
    case ResultatEnvoi::Absent: break;
  }
  for (const RouteApplication& route : d.routes) {
    if (route.moment != MomentRoute::ApresBundle) continue;
    try {
      if (route.traiter(Contexte(reste, requete, reponse, contexte.sessions, d.application))) return true;
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string(d.envoi.sNom) + ": " + e.what());
      reponse = ReponseInitiale(requete.message.version());
      return false;
    }
  }
  return false;
}

// Files by path. True when the request is answered.
bool TraiterChemin(const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                   const std::string& documentMaj) {
  const std::string& document = requete.sDocument;
  const bool cordova = documentMaj.find("/CORDOVA") != std::string::npos;
  for (const DescripteurApplication& d : contexte.sessions.Descripteurs()) {
    const auto pos = documentMaj.find(d.sPrefixe);
    if (pos == std::string::npos) continue;
    const std::string_view reste = std::string_view(document).substr(pos + d.sPrefixe.size());
    if (TraiterPrefixe(d, reste, cordova, requete, reponse, contexte)) return true;
  }

  const std::string ext = ExtensionMajuscule(document);
  for (const std::string_view e : {".JPG", ".PDF", ".PNG", ".MP4", ".AVI", ".JPEG", ".BMP"}) {
    if (ext == e) {
      EnvoyerFichierTravail(document, reponse);
      return true;
    }
  }
  return EssayerRoutes(MomentRoute::ParChemin, requete, reponse, contexte.sessions);
}

void TraiterJSON(const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                 const std::string& documentMaj) {
  std::string idSession;
  std::shared_ptr<SessionTenue> session;
  std::optional<ordered_json> json;
  std::optional<TCommandeRecue> commande;
  try {
    json = ExtraireCommandeJSON(requete);
    if (!json) {
      if (requete.Methode() == http::verb::get) {
        if (documentMaj.find("/JSON") != std::string::npos) {
          ReponseProduit(requete, reponse);
        } else {
          PageNonTrouvee(reponse);
        }
      } else {
        ReponseFront(reponse, "", 119);
      }
      return;
    }
    commande.emplace(*json);
    idSession = commande->IdSession();
    if (const DescripteurApplication* d = contexte.sessions.DescripteurCommande(commande->Type(), documentMaj)) {
      session = contexte.sessions.Liste(d->application)
                    .Obtenir(contexte.sessions.Trouver(d->application, idSession, requete.sAdresseClient));
    }
    if (!session) {
      ReponseFront(reponse, idSession, 116);
      return;
    }
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Principale: ") + e.what());
    ReponseFront(reponse, idSession, 117);
    return;
  }

  session->Toucher(DateHeure::Maintenant());
  try {
    session->Appeler([&](ISessionApplication& application) {
      application.TraiterRequete(requete, reponse, *commande);
    });
  } catch (const std::exception& e) {
    // What a handler lets escape would leave half an answer: the browser gets the front's
    // unexpected error instead.
    EcrireFichierLog("Principale: TraiterRequete (" + std::to_string(commande->Type()) + "): " + e.what());
    ReponseFront(reponse, idSession, 117);
  }
}

TReponseHttp Traiter(const TRequeteHttp& requete, ContexteFront& contexte) {
  TReponseHttp reponse = ReponseInitiale(requete.message.version());
  const http::verb verbe = requete.Methode();
  if (verbe != http::verb::get && verbe != http::verb::post && verbe != http::verb::head) {
    ReponseFront(reponse, "", 119);
    return reponse;
  }
  if (EssayerRoutes(MomentRoute::AvantTout, requete, reponse, contexte.sessions)) return reponse;
  const std::string documentMaj = Majuscules(requete.sDocument);
  if (verbe != http::verb::post) {
    if (requete.sDocument.size() > 1) {
      if (TraiterChemin(requete, reponse, contexte, documentMaj)) return reponse;
      // A sender that failed half-way leaves nothing behind for the command.
      reponse = ReponseInitiale(requete.message.version());
    } else {
      ReponseProduit(requete, reponse);
      return reponse;
    }
  }
  TraiterJSON(requete, reponse, contexte, documentMaj);
  return reponse;
}

}  // namespace

std::optional<ordered_json> ExtraireCommandeJSON(const TRequeteHttp& requete) {
  auto objet = [](std::string_view texte) -> std::optional<ordered_json> {
    ordered_json j = ordered_json::parse(texte, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
  };

  if (!requete.sCorps.empty()) {
    if (auto j = objet(requete.sCorps)) return j;
    if (requete.sCorps.find('&') == std::string::npos) return std::nullopt;
    // "name=value&name=value" sent as plain text: each piece one string member.
    const std::string texte = DecoderPourcent(requete.sCorps, false);
    ordered_json j = ordered_json::object();
    std::string_view reste = texte;
    while (true) {
      const auto fin = reste.find('&');
      const std::string_view morceau = reste.substr(0, fin);
      const auto egal = morceau.find('=');
      if (egal == std::string_view::npos || morceau.find('=', egal + 1) != std::string_view::npos) {
        return std::nullopt;
      }
      j[std::string(morceau.substr(0, egal))] = std::string(morceau.substr(egal + 1));
      if (fin == std::string_view::npos) break;
      reste.remove_prefix(fin + 1);
    }
    return j;
  }

  if (!requete.sFormulaire.empty()) {
    if (Majuscules(requete.sDocument).find("/JSON") == std::string::npos) {
      return objet(requete.sFormulaire);
    }
    ordered_json j = ordered_json::object();
    for (const std::string& p : requete.lstParametres) {
      const auto egal = p.find('=');
      j[p.substr(0, egal)] = egal == std::string::npos ? std::string() : p.substr(egal + 1);
    }
    return j;
  }
  return std::nullopt;
}

TReponseHttp TraiterCommande(const TRequeteHttp& requete, ContexteFront& contexte) {
  try {
    return Traiter(requete, contexte);
  } catch (const std::exception& e) {
    // Whatever a sender or a session let through: the front's unexpected error, never a crash.
    EcrireFichierLog(std::string("Principale: ") + e.what());
    TReponseHttp reponse = ReponseInitiale(requete.message.version());
    ReponseFront(reponse, "", 117);
    return reponse;
  }
}

}  // namespace valdrix
