// A panel may hold more classes than the screen shows at once (a week with its evening classes).
// They are then shown in pages that follow the clock: a page ends before the first class that
// does not fit, at the same hour in every column, so that each page reads as a part of the day
// ("the morning", "the evening") across the whole week.

const TOLERANCE_PX = 1;

function identifiant(cours) {
  return String(cours.id);
}

// The time of day a class starts, in minutes: the cut falls at the same hour on every day.
function heure(cours) {
  const [h, m] = String(cours.startHour).split(":").map(Number);
  return h * 60 + m || 0;
}

// The classes drawn in `conteneur` whose card goes past its bottom edge.
function debordements(conteneur) {
  const bas = conteneur.getBoundingClientRect().bottom + TOLERANCE_PX;
  return new Set([...conteneur.querySelectorAll(".cours")].filter((el) => el.getBoundingClientRect().bottom > bas).map((el) => el.dataset.id));
}

// Splits `donnees` into pages, each a set of class identifiers. `dessiner(page)` lays the classes
// of `page` out in `conteneur`, which must be shown and bounded to the screen's free height.
// What is drawn last is left to the caller.
export function decouperPages(conteneur, donnees, dessiner) {
  const pages = [];
  let reste = [...donnees];
  while (reste.length > 0) {
    dessiner(reste);
    const dehors = debordements(conteneur);
    if (dehors.size === 0) {
      pages.push(new Set(reste.map(identifiant)));
      break;
    }
    const coupure = Math.min(...reste.filter((c) => dehors.has(identifiant(c))).map(heure));
    let page = reste.filter((c) => heure(c) < coupure);
    // Several classes at the same hour that do not fit together: the ones that fit come first.
    if (page.length === 0) page = reste.filter((c) => !dehors.has(identifiant(c)));
    // A single card taller than the screen is still shown, alone, rather than never.
    if (page.length === 0) page = reste.slice(0, 1);
    const ids = new Set(page.map(identifiant));
    pages.push(ids);
    reste = reste.filter((c) => !ids.has(identifiant(c)));
  }
  return pages.length > 0 ? pages : [new Set()];
}
