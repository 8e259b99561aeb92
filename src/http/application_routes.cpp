/*
 * Builds three kinds of route for an application's descriptor: notifications, session documents,
 * and working files with videos. Each function fills a RouteApplication and moves the
 * application's handler into a lambda that owns it and runs later, once per request. The lambda's
 * result says whether the request is answered: a notification returns true even when its handler
 * fails, while the other two return false when no session or file fits.
 */
#include "http/application_routes.hpp"

#include "base/log.hpp"
#include "http/http_answers.hpp"
#include "http/http_files.hpp"
#include "http/session_lists.hpp"

#include <charconv>
#include <filesystem>

namespace valdrix {
namespace {

// What the peer sent, as it sent it: the form or body of a POST, else the query.
std::string TexteRecu(const TRequeteHttp& requete) {
  if (requete.Methode() == http::verb::post) return requete.sFormulaire.empty() ? requete.sCorps : requete.sFormulaire;
  const std::string_view cible(requete.message.target().data(), requete.message.target().size());
  const auto question = cible.find('?');
  // "/x?a=1" gives "a=1", still encoded as received; a target without a question mark gives an
  // empty text.
  return question == std::string_view::npos ? std::string() : std::string(cible.substr(question + 1));
}

}  // namespace

RouteApplication RouteNotification(
    std::string marque, std::string nom,
    std::function<bool(const std::string& texte, ListeSessions& sessions)> traiter) {
  RouteApplication route;
  route.moment = MomentRoute::AvantTout;
  route.sMarque = std::move(marque);
  route.traiter = [nom = std::move(nom), traiter = std::move(traiter)](const ContexteRoute& r) {
    std::string parametres;
    // Joined for the log only; the handler gets the raw text from TexteRecu instead.
    for (const std::string& p : r.requete.lstParametres) {
      if (!parametres.empty()) parametres += '\n';
      parametres += p;
    }
    Log(nom + ": traitement en cours");
    Log(nom + " URL: " + r.requete.sDocument);
    Log(nom + " Params: " + parametres);
    // The answer is filled before the handler runs, so it is 200 with an empty body whether the
    // handler succeeds, returns false or throws a std::exception.
    r.reponse.message.result(http::status::ok);
    DefinirType(r.reponse, "text/plain");
    r.reponse.message.body().clear();
    bool ok = false;
    try {
      ok = traiter(TexteRecu(r.requete), r.sessions);
    } catch (const std::exception& e) {
      EcrireFichierLog(nom + ": " + e.what());
    }
    Log(nom + (ok ? ": Ok" : ": Erreur"));
    return true;
  };
  return route;
}

RouteApplication RouteDocument(
    std::string marque,
    std::function<void(SessionTenue& session, const std::string& document, const TRequeteHttp& requete,
                       TReponseHttp& reponse)> servir) {
  RouteApplication route;
  route.moment = MomentRoute::ParChemin;
  route.sMarque = marque;
  route.traiter = [separateur = "/" + marque + "_", servir = std::move(servir)](const ContexteRoute& r) {
    std::string reste(r.chemin);
    // Searches again from the start after each removal, so a separator formed by joining the two
    // sides goes too. With the mark DOC, "/DOC_12_a.pdf" becomes "12_a.pdf" and the number is 12.
    for (auto pos = reste.find(separateur); pos != std::string::npos; pos = reste.find(separateur)) {
      reste.erase(pos, separateur.size());
    }
    const std::string_view numero = std::string_view(reste).substr(0, reste.find('_'));
    int slot = -1;
    const auto [fin, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), slot);
    // The whole text must be a number: "12x" or an empty text leaves the request unanswered.
    if (ec != std::errc() || fin != numero.data() + numero.size()) return false;
    const auto session = r.sessions.Obtenir(slot);
    if (!session) return false;
    servir(*session, r.requete.sDocument, r.requete, r.reponse);
    return true;
  };
  return route;
}

RouteApplication RouteFichiersEtVideos(
    std::function<std::string(SessionTenue& session, std::string_view fichier)> cheminVideo) {
  RouteApplication route;
  route.moment = MomentRoute::ApresBundle;
  route.traiter = [cheminVideo = std::move(cheminVideo)](const ContexteRoute& r) {
    std::string_view reste = r.chemin;
    if (!reste.empty() && reste.front() == '/') reste.remove_prefix(1);
    const std::string& adresse = r.requete.sAdresseClient;
    // Runs before the extension is looked at, so even a request that ends unanswered can create
    // the session; only videos use the slot.
    const int slot = r.trouverSession(adresse, adresse);
    const std::string ext = ExtensionMajuscule(reste);
    if (ext == ".JPG" || ext == ".PDF" || ext == ".PNG" || ext == ".JPEG" || ext == ".BMP") {
      auto fichier = OuvrirFichierTravail(NettoyerChemin(reste));
      if (!fichier) return false;
      ServirFichier(std::move(*fichier), TypeMimeFichier(reste), r.reponse);
      return r.reponse.fichier.has_value();
    }
    if (ext == ".MP4" || ext == ".AVI") {
      const auto session = r.sessions.Obtenir(slot);
      if (!session) return false;
      const std::string chemin = cheminVideo(*session, reste);
      std::error_code ec;
      // With ec, a file system error counts as no file instead of throwing.
      if (chemin.empty() || !std::filesystem::is_regular_file(chemin, ec)) return false;
      return ServirFichier(chemin, ext == ".MP4" ? "video/mp4" : "video/avi", r.reponse);
    }
    return false;
  };
  return route;
}

}  // namespace valdrix
