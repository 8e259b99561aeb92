// Log-in and "code forgotten".

import { h, message, occupe } from "./dom.js";
import { CODES, emailValide, texteErreur } from "./erreurs.js";
import { COMMANDES } from "./session.js";
import { champ } from "./formulaire.js";

export function vueConnexion(ctx) {
  const email = champ({ id: "email", libelle: "Adresse e-mail", type: "email", autocomplete: "username",
    inputmode: "email", required: true, maxlength: 100 });
  const code = champ({ id: "code", libelle: "Code personnel", type: "password",
    autocomplete: "current-password", required: true, maxlength: 100, afficherMasquer: true });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const bouton = h("button", { type: "submit", classe: "large" }, "Se connecter");

  const formulaire = h("form", { novalidate: true, classe: "pile" },
    email.bloc, code.bloc, bouton, statut);
  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    const adresse = email.entree.value.trim();
    if (!emailValide(adresse)) {
      message(statut, "Saisissez l'adresse e-mail de votre fiche (par exemple prenom.nom@exemple.fr).", "erreur");
      email.entree.focus();
      return;
    }
    if (!code.entree.value.trim()) {
      message(statut, "Saisissez votre code personnel.", "erreur");
      code.entree.focus();
      return;
    }
    message(statut, "Connexion…");
    await occupe(bouton, async () => {
      try {
        const r = await ctx.session.connecter(adresse, code.entree.value);
        if (r.idErreur === CODES.AUCUNE) {
          ctx.fiche = null;
          message(statut, "");
          ctx.naviguer("accueil");
        } else {
          message(statut, texteErreur(r.idErreur), "erreur");
          code.entree.select();
        }
      } catch (err) {
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  return h("section", { classe: "carte etroite", "aria-labelledby": "titre-vue" },
    h("h1", { id: "titre-vue", tabindex: "-1" }, "Connexion"),
    h("p", { classe: "doux" }, "Connectez-vous avec l'adresse e-mail de votre fiche et votre code personnel."),
    formulaire,
    h("p", { classe: "lien-secondaire" }, h("a", { href: "#/code-oublie" }, "Code oublié ?")));
}

export function vueCodeOublie(ctx) {
  const email = champ({ id: "email-oubli", libelle: "Adresse e-mail de votre fiche", type: "email",
    autocomplete: "email", inputmode: "email", required: true, maxlength: 100 });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const bouton = h("button", { type: "submit", classe: "large" }, "Recevoir le lien");
  const retour = h("p", { classe: "lien-secondaire" }, h("a", { href: "#/connexion" }, "Retour à la connexion"));
  const section = h("section", { classe: "carte etroite", "aria-labelledby": "titre-vue" });

  const formulaire = h("form", { novalidate: true, classe: "pile" }, email.bloc, bouton, statut);
  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    const adresse = email.entree.value.trim();
    if (!emailValide(adresse)) {
      message(statut, "Cette adresse e-mail n'est pas valide. Vérifiez-la.", "erreur");
      email.entree.focus();
      return;
    }
    message(statut, "Envoi de la demande…");
    await occupe(bouton, async () => {
      try {
        const r = await ctx.session.commande(COMMANDES.DEMANDE_DE_CODE, { email: adresse });
        if (r.idErreur === CODES.AUCUNE) {
          section.replaceChildren(
            h("h1", { id: "titre-vue", tabindex: "-1" }, "Demande envoyée"),
            h("div", { classe: "message", "data-type": "ok", role: "status" },
              h("p", {}, "Un e-mail vient d'être envoyé à ", h("strong", {}, adresse),
                " avec un lien pour choisir votre nouveau code."),
              h("p", {}, "Le lien reste valable deux heures. Si vous ne le recevez pas dans quelques minutes, " +
                "regardez dans vos courriers indésirables.")),
            h("p", { classe: "lien-secondaire" }, h("a", { href: "#/connexion" }, "Retour à la connexion")));
          section.querySelector("h1").focus();
          return;
        }
        message(statut, texteErreur(r.idErreur, {
          [CODES.IDENTIFICATION_REFUSEE]: "Aucune fiche du club n'a cette adresse e-mail. Vérifiez-la, ou adressez-vous à l'accueil du club.",
          [CODES.INVALIDE]: "L'envoi du lien n'est pas possible pour le moment. Adressez-vous à l'accueil du club.",
        }), "erreur");
      } catch (err) {
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  section.append(
    h("h1", { id: "titre-vue", tabindex: "-1" }, "Code oublié"),
    h("p", { classe: "doux" }, "Indiquez l'adresse e-mail de votre fiche : nous vous envoyons un lien pour choisir un nouveau code."),
    formulaire, retour);
  return section;
}
