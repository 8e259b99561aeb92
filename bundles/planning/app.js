// The planning TV: a television in the club, without keyboard or mouse. It asks the server for
// this screen's configuration, turns through its panels of classes (each panel's classes are
// asked again when it comes up, and shown in pages when they do not fit at once), and shows the
// reservations made or cancelled a moment ago as they are pushed, with the classes' places kept
// current.

import config from "./config.js";
import { ClientApi, adresseServeur } from "./common/api.js";
import { afficherEtatServeur, demarrerHorloge } from "./common/page.js";
import { CanalPoussee, adresseCanaux, portApresReconfiguration } from "./common/websocket.js";
import { CHANGEMENT, FilDirect } from "./fil.js";
import { decouperPages } from "./pages.js";
import { dessinerPanneau, remplirPlaces } from "./panneau.js";
import { appliquerTheme } from "./theme.js";

const COMMANDES = Object.freeze({ CONFIG: 60000, PLANNING: 60001, ACTIVITY_LIST: 60002, ROOM_LIST: 60003 });
const OK = 0;
const PAGE_DEFAUT_S = 20;
const PAGE_MINIMUM_S = 5;
const NOUVEL_ESSAI_MS = 5000;
const NON_CONFIGURE_MS = 30000;
// The club may change the screen's settings during the day: they are read again now and then,
// between two panels.
const RELIRE_CONFIGURATION_MS = 15 * 60 * 1000;
// After a pushed change the panel's places are asked again, so that waiting lists and several
// changes at once end up exactly as the server counts them.
const RECALCUL_MS = 1500;
const NOM_FICHIER = /^\/?[A-Za-z0-9_.-]+$/;

const $ = (id) => document.getElementById(id);
const adresse = adresseServeur(config);
const api = new ClientApi({ adresse, chemin: "/application/planning" });
const fil = new FilDirect({ conteneur: $("fil"), liste: $("fil-liste"), vide: $("fil-vide"), adresse });

const etat = {
  configuration: null,
  configurationLue: 0,
  activites: new Map(),
  salles: new Map(),
  indice: -1,
  panneau: null,
  donnees: [],
  // The panel's pages, as sets of class identifiers, and the one on screen.
  pages: [],
  page: 0,
  minuterie: null,
  recalcul: null,
  canal: null,
};

const attendre = (ms) => new Promise((ok) => setTimeout(ok, ms));

function attente(titre, texte = "") {
  document.body.dataset.etat = "attente";
  $("attente-titre").textContent = titre;
  $("attente-texte").textContent = texte;
  $("ecran-attente").hidden = false;
  $("panneau").hidden = true;
}

// ---- configuration --------------------------------------------------------------------------

function configure(r) {
  return r && r.idErreur === OK && Array.isArray(r.panels);
}

function appliquerConfiguration(c) {
  etat.configuration = c;
  etat.configurationLue = Date.now();
  appliquerTheme(c.theme, c.safeMargins);
  const url = typeof c.logo === "string" && NOM_FICHIER.test(c.logo) ? `${adresse}${c.logo.startsWith("/") ? "" : "/"}${c.logo}` : "";
  const logo = $("logo");
  if (url) {
    if (logo.getAttribute("src") !== url) logo.src = url;
    $("logo-cadre").hidden = false;
  } else {
    $("logo-cadre").hidden = true;
    logo.removeAttribute("src");
  }
  fil.configurer(c.socialFeed && c.socialFeed.liveReservations);
}

// Reads the configuration until this screen has one.
async function configurer() {
  for (;;) {
    let r = null;
    try {
      r = await api.commande(COMMANDES.CONFIG);
    } catch (e) {
      attente("Serveur injoignable", "Nouvel essai dans un instant…");
      await attendre(NOUVEL_ESSAI_MS);
      continue;
    }
    if (configure(r)) {
      appliquerConfiguration(r);
      return r;
    }
    if (r.idErreur === OK) {
      attente("Écran non configuré", "Cet écran attend ses réglages dans le logiciel du club.");
      await attendre(NON_CONFIGURE_MS);
    } else {
      attente("Planning momentanément indisponible", "Nouvel essai dans un instant…");
      await attendre(NOUVEL_ESSAI_MS);
    }
  }
}

