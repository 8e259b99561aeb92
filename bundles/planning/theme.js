// The screen's look from its configuration: the club's colours and the margins that keep the
// picture inside what the television really shows.

const COULEUR = /^#[0-9a-f]{6}$/i;

function couleur(valeur) {
  return typeof valeur === "string" && COULEUR.test(valeur) ? valeur : null;
}

function marge(valeur) {
  const n = Number(valeur);
  return Number.isFinite(n) && n > 0 ? Math.min(n, 400) : 0;
}

export function appliquerTheme(theme = {}, marges = {}) {
  const style = document.documentElement.style;
  const variables = {
    "--primaire": couleur(theme.primary),
    "--primaire-contraste": couleur(theme.primaryContrast),
    "--secondaire": couleur(theme.secondary),
    "--secondaire-contraste": couleur(theme.secondaryContrast),
    "--fond-logo": couleur(theme.logoBackground),
  };
  for (const [nom, valeur] of Object.entries(variables)) {
    if (valeur) style.setProperty(nom, valeur);
    else style.removeProperty(nom);
  }
  const m = marges || {};
  style.setProperty("--marge-haut", `${marge(m.top)}px`);
  style.setProperty("--marge-bas", `${marge(m.bottom)}px`);
  style.setProperty("--marge-gauche", `${marge(m.left)}px`);
  style.setProperty("--marge-droite", `${marge(m.right)}px`);
}

export { couleur };
