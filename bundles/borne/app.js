// The interactive kiosk: a touch screen in the club. It asks the server for its configuration,
// listens on its push channel for cards presented at the reader beside it, lets a member sign
// in with e-mail and code on the on-screen keyboard, welcomes the member, and goes back home
// when nobody touches it for the configured delay.

import config from "./config.js";
import { ClientApi, adresseServeur } from "./common/api.js";
import { afficherEtatServeur, demarrerHorloge } from "./common/page.js";
import { CanalPoussee, adresseCanaux, portApresReconfiguration } from "./common/websocket.js";
import { Clavier } from "./clavier.js";
import { PanneauCoachs, messagesNonLus } from "./coachs.js";
import { Inactivite } from "./inactivite.js";
import { PanneauPlanning, PanneauReservations } from "./planning.js";
import { LANGUES, baliseLangue, dispositionClavier, langueConnue, texte } from "./textes.js";
import { PanneauVideos } from "./videos.js";

const COMMANDES = Object.freeze({
  CONFIG: 30000,
  LOGIN: 30001,
  LOGOUT: 30002,
  CHANGE_LANG: 30003,
  CARTE: 30070, // pushed by the server when a card is presented
  INBODY: 30080,
  FIN_INBODY: 30081, // pushed by the server when the analyser's measurement ends
});
const ERREURS = Object.freeze({
  OK: 0,
  AUCUN_CLIENT: 101,
  SANS_CONFIGURATION: 104,
  PARAMETRE: 107,
  NON_AUTORISE: 122,
  INBODY_INDISPONIBLE: 126,
  INBODY_DONNEES: 127,
});
// How a measurement ended, as the server pushes it, and what the member reads.
const FINS_INBODY = Object.freeze({
  enregistree: "inbodyEnregistree",
  annulee: "inbodyAnnulee",
  delai_depasse: "inbodyAnalyseurMuet",
  erreur_port: "inbodyAnalyseurMuet",
});
const NOUVEL_ESSAI_MS = 3000;
const MESSAGE_MS = 5000;
// Longer than the analyser's own limit (results within five minutes of the request).
const MESURE_MAX_MS = 7 * 60 * 1000;

const $ = (id) => document.getElementById(id);
const adresse = adresseServeur(config);
const api = new ClientApi({ adresse, chemin: "/application/borne" });

const etat = {
  configuration: null,
  langue: "fra",
  membre: null,
  ecran: "accueil",
  canal: null,
  canalOuvert: null,
  mesureEnCours: false,
};

// ---- texts ----------------------------------------------------------------------------------

function t(cle, valeurs) {
  return texte(etat.langue, cle, valeurs);
}

function traduire() {
  document.documentElement.lang = baliseLangue(etat.langue);
  for (const el of document.querySelectorAll("[data-texte]")) el.textContent = t(el.dataset.texte);
  document.title = t("titre");
  for (const b of $("langues").querySelectorAll("button")) {
    b.setAttribute("aria-pressed", String(b.dataset.langue === etat.langue));
  }
  clavier.construire(dispositionClavier(etat.langue), { effacer: t("effacer"), majuscules: t("majuscules") });
  afficherEtatCanal();
  redessinerHorloge();
}

function informer(element, message, duree = 0) {
  element.textContent = message || "";
  element.hidden = !message;
  clearTimeout(element.minuterie);
  if (message && duree) element.minuterie = setTimeout(() => informer(element, ""), duree);
}

// ---- screens --------------------------------------------------------------------------------

// The screens, and the panels among them that close (forgetting what they showed) when left.
const ECRANS = ["accueil", "connexion", "membre", "videos", "planning", "reservations", "coachs"];

function montrer(ecran) {
  if (etat.ecran !== ecran) panneaux[etat.ecran]?.fermer();
  etat.ecran = ecran;
  document.body.dataset.ecran = ecran;
  for (const nom of ECRANS) $(`ecran-${nom}`).hidden = nom !== ecran;
  if (ecran === "accueil") inactivite.arreter();
  else inactivite.demarrer();
}

function allerAccueil() {
  etat.membre = null;
  viderConnexion();
  informer($("message-membre"), "");
  montrer("accueil");
}

function viderConnexion() {
  $("identifiant").value = "";
  $("code").value = "";
  informer($("message-connexion"), "");
}

function ouvrirConnexion() {
  viderConnexion();
  informer($("message-accueil"), "");
  montrer("connexion");
  choisirChamp($("identifiant"));
}

function choisirChamp(champ) {
  clavier.cibler(champ);
  champ.focus({ preventScroll: true });
  for (const c of [$("identifiant"), $("code")]) c.closest(".champ").classList.toggle("actif", c === champ);
}

// ---- the member -----------------------------------------------------------------------------

