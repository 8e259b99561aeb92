// After registering: the confirmation, then, if the person wishes, their log-in with the code
// just chosen, the offers the club sells on this form, and the card payment on the bank's page,
// which sends the browser back to the result page.

import { h, message, occupe } from "./common/dom.js";
import { texteErreur } from "./common/erreurs.js";
import { montant } from "./common/format.js";
import { formulaireBanque, retourBanque } from "./common/paiement-en-ligne.js";
import { COMMANDES } from "./session.js";

const PAYE = "00000";
const ANNULE = "00001";
// The payment page has a lighter version for phones; the same width as the layout's switch.
const ECRAN_ETROIT = "(max-width: 40rem)";

const ERREURS_PAIEMENT = {
  9: "Cette offre ne peut plus être payée en ligne. Choisissez-en une autre ou adressez-vous à l'accueil du club.",
  5: "Le paiement en ligne n'est pas disponible pour le moment. Réessayez plus tard ou adressez-vous à l'accueil du club.",
  11: "Le paiement n'a pas pu être préparé. Réessayez dans quelques instants.",
  1: "Votre session a expiré : rechargez la page et connectez-vous à votre espace membre pour acheter en ligne.",
};

const titre = (texte) => h("h1", { id: "titre-vue", tabindex: "-1" }, texte);
const lignesDe = (texte) => String(texte ?? "").split(/<br\s*\/?>/i).map((l, i) => [i ? h("br") : null, l]);

export function vueConfirmation(ctx, inscrit, surAcheter) {
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const acheter = h("button", { type: "button", classe: "large" }, "Voir les offres et payer en ligne");
  acheter.addEventListener("click", () => occupe(acheter, async () => {
    message(statut, "Connexion à votre espace…");
    try {
      const r = await ctx.session.commande(COMMANDES.IDENTIFICATION, { idClient: inscrit.idClient, email: "", code: inscrit.code });
      if (r.idErreur !== 0) {
        message(statut, texteErreur(r.idErreur, {
          102: "La connexion avec votre nouveau code n'a pas abouti. Vous pourrez acheter vos offres à l'accueil du club.",
        }), "erreur");
        return;
      }
      message(statut, "");
      await surAcheter();
    } catch (err) {
      message(statut, ctx.texteInjoignable(err), "erreur");
    }
  }));
  return h("section", { classe: "carte etroite confirmation", "aria-labelledby": "titre-vue" },
    titre(`Merci ${inscrit.prenom} !`),
    h("p", { classe: "bandeau-ok" }, "Votre inscription est enregistrée. Le club vous contactera très bientôt."),
    h("p", {}, "Votre numéro de membre : ", h("strong", { classe: "numero-membre" }, String(inscrit.idClient))),
    h("p", { classe: "doux" }, inscrit.email
      ? "Avec votre adresse e-mail, ou ce numéro, et votre code personnel, vous pourrez vous connecter à votre espace membre."
      : "Avec ce numéro et votre code personnel, vous pourrez vous connecter à votre espace membre."),
    h("h2", {}, "Commencer dès maintenant ?"),
    h("p", {}, "Vous pouvez acheter un abonnement ou une carte en ligne, par carte bancaire."),
    h("div", { classe: "actions" }, acheter),
    statut);
}

function carteOffre(article, surPayer) {
  const nom = String(article.label ?? "").replace(/<br\s*\/?>/gi, " ");
  const duJour = Number(article.firstPayment) > 0 ? Number(article.firstPayment) : Number(article.amount);
  const etiquette = [nom, article.priceLabel].filter(Boolean).join(", ");
  const payer = h("button", { type: "button", classe: "payer", "data-tarif": article.idPrice,
    "aria-label": `Payer ${montant(duJour)} : ${etiquette}` }, `Payer ${montant(duJour)}`);
  payer.addEventListener("click", () => surPayer(article, payer));
  return h("li", {},
    h("article", { classe: "carte offre", "data-tarif": article.idPrice, "aria-label": etiquette },
      h("h3", {}, lignesDe(article.label)),
      article.priceLabel ? h("p", { classe: "offre-tarif" }, article.priceLabel) : null,
      article.description ? h("p", { classe: "doux" }, lignesDe(article.description)) : null,
      h("p", { classe: "prix" }, montant(article.amount)),
      Math.round(duJour * 100) === Math.round(Number(article.amount) * 100) ? null
        : h("p", { classe: "doux" }, `dont ${montant(duJour)} payés aujourd'hui`),
      payer));
}

