// The members' web space: log-in, home, personal record, personal code, and the shop with its
// card payment. The pages are listed in PAGES; each is a view that builds its part of the page
// from the server's answers.

import config from "./config.js";
import { ErreurServeur } from "./common/api.js";
import { afficherEtatServeur } from "./common/page.js";
import { h, vider } from "./common/dom.js";
import { CODES } from "./common/erreurs.js";
import { COMMANDES, SessionEspace } from "./espace/session.js";
import { vueCodeOublie, vueConnexion } from "./espace/connexion.js";
import { vueAccueil } from "./espace/accueil.js";
import { vueFiche, vueFicheModifier } from "./espace/fiche.js";
import { vueCode } from "./espace/code.js";
import { vueCreationCompte } from "./espace/creation.js";
import { vueBoutique } from "./espace/boutique.js";
import { vuePaiement } from "./espace/paiement.js";

// The centre's palettes are Material names; the ones the clubs use, with a fallback.
const PALETTES = {
  brenkPalettePrimary: "#c2185b",
  pink: "#d81b60",
  red: "#e53935",
  purple: "#8e24aa",
  "deep-purple": "#5e35b1",
  indigo: "#3949ab",
  blue: "#1e88e5",
  "light-blue": "#039be5",
  cyan: "#00acc1",
  teal: "#00897b",
  green: "#43a047",
  orange: "#fb8c00",
  "deep-orange": "#f4511e",
  brown: "#6d4c41",
  grey: "#757575",
  "blue-grey": "#546e7a",
};

// route, title, whether it needs a member, whether the menu shows it; `configuration`: the
// club's page switches (any one on) that the page needs.
const PAGES = [
  { route: "connexion", titre: "Connexion", vue: vueConnexion, membre: false },
  { route: "code-oublie", titre: "Code oublié", vue: vueCodeOublie, membre: false },
  { route: "creer-compte", titre: "Créer un compte", vue: vueCreationCompte, membre: false, configuration: ["creation"] },
  { route: "accueil", titre: "Accueil", vue: vueAccueil, membre: true, menu: true, icone: "⌂" },
  { route: "fiche", titre: "Ma fiche", vue: vueFiche, membre: true, menu: true, icone: "☺",
    description: "Vos coordonnées et vos préférences de contact" },
  { route: "fiche/modifier", titre: "Modifier ma fiche", vue: vueFicheModifier, membre: true },
  { route: "code", titre: "Mon code", vue: vueCode, membre: true, menu: true, icone: "✱",
    description: "Changer votre code personnel" },
  { route: "achat", titre: "Boutique", vue: vueBoutique, membre: true, menu: true, icone: "€",
    description: "Abonnements et articles payés en ligne", configuration: ["achat"] },
  // Where the bank sends the member back: needed as long as the shop can send them there.
  { route: "paiement", titre: "Paiement", vue: vuePaiement, membre: true, configuration: ["paiement", "achat"] },
];

const contenu = document.getElementById("contenu");
const menu = document.getElementById("menu");
const boutonDeconnexion = document.getElementById("deconnexion");
const session = new SessionEspace(config);

const ctx = {
  session,
  pages: PAGES,
  centre: null,
  configuration: null,
  fiche: null,
  annonceEnAttente: null,

  naviguer(route, annonce = null) {
    ctx.annonceEnAttente = annonce;
    const cible = `#/${route}`;
    if (location.hash === cible) afficher();
    else location.hash = cible;
  },

  // Whether the club's configuration offers the page (unknown configuration: only the pages that
  // need none).
  pageOfferte(page) {
    return !page.configuration || page.configuration.some((cle) => ctx.configuration?.[cle]?.active === true);
  },

  // The message left by the previous page ("saved", "logged out"), shown once.
  annonce() {
    const a = ctx.annonceEnAttente;
    ctx.annonceEnAttente = null;
    if (!a) return null;
    return h("p", { classe: "message", role: "status", "data-type": a.type ?? "" }, a.texte);
  },

  // The member's record, read once and again after a change (`recharger`).
  async chargerFiche(recharger = false) {
    if (ctx.fiche && !recharger) return ctx.fiche;
    const r = await session.commande(COMMANDES.FICHE_CLIENT_SEULE);
    ctx.fiche = r.idErreur === CODES.AUCUNE ? r.fiche : null;
    return ctx.fiche;
  },

  texteInjoignable(err) {
    if (err instanceof ErreurServeur) return "Le serveur du club ne répond pas. Vérifiez votre connexion et réessayez.";
    return "Une erreur inattendue est survenue. Rechargez la page.";
  },

  vueErreurChargement() {
    return h("section", { classe: "carte etroite" },
      h("h1", { id: "titre-vue", tabindex: "-1" }, "Page indisponible"),
      h("p", {}, "Vos informations n'ont pas pu être lues. Réessayez dans quelques instants."),
      h("button", { type: "button", surClick: () => afficher() }, "Réessayer"));
  },
};

function appliquerTheme() {
  const racine = document.documentElement;
  const accent = PALETTES[config.palettePrimaire] ?? PALETTES[config.paletteAccent];
  if (accent) racine.style.setProperty("--accent", accent);
  if (config.sombre === true) racine.dataset.theme = "sombre";
}

