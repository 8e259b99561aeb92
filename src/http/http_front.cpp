#include "http/http_front.hpp"

#include "base/config.hpp"
#include "base/json_helpers.hpp"
#include "base/log.hpp"
#include "base/system.hpp"
#include "http/bundles.hpp"
#include "http/cookie_sessions.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"
#include "http/session_lists.hpp"

#include <array>
#include <charconv>
#include <functional>

namespace valdrix {

using nlohmann::ordered_json;

namespace {

// The text a JSON member reads as: a string as it is, anything else as written.
std::string TexteMembre(const ordered_json& valeur) {
  if (valeur.is_string()) return valeur.get<std::string>();
  return EcrireJSON(valeur);
}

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

// The gateway's notification goes to every web session; the one that holds the payment records it.
void TraiterPaybox(const TRequeteHttp& requete, TReponseHttp& reponse, TListesSessions& sessions) {
  std::string parametres;
  for (const std::string& p : requete.lstParametres) {
    if (!parametres.empty()) parametres += '\n';
    parametres += p;
  }
  Log("Paybox: traitement en cours");
  Log("Paybox URL: " + requete.sDocument);
  Log("Paybox Params: " + parametres);
  reponse.message.result(http::status::ok);
  DefinirType(reponse, "text/plain");
  reponse.message.body().clear();
  sessions.lstSessionServeurWEB().PourChaque([&](int, SessionTenue& session) {
    bool ok = false;
    try {
      ok = session.Appeler([&](ISessionApplication& web) {
        return web.TraiterValidationCommande(requete.lstParametres);
      });
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string("Paybox: ") + e.what());
    }
    Log(ok ? "Paybox: Ok" : "Paybox: Erreur");
  });
}

struct PrefixeBundle {
  std::string_view prefixe;
  bool (*envoyer)(std::string_view, bool, const TRequeteHttp&, TReponseHttp&, ContexteFront&);
};

constexpr std::array<PrefixeBundle, 5> PREFIXES{{
    {"/APPLICATION/BORNE",
     [](std::string_view r, bool c, const TRequeteHttp& q, TReponseHttp& p, ContexteFront& x) {
       return EnvoyerFichierBorne(r, c, q, p, x.sessions);
     }},
    {"/APPLICATION/ACCES",
     [](std::string_view r, bool c, const TRequeteHttp& q, TReponseHttp& p, ContexteFront&) {
       return EnvoyerFichierBorneAcces(r, c, q, p);
     }},
    {"/APPLICATION/SERVEURWEB",
     [](std::string_view r, bool c, const TRequeteHttp& q, TReponseHttp& p, ContexteFront& x) {
       return EnvoyerFichierServeurWEB(r, c, q, p, x.cookies);
     }},
    {"/APPLICATION/PLANNING",
     [](std::string_view r, bool c, const TRequeteHttp& q, TReponseHttp& p, ContexteFront&) {
       return EnvoyerFichierPlanningTV(r, c, q, p);
     }},
    {"/APPLICATION/ABONNEMENT",
     [](std::string_view r, bool c, const TRequeteHttp& q, TReponseHttp& p, ContexteFront&) {
       return EnvoyerFichierAbonnement(r, c, q, p);
     }},
}};

// Files by path. True when the request is answered.
bool TraiterChemin(const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                   const std::string& documentMaj) {
  const std::string& document = requete.sDocument;
  const bool cordova = documentMaj.find("/CORDOVA") != std::string::npos;
  for (const PrefixeBundle& p : PREFIXES) {
    const auto pos = documentMaj.find(p.prefixe);
    if (pos == std::string::npos) continue;
    const std::string_view reste = std::string_view(document).substr(pos + p.prefixe.size());
    if (p.envoyer(reste, cordova, requete, reponse, contexte)) return true;
  }

  const std::string ext = ExtensionMajuscule(document);
  for (const std::string_view e : {".JPG", ".PDF", ".PNG", ".MP4", ".AVI", ".JPEG", ".BMP"}) {
    if (ext == e) {
      EnvoyerFichierTravail(document, reponse);
      return true;
    }
  }

  if (document.find("documentServeurWeb") != std::string::npos) {
    std::string reste = document;
    constexpr std::string_view MARQUE = "/documentServeurWeb_";
    for (auto pos = reste.find(MARQUE); pos != std::string::npos; pos = reste.find(MARQUE)) {
      reste.erase(pos, MARQUE.size());
    }
    const std::string_view numero = std::string_view(reste).substr(0, reste.find('_'));
    int slot = -1;
    const auto [fin, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), slot);
    if (ec == std::errc() && fin == numero.data() + numero.size()) {
      if (const auto session = contexte.sessions.lstSessionServeurWEB().Obtenir(slot)) {
        session->Appeler([&](ISessionApplication& web) { web.ImprimerDocument(document, requete, reponse); });
        return true;
      }
    }
  }
  return false;
}

