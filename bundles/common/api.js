// Client of the server's JSON commands. Every command is one POST whose body is a JSON object
// with "type" and "idSession"; the answer is the application's envelope
// ({"idSession", "idErreur", "type", ...} or the web space's {"status", ...}).

export const ERREURS_FRONT = Object.freeze({
  AUCUNE_SESSION: 116,
  ERREUR_INATTENDUE: 117,
  AUCUNE_COMMANDE: 119,
});

export class ErreurServeur extends Error {
  constructor(message, reponse) {
    super(message);
    this.name = "ErreurServeur";
    this.reponse = reponse;
  }
}

export class ClientApi {
  // `adresse`: "http://host:port" (Cordova builds) or "" for the page's own server;
  // `chemin`: the application's path, which tells the server which application asks.
  constructor({ adresse = "", chemin = "", idSession = "", delaiMs = 15000 } = {}) {
    this.adresse = adresse;
    this.chemin = chemin;
    this.idSession = idSession;
    this.delaiMs = delaiMs;
  }

  url(suffixe = "/json") {
    return `${this.adresse}${this.chemin}${suffixe}`;
  }

  // Sends command `type` with `membres`; resolves with the parsed answer and remembers the
  // session identifier the server hands back. A command the server may hold longer than usual
  // gives its own `delaiMs`.
  async commande(type, membres = {}, { delaiMs = this.delaiMs } = {}) {
    const corps = JSON.stringify({ ...membres, type, idSession: this.idSession });
    const controle = new AbortController();
    const minuterie = setTimeout(() => controle.abort(), delaiMs);
    let reponse;
    try {
      reponse = await fetch(this.url(), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: corps,
        signal: controle.signal,
      });
    } catch (e) {
      throw new ErreurServeur("Le serveur ne répond pas.", null);
    } finally {
      clearTimeout(minuterie);
    }
    if (!reponse.ok) throw new ErreurServeur(`Réponse HTTP ${reponse.status}.`, null);
    const json = await reponse.json();
    if (typeof json.idSession === "string" && json.idSession !== "") this.idSession = json.idSession;
    return json;
  }

  // The server's product answer: name and versions.
  async produit() {
    const reponse = await fetch(`${this.adresse}/`, { method: "GET" });
    if (!reponse.ok) throw new ErreurServeur(`Réponse HTTP ${reponse.status}.`, null);
    return reponse.json();
  }
}

// The address to call: the configured one inside Cordova, the page's own server otherwise.
export function adresseServeur(config) {
  return config.cordova ? config.adresse : "";
}
