// The class videos a member starts on the club's big screen from the kiosk: the categories as
// tiles, the videos of the one chosen as cards, the day's planned videos, and for the club's
// staff the video playing with its stop and the screen's sound level.

import { h, vider } from "./common/dom.js";

const COMMANDES = Object.freeze({
  CATEGORIES: 30020,
  VIDEOS: 30021,
  LANCER: 30022,
  ACTIVES: 30023,
  ARRETER: 30024,
  LIRE_VOLUME: 30026,
  VOLUME: 30027,
  PLANNING: 30028,
});
const OK = 0;
const NON_AUTORISE = 122;
// What the member reads for each start answer; an unknown status reads as a failure.
const STATUTS = Object.freeze({
  0: "videoLancee",
  1: "videoOccupee",
  2: "videoEchec",
  5: "videoChevauchement",
  6: "videoFermeture",
  7: "videoSansEcran",
});
// The server waits up to 30 s for the screen's answer.
const LANCEMENT_MAX_MS = 40000;
const PAS_VOLUME = 10;
// The staff's view of the screen follows a video ending by itself.
const SUIVI_MS = 10000;
// The screen stops a video on its own thread: it is asked again a moment after.
const APRES_ARRET_MS = 1500;

// "hh:nn:ss" as a member reads a length: "45 s", "30 min", "1 h 15 min".
export function dureeLisible(texte) {
  const [h_, m, s] = String(texte || "").split(":").map((n) => Number(n) || 0);
  if (h_) return m ? `${h_} h ${String(m).padStart(2, "0")} min` : `${h_} h`;
  if (m) return s ? `${m} min ${s} s` : `${m} min`;
  return `${s} s`;
}

// "hh:nn:ss" shown as "hh:nn".
function heureCourte(texte) {
  return String(texte || "").slice(0, 5);
}

const SVG = "http://www.w3.org/2000/svg";

function dessin(viewBox, chemins) {
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", viewBox);
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("focusable", "false");
  for (const [nom, attributs] of chemins) {
    const el = document.createElementNS(SVG, nom);
    for (const [cle, valeur] of Object.entries(attributs)) el.setAttribute(cle, valeur);
    svg.append(el);
  }
  return svg;
}

// Drawn signs: the club's machines have no emoji font.
const cadenas = () => dessin("0 0 24 24", [
  ["rect", { x: "4", y: "10", width: "16", height: "12", rx: "2.5", fill: "currentColor" }],
  ["path", { d: "M8 10V7a4 4 0 0 1 8 0v3", fill: "none", stroke: "currentColor", "stroke-width": "2.5" }],
]);
const lecture = () => dessin("0 0 24 24", [
  ["circle", { cx: "12", cy: "12", r: "11", fill: "none", stroke: "currentColor", "stroke-width": "2" }],
  ["path", { d: "M9.5 7.5v9l7-4.5z", fill: "currentColor" }],
]);

export class PanneauVideos {
  // `api`: the kiosk's client; `t(cle)`: its texts; `url(chemin)`: a server path as an address;
  // `membre()`: the member signed in, or null; `equipe()`: whether the person at the kiosk may
  // run the screen; `surRetour()`: leaves the panel.
  constructor({ api, t, url, membre, equipe, surRetour }) {
    this.api = api;
    this.t = t;
    this.url = url;
    this.membre = membre;
    this.equipe = equipe;
    const $ = (id) => document.getElementById(id);
    this.el = {
      ecran: $("ecran-videos"),
      titre: $("titre-liste-videos"),
      categories: $("categories-videos"),
      videos: $("liste-videos"),
      message: $("message-videos"),
      planning: $("videos-planning"),
      listePlanning: $("liste-planning-videos"),
      gestion: $("videos-gestion"),
      active: $("video-active"),
      volume: $("volume-valeur"),
      moins: $("volume-moins"),
      plus: $("volume-plus"),
      retour: $("bouton-retour-videos"),
    };
    this.categorie = null;
    this.lancement = false;
    this.volume = null;
    this.el.retour.addEventListener("click", () => (this.categorie ? this.montrerCategories() : surRetour()));
    this.el.moins.addEventListener("click", () => this.changerVolume(-PAS_VOLUME));
    this.el.plus.addEventListener("click", () => this.changerVolume(PAS_VOLUME));
  }

