// The member's record: shown, then changed field by field. Only what was changed is sent.

import { h, message, occupe } from "../common/dom.js";
import { CODES, emailValide, texteErreur } from "../common/erreurs.js";
import { COMMANDES } from "./session.js";
import { caseACocher, champ } from "../common/formulaire.js";
import { champsVille, lireVilles } from "./villes.js";

const CONTACTS = [
  ["contactSMS", "par SMS"],
  ["contactEmail", "par e-mail"],
  ["contactCourrier", "par courrier"],
  ["contactTelephone", "par téléphone"],
];

function ligne(libelle, valeur, cle) {
  const vide = valeur === null || valeur === undefined || valeur === "";
  return [h("dt", {}, libelle), h("dd", { "data-cle": cle, classe: vide ? "vide" : null }, vide ? "Non renseigné" : String(valeur))];
}

function oui(valeur) {
  return valeur === true || (typeof valeur === "number" && valeur !== 0);
}

function adresse(fiche) {
  return [fiche.adresse1, fiche.adresse2, fiche.adresse3, fiche.adresse4, fiche.cpVille].filter(Boolean);
}

export async function vueFiche(ctx) {
  const fiche = await ctx.chargerFiche(true);
  if (!fiche) return ctx.vueErreurChargement();
  const lignesAdresse = adresse(fiche);
  const contacts = CONTACTS.filter(([cle]) => oui(fiche[cle])).map(([, texte]) => texte);

  return h("div", { classe: "pile-large" },
    h("div", { classe: "titre-page" },
      h("h1", { id: "titre-vue", tabindex: "-1" }, "Ma fiche"),
      h("a", { classe: "bouton", href: "#/fiche/modifier" }, "Modifier mes coordonnées")),
    ctx.annonce(),
    h("section", { classe: "carte", "aria-labelledby": "titre-identite" },
      h("h2", { id: "titre-identite" }, "Identité"),
      h("dl", { classe: "details" },
        ligne("Civilité", fiche.civilite, "civilite"),
        ligne("Nom", fiche.nom, "nom"),
        ligne("Prénom", fiche.prenom, "prenom"),
        fiche.secondPrenom ? ligne("Second prénom", fiche.secondPrenom, "secondPrenom") : null,
        ligne("Date de naissance", fiche.naissance?.replaceAll("-", "/"), "naissance"))),
    h("section", { classe: "carte", "aria-labelledby": "titre-coordonnees" },
      h("h2", { id: "titre-coordonnees" }, "Coordonnées"),
      h("dl", { classe: "details" },
        ligne("Mobile", fiche.portable, "portable"),
        ligne("Téléphone", fiche.telephone, "telephone"),
        ligne("E-mail", fiche.email, "email"),
        h("dt", {}, "Adresse"),
        h("dd", { "data-cle": "adresse", classe: lignesAdresse.length ? null : "vide" },
          lignesAdresse.length ? lignesAdresse.map((l, i) => [i ? h("br") : null, l]) : "Non renseignée"))),
    h("section", { classe: "carte", "aria-labelledby": "titre-preferences" },
      h("h2", { id: "titre-preferences" }, "Préférences"),
      h("dl", { classe: "details" },
        ligne("Le club peut me contacter", contacts.length ? contacts.join(", ") : "Non", "contacts"),
        ligne("Utilisation de mes données par le club", oui(fiche.utilisationDonnees) ? "Acceptée" : "Refusée", "donnees"),
        ligne("Offres des partenaires", oui(fiche.utilisationDonneesPartenaires) ? "Acceptées" : "Refusées", "partenaires"))),
    h("section", { classe: "carte", "aria-labelledby": "titre-club" },
      h("h2", { id: "titre-club" }, "Au club"),
      h("dl", { classe: "details" },
        ligne("Profession", fiche.profession, "profession"),
        ligne("Situation familiale", fiche.situation, "situation"),
        ligne("Groupe", fiche.groupeClient, "groupe"),
        ligne("Inscription", fiche.creation?.replaceAll("-", "/"), "creation"))));
}

// "dd-mm-yyyy" <-> "yyyy-mm-dd" of date fields.
const versChampDate = (t) => (/^\d{2}-\d{2}-\d{4}$/.test(t ?? "") ? t.split("-").reverse().join("-") : "");
const depuisChampDate = (t) => (t ? t.split("-").reverse().join("-") : "");

