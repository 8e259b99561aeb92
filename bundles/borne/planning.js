// The club's classes at the kiosk: the coming days with their number of classes, a filter by
// activity, a suggested class, the day's classes with their places and waiting list, and the
// booking of one (how many places, or the waiting list of a full class). "Mes réservations"
// lists the member's bookings by day and cancels one once the member has confirmed it.

import { h, vider } from "./common/dom.js";
import { dureeLisible } from "./videos.js";

const COMMANDES = Object.freeze({
  JOURS: 30040,
  ACTIVITES: 30041,
  CRENEAUX: 30042,
  RESERVATIONS: 30043,
  ANNULER: 30044,
  RESERVER: 30045,
});
const OK = 0;
// Why a booking was refused, as the member reads it; any other code reads as a failure.
const REFUS = Object.freeze({
  101: "refusConnexion",
  501: "refusCoursIntrouvable",
  502: "refusChevauchement",
  503: "refusActivite",
  504: "refusGroupe",
  505: "refusPeriode",
  506: "refusAbonnementInactif",
  507: "refusAccesParticulier",
  508: "refusComplet",
  509: "refusPlaces",
});
// More places than this at once is a group: the desk books those.
const PLACES_MAX = 6;

// The confirmation step shared by the booking and the cancellation: what is about to happen, an
// optional part of the member's choosing, and the two buttons. `confirmer()` resolves with the
// member's choice (true to go ahead).
class Etape {
  constructor() {
    const $ = (id) => document.getElementById(id);
    this.el = {
      voile: $("etape"),
      titre: $("etape-titre"),
      details: $("etape-details"),
      choix: $("etape-choix"),
      oui: $("etape-oui"),
      non: $("etape-non"),
    };
    this.resoudre = null;
    this.el.oui.addEventListener("click", () => this.finir(true));
    this.el.non.addEventListener("click", () => this.finir(false));
  }

  confirmer({ titre, details, choix = null, oui, non, danger = false }) {
    this.finir(false);
    this.el.titre.textContent = titre;
    vider(this.el.details).append(...details);
    vider(this.el.choix);
    if (choix) this.el.choix.append(choix);
    this.el.choix.hidden = !choix;
    this.el.oui.textContent = oui;
    this.el.non.textContent = non;
    this.el.oui.classList.toggle("danger", danger);
    this.el.voile.hidden = false;
    this.el.oui.focus({ preventScroll: true });
    return new Promise((ok) => (this.resoudre = ok));
  }

  // Leaving the screen (or the idle return) answers "no".
  finir(choix) {
    this.el.voile.hidden = true;
    const resoudre = this.resoudre;
    this.resoudre = null;
    if (resoudre) resoudre(choix);
  }
}

const etape = new Etape();

async function commande(api, type, membres) {
  try {
    return await api.commande(type, membres);
  } catch (e) {
    return null;
  }
}

function informer(el, t, cle, type = "info", valeurs) {
  el.dataset.type = type;
  el.textContent = cle ? t(cle, valeurs) : "";
  el.hidden = !cle;
  if (cle && el.isConnected) el.scrollIntoView({ block: "nearest" });
}

// "3 places libres", "Complet", and the waiting list beside it.
function places(t, c) {
  const libres = Math.max(0, Number(c.total) - Number(c.occupee));
  const texte = libres === 0 ? t("complet") : t(libres === 1 ? "placeLibre" : "placesLibres", { n: libres });
  return { libres, texte };
}

// A day's label on two lines when it has a date ("Mercredi" above "16 décembre"): the long
// month names then fit a day's button.
function etiquetteJour(libelle) {
  const m = String(libelle).match(/^(\S+) (.+)$/);
  return m
    ? h("span", { classe: "libelle" }, h("span", { texte: m[1] }), " ", h("span", { texte: m[2] }))
    : h("span", { classe: "libelle", texte: libelle });
}

function attente(t, n) {
  return Number(n) > 0 ? t("enAttente", { n }) : null;
}

