// What the form's fields have in common: the mark of a required field, lists to choose from,
// and the first problem of a form told in a sentence beside the field it concerns.

import { h } from "./common/dom.js";

// The label's text with " *" when the club requires the field; the star is explained once at
// the top of the form, and screen readers hear "required" from the field itself.
export function libelle(texte, requis) {
  return requis ? [texte, h("span", { classe: "requis", "aria-hidden": "true" }, " *")] : texte;
}

// A drop-down list: `options` [{ valeur, texte }], `vide` the text of the empty first choice.
export function selection({ id, texte, requis = false, options = [], vide = "Choisissez…", aide }) {
  const idAide = aide ? `${id}-aide` : undefined;
  const entree = h("select", { id, name: id, required: requis, "aria-describedby": idAide },
    h("option", { value: "" }, vide),
    options.map((o) => h("option", { value: String(o.valeur) }, o.texte)));
  const bloc = h("div", { classe: "champ" },
    h("label", { for: id }, libelle(texte, requis)),
    entree,
    aide ? h("p", { id: idAide, classe: "aide" }, aide) : null);
  return { bloc, entree };
}

// The usable values of one of the club's lists ({ id, libelle, utilisable }), by name.
export function optionsListe(lignes) {
  return lignes.filter((l) => l.utilisable !== false && l.libelle)
    .map((l) => ({ valeur: l.id, texte: l.libelle }))
    .sort((a, b) => a.texte.localeCompare(b.texte, "fr"));
}

// A problem found before sending: the field to go back to and what to tell.
export class Probleme extends Error {
  constructor(entree, texte) {
    super(texte);
    this.entree = entree;
  }
}

// Marks `entree` as wrong for screen readers until it is changed.
export function signaler(entree) {
  if (!entree) return;
  entree.setAttribute("aria-invalid", "true");
  entree.addEventListener("input", () => entree.removeAttribute("aria-invalid"), { once: true });
  entree.addEventListener("change", () => entree.removeAttribute("aria-invalid"), { once: true });
}
