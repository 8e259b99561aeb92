// The registration form: who the person is, how to reach them, their address, what the club
// asks to know, their consents, bank details, photo and personal code. The club's settings say
// which fields are required and which ones it compares to recognise a person already registered.

import { h, message, occupe } from "./common/dom.js";
import { champ, caseACocher } from "./common/formulaire.js";
import { emailValide, texteErreur } from "./common/erreurs.js";
import { dateVersTexte } from "./common/format.js";
import { COMMANDES, FICHE_PROSPECT } from "./session.js";
import { Probleme, libelle, optionsListe, selection, signaler } from "./champs.js";
import { champsVille } from "./ville.js";
import { champsBanque } from "./banque.js";
import { photoReduite } from "./photo.js";

const ACCORD = 1;
const REFUS = 2;
const CODE_MIN = 4;
const CODE_MAX = 25;

// What the server's refusals mean for the person filling the form.
const ERREURS = {
  300: "Votre nom et votre prénom sont obligatoires.",
  301: "Vous êtes déjà inscrit au club : inutile de remplir à nouveau ce formulaire. " +
    "Si vous avez oublié votre code, l'accueil du club vous en donnera un nouveau.",
  302: "Cette adresse e-mail est déjà utilisée par une autre fiche du club. Saisissez la vôtre, ou adressez-vous à l'accueil.",
  9: "Une des informations saisies n'est pas acceptée. Vérifiez-les, votre photo comprise, et réessayez.",
  107: "Une des informations saisies n'est pas acceptée. Vérifiez-les et réessayez.",
};

// What the club compares to recognise a person already registered, in words, for the hint at
// the top of the form: the names always, the date of birth and the e-mail when it says so.
function indiceDoublon(doublon) {
  const mots = ["nom", "prénom"];
  if (doublon?.naissance) mots.push("date de naissance");
  if (doublon?.email) mots.push("adresse e-mail");
  const liste = `${mots.slice(0, -1).join(", ")} et ${mots.at(-1)}`;
  return `Déjà inscrit(e) au club ? Inutile de remplir ce formulaire : le club vous reconnaît à vos ${liste}.`;
}

function section(id, titre, ...contenu) {
  return h("section", { classe: "carte", "aria-labelledby": id }, h("h2", { id }, titre), ...contenu);
}

// Today minus `ans` years, as the date input writes it.
function ilYA(ans) {
  const d = new Date();
  d.setFullYear(d.getFullYear() - ans);
  return d.toISOString().slice(0, 10);
}

// "yyyy-mm-dd" of the date input -> "dd-mm-yyyy" the server reads.
function dateServeur(valeur) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(valeur);
  return m ? dateVersTexte(new Date(+m[1], +m[2] - 1, +m[3])) : "";
}

