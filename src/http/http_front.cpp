/*
 * Turns a prepared request into an answer, or into a command that still needs its session's turn.
 * A network thread may first ask for a quick answer, limited to bundle and working-folder files;
 * when none comes, a worker starts again from the top: early routes, then files and routes by
 * path, then the JSON command. One TReponseHttp is passed down by reference and filled on the way,
 * so it is made anew where a failed attempt may have left something in it. On the worker side, an
 * exception that no inner step handles is logged and becomes a code 117 answer.
 */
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
  // The network side looks at `fixe` and `fichier` before the text body, so both must be empty for
  // this JSON to be sent.
  reponse.fichier.reset();
  reponse.fixe = nullptr;
  reponse.message.result(http::status::ok);
  DefinirType(reponse, "application/json");
  reponse.message.body() = EcrireJSON(r);
}

// `chemin` is the whole document for the early and by-path routes, but only what follows the
// prefix for the routes after a bundle. The lookup function keeps a reference to `sessions`, so it
// must not outlive the lists.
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
      // The mark is compared with the path as received, case included, unlike the prefixes, which
      // are looked up in the upper-cased path. RouteAvantTout repeats this test and must change
      // with it.
      if (route.moment != moment || requete.sDocument.find(route.sMarque) == std::string::npos) continue;
      // A route that returns false passes the request on, so descriptor order, then route order,
      // decides who answers first. Exceptions are not caught here; they climb to
      // PreparerTraitement.
      if (route.traiter(Contexte(requete.sDocument, requete, reponse, sessions, d.application))) return true;
    }
  }
  return false;
}

// What a look at the files by path gave.
enum class IssueChemin {
  Repondu,
  // `reponse` may have been partly written; RepondreSansCommande drops it in this case.
  NonRepondu,
  // Only the workers may go on: a route may make a session, print a document or read a video.
  PourTravailleurs,
};

// An application's files under its prefix: its bundle, then its own routes (not `surReseau`).
IssueChemin TraiterPrefixe(const DescripteurApplication& d, std::string_view reste, bool cordova,
                           const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                           bool surReseau) {
  // Only a file absent from the bundle lets the application's own routes try. An error skips them,
  // and TraiterChemin goes on with the next descriptor.
  switch (EnvoyerFichierBundle(d, reste, cordova, requete, reponse, contexte.cookies)) {
    case ResultatEnvoi::Envoye: return IssueChemin::Repondu;
    case ResultatEnvoi::Erreur: return IssueChemin::NonRepondu;
    case ResultatEnvoi::Absent: break;
  }
  for (const RouteApplication& route : d.routes) {
    if (route.moment != MomentRoute::ApresBundle) continue;
    // The route is not run at all here: the worker repeats the whole search, bundle included, and
    // runs it then.
    if (surReseau) return IssueChemin::PourTravailleurs;
    try {
      if (route.traiter(Contexte(reste, requete, reponse, contexte.sessions, d.application))) {
        return IssueChemin::Repondu;
      }
    } catch (const std::exception& e) {
      EcrireFichierLog(std::string(d.envoi.sNom) + ": " + e.what());
      // The route may have thrown with the answer half filled, and the next descriptors write into
      // the same object.
      reponse = ReponseInitiale(requete.message.version());
      return IssueChemin::NonRepondu;
    }
  }
  return IssueChemin::NonRepondu;
}

// Files by path: bundles, the working folder, then the routes by path. `surReseau` stops
// before anything that is not a file in memory or a small file.
IssueChemin TraiterChemin(const TRequeteHttp& requete, TReponseHttp& reponse, ContexteFront& contexte,
                          const std::string& documentMaj, bool surReseau) {
  const std::string& document = requete.sDocument;
  const bool cordova = documentMaj.find("/CORDOVA") != std::string::npos;
  for (const DescripteurApplication& d : contexte.sessions.Descripteurs()) {
    const auto pos = documentMaj.find(d.sPrefixe);
    if (pos == std::string::npos) continue;
    // Upper-casing changes ASCII letters byte for byte, so a position found in `documentMaj` is
    // valid in `document`, whose case is kept for the file name. With a prefix "/APP/",
    // "/x/app/Logo.png" gives position 2 and the rest starts at 2 + 5 = 7: "Logo.png".
    const std::string_view reste = std::string_view(document).substr(pos + d.sPrefixe.size());
    const IssueChemin issue = TraiterPrefixe(d, reste, cordova, requete, reponse, contexte, surReseau);
    if (issue != IssueChemin::NonRepondu) return issue;
  }

  // These extensions end the search whether the file exists or not, since a missing one is
  // answered with 404. A by-path route therefore never sees a path ending in one of them.
  const std::string ext = ExtensionMajuscule(document);
  for (const std::string_view e : {".JPG", ".PDF", ".PNG", ".MP4", ".AVI", ".JPEG", ".BMP"}) {
    if (ext == e) {
      EnvoyerFichierTravail(document, reponse);
      return IssueChemin::Repondu;
    }
  }
  if (surReseau) return IssueChemin::PourTravailleurs;
  return EssayerRoutes(MomentRoute::ParChemin, requete, reponse, contexte.sessions) ? IssueChemin::Repondu
                                                                                    : IssueChemin::NonRepondu;
}

