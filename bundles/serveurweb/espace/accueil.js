// The member's home: who is logged in, and the way to each page.

import { h } from "../common/dom.js";

export async function vueAccueil(ctx) {
  const fiche = await ctx.chargerFiche();
  const prenom = fiche?.prenom ?? "";
  const nomComplet = [fiche?.prenom, fiche?.nom].filter(Boolean).join(" ");

  const photo = h("img", { classe: "photo", src: ctx.session.url(fiche?.photo ?? "/user-avatar.png"),
    alt: nomComplet ? `Photo de ${nomComplet}` : "Votre photo", width: 96, height: 96 });
  photo.addEventListener("error", () => {
    photo.src = ctx.session.url("/user-avatar.png");
  }, { once: true });

  const liens = ctx.pages
    .filter((p) => p.menu && p.route !== "accueil" && ctx.pageOfferte(p))
    .map((p) => h("li", {},
      h("a", { classe: "raccourci", href: `#/${p.route}` },
        h("span", { classe: "icone", "aria-hidden": "true" }, p.icone ?? "›"),
        h("span", {}, h("strong", {}, p.titre), h("span", { classe: "doux" }, p.description ?? "")))));

  return h("div", { classe: "pile-large" },
    h("section", { classe: "carte bienvenue", "aria-labelledby": "titre-vue" },
      photo,
      h("div", {},
        h("h1", { id: "titre-vue", tabindex: "-1" }, prenom ? `Bonjour ${prenom} !` : "Bonjour !"),
        h("p", { classe: "nom-membre" }, nomComplet),
        ctx.centre?.nom ? h("p", { classe: "doux" }, ctx.centre.nom) : null)),
    h("nav", { "aria-label": "Raccourcis" }, h("ul", { classe: "raccourcis" }, liens)));
}
