// What the screen tells a member, in words a member understands (the server's error codes stay
// out of sight).

export const TEXTES = Object.freeze({
  passageOuvert: "Passage ouvert — bonne séance !",
  passageBloque: "Merci de vous présenter à l'accueil pour entrer.",
  passageErreur: "Le tourniquet ne s'est pas ouvert : adressez-vous à l'accueil.",
  aucuneReservation: "Aucune réservation aujourd'hui.",
  aucunCours: "Aucun cours ne commence dans les deux prochaines heures.",
  suiteListe: "Glissez pour voir la suite",
  confirmerReservation: (s) => `Réserver ${s.libelle || "ce cours"} à ${s.debut} ?`,
  confirmerAttente: (s) => `${s.libelle || "Ce cours"} à ${s.debut} est complet. S'inscrire sur la liste d'attente ?`,
  confirmerAnnulation: (s) => `Annuler votre réservation ${s.libelle || ""} de ${s.debut} ?`.replace("  ", " "),
  reservationFaite: (s) => `C'est noté : ${s.libelle || "cours"} à ${s.debut}.`,
  reservationAttente: (s) => `${s.libelle || "Ce cours"} à ${s.debut} est complet : vous êtes sur la liste d'attente.`,
  annulationFaite: (s) => `Votre réservation ${s.libelle || ""} de ${s.debut} est annulée.`.replace("  ", " "),
  reservationRefusee: "Cette réservation n'a pas pu être enregistrée : vous êtes peut-être déjà inscrit à ce cours, ou il n'est plus proposé.",
  annulationRefusee: "Cette annulation n'a pas pu être enregistrée. Adressez-vous à l'accueil.",
  sessionPerdue: "Votre passage a expiré : présentez à nouveau votre carte.",
  serveurMuet: "Le serveur ne répond pas. Réessayez dans un instant.",
  retourAccueil: (n) => `Retour à l'accueil dans ${n} s — touchez l'écran pour rester.`,
  canalPret: "Lecteur de cartes : prêt",
  canalPerdu: "Lecteur de cartes : connexion perdue, nouvel essai…",
});