// Routes a command to its application's session; its slot in `application`'s list.
struct Route {
  Application application;
  int slot;
};

std::optional<Route> TrouverSession(int type, const std::string& idSession, const TRequeteHttp& requete,
                                    const std::string& documentMaj, TListesSessions& sessions) {
  const std::string& adresse = requete.sAdresseClient;
  if (type >= 20000 && type <= 29999) {
    if (documentMaj.find("/APPLICATION/ABONNEMENT") != std::string::npos) {
      return Route{Application::Abonnement, sessions.GetIndiceSessionFicheContact(idSession, adresse)};
    }
    return Route{Application::ServeurWeb, sessions.GetIndiceSessionServeurWEB(idSession, adresse)};
  }
  if (type >= 30000 && type <= 39999) {
    return Route{Application::Borne, sessions.GetIndiceSessionBorne(idSession, adresse)};
  }
  if (type >= 50000 && type <= 59999) {
    return Route{Application::Acces, sessions.GetIndiceSessionPlanningAcces(idSession, adresse)};
  }
  if (type >= 60000 && type <= 69999) {
    return Route{Application::Planning, sessions.GetIndiceSessionPlanningTV(idSession, adresse)};
  }
  return std::nullopt;
}

void TraiterJSON(const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                 const std::string& documentMaj) {
  std::string idSession;
  std::shared_ptr<SessionTenue> session;
  std::optional<ordered_json> commande;
  int type = 0;
  try {
    commande = ExtraireCommandeJSON(requete);
    if (!commande) {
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
    idSession = IdSessionCommande(*commande);
    type = TypeCommande(*commande);
    if (type < 20000) type += 20000;
    const auto route = TrouverSession(type, idSession, requete, documentMaj, contexte.sessions);
    if (route) session = contexte.sessions.Liste(route->application).Obtenir(route->slot);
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
    EcrireFichierLog("Principale: TraiterRequete (" + std::to_string(type) + "): " + e.what());
    ReponseFront(reponse, idSession, 117);
  }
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

int TypeCommande(const ordered_json& commande) {
  const auto it = commande.find("type");
  if (it == commande.end()) return 0;
  const std::string texte = TexteMembre(*it);
  std::string_view t = Rogner(texte);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int type = -1;
  const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), type);
  if (t.empty() || ec != std::errc() || fin != t.data() + t.size()) return -1;
  return type;
}

std::string IdSessionCommande(const ordered_json& commande) {
  const auto it = commande.find("idSession");
  if (it == commande.end()) return {};
  return Majuscules(Rogner(TexteMembre(*it)));
}

namespace {

TReponseHttp Traiter(const TRequeteHttp& requete, ContexteFront& contexte) {
  TReponseHttp reponse = ReponseInitiale(requete.message.version());
  const http::verb verbe = requete.Methode();
  if (verbe != http::verb::get && verbe != http::verb::post && verbe != http::verb::head) {
    ReponseFront(reponse, "", 119);
    return reponse;
  }
  if (requete.sDocument.find("/paybox.html") != std::string::npos) {
    TraiterPaybox(requete, reponse, contexte.sessions);
    return reponse;
  }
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
