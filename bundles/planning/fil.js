// The live feed: reservations made or cancelled a moment ago, newest first, with the member's
// name and photo when the club lets the screen show them. The screen is public: a name shown
// there is the first name and the surname's initial.

import { dateVersTexte } from "./common/format.js";

export const CHANGEMENT = Object.freeze({ ANNULE: 0, AJOUTE: 1, RECHARGER: 2 });
const MAXIMUM = 8;
// A picture of the working folder, as the server names it.
const CHEMIN_IMAGE = /^\/?[A-Za-z0-9_.-]+$/;
const MONTRER = 0;

function element(nom, classe, texte) {
  const el = document.createElement(nom);
  if (classe) el.className = classe;
  if (texte !== undefined && texte !== null) el.textContent = String(texte);
  return el;
}

const enCapitales = (mot) => mot === mot.toLocaleUpperCase("fr") && mot !== mot.toLocaleLowerCase("fr");

// "MARTIN Léa" -> "Léa M.": the desk writes the surname first, in capitals. Without capitals to
// tell them apart, the first word is taken as the surname, as the desk writes it; a lone word
// may be a surname and is not shown.
export function nomPublic(nom) {
  const mots = typeof nom === "string" ? nom.trim().split(/\s+/).filter(Boolean) : [];
  let noms = mots.filter(enCapitales);
  let prenoms = mots.filter((m) => !enCapitales(m));
  if (noms.length === 0 || prenoms.length === 0) {
    noms = mots.slice(0, 1);
    prenoms = mots.slice(1);
  }
  if (prenoms.length === 0) return null;
  return `${prenoms.join(" ")} ${Array.from(noms[0])[0].toLocaleUpperCase("fr")}.`;
}

export function texteChangement(message, { montrerNom = true } = {}) {
  const nom = (montrerNom && nomPublic(message.name)) || "Un membre";
  const verbe = Number(message.type) === CHANGEMENT.ANNULE ? "a annulé" : "a réservé";
  const activite = typeof message.activity === "string" && message.activity ? message.activity : "un cours";
  const heure = typeof message.startHour === "string" ? message.startHour.slice(0, 5) : "";
  let texte = `${nom} ${verbe} ${activite}${heure ? ` à ${heure}` : ""}`;
  if (typeof message.date === "string" && message.date && message.date !== dateVersTexte(new Date())) {
    texte += ` le ${message.date.slice(0, 5).replace("-", "/")}`;
  }
  return texte;
}

export class FilDirect {
  constructor({ conteneur, liste, vide, adresse = "" }) {
    this.conteneur = conteneur;
    this.liste = liste;
    this.vide = vide;
    this.adresse = adresse;
    this.confidentialite = { photo: 1, name: 1 };
  }

  // `reglages`: the configuration's socialFeed.liveReservations.
  configurer(reglages) {
    const actif = Boolean(reglages && reglages.enabled);
    const c = (reglages && reglages.clientsPrivacy) || {};
    this.confidentialite = { photo: Number(c.photo), name: Number(c.name) };
    this.conteneur.hidden = !actif;
    document.body.classList.toggle("avec-fil", actif);
    return actif;
  }

  ajouter(message) {
    if (this.conteneur.hidden) return;
    const annule = Number(message.type) === CHANGEMENT.ANNULE;
    const li = element("li", `fil-entree ${annule ? "annulation" : "reservation"}`);
    li.dataset.idPlanning = String(message.idPlanning);
    const montrerPhoto = this.confidentialite.photo === MONTRER && typeof message.photo === "string" && CHEMIN_IMAGE.test(message.photo);
    if (montrerPhoto) {
      const img = element("img", "fil-photo");
      img.alt = "";
      img.src = `${this.adresse}${message.photo.startsWith("/") ? "" : "/"}${message.photo}`;
      li.append(img);
    } else {
      li.append(element("span", "fil-photo fil-pictogramme", annule ? "−" : "+"));
    }
    li.append(element("span", "fil-texte", texteChangement(message, { montrerNom: this.confidentialite.name === MONTRER })));
    this.liste.prepend(li);
    this.vide.hidden = true;
    while (this.liste.children.length > MAXIMUM) this.liste.lastElementChild.remove();
    // The oldest ones go rather than show cut in half at the bottom of the screen.
    const bas = this.conteneur.getBoundingClientRect().bottom - Number.parseFloat(getComputedStyle(this.conteneur).paddingBottom || "0");
    while (this.liste.children.length > 1 && this.liste.lastElementChild.getBoundingClientRect().bottom > bas + 1) {
      this.liste.lastElementChild.remove();
    }
  }
}
