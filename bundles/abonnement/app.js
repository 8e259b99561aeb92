// The club's registration form: the form, the confirmation, then, if wished, the offers paid
// online and the page the bank sends the browser back to.

import config from "./config.js";
import { ErreurServeur } from "./common/api.js";
import { afficherEtatServeur } from "./common/page.js";
import { h, vider } from "./common/dom.js";
import { COMMANDES, SessionContact } from "./session.js";
import { vueInscription } from "./inscription.js";
import { vueConfirmation, vueOffres, vueRetourPaiement } from "./achat.js";

const contenu = document.getElementById("contenu");
const session = new SessionContact(config);

const ctx = {
  session,
  centre: null,
  listes: { civilite: [], profession: [], situation: [], moyen: [], groupe: [], villes: [], banques: [] },
  texteInjoignable(err) {
    if (err instanceof ErreurServeur) return "Le serveur du club ne répond pas. Vérifiez votre connexion et réessayez.";
    return "Une erreur inattendue est survenue. Rechargez la page.";
  },
};

function montrer(vue, titreDocument) {
  vider(contenu).append(vue);
  contenu.removeAttribute("aria-busy");
  document.title = `${titreDocument} — Inscription`;
  window.scrollTo(0, 0);
  contenu.querySelector("h1")?.focus({ preventScroll: true });
}

function afficherCentre(centre) {
  if (centre?.nom) document.getElementById("nom-club").textContent = centre.nom;
  const logo = document.getElementById("logo");
  if (centre?.logo) {
    logo.src = session.url(`/${centre.logo}`);
    logo.alt = centre.nom ? `Logo ${centre.nom}` : "Logo du club";
    logo.hidden = false;
    logo.addEventListener("error", () => { logo.hidden = true; }, { once: true });
  }
}

async function chargerListes() {
  const [civilite, profession, situation, moyen, groupe, villes, banques] = await Promise.all([
    session.liste(COMMANDES.CIVILITE, "civilite"),
    session.liste(COMMANDES.PROFESSION, "profession"),
    session.liste(COMMANDES.SITUATION_FAMILIALE, "situation"),
    session.liste(COMMANDES.MOYEN_POUR_CONNAITRE_LETABLISSEMENT, "moyen"),
    session.liste(COMMANDES.GROUPE_CLIENT, "groupeClient"),
    session.liste(COMMANDES.VILLE, "ville"),
    session.liste(COMMANDES.LISTE_DES_BANQUES, "banques"),
  ]);
  Object.assign(ctx.listes, { civilite, profession, situation, moyen, groupe, villes, banques });
}

function afficherFormulaire() {
  montrer(vueInscription(ctx, (inscrit) => {
    montrer(vueConfirmation(ctx, inscrit, async () => montrer(await vueOffres(ctx), "Nos offres")), "Inscription enregistrée");
  }), "Inscrivez-vous");
}

function vueIndisponible(texte) {
  return h("section", { classe: "carte etroite" },
    h("h1", { id: "titre-vue", tabindex: "-1" }, "Formulaire indisponible"),
    h("p", {}, texte),
    h("button", { type: "button", surClick: () => location.reload() }, "Réessayer"));
}

async function demarrer() {
  afficherEtatServeur(config, document.getElementById("etat-serveur"));
  contenu.setAttribute("aria-busy", "true");
  let injoignable = null;
  try {
    // The session first, so that the lists share it rather than make one each. Without the
    // club's settings the form still asks for what every club needs.
    const r = await session.commande(COMMANDES.APP_CONFIG);
    if (r.idErreur === 0) ctx.centre = r;
  } catch (err) {
    injoignable = err;
  }
  afficherCentre(ctx.centre);
  if (location.hash.startsWith("#/paiement")) {
    montrer(vueRetourPaiement(), "Paiement");
  } else if (injoignable) {
    montrer(vueIndisponible(ctx.texteInjoignable(injoignable)), "Formulaire indisponible");
  } else {
    await chargerListes();
    afficherFormulaire();
  }
  window.addEventListener("hashchange", () => {
    if (location.hash === "#/" || location.hash === "") location.reload();
  });
  document.body.dataset.pret = "true";
}

demarrer();