export class PanneauPlanning {
  // `api`: the kiosk's client; `t(cle, valeurs)`: its texts; `membre()`: the member signed in,
  // or null; `surRetour()`: leaves the panel.
  constructor({ api, t, membre, surRetour }) {
    this.api = api;
    this.t = t;
    this.membre = membre;
    const $ = (id) => document.getElementById(id);
    this.el = {
      ecran: $("ecran-planning"),
      jours: $("jours-planning"),
      activites: $("activites-planning"),
      suggestion: $("suggestion-planning"),
      creneaux: $("creneaux-planning"),
      message: $("message-planning"),
    };
    this.jour = null;
    this.activite = 0;
    this.reserves = new Set();
    $("bouton-retour-planning").addEventListener("click", () => surRetour());
  }

  get ouvert() {
    return !this.el.ecran.hidden;
  }

  informer(cle, type, valeurs) {
    informer(this.el.message, this.t, cle, type, valeurs);
  }

  // Called once the panel's screen shows: the first day with classes, all activities.
  async ouvrir() {
    this.fermer();
    const r = await commande(this.api, COMMANDES.JOURS);
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    const jours = r.jours || [];
    vider(this.el.jours).append(...jours.map((j) => h(
      "button",
      { type: "button", classe: "jour", "data-date": j.date, "aria-pressed": "false", surClick: () => this.choisirJour(j.date) },
      etiquetteJour(j.libelle),
      h("span", { classe: "nombre", texte: this.t(Number(j.nombre) === 1 ? "unCours" : "nCours", { n: j.nombre }) }),
    )));
    if (!jours.length) {
      this.el.creneaux.append(h("p", { classe: "vide", texte: this.t("aucunCours") }));
      return;
    }
    await this.choisirJour(jours[0].date);
  }

  // Nothing of a member's view stays for the next visitor.
  fermer() {
    etape.finir(false);
    this.jour = null;
    this.activite = 0;
    this.reserves = new Set();
    for (const el of [this.el.jours, this.el.activites, this.el.creneaux]) vider(el);
    delete this.el.creneaux.dataset.date;
    this.el.suggestion.hidden = true;
    vider(this.el.suggestion);
    this.informer("");
  }

  async choisirJour(date) {
    this.jour = date;
    this.activite = 0;
    for (const b of this.el.jours.querySelectorAll("button")) b.setAttribute("aria-pressed", String(b.dataset.date === date));
    const r = await commande(this.api, COMMANDES.ACTIVITES, { date });
    if (!this.ouvert || this.jour !== date) return;
    const activites = r && r.idErreur === OK ? r.activites || [] : [];
    vider(this.el.activites).append(...activites.map((a) => h(
      "button",
      { type: "button", classe: "activite", "data-id": String(a.id), "aria-pressed": String(Number(a.id) === 0), surClick: () => this.choisirActivite(Number(a.id)) },
      h("span", { texte: a.libelle }),
      h("span", { classe: "nombre", texte: String(a.nombre) }),
    )));
    await this.chargerCreneaux();
  }

  async choisirActivite(id) {
    this.activite = id;
    for (const b of this.el.activites.querySelectorAll("button")) b.setAttribute("aria-pressed", String(Number(b.dataset.id) === id));
    await this.chargerCreneaux();
  }

  // The day's classes, and which of them the member already booked (their book button gives
  // way to a mark: booking again could only be refused).
  async chargerCreneaux() {
    const jour = this.jour;
    const activite = this.activite;
    const [r, reservations] = await Promise.all([
      commande(this.api, COMMANDES.CRENEAUX, { id: activite, date: jour }),
      this.membre() ? commande(this.api, COMMANDES.RESERVATIONS) : null,
    ]);
    if (!this.ouvert || this.jour !== jour || this.activite !== activite) return;
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    this.reserves = new Set();
    if (reservations && reservations.idErreur === OK) {
      for (const jourReserve of reservations.reservations || []) {
        for (const d of jourReserve.detail || []) this.reserves.add(String(d.idReservation));
      }
    }
    this.afficherSuggestion(r.prochaine);
    const creneaux = r.reservations || [];
    // Which day and activity the list shows, for whoever waits for it.
    this.el.creneaux.dataset.date = jour;
    this.el.creneaux.dataset.activite = String(activite);
    vider(this.el.creneaux).append(...(creneaux.length ? creneaux.map((c) => this.creneau(c)) : [h("p", { classe: "vide", texte: this.t("aucunCoursJour") })]));
  }

