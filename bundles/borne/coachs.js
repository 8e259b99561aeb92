// "Mes coachs": the club's coaches as tiles with the number of their replies the member has not
// read, and the conversation with one of them, oldest message first, the member's own on the
// right. Opening it marks the coach's replies read. The member answers with one of the kiosk's
// ready-made messages or types one on the on-screen keyboard.

import { h, vider } from "./common/dom.js";
import { texteVersDate } from "./common/format.js";
import { Clavier } from "./clavier.js";

const COMMANDES = Object.freeze({
  COACHS: 30060,
  PREDEFINIS: 30061,
  ENVOYER: 30062,
  NON_LUS: 30063,
  MESSAGES: 30064,
  LIRE: 30065,
  NON_LUS_PAR_COACH: 30066,
});
const OK = 0;
// Enough of the conversation to follow it at the kiosk; the rest is history.
const MESSAGES_AFFICHES = 20;
const LONGUEUR_MAX = 500;

async function commande(api, type, membres) {
  try {
    return await api.commande(type, membres);
  } catch (e) {
    return null;
  }
}

function initiales(c) {
  return [c.prenom, c.nom].map((n) => (n || "").trim().charAt(0)).join("").toUpperCase();
}

function nomCoach(c) {
  return [c.prenom, c.nom].filter(Boolean).join(" ");
}

// The member's unread replies, all coaches together (null when it cannot be told).
export async function messagesNonLus(api) {
  const r = await commande(api, COMMANDES.NON_LUS);
  return r && r.idErreur === OK ? Number(r.nombre) || 0 : null;
}

export class PanneauCoachs {
  // `api`: the kiosk's client; `t(cle, valeurs)`: its texts; `url(chemin)`: a server path as
  // an address; `langue()`: the screen's keyboard layout and date tag; `surRetour()`: leaves
  // the panel.
  constructor({ api, t, url, langue, surRetour }) {
    this.api = api;
    this.t = t;
    this.url = url;
    this.langue = langue;
    const $ = (id) => document.getElementById(id);
    this.el = {
      ecran: $("ecran-coachs"),
      titre: $("titre-coachs"),
      message: $("message-coachs"),
      coachs: $("liste-coachs"),
      conversation: $("conversation"),
      fil: $("fil-messages"),
      predefinis: $("messages-predefinis"),
      ecrire: $("bouton-ecrire"),
      redaction: $("redaction"),
      texte: $("texte-message"),
      envoyer: $("bouton-envoyer"),
      abandon: $("bouton-abandon-message"),
    };
    this.coach = null;
    this.envoi = false;
    this.clavier = new Clavier($("clavier-message"), { libelles: {}, signes: "texte", surSaisie: () => this.afficherEnvoi() });
    $("bouton-retour-coachs").addEventListener("click", () => (this.coach ? this.montrerCoachs() : surRetour()));
    this.el.ecrire.addEventListener("click", () => this.ouvrirRedaction());
    this.el.abandon.addEventListener("click", () => this.fermerRedaction());
    this.el.envoyer.addEventListener("click", () => this.envoyer({ message: this.el.texte.value.trim() }));
    this.el.texte.addEventListener("input", () => this.afficherEnvoi());
    this.el.texte.maxLength = LONGUEUR_MAX;
  }

  get ouvert() {
    return !this.el.ecran.hidden;
  }

  informer(cle, type = "info", valeurs) {
    const m = this.el.message;
    m.dataset.type = type;
    m.textContent = cle ? this.t(cle, valeurs) : "";
    m.hidden = !cle;
  }

  async ouvrir() {
    this.fermer();
    this.montrerCoachs();
    await this.chargerCoachs();
  }

  // The conversation was the member's: nothing of it stays on screen.
  fermer() {
    this.coach = null;
    this.fermerRedaction();
    for (const el of [this.el.coachs, this.el.fil, this.el.predefinis]) vider(el);
    this.informer("");
  }

  montrerCoachs() {
    this.coach = null;
    this.fermerRedaction();
    vider(this.el.fil);
    this.el.titre.textContent = this.t("mesCoachs");
    this.el.conversation.hidden = true;
    this.el.coachs.hidden = false;
    this.informer("");
    if (this.el.coachs.childElementCount) this.chargerBadges();
  }

  // ---- the coaches ----------------------------------------------------------------------------

  async chargerCoachs() {
    const r = await commande(this.api, COMMANDES.COACHS);
    if (!this.ouvert) return;
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    const coachs = r.coach || [];
    vider(this.el.coachs).append(...(coachs.length ? coachs.map((c) => this.tuile(c)) : [h("p", { classe: "vide", texte: this.t("aucunCoach") })]));
    await this.chargerBadges();
  }

  portrait(c, classe) {
    return c.photo
      ? h("img", { classe, src: this.url(c.photo), alt: "" })
      : h("span", { classe: `${classe} initiales`, "aria-hidden": "true", texte: initiales(c) });
  }

  tuile(c) {
    return h(
      "button",
      { type: "button", classe: "tuile-coach", role: "listitem", "data-id": String(c.id), surClick: () => this.ouvrirConversation(c) },
      this.portrait(c, "portrait"),
      h("span", { classe: "nom", texte: nomCoach(c) }),
      h("span", { classe: "pastille", hidden: true }),
    );
  }

