// The screen beside the turnstile. It asks the server for its options, listens on its push
// channel for the cards presented at the turnstile's reader, shows the member with today's
// reservations and the classes about to start, books and cancels, asks for the turnstile to
// open, and goes back to its welcome after the configured delays.

import config from "./config.js";
import { ClientApi, adresseServeur } from "./common/api.js";
import { afficherEtatServeur, demarrerHorloge } from "./common/page.js";
import { CanalPoussee, adresseCanaux, portApresReconfiguration } from "./common/websocket.js";
import { Delais } from "./delais.js";
import { suivreDefilement } from "./defilement.js";
import { ligneDisponible, ligneReservation, remplir } from "./seances.js";
import { TEXTES } from "./textes.js";

const COMMANDES = Object.freeze({
  CONFIGURATION: 50000,
  LIST_ACTIVITIES: 50001,
  RESERVATION_CREATE: 50002,
  RESERVATION_CANCEL: 50003,
  OPEN_TOURNIQUET: 50004,
  CARTE: 50005, // pushed when a card is presented
  LOGIN_DEMO: 59999, // pushed by the demonstration log-in
});
const ERREURS = Object.freeze({ OK: 0, BASE: 102, PARAMETRE: 107 });
const NOUVEL_ESSAI_MS = 3000;
const MESSAGE_MS = 8000;
// A picture of the working folder, as the server names it: a plain file name.
const NOM_FICHIER = /^\/?[A-Za-z0-9_.-]+$/;

const $ = (id) => document.getElementById(id);
const adresse = adresseServeur(config);
const api = new ClientApi({ adresse, chemin: "/application/acces" });

const etat = {
  options: null,
  ecran: "accueil",
  membre: null,
  occupe: false,
};

// ---- messages and screens -------------------------------------------------------------------

function informer(element, message, { type = "info", duree = 0 } = {}) {
  element.textContent = message || "";
  element.hidden = !message;
  element.dataset.type = type;
  clearTimeout(element.minuterie);
  if (message && duree) element.minuterie = setTimeout(() => informer(element, ""), duree);
}

function montrer(ecran) {
  etat.ecran = ecran;
  document.body.dataset.ecran = ecran;
  for (const nom of ["accueil", "refus", "membre"]) $(`ecran-${nom}`).hidden = nom !== ecran;
  if (ecran === "accueil") delais.arreter();
  else delais.demarrer(ecran === "membre");
}

function allerAccueil() {
  etat.membre = null;
  const dialogue = $("confirmation");
  if (dialogue.open) dialogue.close("non");
  informer($("message-membre"), "");
  $("passage").hidden = true;
  montrer("accueil");
}

function confirmer(question) {
  const dialogue = $("confirmation");
  $("confirmation-texte").textContent = question;
  return new Promise((ok) => {
    dialogue.addEventListener("close", () => ok(dialogue.returnValue === "oui"), { once: true });
    dialogue.returnValue = "";
    dialogue.showModal();
    $("confirmation-oui").focus();
  });
}

// ---- the member -----------------------------------------------------------------------------

function afficherListes(info) {
  const options = etat.options || {};
  const actives = Array.isArray(info.actives) ? info.actives : [];
  const disponibles = Array.isArray(info.disponibles) ? info.disponibles : [];
  const reservees = new Set(actives.filter((s) => !s.annulation).map((s) => String(s.idPlanning)));
  // The live reservations first; the cancelled ones, kept as short lines, after them.
  const ordonnees = [...actives.filter((s) => !s.annulation), ...actives.filter((s) => s.annulation)];
  remplir(
    $("actives"),
    ordonnees.map((s) =>
      ligneReservation(s, {
        // A class already started is only cancelled when the club forces it.
        peutAnnuler: (seance) => options.annulerReservation === true && (seance.estActive || options.forcerAnnulationReservation === true),
        annuler,
      }),
    ),
    TEXTES.aucuneReservation,
  );
  remplir(
    $("disponibles"),
    disponibles.map((s) => ligneDisponible(s, { reservee: reservees.has(String(s.idPlanning)), reserver })),
    TEXTES.aucunCours,
  );
}

function afficherMembre(info) {
  etat.membre = info;
  $("membre-nom").textContent = [info.prenom, info.nom].filter(Boolean).join(" ");
  informer($("message-membre"), "");
  afficherListes(info);
  montrer("membre");
}

async function ouvrirTourniquet() {
  const passage = $("passage");
  if (etat.options && etat.options.bloquerPassage === true) {
    passage.textContent = TEXTES.passageBloque;
    passage.dataset.type = "bloque";
    passage.hidden = false;
    return;
  }
  try {
    const r = await api.commande(COMMANDES.OPEN_TOURNIQUET);
    const ouvert = r.idErreur === ERREURS.OK;
    passage.textContent = ouvert ? TEXTES.passageOuvert : TEXTES.passageErreur;
    passage.dataset.type = ouvert ? "ouvert" : "erreur";
  } catch (e) {
    passage.textContent = TEXTES.passageErreur;
    passage.dataset.type = "erreur";
  }
  passage.hidden = false;
}

// A card at the turnstile's reader: the server pushes who it is, or that it is refused.
function surMessage(message) {
  if (message.type !== COMMANDES.CARTE && message.type !== COMMANDES.LOGIN_DEMO) return;
  if (message.idErreur && message.idErreur !== ERREURS.OK) return;
  const dialogue = $("confirmation");
  if (dialogue.open) dialogue.close("non");
  if (message.accessAuthorized !== true) {
    etat.membre = null;
    montrer("refus");
    return;
  }
  $("passage").hidden = true;
  afficherMembre(message);
  ouvrirTourniquet();
}

