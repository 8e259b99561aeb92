// The form's session with the server. It lasts as long as the tab: kept in sessionStorage so a
// reload, or the way back from the bank's payment page, finds it again.

import { ClientApi, adresseServeur } from "./common/api.js";

const CLE_SESSION = "valdrix.abonnement.idSession";

export const COMMANDES = Object.freeze({
  IDENTIFICATION: 20001,
  CIVILITE: 20101,
  PROFESSION: 20102,
  VILLE: 20103,
  SITUATION_FAMILIALE: 20104,
  GROUPE_CLIENT: 20106,
  MOYEN_POUR_CONNAITRE_LETABLISSEMENT: 20109,
  CREATION_DUNE_FICHE_CLIENT: 20303,
  PAYBOX_FORM: 21006,
  APP_CONFIG: 21010,
  LISTE_DES_BANQUES: 21016,
  CREATION_DUNE_BANQUE: 21017,
  CREATION_DUNE_VILLE: 21018,
  CONTACT_LISTER_ARTICLE: 21034,
});

// The kind of record the form makes: a prospect of the club's own file, so that the photo, the
// bank mandate and the sponsor are kept.
export const FICHE_PROSPECT = 1;

function lire() {
  try {
    return sessionStorage.getItem(CLE_SESSION) ?? "";
  } catch {
    return "";
  }
}

function ecrire(id) {
  try {
    sessionStorage.setItem(CLE_SESSION, id);
  } catch {
    // Private browsing without storage: the session lasts as long as the page.
  }
}

export class SessionContact {
  constructor(config) {
    this.config = config;
    this.api = new ClientApi({ adresse: adresseServeur(config), chemin: "/APPLICATION/ABONNEMENT", idSession: lire() });
    this.idClient = -1;
  }

  get connecte() {
    return this.idClient !== -1;
  }

  // Resolves with the answer whatever its idErreur; rejects with ErreurServeur when the server
  // cannot be reached. A registration's answer names the new person without logging them in,
  // so only a log-in's answer says who is logged in.
  async commande(type, membres = {}) {
    const reponse = await this.api.commande(type, membres);
    ecrire(this.api.idSession);
    if (type === COMMANDES.IDENTIFICATION && typeof reponse.idClient === "number") this.idClient = reponse.idClient;
    return reponse;
  }

  // The rows of a reference list, or [] when the server cannot give it: the form then goes
  // without that question.
  async liste(type, cle) {
    try {
      const r = await this.commande(type);
      return r.idErreur === 0 && Array.isArray(r[cle]) ? r[cle] : [];
    } catch {
      return [];
    }
  }

  url(chemin) {
    return `${adresseServeur(this.config)}${chemin}`;
  }
}
