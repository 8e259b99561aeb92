// Going back to the home screen when nobody touches the kiosk: after `delai` seconds without a
// touch, a click or a key.

import { Echeance } from "./common/echeance.js";

export class Inactivite extends Echeance {
  constructor(options = {}) {
    super(options);
    this.delaiMs = 60000;
  }

  definirDelai(secondes) {
    this.delaiMs = Math.max(1, Number(secondes) || 60) * 1000;
  }

  // Counts from now; started on every screen but the home screen.
  demarrer() {
    this.armer(this.delaiMs);
  }
}