// Today's lists again, after a booking or a cancellation. False when the server no longer
// knows the member (it restarted): the member presents the card again.
async function actualiser() {
  const r = await api.commande(COMMANDES.LIST_ACTIVITIES);
  if (r.idErreur === ERREURS.PARAMETRE) {
    allerAccueil();
    informer($("message-accueil"), TEXTES.sessionPerdue, { duree: MESSAGE_MS });
    return null;
  }
  if (r.idErreur !== ERREURS.OK) return null;
  etat.membre = { ...etat.membre, ...r };
  afficherListes(etat.membre);
  return etat.membre;
}

async function executer(bouton, action) {
  if (etat.occupe) return;
  etat.occupe = true;
  bouton.disabled = true;
  try {
    await action();
  } catch (e) {
    informer($("message-membre"), TEXTES.serveurMuet, { type: "erreur", duree: MESSAGE_MS });
  } finally {
    etat.occupe = false;
    bouton.disabled = false;
  }
}

function messageErreur(idErreur, refus) {
  return idErreur === ERREURS.PARAMETRE ? TEXTES.sessionPerdue : refus;
}

function reserver(seance, bouton) {
  return executer(bouton, async () => {
    const plein = Number(seance.place) > 0 && Number(seance.occupe) >= Number(seance.place);
    if (etat.options && etat.options.confirmerReservation === true) {
      const question = plein ? TEXTES.confirmerAttente(seance) : TEXTES.confirmerReservation(seance);
      if (!(await confirmer(question))) return;
    }
    const r = await api.commande(COMMANDES.RESERVATION_CREATE, { id: seance.idPlanning });
    if (r.idErreur !== ERREURS.OK) {
      informer($("message-membre"), messageErreur(r.idErreur, TEXTES.reservationRefusee), { type: "erreur", duree: MESSAGE_MS });
      if (r.idErreur === ERREURS.PARAMETRE) await actualiser();
      return;
    }
    const membre = await actualiser();
    if (!membre) return;
    const faite = (membre.actives || []).find((s) => String(s.idPlanning) === String(seance.idPlanning) && !s.annulation);
    informer($("message-membre"), faite && faite.attente ? TEXTES.reservationAttente(seance) : TEXTES.reservationFaite(seance), { type: "ok", duree: MESSAGE_MS });
  });
}

function annuler(seance, bouton) {
  return executer(bouton, async () => {
    if (!(await confirmer(TEXTES.confirmerAnnulation(seance)))) return;
    const r = await api.commande(COMMANDES.RESERVATION_CANCEL, { id: seance.idReservation });
    if (r.idErreur !== ERREURS.OK) {
      informer($("message-membre"), messageErreur(r.idErreur, TEXTES.annulationRefusee), { type: "erreur", duree: MESSAGE_MS });
      return;
    }
    if (await actualiser()) informer($("message-membre"), TEXTES.annulationFaite(seance), { type: "ok", duree: MESSAGE_MS });
  });
}

// ---- configuration and push channel ---------------------------------------------------------

function urlFichier(nom) {
  if (typeof nom !== "string" || !NOM_FICHIER.test(nom)) return "";
  return `${adresse}${nom.startsWith("/") ? "" : "/"}${nom}`;
}

function appliquerConfiguration(options) {
  etat.options = options;
  delais.definir(options.disconnectDelay, options.disconnectDelayInactive);
  const logo = $("logo");
  const url = urlFichier(options.logo);
  if (url) {
    if (logo.getAttribute("src") !== url) logo.src = url;
    logo.hidden = false;
  } else {
    logo.hidden = true;
    logo.removeAttribute("src");
  }
}

async function configurer() {
  for (;;) {
    try {
      const r = await api.commande(COMMANDES.CONFIGURATION);
      if (r.idErreur === ERREURS.OK) {
        appliquerConfiguration(r);
        informer($("message-accueil"), "");
        return r;
      }
    } catch (e) {
      // The server is not there yet: asked again below.
    }
    informer($("message-accueil"), TEXTES.serveurMuet, { type: "erreur" });
    await new Promise((ok) => setTimeout(ok, NOUVEL_ESSAI_MS));
  }
}

function surEtatCanal(etatCanal) {
  const indicateur = $("etat-canal");
  const ouvert = etatCanal === "ouvert";
  indicateur.dataset.etat = ouvert ? "ok" : "erreur";
  indicateur.textContent = ouvert ? TEXTES.canalPret : TEXTES.canalPerdu;
}

async function demarrer() {
  const premiere = await configurer();
  new CanalPoussee(
    adresseCanaux(config),
    portApresReconfiguration(premiere.portWebSocket, async () => {
      const r = await api.commande(COMMANDES.CONFIGURATION);
      if (r.idErreur !== ERREURS.OK) return 0;
      appliquerConfiguration(r);
      return r.portWebSocket;
    }),
    { surMessage, surEtat: surEtatCanal, delaiMax: 5000 },
  ).ouvrir();
}

// ---- wiring ---------------------------------------------------------------------------------

const delais = new Delais({
  surDecompte: (n) => informer($("decompte"), n === null ? "" : TEXTES.retourAccueil(n)),
  surFin: allerAccueil,
});

$("bouton-terminer").addEventListener("click", allerAccueil);
suivreDefilement($("actives"), TEXTES.suiteListe);
suivreDefilement($("disponibles"), TEXTES.suiteListe);
demarrerHorloge($("heure"), $("date"));
afficherEtatServeur(config, $("etat-serveur"));
demarrer();