async function chargerListes() {
  try {
    const r = await api.commande(COMMANDES.ACTIVITY_LIST);
    if (r.idErreur === OK && Array.isArray(r.activities)) {
      etat.activites = new Map(r.activities.map((a) => [String(a.id), a]));
    }
    const s = await api.commande(COMMANDES.ROOM_LIST);
    if (s.idErreur === OK && Array.isArray(s.rooms)) {
      etat.salles = new Map(s.rooms.map((l) => [String(l.id), l.name]));
    }
  } catch (e) {
    // Kept from the last reading; the next turn of the panels asks again.
  }
}

// ---- panels ---------------------------------------------------------------------------------

// "pageTime" is how long one screenful stays: a panel cut into two pages stays twice as long,
// rather than halving the time a member across the room has to find a class.
function dureePage() {
  const s = Number(etat.configuration && etat.configuration.pageTime);
  return Math.max(PAGE_MINIMUM_S, Number.isFinite(s) && s > 0 ? s : PAGE_DEFAUT_S) * 1000;
}

function pagination(indice, nombre) {
  $("pagination").textContent = nombre > 1 ? `${"○".repeat(indice)}●${"○".repeat(nombre - indice - 1)}` : "";
}

function completerSalles(donnees) {
  for (const cours of donnees) {
    if (!cours.roomName && etat.salles.has(String(cours.roomId))) cours.roomName = etat.salles.get(String(cours.roomId));
  }
  return donnees;
}

async function lirePanneau(panneau) {
  const r = await api.commande(COMMANDES.PLANNING, { idPanel: panneau.id });
  if (r.idErreur !== OK || !Array.isArray(r.data)) return null;
  return completerSalles(r.data);
}

function dessinerPage() {
  const ids = etat.pages[etat.page] || new Set();
  const page = etat.donnees.filter((c) => ids.has(String(c.id)));
  dessinerPanneau($("panneau"), etat.panneau, etat.donnees, etat.activites, page);
  const marque = $("page-panneau");
  marque.textContent = `${etat.page + 1}/${etat.pages.length}`;
  marque.hidden = etat.pages.length < 2;
}

// Lays the panel's classes out again from the start: the pages are measured on the screen itself.
function dessiner() {
  const conteneur = $("panneau");
  $("titre-panneau").textContent = etat.panneau.title || "Planning des cours";
  $("ecran-attente").hidden = true;
  conteneur.hidden = false;
  document.body.dataset.etat = "planning";
  etat.pages = decouperPages(conteneur, etat.donnees, (page) => dessinerPanneau(conteneur, etat.panneau, etat.donnees, etat.activites, page));
  etat.page = Math.min(etat.page, etat.pages.length - 1);
  dessinerPage();
}

function pageSuivante() {
  if (etat.page + 1 >= etat.pages.length) {
    panneauSuivant();
    return;
  }
  etat.page += 1;
  dessinerPage();
  etat.minuterie = setTimeout(pageSuivante, dureePage());
}

async function panneauSuivant() {
  clearTimeout(etat.minuterie);
  let panneaux = etat.configuration.panels;
  const finDeTour = etat.indice + 1 >= panneaux.length;
  if (finDeTour && Date.now() - etat.configurationLue > RELIRE_CONFIGURATION_MS) {
    await configurer();
    await chargerListes();
    panneaux = etat.configuration.panels;
  }
  if (panneaux.length === 0) {
    attente("Aucun panneau à afficher", "Les panneaux de cet écran se choisissent dans le logiciel du club.");
    etat.indice = -1;
    etat.minuterie = setTimeout(async () => {
      await configurer();
      panneauSuivant();
    }, NON_CONFIGURE_MS);
    return;
  }
  etat.indice = finDeTour ? 0 : etat.indice + 1;
  const panneau = panneaux[etat.indice];
  try {
    const donnees = await lirePanneau(panneau);
    if (donnees) {
      etat.panneau = panneau;
      etat.donnees = donnees;
      etat.page = 0;
      pagination(etat.indice, panneaux.length);
      dessiner();
    }
  } catch (e) {
    // The server does not answer: the screen keeps what it shows and tries the next panel.
  }
  etat.minuterie = setTimeout(pageSuivante, dureePage());
}

