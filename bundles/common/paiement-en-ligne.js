// The way to the bank's card payment page and back, shared by the web shop and the contact form:
// the signed form the server prepared, and the bank's answer appended to the return address.

import { h } from "./dom.js";

// The form the server prepared for the bank, rebuilt from its hidden fields alone: nothing of
// the answer runs or shows in the page.
export function formulaireBanque(texte) {
  const source = new DOMParser().parseFromString(texte, "text/html").querySelector("form");
  if (!source) return null;
  let action;
  try {
    action = new URL(source.getAttribute("action") ?? "", location.href);
  } catch {
    return null;
  }
  if (action.protocol !== "https:" && action.protocol !== "http:") return null;
  const champs = [...source.querySelectorAll("input[type=hidden][name]")];
  if (champs.length === 0) return null;
  const formulaire = h("form", { method: "POST", action: action.href, enctype: "application/x-www-form-urlencoded", hidden: true },
    champs.map((c) => h("input", { type: "hidden", name: c.name, value: c.value })));
  const reference = champs.find((c) => c.name === "PBX_CMD")?.value ?? "";
  return { formulaire, reference };
}

// The bank appends its answer to the return address: after the "#/paiement" route, or before the
// "#" when an address has no such part.
export function retourBanque() {
  const apresRoute = location.hash.includes("?") ? location.hash.slice(location.hash.indexOf("?") + 1) : "";
  for (const texte of [apresRoute, location.search.replace(/^\?/, "")]) {
    const p = new URLSearchParams(texte);
    if (p.has("erreur")) return { erreur: p.get("erreur").trim(), reference: (p.get("reference") ?? "").trim() };
  }
  return null;
}
