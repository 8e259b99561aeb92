// One panel of the screen: its classes grouped by day, each with what the panel's switches ask
// for (time, end, activity with its colour bar, room, coach, places). Every text goes in as text.

import { dateVersTexte, texteVersDate } from "./common/format.js";
import { couleur } from "./theme.js";

function element(nom, classe, texte) {
  const el = document.createElement(nom);
  if (classe) el.className = classe;
  if (texte !== undefined && texte !== null) el.textContent = String(texte);
  return el;
}

const hhmm = (texte) => (typeof texte === "string" ? texte.slice(0, 5) : "");

function entier(valeur) {
  const n = Number.parseInt(valeur, 10);
  return Number.isFinite(n) ? n : 0;
}

function debutCours(cours) {
  return texteVersDate(`${cours.date} ${hhmm(cours.startHour)}`);
}

function finCours(cours) {
  return texteVersDate(`${cours.date} ${hhmm(cours.endHour)}`);
}

function titreJour(texte, court) {
  const jour = texteVersDate(texte);
  if (!jour) return texte;
  const aujourdhui = new Date();
  aujourdhui.setHours(0, 0, 0, 0);
  const ecart = Math.round((jour - aujourdhui) / 86400000);
  // Narrow columns of a week: the weekday and the day of the month are enough.
  if (!court && ecart === 0) return "Aujourd'hui";
  if (!court && ecart === 1) return "Demain";
  return court
    ? jour.toLocaleDateString("fr-FR", { weekday: "short", day: "numeric" })
    : jour.toLocaleDateString("fr-FR", { weekday: "long", day: "numeric", month: "long" });
}

// The places line of a class; kept apart so that a live change updates it in place.
export function remplirPlaces(el, taken, total) {
  const pris = Math.max(0, entier(taken));
  const places = entier(total);
  el.dataset.taken = String(pris);
  const unite = document.createElement("span");
  unite.className = "unite";
  unite.textContent = places > 0 ? " places" : " inscrits";
  el.replaceChildren(places > 0 ? `${pris} / ${places}` : String(pris), unite);
  el.closest(".cours")?.classList.toggle("complet", places > 0 && pris >= places);
}

function carteCours(cours, info, activites) {
  const activite = activites.get(String(cours.activityId));
  const li = element("li", "cours");
  li.dataset.id = String(cours.id);
  const teinte = couleur(activite?.color);
  if (info.color !== false && teinte) li.style.setProperty("--couleur-cours", teinte);
  const fin = finCours(cours);
  if (fin && fin < new Date()) li.classList.add("termine");

  if (info.startHour !== false) {
    const horaire = element("div", "cours-horaire");
    horaire.append(element("span", "cours-debut", hhmm(cours.startHour)));
    if (info.endHour !== false && cours.endHour) horaire.append(element("span", "cours-fin", hhmm(cours.endHour)));
    li.append(horaire);
  }
  const corps = element("div", "cours-corps");
  corps.append(element("span", "cours-activite", activite?.name || "Cours"));
  const lieu = [cours.roomName, info.coach !== false && cours.coachName ? `avec ${cours.coachName}` : null].filter(Boolean).join(" · ");
  if (lieu) corps.append(element("span", "cours-lieu", lieu));
  li.append(corps);
  if (info.places !== false) {
    const places = element("span", "cours-places");
    li.append(places);
    remplirPlaces(places, cours.taken, cours.totalPlaces);
  }
  return li;
}

// `panneau`: the configuration's panel; `data`: its classes (60001); `activites`: id -> {name, color};
// `page`: the classes of `data` shown now. Every day of `data` keeps its column on every page, so
// that a day stays in its place while the pages turn.
export function dessinerPanneau(conteneur, panneau, data, activites, page = data) {
  const info = panneau.taskInfo || {};
  const jours = new Map();
  for (const cours of Array.isArray(data) ? data : []) {
    if (!jours.has(cours.date)) jours.set(cours.date, []);
  }
  for (const cours of Array.isArray(page) ? page : []) jours.get(cours.date)?.push(cours);
  const plusieursJours = Array.isArray(panneau.period) ? Number(panneau.period[0]) > 1 : false;
  conteneur.dataset.idPanneau = String(panneau.id);
  conteneur.classList.toggle("plusieurs-jours", plusieursJours);
  if (jours.size === 0) {
    conteneur.replaceChildren(element("p", "panneau-vide", plusieursJours ? "Aucun cours programmé sur cette période." : "Aucun cours programmé aujourd'hui."));
    return;
  }
  const colonnes = [];
  const aujourdhuiTexte = dateVersTexte(new Date());
  for (const [date, liste] of jours) {
    liste.sort((a, b) => (debutCours(a) || 0) - (debutCours(b) || 0));
    const colonne = element("section", "jour");
    colonne.dataset.date = date;
    if (plusieursJours || jours.size > 1) colonne.append(element("h2", "jour-titre", titreJour(date, jours.size > 3)));
    colonne.classList.toggle("aujourdhui", date === aujourdhuiTexte);
    const ul = element("ul", "jour-cours");
    ul.append(...liste.map((c) => carteCours(c, info, activites)));
    colonne.append(ul);
    colonnes.push(colonne);
  }
  conteneur.style.setProperty("--jours", String(Math.min(colonnes.length, 7)));
  conteneur.replaceChildren(...colonnes);
}
