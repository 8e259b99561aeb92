// When the screen beside the turnstile goes back to its welcome: a member who only passes by
// is shown for the general delay; once the member touches the screen (to book, to cancel) the
// screen waits for the inactivity delay after the last touch instead.

import { Echeance } from "./common/echeance.js";

// Used when the server's setting is 0 (not set): long enough to read two short lists in
// passing, and a minute for someone who is booking.
export const DELAI_GENERAL_DEFAUT = 15;
export const DELAI_INACTIF_DEFAUT = 60;

function secondes(valeur, defaut) {
  const n = Number(valeur);
  return Number.isFinite(n) && n > 0 ? n : defaut;
}

export class Delais extends Echeance {
  constructor(options = {}) {
    super(options);
    this.generalMs = DELAI_GENERAL_DEFAUT * 1000;
    this.inactifMs = DELAI_INACTIF_DEFAUT * 1000;
  }

  definir(general, inactif) {
    this.generalMs = secondes(general, DELAI_GENERAL_DEFAUT) * 1000;
    this.inactifMs = secondes(inactif, DELAI_INACTIF_DEFAUT) * 1000;
  }

  // A new member (or a refusal) on screen: the general delay runs from now. A touch only keeps
  // a screen the member can use (`prolongeable`), not a refusal.
  demarrer(prolongeable = true) {
    this.armer(this.generalMs, prolongeable ? this.inactifMs : null);
  }
}
