// The IBAN as typed on a phone (spaces, lower case) checked before it leaves the browser: a
// mistyped digit is caught by the ISO 13616 checksum, not by the first failed direct debit.

// Letters and digits only, upper case.
export function ibanCompact(texte) {
  return String(texte ?? "").replace(/[\s-]+/g, "").toUpperCase();
}

// "FR7630006000011234567890189" -> "FR76 3000 6000 0112 3456 7890 189"
export function ibanGroupe(texte) {
  return ibanCompact(texte).replace(/(.{4})(?=.)/g, "$1 ");
}

// Country, check digits, then 10 to 30 letters or digits, and the remainder of the number
// (letters counting 10 to 35) by 97 equal to 1.
export function ibanValide(texte) {
  const iban = ibanCompact(texte);
  if (!/^[A-Z]{2}[0-9]{2}[A-Z0-9]{10,30}$/.test(iban)) return false;
  const tourne = iban.slice(4) + iban.slice(0, 4);
  let reste = 0;
  for (const c of tourne) {
    const valeur = Number.parseInt(c, 36);
    reste = valeur > 9 ? (reste * 100 + valeur) % 97 : (reste * 10 + valeur) % 97;
  }
  return reste === 1;
}

// The bank code inside a French IBAN (the five digits after the check digits), "" elsewhere:
// it names the bank in the club's list.
export function codeBanqueFrancais(texte) {
  const iban = ibanCompact(texte);
  return /^(FR|MC)[0-9]{2}[0-9]{5}/.test(iban) ? iban.slice(4, 9) : "";
}

// A BIC is 8 or 11 letters and digits: bank, country, place, and an optional branch.
export function bicValide(texte) {
  return /^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$/.test(ibanCompact(texte));
}
