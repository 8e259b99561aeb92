// Going back to the home screen when nobody touches the kiosk: after `delai` seconds without a
// touch, a click or a key. The last seconds (ten at most, half of a short delay) are announced
// so that a member still reading can stay with a touch.

const AVERTISSEMENT_MS = 10000;

export class Inactivite {
  // `surDecompte(secondes)`: the announcement (null when it ends); `surFin`: time is up.
  constructor({ surDecompte = () => {}, surFin = () => {}, maintenant = () => Date.now() } = {}) {
    this.surDecompte = surDecompte;
    this.surFin = surFin;
    this.maintenant = maintenant;
    this.delaiMs = 60000;
    this.echeance = null;
    this.minuterie = null;
    const toucher = () => this.toucher();
    for (const evenement of ["pointerdown", "keydown", "wheel"]) {
      document.addEventListener(evenement, toucher, { capture: true, passive: true });
    }
  }

  definirDelai(secondes) {
    this.delaiMs = Math.max(1, Number(secondes) || 60) * 1000;
  }

  // Counts from now; started on every screen but the home screen.
  demarrer() {
    this.echeance = this.maintenant() + this.delaiMs;
    clearInterval(this.minuterie);
    this.minuterie = setInterval(() => this.verifier(), 250);
    this.surDecompte(null);
  }

  arreter() {
    this.echeance = null;
    clearInterval(this.minuterie);
    this.surDecompte(null);
  }

  toucher() {
    if (this.echeance === null) return;
    this.echeance = this.maintenant() + this.delaiMs;
    this.surDecompte(null);
  }

  verifier() {
    if (this.echeance === null) return;
    const reste = this.echeance - this.maintenant();
    if (reste <= 0) {
      this.arreter();
      this.surFin();
    } else if (reste <= Math.min(AVERTISSEMENT_MS, this.delaiMs / 2)) {
      this.surDecompte(Math.ceil(reste / 1000));
    }
  }
}
