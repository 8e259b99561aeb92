import config from "./config.js";
import { afficherEtatServeur } from "./common/page.js";

const formulaire = document.getElementById("formulaire");
const message = document.getElementById("message");

formulaire.addEventListener("submit", (e) => {
  e.preventDefault();
  if (!formulaire.reportValidity()) return;
  message.hidden = false;
  message.textContent = "Merci ! L'inscription en ligne sera bientôt disponible.";
});

afficherEtatServeur(config, document.getElementById("etat-serveur"));