  get ouvert() {
    return !this.el.ecran.hidden;
  }

  // Called once the panel's screen shows.
  async ouvrir() {
    this.categorie = null;
    this.informer("");
    // Nothing of the previous visitor's view stays while the new one loads.
    vider(this.el.categories);
    this.montrerCategories();
    const gestion = this.equipe();
    this.el.gestion.hidden = !gestion;
    await Promise.all([this.chargerCategories(), this.chargerPlanning(), gestion ? this.chargerGestion() : null]);
    clearInterval(this.suivi);
    if (gestion) this.suivi = setInterval(() => this.ouvert && this.chargerActives(), SUIVI_MS);
  }

  fermer() {
    clearInterval(this.suivi);
    clearTimeout(this.apresArret);
    this.informer("");
  }

  informer(cle, type = "info") {
    const m = this.el.message;
    m.dataset.type = type;
    m.textContent = cle ? this.t(cle) : "";
    m.hidden = !cle;
  }

  async commande(type, membres, options) {
    try {
      return await this.api.commande(type, membres, options);
    } catch (e) {
      return null;
    }
  }

  // ---- categories and videos ----------------------------------------------------------------

  montrerCategories() {
    this.categorie = null;
    this.el.titre.textContent = this.t("videosCategories");
    this.el.categories.hidden = false;
    this.el.videos.hidden = true;
    vider(this.el.videos);
    this.el.retour.textContent = this.t("retour");
  }

  async chargerCategories() {
    const r = await this.commande(COMMANDES.CATEGORIES);
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    vider(this.el.categories).append(...r.categories.map((c) => this.tuile(c)));
  }

  tuile(c) {
    const verrouillee = !c.autorise;
    return h(
      "button",
      {
        type: "button",
        classe: "tuile",
        role: "listitem",
        "data-id": String(c.id),
        "data-verrouillee": verrouillee ? "true" : null,
        surClick: () => (verrouillee ? this.refuserCategorie() : this.ouvrirCategorie(c)),
      },
      c.photo ? h("img", { src: this.url(c.photo), alt: "" }) : null,
      h("span", { classe: "libelle", texte: c.libelle }),
      verrouillee ? h("span", { classe: "verrou" }, cadenas(), h("span", { texte: this.t("reserveAbonnes") })) : null,
    );
  }

  refuserCategorie() {
    this.informer(this.membre() ? "categorieNonComprise" : "categorieConnexion", "erreur");
  }

  async ouvrirCategorie(c) {
    this.informer("");
    const r = await this.commande(COMMANDES.VIDEOS, { id: c.id });
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    this.categorie = c;
    this.el.titre.textContent = c.libelle;
    this.el.retour.textContent = this.t("toutesCategories");
    this.el.categories.hidden = true;
    this.el.videos.hidden = false;
    vider(this.el.videos).append(...(r.videos.length ? r.videos.map((v) => this.carte(v)) : [h("p", { classe: "vide", texte: this.t("aucuneVideo") })]));
  }

  carte(v) {
    const details = [dureeLisible(v.duree), v.intervenant, v.level ? `${this.t("niveau")} ${v.level}` : null].filter(Boolean);
    return h(
      "article",
      { classe: "carte-video", role: "listitem", "data-id": String(v.id) },
      v.photo ? h("img", { classe: "vignette", src: this.url(v.photo), alt: "" }) : h("div", { classe: "vignette sans-image" }, lecture()),
      h("div", { classe: "corps" },
        h("h4", { texte: v.libelle }),
        h("p", { classe: "details" }, details.map((d) => h("span", { texte: d }))),
        v.description ? h("p", { classe: "description", texte: v.description }) : null,
        h("button", { type: "button", classe: "grand lancer", texte: this.t("lancerSurEcran"), surClick: (e) => this.lancer(v, e.currentTarget) }),
      ),
    );
  }

  // ---- the start ------------------------------------------------------------------------------

