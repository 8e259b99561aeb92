// Small DOM helpers: elements are built with text nodes only, never from HTML strings, so what
// the server or the member typed is always shown as text.

export function h(balise, attributs = {}, ...enfants) {
  const el = document.createElement(balise);
  for (const [cle, valeur] of Object.entries(attributs ?? {})) {
    if (valeur === undefined || valeur === null || valeur === false) continue;
    if (cle === "classe") el.className = valeur;
    else if (cle === "texte") el.textContent = valeur;
    else if (cle.startsWith("sur")) el.addEventListener(cle.slice(3).toLowerCase(), valeur);
    else if (cle in el && typeof valeur !== "string") el[cle] = valeur;
    else el.setAttribute(cle, valeur === true ? "" : String(valeur));
  }
  ajouter(el, enfants);
  return el;
}

function ajouter(parent, enfants) {
  for (const enfant of enfants.flat(Infinity)) {
    if (enfant === null || enfant === undefined || enfant === false) continue;
    parent.append(enfant instanceof Node ? enfant : document.createTextNode(String(enfant)));
  }
}

export function vider(el) {
  while (el.firstChild) el.firstChild.remove();
  return el;
}

// A message area: `type` "" (information), "ok" or "erreur". Screen readers hear it.
// Only the latest message stands: an older one left beside it (the banner of the page before,
// a form's earlier answer) would contradict it. It is brought into view, as the end of a form
// may lie under the phone's tab bar.
export function message(el, texte, type = "") {
  el.hidden = !texte;
  el.dataset.type = type;
  el.textContent = texte ?? "";
  if (!texte) return;
  for (const autre of el.closest("main")?.querySelectorAll(".message") ?? []) {
    if (autre !== el && !autre.contains(el)) autre.hidden = true;
  }
  if (el.isConnected) el.scrollIntoView({ block: "nearest" });
}

// A button that shows it is working while `action` runs, and cannot be pressed twice.
export async function occupe(bouton, action) {
  if (bouton.disabled) return undefined;
  const texte = bouton.textContent;
  bouton.disabled = true;
  bouton.setAttribute("aria-busy", "true");
  try {
    return await action();
  } finally {
    bouton.disabled = false;
    bouton.removeAttribute("aria-busy");
    bouton.textContent = texte;
  }
}