// ---- live changes ---------------------------------------------------------------------------

function changerPlaces(message) {
  const cours = etat.donnees.find((c) => String(c.id) === String(message.idPlanning));
  if (!cours) return;
  const nombre = Math.max(1, Number.parseInt(message.places, 10) || 1);
  const total = Number.parseInt(cours.totalPlaces, 10) || 0;
  let pris = (Number.parseInt(cours.taken, 10) || 0) + (Number(message.type) === CHANGEMENT.AJOUTE ? nombre : -nombre);
  // A full class sends newcomers to its waiting list, which the places do not count.
  if (total > 0) pris = Math.min(pris, total);
  cours.taken = String(Math.max(0, pris));
  afficherPlaces(cours);
}

function afficherPlaces(cours) {
  const el = document.querySelector(`#panneau .cours[data-id="${CSS.escape(String(cours.id))}"] .cours-places`);
  if (el) remplirPlaces(el, cours.taken, cours.totalPlaces);
}

function recalculer() {
  clearTimeout(etat.recalcul);
  etat.recalcul = setTimeout(async () => {
    const panneau = etat.panneau;
    if (!panneau) return;
    try {
      const donnees = await lirePanneau(panneau);
      if (donnees && etat.panneau === panneau) {
        const memes = donnees.length === etat.donnees.length && donnees.every((c, i) => String(c.id) === String(etat.donnees[i].id));
        etat.donnees = donnees;
        // Only the places move, in place: a television should not flicker at every booking.
        if (memes) for (const cours of donnees) afficherPlaces(cours);
        else dessiner();
      }
    } catch (e) {
      // The next turn of the panels reads it again.
    }
  }, RECALCUL_MS);
}

// The server writes "type" twice in its change messages; parsed, the change kind is left.
// A reload concerns the whole screen, not one class: it may come without "idPlanning".
function surMessage(message) {
  if (!message) return;
  const genre = Number(message.type);
  if (genre === CHANGEMENT.RECHARGER) {
    location.reload();
    return;
  }
  if (message.idPlanning === undefined) return;
  if (genre !== CHANGEMENT.AJOUTE && genre !== CHANGEMENT.ANNULE) return;
  fil.ajouter(message);
  changerPlaces(message);
  recalculer();
}

function surEtatCanal(etatCanal) {
  const indicateur = $("etat-canal");
  const ouvert = etatCanal === "ouvert";
  indicateur.dataset.etat = ouvert ? "ok" : "erreur";
  indicateur.textContent = ouvert ? "Direct : connecté" : "Direct : connexion perdue, nouvel essai…";
}

function ouvrirCanal() {
  etat.canal = new CanalPoussee(
    adresseCanaux(config),
    portApresReconfiguration(etat.configuration.socketPort, async () => {
      const r = await api.commande(COMMANDES.CONFIG);
      if (!configure(r)) return 0;
      appliquerConfiguration(r);
      return r.socketPort;
    }),
    { surMessage, surEtat: surEtatCanal, delaiMax: 10000 },
  ).ouvrir();
}

async function demarrer() {
  attente("Chargement du planning…");
  await configurer();
  await chargerListes();
  ouvrirCanal();
  panneauSuivant();
}

demarrerHorloge($("heure"), $("date"));
afficherEtatServeur(config, $("etat-serveur"));
demarrer();