  async lancer(video, bouton) {
    if (this.lancement) return;
    this.lancement = true;
    const boutons = [...this.el.videos.querySelectorAll("button.lancer")];
    for (const b of boutons) b.disabled = true;
    bouton.setAttribute("aria-busy", "true");
    bouton.textContent = this.t("lancementEnCours");
    this.informer("lancementPatience", "attente");
    const r = await this.commande(COMMANDES.LANCER, { id: video.id }, { delaiMs: LANCEMENT_MAX_MS });
    this.lancement = false;
    bouton.removeAttribute("aria-busy");
    bouton.textContent = this.t("lancerSurEcran");
    for (const b of boutons) b.disabled = false;
    if (!this.ouvert) return;
    const [cle, type] = this.sensLancement(r);
    this.informer(cle, type);
    if (this.equipe()) this.chargerActives();
  }

  sensLancement(r) {
    if (!r) return ["erreurServeur", "erreur"];
    if (r.idErreur === NON_AUTORISE) return ["videoReservee", "erreur"];
    if (r.status === undefined) return ["erreurServeur", "erreur"];
    if (r.status === 0) return ["videoLancee", "succes"];
    return [STATUTS[r.status] || "videoEchec", "erreur"];
  }

  // ---- today's planning -----------------------------------------------------------------------

  async chargerPlanning() {
    const r = await this.commande(COMMANDES.PLANNING);
    const planning = r && r.idErreur === OK ? r.planning : [];
    vider(this.el.listePlanning).append(
      ...planning.map((p) => h("li", {}, h("span", { classe: "heure", texte: heureCourte(p.heure) }), " ", h("span", { texte: p.libelle }))),
    );
    this.el.planning.hidden = planning.length === 0;
  }

  // ---- the staff's controls -------------------------------------------------------------------

  async chargerGestion() {
    await Promise.all([this.chargerActives(), this.lireVolume()]);
  }

  async chargerActives() {
    const r = await this.commande(COMMANDES.ACTIVES);
    const videos = r && r.idErreur === OK ? r.videos : [];
    const zone = vider(this.el.active);
    if (!videos.length) {
      zone.append(h("p", { classe: "aucune", texte: this.t("aucuneVideoEnCours") }));
      return;
    }
    for (const v of videos) {
      zone.append(h("div", { classe: "en-cours", "data-id": String(v.idActive) },
        h("div", {},
          h("p", { classe: "libelle", texte: v.libelle }),
          h("p", { classe: "details", texte: this.t("videoEnCoursDetails", { debut: heureCourte(v.debut), fin: heureCourte(v.fin), qui: v.utilisateur }) }),
        ),
        h("button", { type: "button", classe: "grand arreter", texte: this.t("arreter"), surClick: (e) => this.arreter(v, e.currentTarget) }),
      ));
    }
  }

  async arreter(v, bouton) {
    bouton.disabled = true;
    const r = await this.commande(COMMANDES.ARRETER, { id: v.idActive });
    if (!r || r.idErreur !== OK) {
      bouton.disabled = false;
      this.informer("erreurServeur", "erreur");
      return;
    }
    clearTimeout(this.apresArret);
    this.apresArret = setTimeout(() => this.ouvert && this.chargerActives(), APRES_ARRET_MS);
  }

  async lireVolume() {
    const r = await this.commande(COMMANDES.LIRE_VOLUME);
    this.afficherVolume(r && r.idErreur === OK ? Number(r.volume) : null);
  }

  afficherVolume(volume) {
    this.volume = volume;
    this.el.volume.textContent = volume === null ? "–" : `${volume} %`;
    this.el.moins.disabled = volume === null || volume <= 0;
    this.el.plus.disabled = volume === null || volume >= 100;
  }

  async changerVolume(pas) {
    if (this.volume === null) return;
    const volume = Math.min(100, Math.max(0, Math.round((this.volume + pas) / PAS_VOLUME) * PAS_VOLUME));
    if (volume === this.volume) return;
    const r = await this.commande(COMMANDES.VOLUME, { volume });
    if (r && r.idErreur === OK) this.afficherVolume(volume);
    else this.informer("erreurServeur", "erreur");
  }
}