// `surInscrit({ idClient, prenom, nom, code })` is called once the club has the record.
export function vueInscription(ctx, surInscrit) {
  const { session, centre, listes } = ctx;
  const requis = { nom: true, prenom: true, ...(centre?.obligatoire ?? {}) };
  // The log-in after registering finds only people with a civility.
  requis.civilite = true;

  const civilite = selection({ id: "civilite", texte: "Civilité", requis: true,
    options: listes.civilite.map((c) => ({ valeur: c.id, texte: c.libelle })) });
  const nom = champ({ id: "nom", libelle: libelle("Nom", true), autocomplete: "family-name", maxlength: 35, required: true });
  const prenom = champ({ id: "prenom", libelle: libelle("Prénom", true), autocomplete: "given-name", maxlength: 35, required: true });
  const prenom2 = champ({ id: "second-prenom", libelle: libelle("Second prénom", requis.prenom2), autocomplete: "additional-name",
    maxlength: 35, required: requis.prenom2 });
  const naissance = champ({ id: "naissance", libelle: libelle("Date de naissance", requis.naissance), type: "date",
    autocomplete: "bday", min: ilYA(110), max: ilYA(0), required: requis.naissance });
  const avecIdentite = requis.identite || centre?.doublon?.identite;
  const identite = avecIdentite ? champ({ id: "identite", libelle: libelle("Numéro de pièce d'identité", requis.identite),
    maxlength: 25, required: requis.identite }) : null;

  const email = champ({ id: "email", libelle: libelle("Adresse e-mail", requis.email), type: "email", autocomplete: "email",
    inputmode: "email", autocapitalize: "none", spellcheck: "false", maxlength: 50, required: requis.email });
  const portable = champ({ id: "portable", libelle: libelle("Téléphone portable", requis.portable), type: "tel",
    autocomplete: "tel", maxlength: 25, required: requis.portable });
  const telephone = champ({ id: "telephone", libelle: libelle("Autre téléphone", requis.telephone), type: "tel",
    maxlength: 25, required: requis.telephone });

  const adresse1 = champ({ id: "adresse1", libelle: libelle("Adresse", requis.adresse), autocomplete: "address-line1",
    maxlength: 100, required: requis.adresse });
  const adresse2 = champ({ id: "adresse2", libelle: "Complément d'adresse", autocomplete: "address-line2", maxlength: 100 });
  const ville = champsVille(listes.villes, requis.adresse);

  const profession = selection({ id: "profession", texte: "Profession", requis: requis.profession, options: optionsListe(listes.profession) });
  const situation = selection({ id: "situation", texte: "Situation familiale", requis: requis.situation, options: optionsListe(listes.situation) });
  const moyen = selection({ id: "moyen", texte: "Comment avez-vous connu le club ?", options: optionsListe(listes.moyen) });
  const groupe = selection({ id: "groupe", texte: "Vous êtes", options: optionsListe(listes.groupe) });
  const questions = [[profession, listes.profession], [situation, listes.situation], [moyen, listes.moyen], [groupe, listes.groupe]]
    .filter(([, l]) => optionsListe(l).length > 0).map(([c]) => c);

  const consentements = [
    ["contactSMS", "par SMS"], ["contactEmail", "par e-mail"], ["contactCourrier", "par courrier"], ["contactTelephone", "par téléphone"],
  ].map(([cle, texte]) => ({ cle, ...caseACocher({ id: `accord-${cle}`, libelle: `J'accepte que le club me contacte ${texte}.` }) }));
  const donnees = caseACocher({ id: "accord-donnees", libelle: "J'accepte que le club utilise mes données pour me proposer ses offres." });
  const partenaires = caseACocher({ id: "accord-partenaires", libelle: "J'accepte que le club transmette mes données à ses partenaires." });

  const banque = champsBanque(listes.banques);

  // The photo: from the camera on a phone, or a file.
  let photo = "";
  const apercu = h("img", { classe: "apercu-photo", alt: "Votre photo", hidden: true });
  const etatPhoto = h("p", { classe: "aide", id: "photo-etat", "aria-live": "polite" }, "Aucune photo choisie.");
  const camera = h("input", { id: "photo-camera", type: "file", accept: "image/*", capture: "user", classe: "visuellement-cache", tabindex: "-1" });
  const fichier = h("input", { id: "photo-fichier", type: "file", accept: "image/jpeg,image/png,image/*", classe: "visuellement-cache", tabindex: "-1" });
  const retirer = h("button", { type: "button", classe: "secondaire", hidden: true }, "Retirer la photo");
  async function surPhoto(e) {
    const f = e.target.files?.[0];
    e.target.value = "";
    if (!f) return;
    etatPhoto.textContent = "Préparation de la photo…";
    try {
      photo = await photoReduite(f);
      apercu.src = photo;
      apercu.hidden = false;
      retirer.hidden = false;
      etatPhoto.textContent = "Photo prête : elle sera envoyée avec votre inscription.";
      delete etatPhoto.dataset.etat;
    } catch (err) {
      etatPhoto.textContent = err.message;
      etatPhoto.dataset.etat = "erreur";
    }
  }
  camera.addEventListener("change", surPhoto);
  fichier.addEventListener("change", surPhoto);
  retirer.addEventListener("click", () => {
    photo = "";
    apercu.hidden = true;
    apercu.removeAttribute("src");
    retirer.hidden = true;
    etatPhoto.textContent = "Aucune photo choisie.";
  });
  const boutonsPhoto = h("div", { classe: "actions" },
    h("button", { type: "button", surClick: () => camera.click() }, "Prendre une photo"),
    h("button", { type: "button", classe: "secondaire", "aria-describedby": "photo-etat", surClick: () => fichier.click() }, "Choisir un fichier"),
    retirer);

  const code = champ({ id: "code", libelle: libelle("Code personnel", true), type: "password", autocomplete: "new-password",
    minlength: CODE_MIN, maxlength: CODE_MAX, required: true, afficherMasquer: true,
    aide: `De ${CODE_MIN} à ${CODE_MAX} caractères : il vous servira à vous connecter à votre espace et aux bornes du club.` });
  const confirmation = champ({ id: "code-confirmation", libelle: libelle("Confirmez le code", true), type: "password",
    autocomplete: "new-password", maxlength: CODE_MAX, required: true });

  const lienConditions = typeof centre?.conditionVente === "string" && /^https?:\/\//i.test(centre.conditionVente)
    ? centre.conditionVente : null;
  const conditions = lienConditions ? caseACocher({ id: "accord-conditions",
    libelle: ["J'ai lu et j'accepte les ", h("a", { href: lienConditions, target: "_blank", rel: "noopener" }, "conditions générales de vente"), " du club."] }) : null;
  if (conditions) conditions.entree.required = true;

  const statut = h("p", { classe: "message", role: "status", "aria-live": "polite", hidden: true });
  const envoyer = h("button", { type: "submit", classe: "large" }, "Envoyer mon inscription");

  const texte = (c) => c.entree.value.trim();

  function verifier() {
    const manque = (c, quoi) => { if (!texte(c)) throw new Probleme(c.entree, `Saisissez ${quoi}.`); };
    if (!civilite.entree.value) throw new Probleme(civilite.entree, "Choisissez votre civilité.");
    manque(nom, "votre nom");
    manque(prenom, "votre prénom");
    if (requis.prenom2) manque(prenom2, "votre second prénom");
    if (requis.naissance && !naissance.entree.value) throw new Probleme(naissance.entree, "Saisissez votre date de naissance.");
    if (naissance.entree.value && (!naissance.entree.checkValidity() || !dateServeur(naissance.entree.value))) {
      throw new Probleme(naissance.entree, "Cette date de naissance n'est pas valide.");
    }
    if (identite && requis.identite) manque(identite, "le numéro de votre pièce d'identité");
    if (requis.email) manque(email, "votre adresse e-mail");
    if (texte(email) && !emailValide(texte(email))) {
      throw new Probleme(email.entree, "Cette adresse e-mail n'est pas valide (par exemple prenom.nom@exemple.fr).");
    }
    if (requis.portable) manque(portable, "votre numéro de portable");
    if (requis.telephone) manque(telephone, "votre numéro de téléphone");
    if (requis.adresse) manque(adresse1, "votre adresse");
    ville.verifier();
    if (requis.profession && !profession.entree.value && questions.includes(profession)) throw new Probleme(profession.entree, "Choisissez votre profession.");
    if (requis.situation && !situation.entree.value && questions.includes(situation)) throw new Probleme(situation.entree, "Choisissez votre situation familiale.");
    banque.verifier();
    const c = code.entree.value;
    if (c.trim().length < CODE_MIN) throw new Probleme(code.entree, `Choisissez un code personnel d'au moins ${CODE_MIN} caractères.`);
    if (confirmation.entree.value !== c) throw new Probleme(confirmation.entree, "Le code et sa confirmation ne sont pas identiques.");
    if (conditions && !conditions.entree.checked) throw new Probleme(conditions.entree, "Pour vous inscrire, acceptez les conditions générales de vente.");
  }

  // The registration's keys; an empty field is not sent, so the club's record keeps no blank.
  async function demande() {
    const d = { typeFiche: FICHE_PROSPECT, nom: texte(nom), prenom: texte(prenom), code: code.entree.value,
      email: texte(email), idCivilite: Number(civilite.entree.value) };
    const facultatifs = { secondPrenom: prenom2, portable, telephone, adresse1, adresse2, numeroIdentite: identite };
    for (const [cle, c] of Object.entries(facultatifs)) if (c && texte(c)) d[cle] = texte(c);
    if (naissance.entree.value) d.naissance = dateServeur(naissance.entree.value);
    const idVille = await ville.idVille(session);
    if (idVille !== -1) d.idVille = idVille;
    for (const [cle, c] of [["idProfession", profession], ["idSituation", situation], ["idMoyen", moyen], ["idGroupeClient", groupe]]) {
      if (c.entree.value) d[cle] = Number(c.entree.value);
    }
    for (const c of consentements) d[c.cle] = c.entree.checked ? ACCORD : REFUS;
    d.utilisationDonnees = String(donnees.entree.checked);
    d.utilisationDonneesPartenaires = String(partenaires.entree.checked);
    Object.assign(d, await banque.valeurs(session));
    if (photo) d.photoUrl = photo;
    return d;
  }

  const formulaire = h("form", { novalidate: true, classe: "pile-large", "aria-describedby": "legende-requis" },
    section("titre-vous", "Vous",
      h("p", { classe: "indice", id: "indice-doublon" }, indiceDoublon(centre?.doublon)),
      h("div", { classe: "grille" }, civilite.bloc, nom.bloc, prenom.bloc, prenom2.bloc, naissance.bloc, identite?.bloc)),
    section("titre-joindre", "Vous joindre",
      h("div", { classe: "grille" }, email.bloc, portable.bloc, telephone.bloc)),
    section("titre-adresse", "Votre adresse",
      h("div", { classe: "grille" }, adresse1.bloc, adresse2.bloc, ...ville.blocs)),
    questions.length ? section("titre-connaitre", "Pour mieux vous connaître",
      h("div", { classe: "grille" }, questions.map((q) => q.bloc))) : null,
    section("titre-contact", "Vos préférences",
      h("fieldset", { classe: "cases" }, h("legend", {}, "Le club peut vous contacter"), consentements.map((c) => c.bloc)),
      h("fieldset", { classe: "cases" }, h("legend", {}, "Vos données"), donnees.bloc, partenaires.bloc)),
    section("titre-banque", "Prélèvement bancaire",
      h("p", { classe: "doux" }, "Facultatif : pour payer votre abonnement par prélèvement, donnez les coordonnées de votre compte."),
      h("div", { classe: "grille" }, banque.blocs)),
    section("titre-photo", "Votre photo",
      h("p", { classe: "doux" }, "Facultatif : l'accueil du club vous reconnaîtra plus vite."),
      h("div", { classe: "photo-zone" }, apercu, h("div", {}, boutonsPhoto, etatPhoto)), camera, fichier),
    section("titre-code", "Votre code personnel",
      h("div", { classe: "grille" }, code.bloc, confirmation.bloc)),
    h("div", { classe: "carte envoi" },
      conditions?.bloc,
      envoyer,
      statut));

  formulaire.addEventListener("submit", async (e) => {
    e.preventDefault();
    try {
      verifier();
    } catch (err) {
      if (!(err instanceof Probleme)) throw err;
      message(statut, err.message, "erreur");
      signaler(err.entree);
      err.entree.focus();
      return;
    }
    message(statut, "Envoi de votre inscription…");
    await occupe(envoyer, async () => {
      try {
        const d = await demande();
        const r = await session.commande(COMMANDES.CREATION_DUNE_FICHE_CLIENT, d);
        if (r.idErreur === 0 && typeof r.idClient === "number" && r.idClient > 0) {
          message(statut, "");
          surInscrit({ idClient: r.idClient, prenom: d.prenom, nom: d.nom, code: d.code, email: d.email });
          return;
        }
        message(statut, texteErreur(r.idErreur, ERREURS), "erreur");
        if (r.idErreur === 302) {
          signaler(email.entree);
          email.entree.focus({ preventScroll: true });
        }
      } catch (err) {
        if (err instanceof Probleme) {
          message(statut, err.message, "erreur");
          signaler(err.entree);
          err.entree.focus();
          return;
        }
        message(statut, ctx.texteInjoignable(err), "erreur");
      }
    });
  });

  return h("div", { classe: "pile-large" },
    h("div", { classe: "titre-page" },
      h("h1", { id: "titre-vue", tabindex: "-1" }, "Inscrivez-vous"),
      h("p", { classe: "doux intro" }, "Remplissez votre fiche : le club vous contactera pour votre première visite."),
      h("p", { id: "legende-requis", classe: "doux" }, "Les champs marqués ", h("span", { classe: "requis" }, "*"), " sont obligatoires.")),
    formulaire);
}