// True when a route that runs before everything else is meant for this path.
bool RouteAvantTout(const TRequeteHttp& requete, const TListesSessions& sessions) {
  // Only looks for a match and runs nothing, so a network thread can ask it without starting a
  // route's work.
  for (const DescripteurApplication& d : sessions.Descripteurs()) {
    for (const RouteApplication& route : d.routes) {
      if (route.moment == MomentRoute::AvantTout && requete.sDocument.find(route.sMarque) != std::string::npos) {
        return true;
      }
    }
  }
  return false;
}

// The command of a request, found its session; `traitement.reponse` is the answer when it
// finds none.
void PreparerJSON(const TRequeteHttp& requete, Traitement& traitement, ContexteFront& contexte,
                  const std::string& documentMaj) {
  TReponseHttp& reponse = traitement.reponse;
  std::string idSession;
  try {
    std::optional<ordered_json> json = ExtraireCommandeJSON(requete);
    if (!json) {
      // With no command, a GET still gets a readable answer: the product description when the path
      // contains "/JSON", otherwise a 404. Other methods, HEAD included, get code 119.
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
    // Held by pointer because the command reads the JSON stored beside it: the pair must keep its
    // address while the Traitement is moved about.
    auto enAttente = std::make_unique<CommandeEnAttente>(std::move(*json));
    idSession = enAttente->commande.IdSession();
    if (const DescripteurApplication* d =
            contexte.sessions.DescripteurCommande(enAttente->commande.Type(), documentMaj)) {
      // Checked before the session lookup, so a refused command neither reaches nor touches a
      // session.
      if (d->bReseauLocal && !contexte.sessions.DuReseauClub(requete.sAdresseClient)) {
        // The club's devices only: the rest of the world is not told these commands exist.
        EcrireFichierLog(d->sLibelle + ": commande " + std::to_string(enAttente->commande.TypeRecu()) +
                         " refusée à " + requete.sAdresseClient + ", hors du réseau du club");
        PageNonTrouvee(reponse);
        return;
      }
      enAttente->session = contexte.sessions.Liste(d->application)
                               .Obtenir(contexte.sessions.Trouver(d->application, idSession, requete.sAdresseClient));
    }
    // Reached when no descriptor takes this type, or when the lookup gave no session.
    if (!enAttente->session) {
      ReponseFront(reponse, idSession, 116);
      return;
    }
    enAttente->session->Toucher(DateHeure::Maintenant());
    // Handed over last: a failure in any step above leaves `commande` empty, so the error answer
    // is sent and no turn is queued.
    traitement.commande = std::move(enAttente);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("Principale: ") + e.what());
    // `idSession` is declared outside the try so that this answer can carry it; it is still empty
    // if the failure came before the id was read.
    ReponseFront(reponse, idSession, 117);
  }
}

// The answer of a request with no body to read, or none when the request needs more.
std::optional<TReponseHttp> RepondreSansCommande(const TRequeteHttp& requete, ContexteFront& contexte,
                                                 const std::string& documentMaj, bool surReseau) {
  TReponseHttp reponse = ReponseInitiale(requete.message.version());
  const http::verb verbe = requete.Methode();
  if (verbe != http::verb::get && verbe != http::verb::post && verbe != http::verb::head) {
    ReponseFront(reponse, "", 119);
    return reponse;
  }
  // A POST goes straight to the command step: its path is not looked up among the files or the
  // by-path routes.
  if (verbe == http::verb::post) return std::nullopt;
  // Covers an empty path and "/" alone.
  if (requete.sDocument.size() <= 1) {
    ReponseProduit(requete, reponse);
    return reponse;
  }
  if (TraiterChemin(requete, reponse, contexte, documentMaj, surReseau) == IssueChemin::Repondu) return reponse;
  // Not answered and left to the workers look the same to the caller; the local answer and
  // whatever was put in it are dropped.
  return std::nullopt;
}