function urlServeur(chemin) {
  return chemin ? `${adresse}${chemin}` : "";
}

// The photo is shown no larger than the club stored it: a small portrait blown up to the frame's
// size would be a blur at a metre.
function ajusterPhoto(photo) {
  const cote = Math.min(photo.naturalWidth, photo.naturalHeight);
  photo.style.maxWidth = cote ? `${cote}px` : "";
  photo.style.maxHeight = cote ? `${cote}px` : "";
}

function afficherMembre(membre) {
  etat.membre = membre;
  const nom = [membre.prenom, membre.nom].filter(Boolean).join(" ");
  $("membre-nom").textContent = nom;
  const photo = $("membre-photo");
  const initiales = $("membre-initiales");
  if (membre.photo) {
    photo.src = urlServeur(membre.photo);
    photo.alt = nom;
    photo.hidden = false;
    initiales.hidden = true;
  } else {
    photo.hidden = true;
    photo.removeAttribute("src");
    initiales.textContent = [membre.prenom, membre.nom].map((n) => (n || "").trim().charAt(0)).join("").toUpperCase();
    initiales.hidden = false;
  }
  $("membre-equipe").hidden = !membre.admin;
  viderConnexion();
  fermerInBody();
  montrer("membre");
  afficherBoutonsPlanning();
}

// ---- classes and coaches --------------------------------------------------------------------

// The planning may be browsed by anyone; bookings and coaches belong to a member.
function afficherBoutonsPlanning() {
  const planning = Boolean(etat.configuration && etat.configuration.planning);
  const coach = Boolean(etat.configuration && etat.configuration.coach);
  $("bouton-planning-accueil").hidden = !planning;
  $("bouton-planning").hidden = !planning;
  $("bouton-reservations").hidden = !(planning && etat.membre);
  $("bouton-coachs").hidden = !(coach && etat.membre);
  if (coach && etat.membre) afficherNonLus();
  else informer($("pastille-coachs"), "");
}

async function afficherNonLus() {
  const membre = etat.membre;
  const n = await messagesNonLus(api);
  if (etat.membre !== membre || n === null) return;
  const pastille = $("pastille-coachs");
  informer(pastille, n ? String(n) : "");
  pastille.setAttribute("aria-label", n ? t(n === 1 ? "unNonLu" : "nNonLus", { n }) : "");
}

function ouvrirPanneau(ecran) {
  montrer(ecran);
  panneaux[ecran].ouvrir();
}

function quitterPanneau() {
  montrer(etat.membre ? "membre" : "accueil");
  if (etat.membre) afficherBoutonsPlanning();
}

// ---- class videos on the club's screen ------------------------------------------------------

// The club's staff, or every visitor when this kiosk's configuration hands the screen to all.
function gereEcranVideo() {
  return Boolean(etat.membre && etat.membre.admin) || Number(etat.configuration && etat.configuration.gestionVideo) > 1;
}

function afficherBoutonsVideos() {
  const offert = Boolean(etat.configuration && etat.configuration.video);
  for (const b of document.querySelectorAll(".bouton-videos")) b.hidden = !offert;
}

function ouvrirVideos() {
  montrer("videos");
  videos.ouvrir();
}

// ---- the body-composition analyser ----------------------------------------------------------

function messageInBody(cle, type = "info") {
  const message = $("message-inbody");
  message.dataset.type = type;
  informer(message, cle ? t(cle) : "");
}

function fermerInBody() {
  etat.mesureEnCours = false;
  clearTimeout(etat.minuterieMesure);
  $("inbody").hidden = true;
  $("bouton-mesure").hidden = true;
  $("bouton-mesure").disabled = false;
  $("bouton-inbody").hidden = !(etat.configuration && etat.configuration.inbody);
  messageInBody("");
}

function ouvrirInBody() {
  $("inbody").hidden = false;
  $("bouton-inbody").hidden = true;
  $("bouton-mesure").hidden = false;
  messageInBody("");
  $("bouton-mesure").focus({ preventScroll: true });
}

function refusInBody(r) {
  switch (r.idErreur) {
    case ERREURS.AUCUN_CLIENT: return "inbodyNonConnecte";
    case ERREURS.NON_AUTORISE: return "inbodyNonAutorise";
    case ERREURS.INBODY_INDISPONIBLE: return r.ctxCode === "INBODY_BUSY" ? "inbodyOccupe" : "inbodyAbsent";
    case ERREURS.INBODY_DONNEES: return "inbodyDonnees";
    default: return "erreurServeur";
  }
}

