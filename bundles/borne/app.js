import config from "./config.js";
import { afficherEtatServeur, demarrerHorloge } from "./common/page.js";

const LONGUEUR_MAX = 8;
let code = "";

const saisie = document.getElementById("saisie");
const message = document.getElementById("message");

function afficherSaisie() {
  saisie.textContent = code ? "•".repeat(code.length) : "\u00a0";
}

function informer(texte) {
  message.textContent = texte;
  message.hidden = !texte;
}

function touche(libelle, action, classe = "") {
  const bouton = document.createElement("button");
  bouton.type = "button";
  bouton.textContent = libelle;
  if (classe) bouton.className = classe;
  bouton.addEventListener("click", action);
  return bouton;
}

function construireClavier() {
  const clavier = document.getElementById("clavier");
  for (const chiffre of ["1", "2", "3", "4", "5", "6", "7", "8", "9"]) {
    clavier.append(touche(chiffre, () => ajouter(chiffre)));
  }
  clavier.append(touche("Effacer", effacer, "secondaire"));
  clavier.append(touche("0", () => ajouter("0")));
  clavier.append(touche("Valider", valider));
}

function ajouter(chiffre) {
  if (code.length >= LONGUEUR_MAX) return;
  code += chiffre;
  informer("");
  afficherSaisie();
}

function effacer() {
  code = code.slice(0, -1);
  afficherSaisie();
}

function valider() {
  if (!code) {
    informer("Saisissez votre code avant de valider.");
    return;
  }
  code = "";
  afficherSaisie();
  informer("La connexion par code sera bientôt disponible sur cette borne.");
}

document.addEventListener("keydown", (e) => {
  if (/^[0-9]$/.test(e.key)) ajouter(e.key);
  else if (e.key === "Backspace") effacer();
  else if (e.key === "Enter") valider();
});

construireClavier();
demarrerHorloge(document.getElementById("heure"), document.getElementById("date"));
afficherEtatServeur(config, document.getElementById("etat-serveur"));
