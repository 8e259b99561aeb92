// The shop: the club's web tariffs by group, the basket, and the way to the bank's payment page.

import { montant } from "../common/format.js";
import { h, message, vider } from "../common/dom.js";
import { CODES, texteErreur } from "../common/erreurs.js";
import { formulaireBanque } from "../common/paiement-en-ligne.js";
import { COMMANDES } from "./session.js";
import { Panier, QUANTITE_MAX, QUANTITE_MIN, prixDuJour } from "./panier.js";

// The payment page has a lighter version for phones; the same width as the layout's switch.
const ECRAN_ETROIT = "(max-width: 40rem)";

// The server could not sign the form.
const ECHEC_SIGNATURE = 11;

const ERREURS_PAIEMENT = {
  [CODES.INVALIDE]: "Votre panier ne peut pas être payé tel quel : un article n'est plus en vente ou une " +
    "quantité est hors limites. Vérifiez votre panier et réessayez.",
  [CODES.BASE]: "Le paiement en ligne n'est pas disponible pour le moment. Réessayez plus tard ou " +
    "adressez-vous à l'accueil du club.",
  [ECHEC_SIGNATURE]: "Le paiement n'a pas pu être préparé. Réessayez dans quelques instants.",
};

// Article names may carry line breaks, sent as "<br/>": shown as breaks, never as HTML.
function lignesDe(texte) {
  return String(texte ?? "").split(/<br\s*\/?>/i).map((l, i) => [i ? h("br") : null, l]);
}

const nomSimple = (texte) => String(texte ?? "").replace(/<br\s*\/?>/gi, " ");

const memePrix = (a, b) => Math.round(Number(a) * 100) === Math.round(Number(b) * 100);

function carteArticle(article, panier, surAjout) {
  const nom = nomSimple(article.libelle);
  const etiquette = [nom, article.tarif].filter(Boolean).join(", ");
  const dansPanier = panier.ligne(article.idTarif)?.quantite ?? 0;
  const image = article.image
    ? h("img", { classe: "produit-image", src: article.image, alt: "", loading: "lazy", width: 640, height: 360 })
    : null;
  image?.addEventListener("error", () => image.remove(), { once: true });
  const ajouter = h("button", { type: "button", classe: "ajouter", "data-cle": `ajouter-${article.idTarif}`,
    "aria-label": `Ajouter ${etiquette} au panier`, surClick: () => surAjout(article) }, "Ajouter");

  return h("li", {},
    h("article", { classe: "carte produit", "data-tarif": article.idTarif, "aria-label": etiquette },
      image,
      h("div", { classe: "produit-corps" },
        h("h3", {}, lignesDe(article.libelle)),
        article.tarif ? h("p", { classe: "produit-tarif" }, article.tarif) : null,
        article.description ? h("p", { classe: "produit-description" }, lignesDe(article.description)) : null),
      h("div", { classe: "produit-pied" },
        h("div", { classe: "produit-prix" },
          h("p", { classe: "prix" }, montant(article.montant)),
          memePrix(article.montant, prixDuJour(article)) ? null
            : h("p", { classe: "prix-du-jour" }, `${montant(prixDuJour(article))} aujourd'hui`)),
        ajouter),
      dansPanier ? h("p", { classe: "dans-panier" }, `Dans votre panier : ${dansPanier}`) : null));
}

function vueCatalogue(catalogue, panier, surAjout) {
  if (catalogue.length === 0) {
    return h("section", { classe: "carte" },
      h("p", {}, "La boutique n'a aucun article à vendre en ligne pour le moment."));
  }
  const groupes = new Map();
  for (const a of catalogue) {
    const nom = a.groupe || "Autres articles";
    if (!groupes.has(nom)) groupes.set(nom, []);
    groupes.get(nom).push(a);
  }
  let n = 0;
  return h("div", { classe: "catalogue pile-large" }, [...groupes].map(([nom, articles]) => {
    const id = `groupe-${++n}`;
    return h("section", { "aria-labelledby": id },
      h("h2", { id, classe: "titre-groupe" }, nom),
      h("ul", { classe: "produits" }, articles.map((a) => carteArticle(a, panier, surAjout))));
  }));
}

