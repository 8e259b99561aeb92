// Log-in and "code forgotten".

import { h, message, occupe } from "../common/dom.js";
import { CODES, emailValide, texteErreur } from "../common/erreurs.js";
import { COMMANDES } from "./session.js";
import { champ } from "../common/formulaire.js";

export function vueConnexion(ctx) {
  // Members without an e-mail log in with the number on their card or contract.
  const email = champ({ id: "email", libelle: "Adresse e-mail ou numéro de membre", type: "text", autocomplete: "username",
    autocapitalize: "none", spellcheck: "false", required: true, maxlength: 100 });
  const code = champ({ id: "code", libelle: "Code personnel", type: "password",
    autocomplete: "current-password", required: true, maxlength: 100, afficherMasquer: true });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const bouton = h("button", { type: "submit", classe: "large" }, "Se connecter");

  const formulaire = h("form", { novalidate: true, classe: "pile" },
    email.bloc, code.bloc, bouton, statut);
  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    const adresse = email.entree.value.trim();
    const numero = /^[0-9]{1,18}$/.test(adresse);
    if (!numero && !emailValide(adresse)) {
      message(statut, "Saisissez l'adresse e-mail de votre fiche ou votre numéro de membre " +
        "(par exemple prenom.nom@exemple.fr ou 1234).", "erreur");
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
        const r = await ctx.session.connecter(numero ? { idClient: adresse } : { email: adresse }, code.entree.value);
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
    h("p", { classe: "doux" }, "Connectez-vous avec l'adresse e-mail de votre fiche, ou votre numéro de membre, " +
      "et votre code personnel."),
    formulaire,
    h("p", { classe: "lien-secondaire" }, h("a", { href: "#/code-oublie" }, "Code oublié ?")),
    // The club decides whether visitors may open an account here.
    ctx.pageOfferte(ctx.pages.find((p) => p.route === "creer-compte"))
      ? h("p", { classe: "lien-secondaire" }, "Pas encore de compte ? ", h("a", { href: "#/creer-compte" }, "Créer un compte"))
      : null);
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
            // The same words whether the address is a member's or not: the page must not tell.
            h("div", { classe: "message", "data-type": "ok", role: "status" },
              h("p", {}, "Si l'adresse ", h("strong", {}, adresse), " est celle d'une fiche du club, " +
                "un e-mail vient de lui être envoyé avec un lien pour choisir votre nouveau code."),
              h("p", {}, "Le lien reste valable deux heures. Si vous ne le recevez pas dans quelques minutes, " +
                "regardez dans vos courriers indésirables, ou adressez-vous à l'accueil du club.")),
            h("p", { classe: "lien-secondaire" }, h("a", { href: "#/connexion" }, "Retour à la connexion")));
          section.querySelector("h1").focus();
          return;
        }
        message(statut, texteErreur(r.idErreur, {
          [CODES.INVALIDE]: "Le club ne peut pas vous envoyer de lien pour le moment. " +
            "Adressez-vous à l'accueil du club pour choisir un nouveau code.",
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
