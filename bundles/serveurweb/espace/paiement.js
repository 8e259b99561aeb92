// Where the bank's payment page sends the member back: paid, cancelled or refused, as the bank's
// code says. The club records the payment from the bank's own notice, not from this page.

import { h } from "../common/dom.js";
import { Panier } from "./panier.js";
import { retourBanque } from "../common/paiement-en-ligne.js";

const PAYE = "00000";
const ANNULE = "00001";

const versBoutique = (texte) => h("a", { classe: "bouton", href: "#/achat" }, texte);
const versAccueil = () => h("a", { classe: "bouton secondaire", href: "#/accueil" }, "Retour à l'accueil");

export function vuePaiement(ctx) {
  const retour = retourBanque();
  const panier = new Panier(ctx.session.idClient);
  const titre = (texte) => h("h1", { id: "titre-vue", tabindex: "-1" }, texte);
  let etat;
  let contenu;

  if (!retour) {
    etat = "aucun";
    contenu = [titre("Aucun paiement"),
      h("p", {}, "Aucun paiement n'a été fait depuis cette page."),
      h("div", { classe: "actions" }, versBoutique("Aller à la boutique"), versAccueil())];
  } else if (retour.erreur === PAYE) {
    etat = "accepte";
    panier.paiementAccepte(retour.reference);
    contenu = [titre("Paiement accepté"),
      h("p", { classe: "message", "data-type": "ok", role: "status" }, "Merci ! Votre paiement est accepté et votre achat enregistré par le club."),
      retour.reference ? h("p", {}, "Référence du paiement : ", h("strong", { classe: "reference" }, retour.reference)) : null,
      h("p", { classe: "doux" }, "Notez-la : elle vous sera demandée si vous avez une question sur cet achat."),
      h("div", { classe: "actions" }, versBoutique("Retour à la boutique"), versAccueil())];
  } else if (retour.erreur === ANNULE) {
    etat = "annule";
    contenu = [titre("Paiement annulé"),
      h("p", { classe: "message", role: "status" }, "Vous avez annulé le paiement : rien n'a été débité."),
      panier.vide ? null : h("p", {}, "Votre panier vous attend dans la boutique, tel que vous l'aviez laissé."),
      h("div", { classe: "actions" }, versBoutique("Retour à la boutique"), versAccueil())];
  } else {
    etat = "refuse";
    contenu = [titre("Paiement refusé"),
      h("p", { classe: "message", "data-type": "erreur", role: "status" },
        "Le paiement n'a pas été accepté : rien n'a été débité."),
      h("p", {}, "Votre panier est conservé. Vous pouvez réessayer, avec une autre carte si besoin, " +
        "ou vous adresser à votre banque."),
      h("p", { classe: "doux" }, `Code de la banque : ${retour.erreur || "aucun"}`),
      h("div", { classe: "actions" }, versBoutique("Retour à la boutique"), versAccueil())];
  }

  return h("section", { classe: "carte etroite resultat-paiement", "data-etat": etat, "aria-labelledby": "titre-vue" },
    contenu);
}