  // The unread replies of each coach, in the order of the tiles.
  async chargerBadges() {
    const tuiles = [...this.el.coachs.querySelectorAll(".tuile-coach")];
    if (!tuiles.length) return;
    const r = await commande(this.api, COMMANDES.NON_LUS_PAR_COACH, { idEmploye: tuiles.map((b) => b.dataset.id).join(",") });
    if (!r || r.idErreur !== OK) return;
    tuiles.forEach((b, i) => {
      const n = Number((r.numberMessage || [])[i]) || 0;
      const pastille = b.querySelector(".pastille");
      pastille.textContent = n ? String(n) : "";
      pastille.hidden = n === 0;
      pastille.setAttribute("aria-label", n ? this.t(n === 1 ? "unNonLu" : "nNonLus", { n }) : "");
    });
  }

  // ---- the conversation -----------------------------------------------------------------------

  async ouvrirConversation(c) {
    this.coach = c;
    this.informer("");
    this.el.titre.textContent = nomCoach(c);
    this.el.coachs.hidden = true;
    this.el.conversation.hidden = false;
    this.fermerRedaction();
    await Promise.all([this.chargerMessages(), this.chargerPredefinis()]);
  }

  async chargerMessages() {
    const coach = this.coach;
    const r = await commande(this.api, COMMANDES.MESSAGES, { idEmploye: coach.id, nombre: MESSAGES_AFFICHES });
    if (!this.ouvert || this.coach !== coach) return;
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    const messages = r.messages || [];
    vider(this.el.fil).append(...(messages.length ? messages.map((m) => this.bulle(m)) : [h("li", { classe: "vide", texte: this.t("aucunMessage", { coach: coach.prenom || nomCoach(coach) }) })]));
    this.el.fil.lastElementChild?.scrollIntoView({ block: "nearest" });
    // Read now that the member sees them.
    const nonLus = messages.filter((m) => m.type === "reception" && !m.dateLecture).map((m) => m.id);
    if (nonLus.length) await commande(this.api, COMMANDES.LIRE, { idMessage: nonLus.join(",") });
  }

  bulle(m) {
    const moi = m.type === "envoi";
    return h(
      "li",
      { classe: moi ? "bulle envoi" : "bulle reception", "data-id": String(m.id) },
      h("p", { classe: "texte", texte: m.message || "" }),
      h("p", { classe: "quand", texte: this.quand(m.dateCreation) }),
    );
  }

  // "14:05" today, "12/05 14:05" before.
  quand(texte) {
    const date = texteVersDate(texte);
    if (!date) return "";
    const heure = date.toLocaleTimeString(this.langue().balise, { hour: "2-digit", minute: "2-digit" });
    if (date.toDateString() === new Date().toDateString()) return heure;
    return `${date.toLocaleDateString(this.langue().balise, { day: "2-digit", month: "2-digit" })} ${heure}`;
  }

  async chargerPredefinis() {
    const coach = this.coach;
    const r = await commande(this.api, COMMANDES.PREDEFINIS);
    if (!this.ouvert || this.coach !== coach) return;
    const messages = r && r.idErreur === OK ? r.messages || [] : [];
    vider(this.el.predefinis).append(...messages.map((m) => h("button", {
      type: "button",
      // The kiosk's usual message stands out from the others.
      classe: m.defaut ? "grand predefini defaut" : "grand predefini",
      "data-id": String(m.id),
      texte: m.libelle,
      surClick: () => this.envoyer({ idMessage: m.id }),
    })));
  }

  // ---- writing --------------------------------------------------------------------------------

  ouvrirRedaction() {
    const { clavier } = this.langue();
    this.clavier.construire(clavier, { effacer: this.t("effacer"), majuscules: this.t("majuscules"), espace: this.t("espace") });
    this.el.texte.value = "";
    this.el.redaction.hidden = false;
    this.el.ecrire.hidden = true;
    this.el.predefinis.hidden = true;
    this.clavier.cibler(this.el.texte);
    this.el.texte.focus({ preventScroll: true });
    this.afficherEnvoi();
    this.el.redaction.scrollIntoView({ block: "nearest" });
  }

  fermerRedaction() {
    this.el.texte.value = "";
    this.el.redaction.hidden = true;
    this.el.ecrire.hidden = false;
    this.el.predefinis.hidden = false;
  }

  afficherEnvoi() {
    this.el.envoyer.disabled = this.envoi || this.el.texte.value.trim() === "";
  }

  // A ready-made message by its number, or the text typed.
  async envoyer(contenu) {
    const coach = this.coach;
    if (!coach || this.envoi) return;
    if (contenu.message === "") return;
    this.envoi = true;
    for (const b of this.el.predefinis.querySelectorAll("button")) b.disabled = true;
    this.afficherEnvoi();
    const r = await commande(this.api, COMMANDES.ENVOYER, { idEmploye: coach.id, ...contenu });
    this.envoi = false;
    for (const b of this.el.predefinis.querySelectorAll("button")) b.disabled = false;
    this.afficherEnvoi();
    if (!this.ouvert || this.coach !== coach) return;
    if (r && r.idErreur === OK) {
      this.fermerRedaction();
      this.informer("messageEnvoye", "succes", { coach: coach.prenom || nomCoach(coach) });
      await this.chargerMessages();
      return;
    }
    this.informer(r && r.idErreur === 101 ? "messageConnexion" : r ? "messageEchec" : "erreurServeur", "erreur");
  }
}
