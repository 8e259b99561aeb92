// The member changes their personal code.

import { h, message, occupe } from "../common/dom.js";
import { CODES, texteErreur } from "../common/erreurs.js";
import { COMMANDES } from "./session.js";
import { champ } from "../common/formulaire.js";

export async function vueCode(ctx) {
  const fiche = await ctx.chargerFiche();
  const actuel = champ({ id: "code-actuel", libelle: "Code actuel", type: "password", autocomplete: "current-password",
    required: true, maxlength: 25, afficherMasquer: true });
  const nouveau = champ({ id: "code-nouveau", libelle: "Nouveau code", type: "password", autocomplete: "new-password",
    required: true, maxlength: 25, afficherMasquer: true, aide: "Jusqu'à 25 caractères. Retenez bien majuscules et minuscules." });
  const confirmation = champ({ id: "code-confirmation", libelle: "Confirmez le nouveau code", type: "password",
    autocomplete: "new-password", required: true, maxlength: 25 });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const bouton = h("button", { type: "submit", classe: "large" }, "Changer mon code");
  const formulaire = h("form", { novalidate: true, classe: "pile" }, actuel.bloc, nouveau.bloc, confirmation.bloc, bouton, statut);

  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    if (!actuel.entree.value.trim() || !nouveau.entree.value.trim()) {
      message(statut, "Saisissez votre code actuel et le nouveau code.", "erreur");
      return;
    }
    if (nouveau.entree.value !== confirmation.entree.value) {
      message(statut, texteErreur(CODES.CONFIRMATION), "erreur");
      confirmation.entree.focus();
      return;
    }
    message(statut, "Enregistrement…");
    await occupe(bouton, async () => {
      try {
        const r = await ctx.session.commande(COMMANDES.MOT_DE_PASSE, {
          // A record without e-mail confirms with none: the server checks it is the member's.
          email: fiche?.email ?? "", code: actuel.entree.value, nouveau: nouveau.entree.value, confirmation: confirmation.entree.value,
        });
        if (r.idErreur === CODES.AUCUNE) {
          formulaire.reset();
          message(statut, "Votre nouveau code est enregistré. Utilisez-le dès votre prochaine connexion.", "ok");
          return;
        }
        message(statut, texteErreur(r.idErreur, {
          [CODES.ANCIEN_CODE]: "Votre code actuel est incorrect. Si vous l'avez oublié, déconnectez-vous et choisissez « Code oublié ? ».",
        }), "erreur");
      } catch (err) {
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  return h("section", { classe: "carte etroite", "aria-labelledby": "titre-vue" },
    h("h1", { id: "titre-vue", tabindex: "-1" }, "Mon code personnel"),
    h("p", { classe: "doux" }, "Votre code vous sert à vous connecter à l'espace membre et aux bornes du club."),
    formulaire);
}