// The terms of sale: a link of the club's site, or a document of this session, whose name holds
// the person logged in; so it is asked for again at each click, then opened beside the space.
function lierConditionsVente(centre) {
  const lien = document.getElementById("conditions-vente");
  lien.hidden = !centre?.conditionVente;
  lien.onclick = async (e) => {
    e.preventDefault();
    const fenetre = window.open("", "_blank");
    try {
      const reponse = await session.commande(COMMANDES.APP_CONFIG);
      const cible = reponse.conditionVente;
      if (!cible) throw new Error("no terms of sale");
      const url = /^https?:\/\//i.test(cible) ? cible : session.url(`/${cible}`);
      if (fenetre) fenetre.location.href = url;
      else window.location.href = url;
    } catch {
      fenetre?.close();
      contenu.prepend(h("p", { classe: "message", role: "alert", "data-type": "erreur" },
        "Les conditions générales de vente ne sont pas disponibles pour le moment."));
    }
  };
}

function afficherCentre(centre) {
  if (!centre) return;
  lierConditionsVente(centre);
  if (centre.nom) document.getElementById("nom-club").textContent = centre.nom;
  const logo = document.getElementById("logo");
  if (centre.logo) {
    logo.src = session.url(`/${centre.logo}`);
    logo.alt = centre.nom ? `Logo ${centre.nom}` : "Logo du club";
    logo.hidden = false;
    logo.addEventListener("error", () => { logo.hidden = true; }, { once: true });
  }
}

function construireMenu(routeCourante) {
  const liste = vider(menu.querySelector("ul"));
  for (const page of PAGES.filter((p) => p.menu && ctx.pageOfferte(p))) {
    const actif = routeCourante === page.route || routeCourante.startsWith(`${page.route}/`);
    liste.append(h("li", {}, h("a", { href: `#/${page.route}`, "aria-current": actif ? "page" : null },
      h("span", { classe: "icone", "aria-hidden": "true" }, page.icone), page.titre)));
  }
}

let numeroAffichage = 0;

async function afficher() {
  const numero = ++numeroAffichage;
  // A page may be given parameters after its route ("#/paiement?erreur=..."); they stay.
  const demandee = location.hash.replace(/^#\/?/, "").split("?")[0];
  let page = PAGES.find((p) => p.route === demandee && ctx.pageOfferte(p));
  if (!page) page = PAGES.find((p) => p.route === (session.connecte ? "accueil" : "connexion"));
  if (page.membre && !session.connecte) page = PAGES[0];
  if (!page.membre && session.connecte) page = PAGES.find((p) => p.route === "accueil");
  if (page.route !== demandee) history.replaceState(null, "", `#/${page.route}`);

  menu.hidden = !session.connecte;
  boutonDeconnexion.hidden = !session.connecte;
  if (session.connecte) construireMenu(page.route);
  document.title = `${page.titre} — Espace membre`;
  // The page left is taken away at once: on a slow network it would pass for the one asked.
  contenu.setAttribute("aria-busy", "true");
  vider(contenu).append(h("p", { classe: "chargement", role: "status" },
    h("span", { classe: "roue", "aria-hidden": "true" }), `${page.titre} : chargement…`));
  let vue;
  try {
    vue = await page.vue(ctx);
  } catch (err) {
    vue = h("section", { classe: "carte etroite" },
      h("h1", { id: "titre-vue", tabindex: "-1" }, "Page indisponible"),
      h("p", {}, ctx.texteInjoignable(err)),
      h("button", { type: "button", surClick: () => afficher() }, "Réessayer"));
  }
  // A later navigation has already taken over.
  if (numero !== numeroAffichage) return;
  // The view may have found the session expired meanwhile.
  if (page.membre && !session.connecte) {
    afficher();
    return;
  }
  const annonce = page.membre ? null : ctx.annonce();
  vider(contenu).append(...[annonce, vue].filter(Boolean));
  contenu.removeAttribute("aria-busy");
  contenu.querySelector("h1")?.focus({ preventScroll: false });
}

boutonDeconnexion.addEventListener("click", async () => {
  boutonDeconnexion.disabled = true;
  try {
    await session.deconnecter();
  } finally {
    boutonDeconnexion.disabled = false;
  }
  ctx.fiche = null;
  ctx.naviguer("connexion", { texte: "Vous êtes déconnecté(e). À bientôt !", type: "ok" });
});

session.surExpiration = () => {
  ctx.fiche = null;
  ctx.annonceEnAttente = { texte: "Votre session a expiré. Reconnectez-vous pour continuer.", type: "erreur" };
};

async function demarrer() {
  appliquerTheme();
  afficherEtatServeur(config, document.getElementById("etat-serveur"));
  try {
    // The session kept by the browser: still logged in, even after a restart of the server.
    await session.reprendre();
    const application = await session.commande(COMMANDES.APP_CONFIG);
    if (application.idErreur === CODES.AUCUNE) {
      ctx.centre = application;
      afficherCentre(application);
    }
    const pages = await session.commande(COMMANDES.CONFIGURATION_DU_SERVEUR);
    if (pages.idErreur === CODES.AUCUNE) ctx.configuration = pages.configuration ?? null;
  } catch (err) {
    ctx.annonceEnAttente = { texte: ctx.texteInjoignable(err), type: "erreur" };
  }
  window.addEventListener("hashchange", () => afficher());
  // Back from the bank's page, the browser may show this page as it was left: busy paying.
  window.addEventListener("pageshow", (e) => {
    if (e.persisted) afficher();
  });
  await afficher();
  document.body.dataset.pret = "true";
}

demarrer();
