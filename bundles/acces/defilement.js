// A list longer than its column scrolls inside it, so that the screen itself never scrolls and
// "Terminer" stays in reach. Under such a list a hint shows while some of it lies below the
// visible part: nobody at a turnstile looks for what is hidden past an edge.

const NS = "http://www.w3.org/2000/svg";

function fleche() {
  const svg = document.createElementNS(NS, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("focusable", "false");
  const trait = document.createElementNS(NS, "path");
  trait.setAttribute("d", "M5 9l7 7 7-7");
  trait.setAttribute("fill", "none");
  trait.setAttribute("stroke", "currentColor");
  trait.setAttribute("stroke-width", "3");
  trait.setAttribute("stroke-linecap", "round");
  trait.setAttribute("stroke-linejoin", "round");
  svg.append(trait);
  return svg;
}

export function suivreDefilement(liste, texte) {
  const indice = document.createElement("p");
  indice.className = "indice-defilement";
  indice.append(fleche(), texte);
  indice.hidden = true;
  liste.after(indice);

  // Showing the hint narrows the list, which stays cut: the two never chase each other.
  const actualiser = () => {
    indice.hidden = liste.scrollTop + liste.clientHeight >= liste.scrollHeight - 2;
  };
  liste.addEventListener("scroll", actualiser, { passive: true });
  new ResizeObserver(actualiser).observe(liste);
  new MutationObserver(actualiser).observe(liste, { childList: true, subtree: true });
  return actualiser;
}
