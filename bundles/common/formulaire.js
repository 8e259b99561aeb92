// Form fields with their label, hint and error text tied together for screen readers.

import { h } from "./dom.js";

let compteur = 0;

// { id, libelle, type, aide, afficherMasquer, ...attributes of the input } ->
// { bloc, entree }
export function champ({ id, libelle, aide, afficherMasquer = false, ...attributs }) {
  const identifiant = id ?? `champ-${++compteur}`;
  const idAide = aide ? `${identifiant}-aide` : undefined;
  const entree = h("input", { id: identifiant, name: identifiant, "aria-describedby": idAide, ...attributs });
  let saisie = entree;
  if (afficherMasquer) {
    const bascule = h("button", { type: "button", classe: "bascule", "aria-controls": identifiant,
      "aria-pressed": "false" }, "Afficher");
    bascule.addEventListener("click", () => {
      const visible = entree.type === "password";
      entree.type = visible ? "text" : "password";
      bascule.textContent = visible ? "Masquer" : "Afficher";
      bascule.setAttribute("aria-pressed", String(visible));
    });
    saisie = h("div", { classe: "avec-bascule" }, entree, bascule);
  }
  const bloc = h("div", { classe: "champ" },
    h("label", { for: identifiant }, libelle),
    saisie,
    aide ? h("p", { id: idAide, classe: "aide" }, aide) : null);
  return { bloc, entree };
}

// A checkbox inside its label: the whole row is the finger's target, not the small box.
export function caseACocher({ id, libelle, coche = false }) {
  const entree = h("input", { id, name: id, type: "checkbox" });
  entree.checked = coche;
  const bloc = h("label", { classe: "case", for: id }, entree, h("span", {}, libelle));
  return { bloc, entree };
}
