// Pieces every application page shares: the clock, the server status line.

import { ClientApi, adresseServeur } from "./api.js";
import { dateLongue, heure } from "./format.js";

// `balise()` gives the language of the date each time it is drawn; the answer draws the clock
// again at once, for a page whose language just changed.
export function demarrerHorloge(elementHeure, elementDate, balise = () => "fr-FR") {
  const afficher = () => {
    const maintenant = new Date();
    if (elementHeure) elementHeure.textContent = heure(maintenant);
    if (elementDate) elementDate.textContent = dateLongue(maintenant, balise());
  };
  afficher();
  setInterval(afficher, 10000);
  return afficher;
}

// Asks the server for its product answer and shows whether it is reachable.
export async function afficherEtatServeur(config, element) {
  if (!element) return;
  const api = new ClientApi({ adresse: adresseServeur(config) });
  try {
    const produit = await api.produit();
    element.textContent = `${produit.produit} — version ${produit.versionProgram}`;
    element.dataset.etat = "ok";
  } catch (e) {
    element.textContent = "Serveur injoignable";
    element.dataset.etat = "erreur";
  }
}