async function demarrerMesure() {
  const bouton = $("bouton-mesure");
  bouton.disabled = true;
  try {
    const r = await api.commande(COMMANDES.INBODY);
    if (r.idErreur === ERREURS.OK) {
      // The member stands on the analyser, far from the screen: the kiosk waits for the end.
      etat.mesureEnCours = true;
      inactivite.arreter();
      messageInBody("inbodyEnCours");
      // Should the end never be pushed (channel down), the kiosk does not stay on this member.
      clearTimeout(etat.minuterieMesure);
      etat.minuterieMesure = setTimeout(() => finMesure({}), MESURE_MAX_MS);
      return;
    }
    messageInBody(refusInBody(r), "erreur");
  } catch (e) {
    messageInBody("erreurServeur", "erreur");
  }
  bouton.disabled = false;
}

function finMesure(message) {
  if (!etat.mesureEnCours) return;
  etat.mesureEnCours = false;
  clearTimeout(etat.minuterieMesure);
  const cle = FINS_INBODY[message.resultat] || "inbodyEchec";
  messageInBody(cle, message.resultat === "enregistree" ? "succes" : "erreur");
  $("bouton-mesure").disabled = false;
  if (etat.ecran !== "accueil") inactivite.demarrer();
}

async function connecter(evenement) {
  evenement.preventDefault();
  const email = $("identifiant").value.trim();
  const code = $("code").value.trim();
  const message = $("message-connexion");
  if (!email || !code) {
    informer(message, t("erreurSaisie"));
    choisirChamp(email ? $("code") : $("identifiant"));
    return;
  }
  $("bouton-valider").disabled = true;
  informer(message, "");
  try {
    const r = await api.commande(COMMANDES.LOGIN, { email, code });
    if (r.idErreur === ERREURS.OK) {
      afficherMembre(r);
      return;
    }
    informer(message, t(r.idErreur === ERREURS.AUCUN_CLIENT ? "erreurIdentifiants" : r.idErreur === ERREURS.PARAMETRE ? "erreurSaisie" : "erreurServeur"));
    $("code").value = "";
    choisirChamp($("code"));
  } catch (e) {
    informer(message, t("erreurServeur"));
  } finally {
    $("bouton-valider").disabled = false;
  }
}

async function deconnecter() {
  try {
    await api.commande(COMMANDES.LOGOUT);
  } catch (e) {
    // The server forgets the member anyway when the next one logs in.
  }
  allerAccueil();
}

// A card at the reader: the server found its member (or none) and pushes the result.
function surMessage(message) {
  if (message.type === COMMANDES.FIN_INBODY) {
    finMesure(message);
    return;
  }
  if (message.type !== COMMANDES.CARTE) return;
  // Nobody else signs in while the member measures.
  if (etat.mesureEnCours) return;
  if (!etat.configuration || !etat.configuration.login) return;
  if (message.id === undefined || message.id === null) {
    if (etat.ecran === "accueil") informer($("message-accueil"), t("carteInconnue"), MESSAGE_MS);
    else if (etat.ecran === "membre") informer($("message-membre"), t("carteInconnue"), MESSAGE_MS);
    return;
  }
  afficherMembre(message);
}

// ---- language -------------------------------------------------------------------------------

function construireLangues() {
  const liste = $("langues");
  liste.replaceChildren(
    ...LANGUES.map((l) => {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "langue";
      b.dataset.langue = l.code;
      b.lang = l.balise;
      b.textContent = l.nom;
      b.addEventListener("click", () => changerLangue(l.code));
      return b;
    }),
  );
}

async function changerLangue(code) {
  if (code === etat.langue) return;
  try {
    const r = await api.commande(COMMANDES.CHANGE_LANG, { langue: code });
    if (r.idErreur !== ERREURS.OK) return;
    etat.langue = langueConnue(code);
    traduire();
  } catch (e) {
    informer($("message-accueil"), t("erreurServeur"), MESSAGE_MS);
  }
}

// ---- configuration and push channel ---------------------------------------------------------

// The club's own look for this kiosk, CSS text from its configuration row. It comes last in the
// head so it wins over the bundle's styles; the server hands line breaks over as "<br/>".
function appliquerStyle(css) {
  let feuille = $("style-borne");
  if (!css) {
    feuille?.remove();
    return;
  }
  if (!feuille) {
    feuille = document.createElement("style");
    feuille.id = "style-borne";
  }
  feuille.textContent = css.replace(/<br\s*\/?>/gi, "\n");
  document.head.append(feuille);
}

function appliquerConfiguration(c) {
  etat.configuration = c;
  etat.langue = langueConnue(c.langue);
  appliquerStyle(c.style);
  const logo = $("logo");
  if (c.logo) {
    logo.src = urlServeur(c.logo);
    logo.hidden = false;
  } else {
    logo.hidden = true;
  }
  document.body.style.backgroundImage = c.fond ? `url("${urlServeur(c.fond)}")` : "";
  document.body.classList.toggle("avec-fond", Boolean(c.fond));
  $("bouton-code").hidden = false;
  afficherBoutonsVideos();
  afficherBoutonsPlanning();
  inactivite.definirDelai(c.delaiPublicite);
  traduire();
}

