import config from "./config.js";
import { afficherEtatServeur } from "./common/page.js";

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

function appliquerTheme() {
  const racine = document.documentElement;
  const accent = PALETTES[config.palettePrimaire] ?? PALETTES[config.paletteAccent];
  if (accent) racine.style.setProperty("--accent", accent);
  if (config.sombre === true) racine.dataset.theme = "sombre";
}

const formulaire = document.getElementById("formulaire");
const message = document.getElementById("message");

formulaire.addEventListener("submit", (e) => {
  e.preventDefault();
  if (!formulaire.reportValidity()) return;
  message.hidden = false;
  message.dataset.type = "";
  message.textContent = "La connexion à l'espace membre sera bientôt disponible.";
});

appliquerTheme();
afficherEtatServeur(config, document.getElementById("etat-serveur"));
