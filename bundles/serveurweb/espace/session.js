// The member's session with the server. The session identifier is kept in the browser, so a
// reload or a restart of the server keeps the member logged in: the server finds the session
// again from it. Every command goes through here and keeps the identifier the server answers.

import { ClientApi, ErreurServeur, adresseServeur } from "../common/api.js";
import { CODES } from "../common/erreurs.js";

const CLE_SESSION = "valdrix.serveurweb.idSession";

// Command numbers of the web space.
export const COMMANDES = Object.freeze({
  IDENTIFICATION: 20001,
  CONFIGURATION_DU_SERVEUR: 20013,
  FICHE_CLIENT_SEULE: 20016,
  VILLE: 20103,
  ARTICLE: 20117,
  MOT_DE_PASSE: 20201,
  MODIFICATION_DE_LA_FICHE_CLIENT: 20203,
  CREATION_DUNE_FICHE_CLIENT: 20303,
  DEMANDE_DE_CODE: 20401,
  DECONNEXION: 20402,
  PAYBOX_FORM: 21006,
  VALIDATE_SESSION: 21009,
  APP_CONFIG: 21010,
});

function lireSession() {
  try {
    return localStorage.getItem(CLE_SESSION) ?? "";
  } catch {
    return "";
  }
}

function ecrireSession(id) {
  try {
    if (id) localStorage.setItem(CLE_SESSION, id);
    else localStorage.removeItem(CLE_SESSION);
  } catch {
    // Private browsing without storage: the session lasts as long as the page.
  }
}

export class SessionEspace {
  constructor(config) {
    this.config = config;
    this.api = new ClientApi({
      adresse: adresseServeur(config),
      chemin: "/APPLICATION/SERVEURWEB",
      idSession: lireSession(),
    });
    this.idClient = -1;
    // Called when the server says nobody is logged in any more on this session.
    this.surExpiration = () => {};
  }

  get connecte() {
    return this.idClient !== -1;
  }

  // One command; resolves with the answer (whatever its idErreur), rejects with ErreurServeur
  // when the server cannot be reached or does not answer JSON.
  async commande(type, membres = {}) {
    const reponse = await this.api.commande(type, membres);
    ecrireSession(this.api.idSession);
    const avant = this.idClient;
    if (typeof reponse.idClient === "number") this.idClient = reponse.idClient;
    if (reponse.idErreur === CODES.SESSION && avant !== -1) {
      this.idClient = -1;
      this.surExpiration();
    }
    return reponse;
  }

  // Asks whether the session kept by the browser is still logged in (a server restart included).
  async reprendre() {
    const r = await this.commande(COMMANDES.VALIDATE_SESSION);
    return r.idErreur === CODES.AUCUNE && this.connecte;
  }

  // `qui` is { email } or { idClient }: the server takes either.
  async connecter(qui, code) {
    return this.commande(COMMANDES.IDENTIFICATION, { email: "", ...qui, code });
  }

  // Logs out and forgets the session: the next visit starts a new one.
  async deconnecter() {
    try {
      await this.commande(COMMANDES.DECONNEXION);
    } catch (e) {
      if (!(e instanceof ErreurServeur)) throw e;
    }
    this.idClient = -1;
    this.api.idSession = "";
    ecrireSession("");
  }

  // The URL of a file the server exports ("/client1000.jpg").
  url(chemin) {
    return `${adresseServeur(this.config)}${chemin}`;
  }
}