// `bloquee` while the payment is on its way: the basket being paid no longer changes.
function ligneDuPanier(l, agir, bloquee) {
  const nom = nomSimple(l.libelle);
  const etiquette = [nom, l.tarif].filter(Boolean).join(", ");
  return h("li", { classe: "ligne-panier", "data-tarif": l.idTarif },
    h("div", { classe: "ligne-nom" },
      h("strong", {}, nom),
      l.tarif ? h("span", { classe: "doux" }, l.tarif) : null,
      h("span", { classe: "doux" }, memePrix(l.montant, l.prix)
        ? `${montant(l.prix)} l'unité`
        : `${montant(l.montant)}, dont ${montant(l.prix)} aujourd'hui`)),
    h("button", { type: "button", classe: "retirer", "data-cle": `retirer-${l.idTarif}`,
      "aria-label": `Retirer ${etiquette} du panier`, disabled: bloquee, surClick: () => agir(null) }, "Retirer"),
    h("div", { classe: "quantite", role: "group", "aria-label": `Quantité de ${etiquette}` },
      h("button", { type: "button", classe: "secondaire", "data-cle": `moins-${l.idTarif}`,
        "aria-label": `Un de moins : ${etiquette}`, disabled: bloquee || l.quantite <= QUANTITE_MIN,
        surClick: () => agir(() => l.quantite - 1) }, "−"),
      h("span", { classe: "nombre", "aria-live": "polite" }, String(l.quantite)),
      h("button", { type: "button", classe: "secondaire", "data-cle": `plus-${l.idTarif}`,
        "aria-label": `Un de plus : ${etiquette}`, disabled: bloquee || l.quantite >= QUANTITE_MAX,
        surClick: () => agir(() => l.quantite + 1) }, "+")),
    h("strong", { classe: "ligne-total" }, montant(Math.round(l.prix * 100) * l.quantite / 100)));
}

