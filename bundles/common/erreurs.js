// What the error codes of the web space and the contact form mean for the person, in plain French. A view may give its
// own sentence for a code; the rest comes from here.

export const CODES = Object.freeze({
  AUCUNE: 0,
  SESSION: 1,
  BASE: 5,
  INCONNUE: 6,
  EMPLOYE: 7,
  INVALIDE: 9,
  DOUBLON: 14,
  RIEN_A_CHANGER: 15,
  IDENTIFICATION_INCOMPLETE: 101,
  IDENTIFICATION_REFUSEE: 102,
  ANCIEN_CODE: 103,
  CONFIRMATION: 104,
  EMAIL_DIFFERENT: 105,
  SESSION_INCONNUE: 116,
  ERREUR_SERVEUR: 117,
});

const TEXTES = {
  [CODES.SESSION]: "Votre session a expiré. Reconnectez-vous pour continuer.",
  [CODES.BASE]: "Le service est momentanément indisponible. Réessayez dans quelques instants.",
  [CODES.INCONNUE]: "Cette fonction n'est pas encore disponible.",
  [CODES.EMPLOYE]: "Seul un membre de l'équipe du club peut faire cette opération.",
  [CODES.INVALIDE]: "Une des informations saisies n'est pas valide. Vérifiez-les et réessayez.",
  [CODES.DOUBLON]: "Ces informations sont déjà celles d'une autre personne inscrite au club.",
  [CODES.RIEN_A_CHANGER]: "Vous n'avez rien modifié.",
  [CODES.IDENTIFICATION_INCOMPLETE]: "Saisissez une adresse e-mail valide et votre code.",
  [CODES.IDENTIFICATION_REFUSEE]: "L'adresse e-mail ou le code est incorrect.",
  [CODES.ANCIEN_CODE]: "Votre code actuel est incorrect.",
  [CODES.CONFIRMATION]: "Le nouveau code et sa confirmation ne sont pas identiques.",
  [CODES.EMAIL_DIFFERENT]: "Cette adresse e-mail n'est pas celle de votre fiche.",
  [CODES.SESSION_INCONNUE]: "Votre session a expiré. Reconnectez-vous pour continuer.",
  [CODES.ERREUR_SERVEUR]: "Le serveur a rencontré une erreur. Réessayez dans quelques instants.",
};

export function texteErreur(code, propres = {}) {
  if (code in propres) return propres[code];
  return TEXTES[code] ?? `Une erreur est survenue (code ${code}). Réessayez ou adressez-vous à l'accueil du club.`;
}

// The e-mail check of the club's programs (the server applies the same): letters, digits, "-",
// "." and "_" around one "@", a domain of at least four characters whose first "." is neither
// first nor followed by fewer than two characters, and no "..".
export function emailValide(adresse) {
  const a = adresse.trim();
  const arobase = a.indexOf("@");
  if (arobase < 0 || a.includes("..")) return false;
  const local = a.slice(0, arobase);
  const domaine = a.slice(arobase + 1);
  if (!local || domaine.length < 4) return false;
  const point = domaine.indexOf(".");
  if (point >= 0 && (point === 0 || domaine.length - point - 1 < 2)) return false;
  const permis = /^[A-Za-z0-9._-]+$/;
  return permis.test(local) && permis.test(domaine);
}