  afficherSuggestion(p) {
    const zone = vider(this.el.suggestion);
    zone.hidden = !p || p.id === null || p.id === undefined;
    if (zone.hidden) return;
    const { texte } = places(this.t, p);
    zone.dataset.id = String(p.id);
    zone.append(
      h("p", { classe: "etiquette", texte: this.t(this.membre() ? "suggestionMembre" : "suggestionProchain") }),
      h("div", { classe: "corps" },
        h("div", {},
          h("h3", { texte: p.libelle }),
          h("p", { classe: "details" }, [p.date, p.heure, dureeLisible(p.duree), p.lieu].filter(Boolean).map((d) => h("span", { texte: d }))),
          h("p", { classe: "places", texte }),
        ),
        this.boutonReserver({ ...p, jour: p.date }),
      ),
    );
  }

  creneau(c) {
    const { libres, texte } = places(this.t, c);
    const liste = attente(this.t, c.attente);
    return h(
      "article",
      { classe: "creneau", role: "listitem", "data-id": String(c.id), "data-complet": libres === 0 ? "true" : null },
      h("div", { classe: "horaire" },
        h("span", { classe: "heure", texte: c.heure }),
        h("span", { classe: "duree", texte: dureeLisible(c.duree) }),
      ),
      h("div", { classe: "cours" },
        h("h3", { texte: c.libelle }),
        c.lieu ? h("p", { classe: "lieu", texte: c.lieu }) : null,
      ),
      h("div", { classe: "disponibilite" },
        h("p", { classe: "places", texte }),
        liste ? h("p", { classe: "attente", texte: liste }) : null,
      ),
      this.boutonReserver({ ...c, jour: this.libelleJour() }),
    );
  }

  libelleJour() {
    const b = [...this.el.jours.querySelectorAll("button")].find((x) => x.dataset.date === this.jour);
    return b ? b.querySelector(".libelle").textContent : "";
  }

  boutonReserver(c) {
    if (this.reserves.has(String(c.id))) return h("p", { classe: "reserve", texte: this.t("dejaReserve") });
    // A full class takes no booking here, not even on its waiting list: the desk keeps that list.
    if (places(this.t, c).libres === 0) return h("p", { classe: "reserve", texte: this.t("complet") });
    return h("button", { type: "button", classe: "grand reserver", texte: this.t("reserver"), surClick: () => this.reserver(c) });
  }

  // ---- the booking ----------------------------------------------------------------------------

  async reserver(c) {
    if (!this.membre()) {
      this.informer("refusConnexion", "erreur");
      return;
    }
    this.informer("");
    const { libres, texte } = places(this.t, c);
    const choix = { nombre: 1 };
    const details = [
      h("p", { classe: "cours-etape", texte: c.libelle }),
      h("p", { classe: "details" }, [c.jour, c.heure, dureeLisible(c.duree), c.lieu].filter(Boolean).map((d) => h("span", { texte: d }))),
      h("p", { classe: "places", texte: [texte, attente(this.t, c.attente)].filter(Boolean).join(" · ") }),
    ];
    const zoneChoix = this.choixPlaces(choix, Math.min(libres, PLACES_MAX));
    const accepte = await etape.confirmer({
      titre: this.t("titreReservation"), details, choix: zoneChoix, oui: this.t("confirmerReservation"), non: this.t("annuler"),
    });
    if (!accepte || !this.ouvert) return;
    const r = await commande(this.api, COMMANDES.RESERVER, { id: c.id, nombre: choix.nombre, attente: false });
    if (!this.ouvert) return;
    if (r && r.idErreur === OK) {
      this.informer("reservationEnregistree", "succes", { cours: c.libelle, jour: c.jour, heure: c.heure });
      await this.chargerCreneaux();
      return;
    }
    this.informer(r ? REFUS[r.idErreur] || "reservationEchec" : "erreurServeur", "erreur");
  }

