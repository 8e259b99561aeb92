// Formats shared by the applications: amounts, dates as the server writes them
// ("dd-mm-yyyy", "dd-mm-yyyy hh:nn:ss"), and safe text for HTML.

const EUROS = new Intl.NumberFormat("fr-FR", { style: "currency", currency: "EUR" });

export function montant(valeur) {
  const n = typeof valeur === "number" ? valeur : Number.parseFloat(valeur);
  return Number.isFinite(n) ? EUROS.format(n) : "";
}

const deux = (n) => String(n).padStart(2, "0");

// Date -> "dd-mm-yyyy"
export function dateVersTexte(date) {
  return `${deux(date.getDate())}-${deux(date.getMonth() + 1)}-${date.getFullYear()}`;
}

// Date -> "dd-mm-yyyy hh:nn:ss"
export function dateHeureVersTexte(date) {
  return `${dateVersTexte(date)} ${deux(date.getHours())}:${deux(date.getMinutes())}:${deux(date.getSeconds())}`;
}

// "dd-mm-yyyy[ hh:nn[:ss]]" -> Date, or null
export function texteVersDate(texte) {
  if (typeof texte !== "string") return null;
  const m = texte.trim().match(/^(\d{1,2})[-/](\d{1,2})[-/](\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$/);
  if (!m) return null;
  const [, j, mo, a, h = "0", mi = "0", s = "0"] = m;
  const date = new Date(+a, +mo - 1, +j, +h, +mi, +s);
  return date.getDate() === +j && date.getMonth() === +mo - 1 ? date : null;
}

export function heure(date = new Date()) {
  return `${deux(date.getHours())}:${deux(date.getMinutes())}`;
}

// `balise`: the language of the screen showing it (a BCP 47 tag).
export function dateLongue(date = new Date(), balise = "fr-FR") {
  return date.toLocaleDateString(balise, { weekday: "long", day: "numeric", month: "long", year: "numeric" });
}

export function echapperHtml(texte) {
  return String(texte ?? "").replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
}
