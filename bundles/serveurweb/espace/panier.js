// The shop's basket. It lives in the tab's sessionStorage so that it is still there when the
// browser comes back from the bank's payment page (paid, refused or cancelled); each member of
// a shared tab has a basket of their own.

export const QUANTITE_MIN = 1;
export const QUANTITE_MAX = 99;

const cle = (idClient) => `valdrix.serveurweb.panier.${idClient}`;

// What today's payment of one tariff is: the instalment due at once when the tariff is paid over
// time, else its price.
export function prixDuJour(article) {
  const premier = Number(article.premierPaiement);
  return Number.isFinite(premier) && premier > 0 ? premier : Number(article.montant);
}

// { lignes: [{ idArticle, idTarif, quantite, libelle, tarif, montant, prix }], reference }: `prix`
// is what one costs today, `montant` the tariff's price.
// `reference` is the order number of the payment under way, so that only its acceptance
// empties the basket.
export class Panier {
  constructor(idClient) {
    this.idClient = idClient;
    this.lignes = [];
    this.reference = "";
    try {
      const lu = JSON.parse(sessionStorage.getItem(cle(idClient)) ?? "null");
      if (lu && Array.isArray(lu.lignes)) {
        this.lignes = lu.lignes.filter((l) => Number.isInteger(l.idTarif) && Number.isInteger(l.quantite));
        this.reference = typeof lu.reference === "string" ? lu.reference : "";
      }
    } catch {
      // An unreadable basket is an empty one.
    }
  }

  enregistrer() {
    try {
      if (this.lignes.length === 0 && !this.reference) sessionStorage.removeItem(cle(this.idClient));
      else sessionStorage.setItem(cle(this.idClient), JSON.stringify({ lignes: this.lignes, reference: this.reference }));
    } catch {
      // Private browsing without storage: the basket lasts as long as the page.
    }
  }

  get vide() {
    return this.lignes.length === 0;
  }

  get nombre() {
    return this.lignes.reduce((n, l) => n + l.quantite, 0);
  }

  // In cents, so that 3 × 3,50 € is 10,50 € and not 10,499999.
  get total() {
    return this.lignes.reduce((t, l) => t + Math.round(l.prix * 100) * l.quantite, 0) / 100;
  }

  ligne(idTarif) {
    return this.lignes.find((l) => l.idTarif === idTarif);
  }

  // Returns false when the line is already at the most that can be bought at once.
  ajouter(article) {
    const l = this.ligne(article.idTarif);
    if (l) {
      if (l.quantite >= QUANTITE_MAX) return false;
      l.quantite += 1;
    } else {
      this.lignes.push({ idArticle: article.id, idTarif: article.idTarif, quantite: 1,
        libelle: article.libelle, tarif: article.tarif, montant: Number(article.montant), prix: prixDuJour(article) });
    }
    this.enregistrer();
    return true;
  }

  changer(idTarif, quantite) {
    const l = this.ligne(idTarif);
    if (!l) return;
    l.quantite = Math.min(QUANTITE_MAX, Math.max(QUANTITE_MIN, quantite));
    this.enregistrer();
  }

  retirer(idTarif) {
    this.lignes = this.lignes.filter((l) => l.idTarif !== idTarif);
    this.enregistrer();
  }

  // The catalogue of today decides: a tariff no longer sold leaves the basket, and names and
  // prices are today's. Returns the lines taken out.
  accorder(catalogue) {
    const parTarif = new Map(catalogue.map((a) => [a.idTarif, a]));
    const retirees = this.lignes.filter((l) => !parTarif.has(l.idTarif));
    this.lignes = this.lignes.filter((l) => parTarif.has(l.idTarif)).map((l) => {
      const a = parTarif.get(l.idTarif);
      return { ...l, idArticle: a.id, libelle: a.libelle, tarif: a.tarif, montant: Number(a.montant), prix: prixDuJour(a) };
    });
    this.enregistrer();
    return retirees;
  }

  // What the payment form is asked for.
  ventes() {
    return this.lignes.map((l) => ({ idArticle: l.idArticle, idTarif: l.idTarif, quantite: l.quantite }));
  }

  paiementEnCours(reference) {
    this.reference = reference;
    this.enregistrer();
  }

  // The bank accepted payment `reference`: the basket it paid is emptied; a later basket, filled
  // after that payment, is not.
  paiementAccepte(reference) {
    if (!reference || reference !== this.reference) return false;
    this.lignes = [];
    this.reference = "";
    this.enregistrer();
    return true;
  }
}
