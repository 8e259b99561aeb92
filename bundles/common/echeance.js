// A touch screen going back to its welcome when time is up. The last seconds (ten at most, half
// of a short delay) are announced, so that somebody still reading can stay with a touch.

const AVERTISSEMENT_MS = 10000;

export class Echeance {
  // `surDecompte(secondes)`: the announcement (null when it ends); `surFin`: time is up.
  constructor({ surDecompte = () => {}, surFin = () => {}, maintenant = () => Date.now() } = {}) {
    this.surDecompte = surDecompte;
    this.surFin = surFin;
    this.maintenant = maintenant;
    this.echeance = null;
    this.duree = 0;
    this.apresToucher = null;
    this.minuterie = null;
    const toucher = () => this.toucher();
    for (const evenement of ["pointerdown", "keydown", "wheel"]) {
      document.addEventListener(evenement, toucher, { capture: true, passive: true });
    }
  }

  // Counts `dureeMs` from now; a touch then counts `apresToucherMs` again from the touch (null:
  // a touch changes nothing).
  armer(dureeMs, apresToucherMs = dureeMs) {
    this.apresToucher = apresToucherMs;
    this.compter(dureeMs);
    clearInterval(this.minuterie);
    this.minuterie = setInterval(() => this.verifier(), 250);
  }

  arreter() {
    this.echeance = null;
    clearInterval(this.minuterie);
    this.surDecompte(null);
  }

  toucher() {
    if (this.echeance !== null && this.apresToucher !== null) this.compter(this.apresToucher);
  }

  compter(duree) {
    this.duree = duree;
    this.echeance = this.maintenant() + duree;
    this.surDecompte(null);
  }

  verifier() {
    if (this.echeance === null) return;
    const reste = this.echeance - this.maintenant();
    if (reste <= 0) {
      this.arreter();
      this.surFin();
    } else if (reste <= Math.min(AVERTISSEMENT_MS, this.duree / 2)) {
      this.surDecompte(Math.ceil(reste / 1000));
    }
  }
}