export async function vueOffres(ctx) {
  const r = await ctx.session.commande(COMMANDES.CONTACT_LISTER_ARTICLE);
  const articles = r.idErreur === 0 && Array.isArray(r.articles) ? r.articles : [];
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  let enCours = false;

  async function payer(article, bouton) {
    if (enCours) return;
    enCours = true;
    const texte = bouton.textContent;
    bouton.disabled = true;
    bouton.setAttribute("aria-busy", "true");
    bouton.textContent = "Redirection vers la banque…";
    message(statut, "");
    try {
      const rep = await ctx.session.commande(COMMANDES.PAYBOX_FORM, {
        ventes: [{ idArticle: article.id, idTarif: article.idPrice, quantite: 1 }],
        retour: `${location.origin}${location.pathname}#/paiement`,
        classeBouton: "",
        mobile: String(matchMedia(ECRAN_ETROIT).matches),
      });
      const banque = rep.idErreur === 0 && typeof rep.formulaire === "string" ? formulaireBanque(rep.formulaire) : null;
      if (banque) {
        document.body.append(banque.formulaire);
        // The page stays busy until the bank's page replaces it.
        HTMLFormElement.prototype.submit.call(banque.formulaire);
        return;
      }
      message(statut, texteErreur(rep.idErreur === 0 ? 11 : rep.idErreur, ERREURS_PAIEMENT), "erreur");
    } catch (err) {
      message(statut, ctx.texteInjoignable(err), "erreur");
    }
    enCours = false;
    bouton.disabled = false;
    bouton.removeAttribute("aria-busy");
    bouton.textContent = texte;
  }

  return h("div", { classe: "pile-large" },
    h("div", { classe: "titre-page" }, titre("Nos offres en ligne"),
      h("p", { classe: "doux intro" }, "Choisissez votre offre : vous la payez par carte bancaire sur la page sécurisée de la banque.")),
    articles.length
      ? h("ul", { classe: "offres" }, articles.map((a) => carteOffre(a, payer)))
      : h("section", { classe: "carte" }, h("p", {}, "Aucune offre n'est vendue en ligne pour le moment : l'accueil du club vous présentera ses abonnements.")),
    statut);
}

// Where the bank sends the browser back, with its answer after the route.
export function vueRetourPaiement() {
  const retour = retourBanque();
  let etat;
  let contenu;
  if (!retour) {
    etat = "aucun";
    contenu = [titre("Aucun paiement"), h("p", {}, "Aucun paiement n'a été fait depuis cette page.")];
  } else if (retour.erreur === PAYE) {
    etat = "accepte";
    contenu = [titre("Paiement accepté"),
      h("p", { classe: "message", "data-type": "ok", role: "status" }, "Merci ! Votre paiement est accepté et votre achat enregistré par le club."),
      retour.reference ? h("p", {}, "Référence du paiement : ", h("strong", { classe: "reference" }, retour.reference)) : null,
      h("p", { classe: "doux" }, "Gardez cette référence : l'accueil du club la retrouve si vous avez une question sur cet achat.")];
  } else if (retour.erreur === ANNULE) {
    etat = "annule";
    contenu = [titre("Paiement annulé"),
      h("p", { classe: "message", role: "status" }, "Vous avez annulé le paiement : rien n'a été débité."),
      h("p", {}, "Votre inscription reste enregistrée ; l'accueil du club vous présentera ses offres.")];
  } else {
    etat = "refuse";
    contenu = [titre("Paiement refusé"),
      h("p", { classe: "message", "data-type": "erreur", role: "status" }, "Le paiement n'a pas été accepté : rien n'a été débité."),
      h("p", {}, "Votre inscription reste enregistrée. Vous pourrez payer votre offre à l'accueil du club ou depuis votre espace membre."),
      h("p", { classe: "doux" }, `Code de la banque : ${retour.erreur || "aucun"}`)];
  }
  return h("section", { classe: "carte etroite resultat-paiement", "data-etat": etat, "aria-labelledby": "titre-vue" },
    contenu,
    h("div", { classe: "actions" }, h("a", { classe: "bouton secondaire", href: "#/" }, "Nouvelle inscription")));
}