export async function vueBoutique(ctx) {
  const r = await ctx.session.commande(COMMANDES.ARTICLE);
  if (r.idErreur !== CODES.AUCUNE) return ctx.vueErreurChargement();
  const catalogue = (Array.isArray(r.article) ? r.article : [])
    .map((a) => ({ ...a, image: a.image ? ctx.session.url(a.image) : null }));
  const panier = new Panier(ctx.session.idClient);
  const retirees = panier.accorder(catalogue);

  const zoneCatalogue = h("div");
  const zonePanier = h("section", { classe: "carte panier", id: "panier", "aria-labelledby": "titre-panier", tabindex: "-1" });
  const resume = h("button", { type: "button", classe: "resume-panier",
    surClick: () => zonePanier.scrollIntoView({ block: "start", behavior: "smooth" }) });
  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  // What a screen reader says after "Ajouter": the card's button stays where it was.
  const ajoutAnnonce = h("p", { classe: "visuellement-cache", role: "status", "aria-live": "polite" });
  const payer = h("button", { type: "button", classe: "large payer" });
  let enCours = false;

  function afficherTout() {
    // A re-drawn button keeps the keyboard's place.
    const focus = document.activeElement?.dataset?.cle;
    vider(zoneCatalogue).append(vueCatalogue(catalogue, panier, ajouter));
    afficherPanier();
    if (focus) {
      const cible = document.querySelector(`[data-cle="${focus}"]`);
      if (cible && !cible.disabled) cible.focus({ preventScroll: true });
      else zonePanier.focus({ preventScroll: true });
    }
  }

  function afficherPanier() {
    const total = panier.total;
    resume.hidden = panier.vide;
    resume.replaceChildren(
      h("span", {}, `Panier : ${panier.nombre} article${panier.nombre > 1 ? "s" : ""}`),
      h("strong", {}, montant(total)),
      h("span", { classe: "voir" }, "Voir"));
    payer.replaceChildren(enCours
      ? [h("span", { classe: "roue", "aria-hidden": "true" }), "Redirection vers la banque…"]
      : `Payer ${montant(total)}`);
    payer.disabled = enCours;
    payer.setAttribute("aria-busy", enCours ? "true" : "false");
    const contenu = panier.vide
      ? [h("p", { classe: "doux" }, "Votre panier est vide. Ajoutez un article pour le payer en ligne.")]
      : [
        h("ul", { classe: "lignes-panier" }, panier.lignes.map((l) => ligneDuPanier(l, (quantite) => {
          if (quantite === null) panier.retirer(l.idTarif);
          else panier.changer(l.idTarif, quantite());
          message(statut, "");
          afficherTout();
        }, enCours))),
        h("p", { classe: "total" }, h("span", {}, "À payer aujourd'hui"), h("strong", {}, montant(total))),
        payer,
        h("p", { classe: "aide" }, "Vous serez dirigé(e) vers la page de paiement sécurisé de la banque."),
      ];
    vider(zonePanier).append(h("h2", { id: "titre-panier" }, "Mon panier"), ...contenu, statut);
  }

  function ajouter(article) {
    if (enCours) return;
    const etiquette = [nomSimple(article.libelle), article.tarif].filter(Boolean).join(", ");
    if (panier.ajouter(article)) {
      message(statut, "");
      afficherTout();
      ajoutAnnonce.textContent = `${etiquette} : ajouté au panier. Panier : ${panier.nombre} article${panier.nombre > 1 ? "s" : ""}, ${montant(panier.total)}.`;
    } else {
      afficherTout();
      message(statut, `Vous ne pouvez pas acheter plus de ${QUANTITE_MAX} fois ${etiquette} en une fois.`, "erreur");
    }
  }

  payer.addEventListener("click", async () => {
    if (enCours || panier.vide) return;
    enCours = true;
    message(statut, "");
    afficherPanier();
    try {
      const rep = await ctx.session.commande(COMMANDES.PAYBOX_FORM, {
        ventes: panier.ventes(),
        retour: `${location.origin}${location.pathname}#/paiement`,
        classeBouton: "",
        mobile: String(matchMedia(ECRAN_ETROIT).matches),
      });
      const banque = rep.idErreur === CODES.AUCUNE && typeof rep.formulaire === "string" ? formulaireBanque(rep.formulaire) : null;
      if (banque) {
        panier.paiementEnCours(banque.reference);
        document.body.append(banque.formulaire);
        // The page stays busy until the bank's page replaces it.
        HTMLFormElement.prototype.submit.call(banque.formulaire);
        return;
      }
      enCours = false;
      afficherPanier();
      message(statut, rep.idErreur === CODES.AUCUNE ? ERREURS_PAIEMENT[ECHEC_SIGNATURE] : texteErreur(rep.idErreur, ERREURS_PAIEMENT), "erreur");
    } catch (err) {
      enCours = false;
      afficherPanier();
      message(statut, ctx.texteInjoignable(err), "erreur");
    }
  });

  afficherTout();
  const avis = retirees.length
    ? h("p", { classe: "message", role: "status", "data-type": "erreur" },
      retirees.length > 1
        ? "Des articles de votre panier ne sont plus en vente : ils en ont été retirés."
        : `${nomSimple(retirees[0].libelle)} n'est plus en vente : il a été retiré de votre panier.`)
    : null;

  return h("div", { classe: "pile-large" },
    h("div", { classe: "titre-page" }, h("h1", { id: "titre-vue", tabindex: "-1" }, "Boutique en ligne")),
    h("p", { classe: "doux intro" }, "Choisissez vos articles, puis payez-les en ligne par carte bancaire."),
    avis,
    h("div", { classe: "boutique" },
      h("div", { classe: "colonne-catalogue" }, zoneCatalogue, resume, ajoutAnnonce),
      zonePanier));
}
