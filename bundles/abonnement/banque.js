// The bank details of a direct-debit mandate: the IBAN checked as it is typed, the account
// holder, and the bank chosen in the club's list (found from a French IBAN's bank code) or
// added to it when it is missing. All optional: without an IBAN nothing of this is sent.

import { h } from "./common/dom.js";
import { champ } from "./common/formulaire.js";
import { COMMANDES } from "./session.js";
import { Probleme, libelle, selection } from "./champs.js";
import { bicValide, codeBanqueFrancais, ibanCompact, ibanGroupe, ibanValide } from "./iban.js";

const AUTRE = "autre";

export function champsBanque(banques) {
  const iban = champ({ id: "iban", libelle: "IBAN", autocomplete: "off", autocapitalize: "characters",
    spellcheck: "false", maxlength: 42, placeholder: "FR76 …", aide: "Les 27 caractères de votre RIB, commençant par FR pour un compte en France." });
  const etatIban = h("p", { id: "iban-etat", classe: "aide", "aria-live": "polite" });
  iban.bloc.append(etatIban);
  // A whole IBAN must show on one line, even on a phone.
  iban.bloc.classList.add("pleine-largeur");
  const payeur = champ({ id: "titulaire", libelle: "Titulaire du compte", autocomplete: "name", maxlength: 100 });
  const options = banques.map((b) => ({ valeur: b.id, texte: [b.societe, b.bic].filter(Boolean).join(" — ") }))
    .sort((a, b) => a.texte.localeCompare(b.texte, "fr"));
  options.push({ valeur: AUTRE, texte: "Ma banque n'est pas dans la liste" });
  const choix = selection({ id: "banque", texte: "Banque", options, vide: "Choisissez votre banque" });
  const nom = champ({ id: "banque-nom", libelle: libelle("Nom de la banque", true), maxlength: 100 });
  const code = champ({ id: "banque-code", libelle: libelle("Code banque", true), inputmode: "numeric", maxlength: 5,
    aide: "Les 5 chiffres qui suivent « FR » et la clé dans votre IBAN." });
  const bic = champ({ id: "banque-bic", libelle: libelle("BIC", true), autocapitalize: "characters", spellcheck: "false",
    maxlength: 11, aide: "8 ou 11 lettres et chiffres, sur votre RIB." });
  choix.bloc.classList.add("pleine-largeur");
  const nouvelle = h("div", { classe: "groupe-nouvelle", hidden: true }, nom.bloc, code.bloc, bic.bloc);

  const rempli = () => ibanCompact(iban.entree.value) !== "";

  function surIban() {
    const texte = ibanCompact(iban.entree.value);
    if (!texte) {
      etatIban.textContent = "";
      delete etatIban.dataset.etat;
      return;
    }
    const complet = texte.length >= 15;
    const bon = ibanValide(texte);
    etatIban.textContent = bon ? "IBAN valide." : complet ? "Cet IBAN n'est pas valide : vérifiez chaque caractère." : "";
    etatIban.dataset.etat = bon ? "ok" : "erreur";
    const codeIban = codeBanqueFrancais(texte);
    if (bon && codeIban) {
      const connue = banques.find((b) => b.code === codeIban);
      if (connue && !choix.entree.value) choix.entree.value = String(connue.id);
      if (!code.entree.value) code.entree.value = codeIban;
      montrer();
    }
  }

  function montrer() {
    nouvelle.hidden = choix.entree.value !== AUTRE;
  }

  iban.entree.addEventListener("input", surIban);
  iban.entree.addEventListener("blur", () => {
    if (ibanValide(iban.entree.value)) iban.entree.value = ibanGroupe(iban.entree.value);
  });
  choix.entree.addEventListener("change", () => {
    montrer();
    if (choix.entree.value === AUTRE) nom.entree.focus();
  });

  return {
    blocs: [iban.bloc, payeur.bloc, choix.bloc, nouvelle],
    verifier() {
      const autres = [payeur.entree, choix.entree].some((e) => e.value.trim());
      if (!rempli()) {
        if (autres) throw new Probleme(iban.entree, "Saisissez votre IBAN, ou laissez vides les coordonnées bancaires.");
        return;
      }
      if (!ibanValide(iban.entree.value)) throw new Probleme(iban.entree, "Cet IBAN n'est pas valide : vérifiez chaque caractère de votre RIB.");
      if (!payeur.entree.value.trim()) throw new Probleme(payeur.entree, "Saisissez le nom du titulaire du compte.");
      if (!choix.entree.value) throw new Probleme(choix.entree, "Choisissez votre banque dans la liste.");
      if (choix.entree.value !== AUTRE) return;
      if (!nom.entree.value.trim()) throw new Probleme(nom.entree, "Saisissez le nom de votre banque.");
      if (!/^[0-9A-Z]{5}$/i.test(code.entree.value.trim())) throw new Probleme(code.entree, "Le code banque compte 5 chiffres.");
      if (!bicValide(bic.entree.value)) throw new Probleme(bic.entree, "Le BIC compte 8 ou 11 lettres et chiffres : recopiez-le depuis votre RIB.");
    },
    // The keys of the registration; a new bank is added first. Throws Probleme when refused.
    async valeurs(session) {
      if (!rempli()) return {};
      let banque;
      if (choix.entree.value === AUTRE) {
        const demande = { societe: nom.entree.value.trim(), code: code.entree.value.trim(), bic: ibanCompact(bic.entree.value),
          codePays: ibanCompact(iban.entree.value).slice(0, 2) };
        const r = await session.commande(COMMANDES.CREATION_DUNE_BANQUE, demande);
        if (r.idErreur === 107) throw new Probleme(bic.entree, "Le BIC compte 8 ou 11 lettres et chiffres : recopiez-le depuis votre RIB.");
        if (r.idErreur !== 0 || typeof r.id !== "number") {
          throw new Probleme(nom.entree, "Votre banque n'a pas pu être ajoutée. Vérifiez son nom, son code et son BIC.");
        }
        banque = { id: r.id, societe: demande.societe.toUpperCase(), code: demande.code, bic: demande.bic };
        // Sent again after a refusal, the form takes the bank now in the list.
        banques.push(banque);
        choix.entree.add(h("option", { value: String(r.id) }, [banque.societe, banque.bic].join(" — ")), choix.entree.options.length - 1);
        choix.entree.value = String(r.id);
        montrer();
      } else {
        banque = banques.find((b) => String(b.id) === choix.entree.value);
      }
      return {
        banqueIban: ibanCompact(iban.entree.value),
        banquePayeur: payeur.entree.value.trim(),
        banqueID: banque?.id ?? -1,
        banqueNom: banque?.societe ?? "",
        banqueBic: banque?.bic ?? "",
      };
    },
    focus() {
      iban.entree.focus();
    },
  };
}