Traitement Traiter(const TRequeteHttp& requete, ContexteFront& contexte) {
  Traitement traitement;
  traitement.reponse = ReponseInitiale(requete.message.version());
  // Runs before the method is checked, so an early route can answer a POST or any other verb.
  if (EssayerRoutes(MomentRoute::AvantTout, requete, traitement.reponse, contexte.sessions)) return traitement;
  const std::string documentMaj = Majuscules(requete.sDocument);
  // With `surReseau` false, an empty result means that nothing answered by path, so the command
  // step is next.
  if (auto reponse = RepondreSansCommande(requete, contexte, documentMaj, false)) {
    traitement.reponse = std::move(*reponse);
    return traitement;
  }
  // A sender that failed half-way leaves nothing behind for the command.
  traitement.reponse = ReponseInitiale(requete.message.version());
  PreparerJSON(requete, traitement, contexte, documentMaj);
  return traitement;
}

}  // namespace

std::optional<ordered_json> ExtraireCommandeJSON(const TRequeteHttp& requete) {
  // Arrays and bare values such as "[1,2]" or "12" are valid JSON but not commands; they give
  // nullopt, as malformed text does.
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
      // Each piece needs exactly one "=", or the whole body is refused. "a=1&b=2" gives
      // {"a":"1","b":"2"}, with the numbers kept as text; "a=b=c" and "a=1&" give nullopt, the
      // latter because its last piece is empty.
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
    // Outside a "/JSON" path, the form text itself must be a JSON object, read as received without
    // decoding.
    if (Majuscules(requete.sDocument).find("/JSON") == std::string::npos) {
      return objet(requete.sFormulaire);
    }
    ordered_json j = ordered_json::object();
    // The list holds the query parameters before the form fields, so a form field replaces a query
    // parameter of the same name. Only the first "=" splits: "a=b=c" gives "b=c" for "a", and a
    // name alone gets an empty string.
    for (const std::string& p : requete.lstParametres) {
      const auto egal = p.find('=');
      j[p.substr(0, egal)] = egal == std::string::npos ? std::string() : p.substr(egal + 1);
    }
    return j;
  }
  // Query parameters with no body are not a command.
  return std::nullopt;
}

// `json` is declared before `commande` and so is built first; `commande` must be given the member,
// as `j` has been moved from.
CommandeEnAttente::CommandeEnAttente(ordered_json j) : json(std::move(j)), commande(json) {}

std::optional<TReponseHttp> RepondreSurReseau(const TRequeteHttp& requete, ContexteFront& contexte) {
  try {
    const http::verb verbe = requete.Methode();
    // A path meant for an early route must go to the workers even if a file matches it too;
    // otherwise the file would win here and the order of Traiter would be broken.
    if ((verbe != http::verb::get && verbe != http::verb::head) || RouteAvantTout(requete, contexte.sessions)) {
      return std::nullopt;
    }
    return RepondreSansCommande(requete, contexte, Majuscules(requete.sDocument), true);
  } catch (const std::exception&) {
    // The workers try again and report it.
    return std::nullopt;
  }
}

Traitement PreparerTraitement(const TRequeteHttp& requete, ContexteFront& contexte) {
  try {
    return Traiter(requete, contexte);
  } catch (const std::exception& e) {
    // Whatever a sender or a session let through: the front's unexpected error, never a crash.
    EcrireFichierLog(std::string("Principale: ") + e.what());
    // A new Traitement, so no command from the failed attempt is left to run after this error
    // answer.
    Traitement traitement;
    traitement.reponse = ReponseInitiale(requete.message.version());
    ReponseFront(traitement.reponse, "", 117);
    return traitement;
  }
}

// Needs `traitement.commande` to be set. The command stays owned by `traitement` throughout, so
// its id is still readable once the handler has thrown.
void ExecuterTour(ISessionApplication& objet, const TRequeteHttp& requete, Traitement& traitement) {
  const TCommandeRecue& commande = traitement.commande->commande;
  try {
    objet.TraiterRequete(requete, traitement.reponse, commande);
  } catch (const std::exception& e) {
    // What a handler lets escape would leave half an answer: the browser gets the front's
    // unexpected error instead.
    EcrireFichierLog("Principale: TraiterRequete (" + std::to_string(commande.Type()) + "): " + e.what());
    traitement.reponse = ReponseInitiale(requete.message.version());
    ReponseFront(traitement.reponse, commande.IdSession(), 117);
  }
}

TReponseHttp TraiterCommande(const TRequeteHttp& requete, ContexteFront& contexte) {
  Traitement traitement = PreparerTraitement(requete, contexte);
  if (traitement.commande) {
    // The function borrows this method's locals by reference, so the turn must be over before the
    // answer is moved out below.
    traitement.commande->session->Appeler(
        [&](ISessionApplication& objet) { ExecuterTour(objet, requete, traitement); });
  }
  return std::move(traitement.reponse);
}

}  // namespace valdrix