  // How many places: one by default, up to what is left.
  choixPlaces(choix, max) {
    const valeur = h("output", { classe: "valeur", "aria-live": "polite", texte: "1" });
    const moins = h("button", { type: "button", classe: "grand", "aria-label": this.t("moinsPlaces"), texte: "−" });
    const plus = h("button", { type: "button", classe: "grand", "aria-label": this.t("plusPlaces"), texte: "+" });
    const afficher = () => {
      valeur.textContent = String(choix.nombre);
      moins.disabled = choix.nombre <= 1;
      plus.disabled = choix.nombre >= max;
    };
    moins.addEventListener("click", () => { choix.nombre = Math.max(1, choix.nombre - 1); afficher(); });
    plus.addEventListener("click", () => { choix.nombre = Math.min(max, choix.nombre + 1); afficher(); });
    afficher();
    return h("div", { classe: "nombre-places", role: "group", "aria-label": this.t("nombrePlaces") },
      h("span", { texte: this.t("nombrePlaces") }), moins, valeur, plus);
  }
}

export class PanneauReservations {
  // As the planning's.
  constructor({ api, t, surRetour }) {
    this.api = api;
    this.t = t;
    const $ = (id) => document.getElementById(id);
    this.el = {
      ecran: $("ecran-reservations"),
      liste: $("liste-reservations"),
      message: $("message-reservations"),
    };
    $("bouton-retour-reservations").addEventListener("click", () => surRetour());
  }

  get ouvert() {
    return !this.el.ecran.hidden;
  }

  informer(cle, type, valeurs) {
    informer(this.el.message, this.t, cle, type, valeurs);
  }

  async ouvrir() {
    this.fermer();
    await this.charger();
  }

  fermer() {
    etape.finir(false);
    vider(this.el.liste);
    this.informer("");
  }

  async charger() {
    const r = await commande(this.api, COMMANDES.RESERVATIONS);
    if (!this.ouvert) return;
    if (!r || r.idErreur !== OK) {
      this.informer("erreurServeur", "erreur");
      return;
    }
    const jours = r.reservations || [];
    vider(this.el.liste).append(...(jours.length
      ? jours.map((j) => h("section", { classe: "jour-reservations" },
        h("h3", { texte: j.libelle }),
        h("div", { role: "list" }, (j.detail || []).map((d) => this.reservation(d, j.libelle)))))
      : [h("p", { classe: "vide", texte: this.t("aucuneReservation") })]));
  }

  reservation(d, jour) {
    const nombre = this.t(Number(d.nombre) === 1 ? "unePlace" : "nPlaces", { n: d.nombre });
    // A waiting-list entry may always be withdrawn; a booking only until the club's limit.
    const annulable = d.listeAttente || d.annulation;
    return h(
      "article",
      { classe: "reservation", role: "listitem", "data-id": String(d.id), "data-attente": d.listeAttente ? "true" : null },
      h("div", { classe: "horaire" },
        h("span", { classe: "heure", texte: d.heure }),
        h("span", { classe: "duree", texte: dureeLisible(d.duree) }),
      ),
      h("div", { classe: "cours" },
        h("h3", { texte: d.libelle }),
        h("p", { classe: "details" }, [d.lieu, nombre].filter(Boolean).map((x) => h("span", { texte: x }))),
        d.listeAttente ? h("p", { classe: "marque-attente", texte: this.t(d.disponible ? "attentePlaceLibre" : "surListeAttente") }) : null,
      ),
      annulable
        ? h("button", { type: "button", classe: "grand annuler-reservation", texte: this.t("annulerReservation"), surClick: () => this.annuler(d, jour) })
        : h("p", { classe: "non-annulable", texte: this.t("annulationAccueil") }),
    );
  }

  async annuler(d, jour) {
    this.informer("");
    const accepte = await etape.confirmer({
      titre: this.t(d.listeAttente ? "titreRetraitAttente" : "titreAnnulation"),
      details: [
        h("p", { classe: "cours-etape", texte: d.libelle }),
        h("p", { classe: "details" }, [jour, d.heure, d.lieu].filter(Boolean).map((x) => h("span", { texte: x }))),
      ],
      oui: this.t("ouiAnnuler"),
      non: this.t("nonGarder"),
      danger: true,
    });
    if (!accepte || !this.ouvert) return;
    const r = await commande(this.api, COMMANDES.ANNULER, { id: d.id });
    if (!this.ouvert) return;
    if (r && r.idErreur === OK) {
      this.informer("reservationAnnulee", "succes", { cours: d.libelle, jour, heure: d.heure });
      await this.charger();
      return;
    }
    this.informer(r && r.idErreur === 101 ? "refusConnexion" : r ? "annulationEchec" : "erreurServeur", "erreur");
  }
}
