// When the screen beside the turnstile goes back to its welcome: a member who only passes by
// is shown for the general delay; once the member touches the screen (to book, to cancel) the
// screen waits for the inactivity delay after the last touch instead. The last seconds are
// announced, so that a member still reading can stay with a touch.

const AVERTISSEMENT_MS = 10000;
// Used when the server's setting is 0 (not set): long enough to read two short lists in
// passing, and a minute for someone who is booking.
export const DELAI_GENERAL_DEFAUT = 15;
export const DELAI_INACTIF_DEFAUT = 60;

function secondes(valeur, defaut) {
  const n = Number(valeur);
  return Number.isFinite(n) && n > 0 ? n : defaut;
}

export class Delais {
  constructor({ surDecompte = () => {}, surFin = () => {} } = {}) {
    this.surDecompte = surDecompte;
    this.surFin = surFin;
    this.generalMs = DELAI_GENERAL_DEFAUT * 1000;
    this.inactifMs = DELAI_INACTIF_DEFAUT * 1000;
    this.echeance = null;
    this.duree = 0;
    this.prolongeable = true;
    this.minuterie = null;
    const toucher = () => this.toucher();
    for (const evenement of ["pointerdown", "keydown", "wheel"]) {
      document.addEventListener(evenement, toucher, { capture: true, passive: true });
    }
  }

  definir(general, inactif) {
    this.generalMs = secondes(general, DELAI_GENERAL_DEFAUT) * 1000;
    this.inactifMs = secondes(inactif, DELAI_INACTIF_DEFAUT) * 1000;
  }

  // A new member (or a refusal) on screen: the general delay runs from now. A touch only keeps
  // a screen the member can use (`prolongeable`), not a refusal.
  demarrer(prolongeable = true) {
    this.prolongeable = prolongeable;
    this.armer(this.generalMs);
    clearInterval(this.minuterie);
    this.minuterie = setInterval(() => this.verifier(), 250);
  }

  arreter() {
    this.echeance = null;
    clearInterval(this.minuterie);
    this.surDecompte(null);
  }

  toucher() {
    if (this.echeance !== null && this.prolongeable) this.armer(this.inactifMs);
  }

  armer(duree) {
    this.duree = duree;
    this.echeance = Date.now() + duree;
    this.surDecompte(null);
  }

  verifier() {
    if (this.echeance === null) return;
    const reste = this.echeance - Date.now();
    if (reste <= 0) {
      this.arreter();
      this.surFin();
    } else if (reste <= Math.min(AVERTISSEMENT_MS, this.duree / 2)) {
      this.surDecompte(Math.ceil(reste / 1000));
    }
  }
}