export async function vueFicheModifier(ctx) {
  const [fiche, liste] = await Promise.all([ctx.chargerFiche(true), lireVilles(ctx.session)]);
  if (!fiche) return ctx.vueErreurChargement();

  const textes = [
    ["portable", champ({ id: "portable", libelle: "Mobile", type: "tel", autocomplete: "tel", maxlength: 25, value: fiche.portable ?? "" })],
    ["telephone", champ({ id: "telephone", libelle: "Téléphone fixe", type: "tel", autocomplete: "tel-national", maxlength: 25, value: fiche.telephone ?? "" })],
    ["email", champ({ id: "email", libelle: "E-mail", type: "email", autocomplete: "email", inputmode: "email", maxlength: 50, value: fiche.email ?? "",
      aide: "C'est aussi l'adresse qui vous sert à vous connecter." })],
    ["adresse1", champ({ id: "adresse1", libelle: "Adresse", autocomplete: "address-line1", maxlength: 100, value: fiche.adresse1 ?? "" })],
    ["adresse2", champ({ id: "adresse2", libelle: "Complément d'adresse", autocomplete: "address-line2", maxlength: 100, value: fiche.adresse2 ?? "" })],
    ["adresse3", champ({ id: "adresse3", libelle: "Complément d'adresse (suite)", autocomplete: "address-line3", maxlength: 100, value: fiche.adresse3 ?? "" })],
  ];
  const naissance = champ({ id: "naissance", libelle: "Date de naissance", type: "date", autocomplete: "bday",
    value: versChampDate(fiche.naissance), max: new Date().toISOString().slice(0, 10) });
  const ville = champsVille(fiche, liste);
  const contacts = CONTACTS.map(([cle, texte]) => [cle, caseACocher({ id: cle, libelle: `Me contacter ${texte}`, coche: oui(fiche[cle]) })]);
  const donnees = caseACocher({ id: "utilisationDonnees", libelle: "J'accepte que le club utilise mes données pour me tenir informé(e)", coche: oui(fiche.utilisationDonnees) });
  const partenaires = caseACocher({ id: "utilisationDonneesPartenaires", libelle: "J'accepte de recevoir les offres des partenaires du club", coche: oui(fiche.utilisationDonneesPartenaires) });

  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const enregistrer = h("button", { type: "submit" }, "Enregistrer");
  const formulaire = h("form", { novalidate: true, classe: "pile-large" },
    h("section", { classe: "carte", "aria-labelledby": "titre-coordonnees" },
      h("h2", { id: "titre-coordonnees" }, "Coordonnées"),
      h("div", { classe: "grille" }, textes.slice(0, 3).map(([, c]) => c.bloc)),
      h("div", { classe: "grille" }, textes.slice(3).map(([, c]) => c.bloc), ville.blocs, naissance.bloc)),
    h("section", { classe: "carte", "aria-labelledby": "titre-preferences" },
      h("h2", { id: "titre-preferences" }, "Préférences"),
      h("fieldset", { classe: "cases" }, h("legend", {}, "Le club peut me contacter"), contacts.map(([, c]) => c.bloc)),
      h("fieldset", { classe: "cases" }, h("legend", {}, "Mes données"), donnees.bloc, partenaires.bloc)),
    h("div", { classe: "actions" },
      enregistrer,
      h("a", { classe: "bouton secondaire", href: "#/fiche" }, "Annuler")),
    statut);

  // An answer speaks of the values sent: once they change it no longer holds.
  formulaire.addEventListener("input", () => {
    if (!enregistrer.disabled) message(statut, "");
  });
  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    const modifications = {};
    for (const [cle, c] of textes) {
      const valeur = c.entree.value.trim();
      if (valeur !== (fiche[cle] ?? "")) modifications[cle] = valeur;
    }
    if ("email" in modifications && !emailValide(modifications.email)) {
      message(statut, "Cette adresse e-mail n'est pas valide. Vérifiez-la.", "erreur");
      // The answer, at the end of a long form, stays in view; typing goes to the field.
      textes[2][1].entree.focus({ preventScroll: true });
      return;
    }
    const erreurVille = ville.verifier();
    if (erreurVille) {
      message(statut, erreurVille, "erreur");
      ville.focus({ preventScroll: true });
      return;
    }
    if (ville.idVille() !== undefined) modifications.idVille = ville.idVille();
    const date = depuisChampDate(naissance.entree.value);
    if (date !== (fiche.naissance ?? "")) modifications.naissance = date;
    for (const [cle, c] of contacts) {
      if (c.entree.checked !== oui(fiche[cle])) modifications[cle] = c.entree.checked ? 1 : 0;
    }
    if (donnees.entree.checked !== oui(fiche.utilisationDonnees)) modifications.utilisationDonnees = donnees.entree.checked;
    if (partenaires.entree.checked !== oui(fiche.utilisationDonneesPartenaires)) {
      modifications.utilisationDonneesPartenaires = partenaires.entree.checked;
    }
    if (Object.keys(modifications).length === 0) {
      message(statut, texteErreur(CODES.RIEN_A_CHANGER), "erreur");
      return;
    }
    message(statut, "Enregistrement…");
    await occupe(enregistrer, async () => {
      try {
        const r = await ctx.session.commande(COMMANDES.MODIFICATION_DE_LA_FICHE_CLIENT, modifications);
        if (r.idErreur === CODES.AUCUNE) {
          ctx.fiche = null;
          ctx.naviguer("fiche", { texte: "Vos modifications sont enregistrées.", type: "ok" });
          return;
        }
        message(statut, texteErreur(r.idErreur, {
          [CODES.DOUBLON]: "Ces coordonnées sont déjà celles d'une autre personne inscrite au club. Vérifiez votre e-mail ou adressez-vous à l'accueil.",
          [CODES.INVALIDE]: "Une des informations n'est pas valide. Vérifiez la date de naissance et réessayez.",
        }), "erreur");
      } catch (err) {
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  return h("div", { classe: "pile-large" },
    h("div", { classe: "titre-page" }, h("h1", { id: "titre-vue", tabindex: "-1" }, "Modifier ma fiche")),
    h("p", { classe: "doux" }, "Votre nom et votre prénom se modifient à l'accueil du club."),
    formulaire);
}