// The configuration, asked until the server answers it. Null when the kiosk has no row.
async function configurer() {
  for (;;) {
    try {
      const r = await api.commande(COMMANDES.CONFIG);
      if (r.idErreur === ERREURS.OK) {
        appliquerConfiguration(r);
        informer($("message-accueil"), "");
        return r;
      }
      if (r.idErreur === ERREURS.SANS_CONFIGURATION) {
        $("bouton-code").hidden = true;
        informer($("message-accueil"), t("nonConfiguree"));
      }
    } catch (e) {
      informer($("message-accueil"), t("connexionPerdue"));
    }
    await new Promise((ok) => setTimeout(ok, NOUVEL_ESSAI_MS));
  }
}

function afficherEtatCanal() {
  const indicateur = $("etat-canal");
  if (etat.canalOuvert === null) return;
  indicateur.dataset.etat = etat.canalOuvert ? "ok" : "erreur";
  indicateur.textContent = t(etat.canalOuvert ? "canalPret" : "connexionPerdue");
  // Cards reach the kiosk only through its channel: while it is down the prompt gives way.
  $("lecteur-indisponible").hidden = etat.canalOuvert;
}

function surEtatCanal(etatCanal) {
  etat.canalOuvert = etatCanal === "ouvert";
  afficherEtatCanal();
  if (etatCanal === "ferme" && etat.ecran !== "accueil") {
    // The server may have restarted: its new session knows no member.
    allerAccueil();
  }
}

async function demarrer() {
  construireLangues();
  traduire();
  const premiere = await configurer();
  // A restarted server opens the kiosk's channel (maybe on another port) only when the kiosk
  // asks its configuration again.
  etat.canal = new CanalPoussee(
    adresseCanaux(config),
    portApresReconfiguration(premiere.portWebSocket, async () => {
      const r = await api.commande(COMMANDES.CONFIG);
      if (r.idErreur !== ERREURS.OK) return 0;
      appliquerConfiguration(r);
      return r.portWebSocket;
    }),
    { surMessage, surEtat: surEtatCanal, delaiMax: 5000 },
  ).ouvrir();
}

// ---- wiring ---------------------------------------------------------------------------------

const redessinerHorloge = demarrerHorloge($("heure"), $("date"), () => baliseLangue(etat.langue));
const clavier = new Clavier($("clavier"), { libelles: { effacer: "Effacer", majuscules: "Majuscules" } });
const inactivite = new Inactivite({
  surDecompte: (secondes) => informer($("decompte"), secondes === null ? "" : t("retourAccueil", { n: secondes })),
  surFin: () => (etat.membre ? deconnecter() : allerAccueil()),
});
const videos = new PanneauVideos({
  api,
  t,
  url: urlServeur,
  membre: () => etat.membre,
  equipe: gereEcranVideo,
  surRetour: () => montrer(etat.membre ? "membre" : "accueil"),
});

const panneaux = {
  videos,
  planning: new PanneauPlanning({ api, t, membre: () => etat.membre, surRetour: quitterPanneau }),
  reservations: new PanneauReservations({ api, t, surRetour: quitterPanneau }),
  coachs: new PanneauCoachs({
    api,
    t,
    url: urlServeur,
    langue: () => ({ balise: baliseLangue(etat.langue), clavier: dispositionClavier(etat.langue) }),
    surRetour: quitterPanneau,
  }),
};

$("bouton-code").addEventListener("click", ouvrirConnexion);
for (const b of [$("bouton-planning-accueil"), $("bouton-planning")]) b.addEventListener("click", () => ouvrirPanneau("planning"));
$("bouton-reservations").addEventListener("click", () => ouvrirPanneau("reservations"));
$("bouton-coachs").addEventListener("click", () => ouvrirPanneau("coachs"));
$("bouton-annuler").addEventListener("click", allerAccueil);
$("bouton-deconnexion").addEventListener("click", deconnecter);
$("bouton-inbody").addEventListener("click", ouvrirInBody);
$("bouton-mesure").addEventListener("click", demarrerMesure);
for (const b of document.querySelectorAll(".bouton-videos")) b.addEventListener("click", ouvrirVideos);
$("formulaire-connexion").addEventListener("submit", connecter);
$("membre-photo").addEventListener("load", (e) => ajusterPhoto(e.target));
for (const champ of [$("identifiant"), $("code")]) {
  champ.addEventListener("focus", () => choisirChamp(champ));
  champ.addEventListener("input", () => informer($("message-connexion"), ""));
}

afficherEtatServeur(config, $("etat-serveur"));
demarrer();
