// The postal code and the city: the code typed picks, among the cities the club knows, those
// with that code; a city the club does not know yet is added to its list when the form is sent.

import { h, vider } from "./common/dom.js";
import { champ } from "./common/formulaire.js";
import { COMMANDES } from "./session.js";
import { Probleme, libelle } from "./champs.js";

const AUTRE = "autre";
const sansEspaces = (t) => String(t ?? "").replace(/\s+/g, "").toUpperCase();

// { blocs, verifier() (throws Probleme), idVille(session) -> the chosen or new city, or -1 }
export function champsVille(villes, requis) {
  const cp = champ({ id: "code-postal", libelle: libelle("Code postal", requis), autocomplete: "postal-code",
    inputmode: "numeric", maxlength: 10, required: requis });
  const choix = h("select", { id: "ville", name: "ville", required: requis });
  const nouvelle = champ({ id: "ville-nouvelle", libelle: libelle("Nom de votre ville", true), autocomplete: "address-level2",
    maxlength: 50, aide: "Le club l'ajoutera à sa liste avec votre inscription." });
  nouvelle.bloc.hidden = true;
  const blocVille = h("div", { classe: "champ" }, h("label", { for: "ville" }, libelle("Ville", requis)), choix);

  function montrerNouvelle() {
    nouvelle.bloc.hidden = choix.value !== AUTRE;
  }

  function remplir() {
    const code = sansEspaces(cp.entree.value);
    const avant = choix.value;
    vider(choix);
    if (!code) {
      choix.append(h("option", { value: "" }, "Saisissez d'abord le code postal"));
      choix.disabled = true;
      montrerNouvelle();
      return;
    }
    const candidates = villes.filter((v) => sansEspaces(v.codePostal) === code)
      .sort((a, b) => String(a.libelle).localeCompare(String(b.libelle), "fr"));
    choix.disabled = false;
    if (candidates.length !== 1) choix.append(h("option", { value: "" }, candidates.length ? "Choisissez votre ville" : "Aucune ville connue pour ce code"));
    for (const v of candidates) choix.append(h("option", { value: String(v.id) }, v.libelle));
    choix.append(h("option", { value: AUTRE }, "Ma ville n'est pas dans la liste"));
    if ([...choix.options].some((o) => o.value === avant && avant)) choix.value = avant;
    else if (candidates.length === 0) choix.value = AUTRE;
    montrerNouvelle();
  }

  cp.entree.addEventListener("input", remplir);
  choix.addEventListener("change", () => {
    montrerNouvelle();
    if (choix.value === AUTRE) nouvelle.entree.focus();
  });
  remplir();

  return {
    blocs: [cp.bloc, blocVille, nouvelle.bloc],
    verifier() {
      const code = sansEspaces(cp.entree.value);
      if (!code) {
        if (requis) throw new Probleme(cp.entree, "Saisissez le code postal de votre adresse.");
        return;
      }
      if (!choix.value) throw new Probleme(choix, "Choisissez votre ville dans la liste.");
      if (choix.value === AUTRE && !nouvelle.entree.value.trim()) {
        throw new Probleme(nouvelle.entree, "Saisissez le nom de votre ville.");
      }
    },
    // A new city is created first; throws Probleme when the club refuses it.
    async idVille(session) {
      const code = sansEspaces(cp.entree.value);
      if (!code || !choix.value) return -1;
      if (choix.value !== AUTRE) return Number(choix.value);
      const nom = nouvelle.entree.value.trim();
      const r = await session.commande(COMMANDES.CREATION_DUNE_VILLE, { ville: nom, codePostal: code, pays: "FRANCE" });
      if (r.idErreur !== 0 || typeof r.id !== "number") {
        throw new Probleme(nouvelle.entree, "Votre ville n'a pas pu être ajoutée. Vérifiez le code postal et le nom de la ville.");
      }
      // Sent again (a refused registration), the form reuses it rather than ask twice.
      villes.push({ id: r.id, codePostal: code, libelle: nom.toUpperCase() });
      remplir();
      choix.value = String(r.id);
      montrerNouvelle();
      return r.id;
    },
  };
}
