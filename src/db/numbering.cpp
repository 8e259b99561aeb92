/*
 * Draws serials from the database generators and builds contract, mandate and invoice numbers from
 * them and from the formats held in ListeCentre. The Creer functions look up the centre and obtain
 * the serial, then hand over to formatting functions that work on their arguments alone. The
 * overloads taking a session let errors through, while those without one open their own read
 * transaction, log the error and return 0 or an empty string.
 */
#include "db/numbering.hpp"

#include "base/log.hpp"
#include "db/centres.hpp"
#include "db/transaction.hpp"

#include <soci/soci.h>

#include <ctime>
#include <vector>

namespace valdrix {
namespace {

constexpr int ESSAIS_CONTRAT = 9;
constexpr std::size_t LONGUEUR_CONTRAT = 20;
constexpr std::size_t LONGUEUR_FACTURE = 10;

// A generator name cannot be a bound parameter, so it is joined into the SQL: pass only constants,
// as the callers here do. RDB$DATABASE has exactly one row, hence one value per call. Firebird
// does not roll generators back, so a drawn number is used up even if the caller's transaction
// fails.
std::int64_t Suivant(soci::session& sql, const char* generateur) {
  long long valeur = 0;
  sql << "SELECT NEXT VALUE FOR " << generateur << " FROM RDB$DATABASE", soci::into(valeur);
  return valeur;
}

// The pointer aims into ListeCentre and is valid only until that list is reloaded. A null result
// means the index is out of range.
const TEnr_Centre* Centre(int indice) {
  const auto& liste = ListeCentre();
  if (indice < 0 || static_cast<std::size_t>(indice) >= liste.size()) return nullptr;
  return &liste[static_cast<std::size_t>(indice)];
}

// Names may hold accented letters: positions count characters, not bytes.
std::vector<std::string> Caracteres(const std::string& texte) {
  std::vector<std::string> resultat;
  for (std::size_t i = 0; i < texte.size();) {
    const auto c = static_cast<unsigned char>(texte[i]);
    // The first byte of a UTF-8 character gives its length: "é" starts with 0xC3, below 0xE0, so
    // it takes 2 bytes.
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut short at the end of the text gives a shorter last piece instead of a length
    // past the end.
    n = std::min(n, texte.size() - i);
    resultat.push_back(texte.substr(i, n));
    i += n;
  }
  return resultat;
}

// Pads with zeros but never cuts: 42 on 5 places gives "00042", while 123456 stays whole.
std::string Remplir(std::int64_t n, std::size_t largeur) {
  std::string s = std::to_string(n);
  if (s.size() < largeur) s.insert(0, largeur - s.size(), '0');
  return s;
}

// Appends the padded serial, keeping only its rightmost digits when it would pass `taille`.
void AjouterSerie(std::vector<std::string>& candidat, const std::string& serie, int taille) {
  // The room left depends on what is already in the candidate: with 3 places free, "12345" adds
  // "345", and with none it adds nothing.
  const auto place = static_cast<long>(taille) - static_cast<long>(candidat.size());
  if (static_cast<long>(serie.size()) > place) {
    if (place <= 0) return;
    for (std::size_t i = serie.size() - static_cast<std::size_t>(place); i < serie.size(); ++i)
      candidat.push_back(std::string(1, serie[i]));
  } else {
    for (const char ch : serie) candidat.push_back(std::string(1, ch));
  }
}

// Cuts between whole characters, so an accented letter is never split.
std::string Premiers(const std::vector<std::string>& caracteres, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < caracteres.size() && i < n; ++i) s += caracteres[i];
  return s;
}

}  // namespace

std::int64_t GetIDGenerique(soci::session& sql) { return Suivant(sql, "IDGENERIQUE"); }

std::int64_t GetIDGenerique() {
  try {
    TOperation op(ModeTransaction::Lecture);
    return GetIDGenerique(op.sql());
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TdmInterface.GetIDGenerique: ") + e.what());
    return 0;
  }
}

// Worked example: format "C*+#", size 10, Martin, Léa, serial 42. Three symbols are not "#", so
// the serial is padded to 7 places and attempt 1 gives "CLM0000042". Attempt 2 starts from the
// second letters and gives "Céa0000042".
std::string CandidatNumeroContrat(const std::string& format, int taille, const std::string& sNom,
                                  const std::string& sPrenom, std::int64_t serie, int essai) {
  const auto symboles = Caracteres(format);
  const auto nom = Caracteres(sNom);
  const auto prenom = Caracteres(sPrenom);
  long fixes = 0;
  for (const auto& c : symboles) fixes += c != "#";
  const long largeur = taille - fixes;
  const std::string serieTexte = Remplir(serie, largeur > 0 ? static_cast<std::size_t>(largeur) : 0);

  std::vector<std::string> candidat;
  // Both positions start at the attempt number, counted from 1; 0 would read before the first
  // letter. They advance separately, so "**" takes two successive letters of the first name.
  std::size_t posPrenom = static_cast<std::size_t>(essai);
  std::size_t posNom = static_cast<std::size_t>(essai);
  const auto lettre = [&](const std::vector<std::string>& mot, std::size_t& pos) {
    if (mot.size() < pos) {
      for (const char ch : std::to_string(essai)) candidat.push_back(std::string(1, ch));
    } else {
      candidat.push_back(mot[pos - 1]);
    }
    ++pos;
  };
  for (const auto& c : symboles) {
    if (c == "#") AjouterSerie(candidat, serieTexte, taille);
    else if (c == "*") lettre(prenom, posPrenom);
    else if (c == "+") lettre(nom, posNom);
    else candidat.push_back(c);
  }
  return Premiers(candidat, LONGUEUR_CONTRAT);
}

