// "Créer un compte": a visitor opens their own web account (a web prospect of the club) and is
// logged in with the code just chosen.

import { h, message, occupe } from "../common/dom.js";
import { CODES, emailValide, texteErreur } from "../common/erreurs.js";
import { champ, caseACocher } from "../common/formulaire.js";
import { COMMANDES } from "./session.js";

const ACCORD = 1;
const REFUS = 2;
const CODE_MIN = 4;
const CODE_MAX = 25;

const ERREURS = {
  300: "Votre nom et votre prénom sont obligatoires.",
  301: "Vous êtes déjà inscrit au club : connectez-vous avec votre adresse e-mail et votre code. " +
    "Code oublié ? Choisissez « Code oublié ? » sur la page de connexion.",
  302: "Cette adresse e-mail est déjà utilisée : connectez-vous avec elle, ou choisissez « Code oublié ? ».",
};

// "yyyy-mm-dd" of the date input -> "dd-mm-yyyy" the server reads.
function dateServeur(valeur) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(valeur);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : "";
}

export function vueCreationCompte(ctx) {
  const requis = ctx.centre?.obligatoire ?? {};
  const nom = champ({ id: "creation-nom", libelle: "Nom", autocomplete: "family-name", required: true, maxlength: 35 });
  const prenom = champ({ id: "creation-prenom", libelle: "Prénom", autocomplete: "given-name", required: true, maxlength: 35 });
  const email = champ({ id: "creation-email", libelle: "Adresse e-mail", type: "email", autocomplete: "email", inputmode: "email",
    autocapitalize: "none", spellcheck: "false", required: true, maxlength: 50, aide: "Elle vous servira à vous connecter." });
  const naissance = champ({ id: "creation-naissance", libelle: requis.naissance ? "Date de naissance" : "Date de naissance (facultatif)",
    type: "date", autocomplete: "bday", required: Boolean(requis.naissance) });
  const portable = champ({ id: "creation-portable", libelle: requis.portable ? "Téléphone portable" : "Téléphone portable (facultatif)",
    type: "tel", autocomplete: "tel", required: Boolean(requis.portable), maxlength: 25 });
  const code = champ({ id: "creation-code", libelle: "Code personnel", type: "password", autocomplete: "new-password", required: true,
    maxlength: CODE_MAX, afficherMasquer: true, aide: `De ${CODE_MIN} à ${CODE_MAX} caractères. Retenez bien majuscules et minuscules.` });
  const confirmation = champ({ id: "creation-confirmation", libelle: "Confirmez le code", type: "password", autocomplete: "new-password",
    required: true, maxlength: CODE_MAX });
  const sms = caseACocher({ id: "creation-sms", libelle: "J'accepte que le club me contacte par SMS." });
  const courriel = caseACocher({ id: "creation-courriel", libelle: "J'accepte que le club me contacte par e-mail." });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const bouton = h("button", { type: "submit", classe: "large" }, "Créer mon compte");

  const formulaire = h("form", { novalidate: true, classe: "pile" },
    nom.bloc, prenom.bloc, email.bloc, naissance.bloc, portable.bloc, code.bloc, confirmation.bloc,
    h("fieldset", { classe: "cases" }, h("legend", {}, "Le club peut me contacter"), sms.bloc, courriel.bloc),
    bouton, statut);

  // The first problem, told on its field.
  function probleme() {
    const t = (c) => c.entree.value.trim();
    if (!t(nom)) return [nom, "Saisissez votre nom."];
    if (!t(prenom)) return [prenom, "Saisissez votre prénom."];
    if (!emailValide(t(email))) return [email, "Saisissez une adresse e-mail valide (par exemple prenom.nom@exemple.fr)."];
    if (requis.naissance && !naissance.entree.value) return [naissance, "Saisissez votre date de naissance."];
    if (requis.portable && !t(portable)) return [portable, "Saisissez votre numéro de portable."];
    if (code.entree.value.trim().length < CODE_MIN) return [code, `Choisissez un code d'au moins ${CODE_MIN} caractères.`];
    if (code.entree.value !== confirmation.entree.value) return [confirmation, texteErreur(CODES.CONFIRMATION)];
    return null;
  }

  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    const p = probleme();
    if (p) {
      message(statut, p[1], "erreur");
      p[0].entree.focus();
      return;
    }
    const adresse = email.entree.value.trim();
    const demande = { nom: nom.entree.value.trim(), prenom: prenom.entree.value.trim(), email: adresse, code: code.entree.value,
      contactSMS: sms.entree.checked ? ACCORD : REFUS, contactEmail: courriel.entree.checked ? ACCORD : REFUS };
    if (naissance.entree.value) demande.naissance = dateServeur(naissance.entree.value);
    if (portable.entree.value.trim()) demande.portable = portable.entree.value.trim();
    message(statut, "Création de votre compte…");
    await occupe(bouton, async () => {
      try {
        const r = await ctx.session.commande(COMMANDES.CREATION_DUNE_FICHE_CLIENT, demande);
        if (r.idErreur !== CODES.AUCUNE) {
          message(statut, texteErreur(r.idErreur, ERREURS), "erreur");
          return;
        }
        const connexion = await ctx.session.connecter({ email: adresse }, demande.code);
        if (connexion.idErreur === CODES.AUCUNE) {
          ctx.fiche = null;
          ctx.naviguer("accueil");
        } else {
          ctx.naviguer("connexion", { texte: "Votre compte est créé : connectez-vous avec votre adresse e-mail et votre code.", type: "ok" });
        }
      } catch (err) {
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  return h("section", { classe: "carte etroite", "aria-labelledby": "titre-vue" },
    h("h1", { id: "titre-vue", tabindex: "-1" }, "Créer un compte"),
    h("p", { classe: "doux" }, "Pas encore membre ? Créez votre compte pour acheter en ligne et suivre vos réservations."),
    formulaire,
    h("p", { classe: "lien-secondaire" }, h("a", { href: "#/connexion" }, "J'ai déjà un compte")));
}
