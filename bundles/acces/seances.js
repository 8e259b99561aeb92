// The two lists of the member's screen: the member's reservations of the day ("actives") and the
// classes about to start ("disponibles"), one line per class with its time, activity, duration,
// places and marks, and the button that books or cancels it. Every text goes in as text.

const COULEUR = /^#[0-9a-f]{6}$/i;

function element(nom, classe, texte) {
  const el = document.createElement(nom);
  if (classe) el.className = classe;
  if (texte !== undefined && texte !== null) el.textContent = String(texte);
  return el;
}

function marque(texte, type) {
  const el = element("span", "marque-seance", texte);
  el.dataset.type = type;
  return el;
}

function nombre(valeur) {
  const n = Number(valeur);
  return Number.isFinite(n) ? n : 0;
}

export function complet(seance) {
  return nombre(seance.place) > 0 && nombre(seance.occupe) >= nombre(seance.place);
}

// The pieces of the details line each hold together ("2 / 12 places" never breaks); the line
// breaks between them.
function details(seance) {
  const pieces = [];
  if (nombre(seance.duree) > 0) pieces.push(`${nombre(seance.duree)} min`);
  if (nombre(seance.place) > 0) pieces.push(`${nombre(seance.occupe)} / ${nombre(seance.place)} places`);
  const el = element("span", "seance-details");
  pieces.forEach((texte, i) => {
    if (i) el.append(" · ");
    el.append(element("span", "insecable", texte));
  });
  return el;
}

// `compacte`: a line reduced to its time, name and marks (a cancelled reservation).
function ligne(seance, { compacte = false } = {}) {
  const li = element("li", "seance");
  li.dataset.idPlanning = String(seance.idPlanning);
  if (seance.couleur && COULEUR.test(seance.couleur)) li.style.setProperty("--couleur-seance", seance.couleur);

  li.append(element("span", "seance-heure", seance.debut));
  const corps = element("div", "seance-corps");
  corps.append(element("span", "seance-libelle", seance.libelle || "Cours"));
  if (!compacte) corps.append(details(seance));
  const marques = element("div", "seance-marques");
  corps.append(marques);
  li.append(corps);
  return { li, marques };
}

// `actions.annuler(seance)` when the member may cancel it.
export function ligneReservation(seance, { peutAnnuler, annuler }) {
  const { li, marques } = ligne(seance, { compacte: Boolean(seance.annulation) });
  li.dataset.idReservation = String(seance.idReservation);
  if (seance.annulation) {
    li.classList.add("annulee");
    marques.append(marque("Annulée", "annulee"));
  } else if (seance.attente) {
    marques.append(marque("Liste d'attente", "attente"));
  } else {
    marques.append(marque("Réservé", "ok"));
  }
  if (!seance.annulation && peutAnnuler(seance)) {
    const bouton = element("button", "secondaire bouton-annuler", "Annuler");
    bouton.type = "button";
    bouton.setAttribute("aria-label", `Annuler ${seance.libelle || "ce cours"} à ${seance.debut}`);
    bouton.addEventListener("click", () => annuler(seance, bouton));
    li.append(bouton);
  }
  return li;
}

// `reservee`: the member already holds a live reservation of this slot.
export function ligneDisponible(seance, { reservee, reserver }) {
  const { li, marques } = ligne(seance);
  if (!seance.estActive) marques.append(marque("Commencé", "info"));
  if (reservee) {
    marques.append(marque("Déjà réservé", "ok"));
    return li;
  }
  const plein = complet(seance);
  if (plein) marques.append(marque("Complet", "attente"));
  const bouton = element("button", "bouton-reserver", plein ? "Liste d'attente" : "Réserver");
  bouton.type = "button";
  bouton.setAttribute("aria-label", `${plein ? "S'inscrire en liste d'attente pour" : "Réserver"} ${seance.libelle || "ce cours"} à ${seance.debut}`);
  bouton.addEventListener("click", () => reserver(seance, bouton));
  li.append(bouton);
  return li;
}

export function remplir(liste, lignes, vide) {
  liste.replaceChildren(...(lignes.length ? lignes : [element("li", "seance-vide doux", vide)]));
}
