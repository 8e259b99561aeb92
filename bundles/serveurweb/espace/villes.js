// The postcode and city of a record: the postcode typed picks, among the cities the club knows,
// those with that code; the record keeps the chosen city's identifier.

import { h, vider } from "../common/dom.js";
import { CODES } from "../common/erreurs.js";
import { COMMANDES } from "./session.js";
import { champ } from "../common/formulaire.js";

// Read once per visit: the front desk adds a city rarely, and the list may be long.
let villes = null;

// The club's cities, or null when the server cannot give them (the fields then stay as they are).
export async function lireVilles(session) {
  if (villes) return villes;
  try {
    const r = await session.commande(COMMANDES.VILLE);
    if (r.idErreur === CODES.AUCUNE && Array.isArray(r.ville)) villes = r.ville;
  } catch {
    // Unreachable: the rest of the form still works.
  }
  return villes;
}

const sansEspaces = (t) => String(t ?? "").replace(/\s+/g, "").toUpperCase();

function option(valeur, texte, attributs = {}) {
  return h("option", { value: String(valeur), ...attributs }, texte);
}

// { blocs, verifier() -> the problem to tell or "", idVille() -> the new city or undefined,
//   focus() }
export function champsVille(fiche, liste) {
  const actuelle = liste?.find((v) => v.id === fiche.idVille);
  const cp = champ({ id: "code-postal", libelle: "Code postal", autocomplete: "postal-code", inputmode: "numeric",
    maxlength: 10, value: actuelle?.codePostal ?? (fiche.cpVille ?? "").split(" ")[0] });
  const choix = h("select", { id: "ville", name: "ville", "aria-describedby": "ville-aide" });
  const aide = h("p", { id: "ville-aide", classe: "aide", hidden: true });
  const blocVille = h("div", { classe: "champ" }, h("label", { for: "ville" }, "Ville"), choix, aide);
  let candidates = [];

  function direAide(texte) {
    aide.textContent = texte;
    aide.hidden = !texte;
  }

  function remplir() {
    const garder = Number(choix.value) || actuelle?.id;
    vider(choix);
    const code = sansEspaces(cp.entree.value);
    candidates = code ? liste.filter((v) => sansEspaces(v.codePostal) === code)
      .sort((a, b) => String(a.libelle).localeCompare(String(b.libelle), "fr")) : [];
    choix.disabled = candidates.length === 0;
    if (!code) {
      choix.append(option("", "Saisissez d'abord le code postal"));
      direAide("");
      return;
    }
    if (candidates.length === 0) {
      choix.append(option("", "Aucune ville pour ce code postal"));
      direAide("Vérifiez le code postal. Si votre ville manque, l'accueil du club peut l'ajouter.");
      return;
    }
    if (candidates.length > 1) choix.append(option("", "Choisissez votre ville"));
    for (const v of candidates) choix.append(option(v.id, v.libelle));
    const retenue = candidates.find((v) => v.id === garder) ?? (candidates.length === 1 ? candidates[0] : null);
    choix.value = retenue ? String(retenue.id) : "";
    direAide("");
  }

  if (liste) {
    cp.entree.addEventListener("input", remplir);
    remplir();
  } else {
    cp.entree.disabled = true;
    choix.disabled = true;
    choix.append(option("", fiche.cpVille || "Non renseignée"));
    direAide("Votre ville ne peut pas être changée en ligne pour le moment : adressez-vous à l'accueil du club.");
  }

  return {
    blocs: [cp.bloc, blocVille],
    verifier() {
      if (!liste) return "";
      const code = sansEspaces(cp.entree.value);
      // The record always points to a city: it can change, not go.
      if (!code) return actuelle ? "Saisissez votre code postal." : "";
      if (candidates.length === 0) return "Aucune ville connue du club n'a ce code postal. Vérifiez-le, ou adressez-vous à l'accueil du club.";
      if (!choix.value) return "Choisissez votre ville dans la liste.";
      return "";
    },
    idVille() {
      const id = Number(choix.value);
      return liste && id && id !== fiche.idVille ? id : undefined;
    },
    focus(options) {
      (sansEspaces(cp.entree.value) && candidates.length ? choix : cp.entree).focus(options);
    },
  };
}
