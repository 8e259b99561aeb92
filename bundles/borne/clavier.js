// The on-screen keyboard of the log-in screen: big keys for a finger at arm's length, the
// letters in the order of the kiosk's language, what e-mail addresses need, and a shift key.
// It types into whichever field was last chosen; a physical keyboard keeps working too.

const LETTRES = {
  azerty: ["azertyuiop", "qsdfghjklm", "wxcvbn"],
  qwerty: ["qwertyuiop", "asdfghjkl", "zxcvbnm"],
  qwertz: ["qwertzuiop", "asdfghjkl", "yxcvbnm"],
};

const CHIFFRES = "1234567890";
// The last rows: what e-mail addresses need, or what a short message needs (accents, a few
// signs and the space bar).
const SIGNES = {
  email: [["@", ".", "-", "_", ".com", ".fr"]],
  texte: [["é", "è", "à", "ç", "'", ",", ".", "?", "!"], [" "]],
};

export class Clavier {
  // `element`: the keyboard's container; `libelles`: { effacer, majuscules, espace };
  // `surSaisie`: called after every key; `signes`: "email" or "texte".
  constructor(element, { libelles, surSaisie = () => {}, signes = "email" }) {
    this.element = element;
    this.libelles = libelles;
    this.surSaisie = surSaisie;
    this.signes = SIGNES[signes] || SIGNES.email;
    this.champ = null;
    this.majuscules = false;
    this.disposition = "azerty";
  }

  // The field the keys type into.
  cibler(champ) {
    this.champ = champ;
  }

  construire(disposition, libelles = this.libelles) {
    this.disposition = LETTRES[disposition] ? disposition : "azerty";
    this.libelles = libelles;
    this.element.replaceChildren();
    this.ligne([...CHIFFRES].map((c) => this.touche(c, c)));
    const lettres = LETTRES[this.disposition];
    this.ligne([...lettres[0]].map((c) => this.touche(c, c, "lettre")));
    this.ligne([...lettres[1]].map((c) => this.touche(c, c, "lettre")));
    this.ligne([
      this.touche("⇧", () => this.basculerMajuscules(), "fonction majuscules", this.libelles.majuscules),
      ...[...lettres[2]].map((c) => this.touche(c, c, "lettre")),
      this.touche("⌫", () => this.effacer(), "fonction effacer", this.libelles.effacer),
    ]);
    for (const rangee of this.signes) {
      this.ligne(rangee.map((s) => (s === " "
        ? this.touche(this.libelles.espace || " ", " ", "espace")
        : this.touche(s, s, s.length > 1 ? "large" : ""))));
    }
    this.afficherMajuscules();
  }

  ligne(touches) {
    const div = document.createElement("div");
    div.className = "rangee";
    div.append(...touches);
    this.element.append(div);
  }

  touche(libelle, action, classe = "", nomAccessible = "") {
    const bouton = document.createElement("button");
    bouton.type = "button";
    bouton.className = `touche ${classe}`.trim();
    bouton.textContent = libelle;
    bouton.dataset.touche = libelle;
    if (nomAccessible) bouton.setAttribute("aria-label", nomAccessible);
    // The field keeps its focus: the key acts on pointer down, before focus would move.
    bouton.addEventListener("pointerdown", (e) => e.preventDefault());
    bouton.addEventListener("click", () => {
      if (typeof action === "function") action();
      else this.inserer(action);
    });
    return bouton;
  }

  inserer(texte) {
    if (!this.champ) return;
    const t = this.majuscules && texte.length === 1 ? texte.toUpperCase() : texte;
    const debut = this.champ.selectionStart ?? this.champ.value.length;
    const fin = this.champ.selectionEnd ?? this.champ.value.length;
    const max = this.champ.maxLength > 0 ? this.champ.maxLength : Infinity;
    const valeur = this.champ.value.slice(0, debut) + t + this.champ.value.slice(fin);
    if (valeur.length > max) return;
    this.champ.value = valeur;
    this.placerCurseur(debut + t.length);
    if (this.majuscules) {
      this.majuscules = false;
      this.afficherMajuscules();
    }
    this.surSaisie();
  }

  effacer() {
    if (!this.champ) return;
    const debut = this.champ.selectionStart ?? this.champ.value.length;
    const fin = this.champ.selectionEnd ?? this.champ.value.length;
    if (debut === fin && debut === 0) return;
    const de = debut === fin ? debut - 1 : debut;
    this.champ.value = this.champ.value.slice(0, de) + this.champ.value.slice(fin);
    this.placerCurseur(de);
    this.surSaisie();
  }

  placerCurseur(position) {
    try {
      this.champ.setSelectionRange(position, position);
    } catch (e) {
      // Fields without a selection (e-mail type) simply type at their end.
    }
  }

  basculerMajuscules() {
    this.majuscules = !this.majuscules;
    this.afficherMajuscules();
  }

  afficherMajuscules() {
    for (const b of this.element.querySelectorAll(".lettre")) {
      b.textContent = this.majuscules ? b.dataset.touche.toUpperCase() : b.dataset.touche;
    }
    const maj = this.element.querySelector(".majuscules");
    if (maj) maj.setAttribute("aria-pressed", String(this.majuscules));
  }
}