std::string CreerNumeroContrat(soci::session& sql, const std::string& sNom,
                               const std::string& sPrenom, int iIndiceCentre) {
  const TEnr_Centre* centre = Centre(iIndiceCentre);
  if (!centre || centre->CON_Format.empty()) return {};
  // One serial serves all the attempts; only the letters taken from the names change between them.
  const std::int64_t serie = Suivant(sql, "IDNUMCONTRAT");
  std::string candidat;
  for (int essai = 1; essai <= ESSAIS_CONTRAT; ++essai) {
    candidat = CandidatNumeroContrat(centre->CON_Format, centre->CON_Taille, sNom, sPrenom, serie,
                                     essai);
    // A format of "#" alone has no letters to vary, so its first candidate is returned without a
    // search for duplicates.
    if (centre->CON_Format == "#") break;
    long long idActivite = 0;
    soci::indicator ind = soci::i_null;
    sql << "SELECT FIRST 1 ACT_ID FROM CLIENTS_ACTIVITE WHERE ACT_NUMCONTRAT = :numero",
        soci::use(candidat, "numero"), soci::into(idActivite, ind);
    // No row carries this number, so the candidate is free.
    if (!sql.got_data()) break;
  }
  return candidat;
}

std::string CreerNumeroContrat(const std::string& sNom, const std::string& sPrenom,
                               int iIndiceCentre) {
  try {
    const TEnr_Centre* centre = Centre(iIndiceCentre);
    // Tested before the transaction is opened, so a centre without a format costs neither a
    // connection nor a serial.
    if (!centre || centre->CON_Format.empty()) return {};
    TOperation op(ModeTransaction::Lecture);
    return CreerNumeroContrat(op.sql(), sNom, sPrenom, iIndiceCentre);
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TdmInterface.CreerNumeroContrat: ") + e.what());
    return {};
  }
}

std::string FormaterNumeroMandat(const std::string& format, std::int32_t codeCentre,
                                 std::int64_t idClient) {
  if (format.empty()) return "MDT" + std::to_string(idClient);
  std::string resultat = format;
  const auto remplacer = [&resultat](const std::string& motif, const std::string& valeur) {
    // The search resumes after the inserted value, so a value is never searched again and the loop
    // ends. For centre 12 and client 345, "R-%CODE%-%ID%" becomes "R-12-345".
    for (auto pos = resultat.find(motif); pos != std::string::npos;
         pos = resultat.find(motif, pos + valeur.size())) {
      resultat.replace(pos, motif.size(), valeur);
    }
  };
  remplacer("%CODE%", std::to_string(codeCentre));
  remplacer("%ID%", std::to_string(idClient));
  return resultat;
}

std::string CreerNumeroMandat(std::int64_t idClient, int iIndiceCentre) {
  const TEnr_Centre* centre = Centre(iIndiceCentre);
  // An unknown centre gets the same reference as an empty format: "MDT" followed by the client id.
  if (!centre) return FormaterNumeroMandat({}, 0, idClient);
  return FormaterNumeroMandat(centre->sFormatRUM, centre->CodeCentre, idClient);
}

std::string FormaterNumeroFacture(const std::string& format, int taille, DateHeure date,
                                  std::int64_t serie) {
  const std::time_t secondes = static_cast<std::time_t>(date.MillisecondesUnix() / 1000);
  std::tm jour{};
  gmtime_r(&secondes, &jour);  // the date-time is already local wall-clock time
  const auto deux = [](int v) { return Remplir(v % 100, 2); };

  // Counts the places taken by everything except "#". For "!*#" with size 10 on 5 March 2024, four
  // are taken, so serial 57 is padded to 6 and the result is "2403000057".
  long fixes = 0;
  for (const char c : format) {
    if (c == '#') continue;
    fixes += c == '@' ? 4 : (c == '!' || c == '*' || c == '+') ? 2 : 1;
  }
  const long largeur = taille - fixes;
  const std::string serieTexte = Remplir(serie, largeur > 0 ? static_cast<std::size_t>(largeur) : 0);

  std::string resultat;
  for (const char c : format) {
    switch (c) {
      case '!': resultat += deux(jour.tm_year + 1900); break;
      case '*': resultat += deux(jour.tm_mon + 1); break;
      case '+': resultat += deux(jour.tm_mday); break;
      case '@': resultat += std::to_string(jour.tm_year + 1900); break;
      case '#': {
        // As in AjouterSerie, a serial too long for the room left keeps its rightmost digits, but
        // the count here is in bytes.
        const long place = taille - static_cast<long>(resultat.size());
        if (static_cast<long>(serieTexte.size()) > place) {
          if (place > 0) resultat += serieTexte.substr(serieTexte.size() - static_cast<std::size_t>(place));
        } else {
          resultat += serieTexte;
        }
        break;
      }
      default: resultat += c;
    }
  }
  return resultat.substr(0, LONGUEUR_FACTURE);
}

std::string CreerNumeroFacture(DateHeure DateFacture, int iIndiceCentre) {
  std::int64_t serie = 0;
  try {
    TOperation op(ModeTransaction::Lecture);
    // The serial is drawn before the centre is looked up, so a call with an unknown index still
    // uses one up.
    serie = Suivant(op.sql(), "IDFACTURE");
  } catch (const std::exception& e) {
    EcrireFichierLog(std::string("TdmInterface.CreerNumeroFacture: ") + e.what());
  }
  const TEnr_Centre* centre = Centre(iIndiceCentre);
  if (!centre) return {};
  return FormaterNumeroFacture(centre->Fact_Num, centre->Fact_Taille, DateFacture, serie);
}

}  // namespace valdrix
