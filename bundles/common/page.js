// Pieces every application page shares: the clock, the server status line.

import { ClientApi, adresseServeur } from "./api.js";
import { dateLongue, heure } from "./format.js";

export function demarrerHorloge(elementHeure, elementDate) {
  const afficher = () => {
    const maintenant = new Date();
    if (elementHeure) elementHeure.textContent = heure(maintenant);
    if (elementDate) elementDate.textContent = dateLongue(maintenant);
  };
  afficher();
  return setInterval(afficher, 10000);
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
