/*
 * Turns a database row describing a device into a record ready for use, and holds the shared
 * device list. Each control sequence column is read as text and decoded to bytes on the way into
 * the record, so later code handles only raw bytes. Building a record does not add it to the list;
 * that is left to the caller.
 */
#include "db/hardware.hpp"

#include "db/row_reader.hpp"

namespace valdrix {
namespace {

int ChiffreHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string Sequence(const soci::row& r, const char* nom) {
  return DecoderSequence(TexteColonne(r, nom));
}

}  // namespace

// Built on the first call. Callers receive the vector itself, not a copy, and nothing here locks
// it.
std::vector<TEnr_ConfigMaterielle>& ListeMateriel() {
  static std::vector<TEnr_ConfigMaterielle> liste;
  return liste;
}

std::string DecoderSequence(std::string_view stockee) {
  std::string octets;
  octets.reserve(stockee.size());
  for (std::size_t i = 0; i < stockee.size(); ++i) {
    // Both digits must lie inside the text: "$1B" gives the single byte 0x1B, while "$1" is copied
    // as two characters.
    if (stockee[i] == '$' && i + 2 < stockee.size()) {
      octets.push_back(
          static_cast<char>(ChiffreHexa(stockee[i + 1]) * 16 + ChiffreHexa(stockee[i + 2])));
      // Skips the two digits; the loop's own increment skips the "$".
      i += 2;
    } else {
      octets.push_back(stockee[i]);
    }
  }
  return octets;
}

// Seq_SigleEuro and hHandle have no column here and keep their defaults.
TEnr_ConfigMaterielle MaterielDepuisLigne(const soci::row& r) {
  TEnr_ConfigMaterielle m;
  m.idSTM = EntierColonne(r, "STM_ID");
  m.sNomMateriel = TexteColonne(r, "MAT_LIBELLE");
  m.iTypeMateriel = Entier32Colonne(r, "MAT_CATEGORIE");
  m.iNumeroPort = static_cast<std::int32_t>(LireEntier(TexteColonne(r, "STM_NUMPORT")).value_or(-1));
  m.iTypePort = Entier32Colonne(r, "STM_TYPE_PORT");
  m.Vitesse = Entier32Colonne(r, "MAT_SER_VITESSE");
  m.Stop = Entier32Colonne(r, "MAT_SER_STOP");
  m.Parite = Entier32Colonne(r, "MAT_SER_PARITE");
  m.Donnee = Entier32Colonne(r, "MAT_SER_DONNEE");
  m.RTS = BooleenColonne(r, "MAT_SER_RTS");
  m.DTR = BooleenColonne(r, "MAT_SER_DTR");
  m.Seq_Init = Sequence(r, "MAT_SEQ_INIT");
  m.Seq_Normal = Sequence(r, "MAT_SEQ_NORMAL");
  m.Seq_LF = Sequence(r, "MAT_SEQ_LF");
  m.Seq_Coupe = Sequence(r, "MAT_SEQ_COUPE");
  m.Seq_Tiroir = Sequence(r, "MAT_SEQ_TIROIR");
  m.Seq_Cheque_On = Sequence(r, "MAT_SEQ_CHEQUE_ON");
  m.Seq_Cheque_Off = Sequence(r, "MAT_SEQ_CHEQUE_OFF");
  m.Seq_Charset = Sequence(r, "MAT_SEQ_CHARSET");
  m.Seq_Taille = Entier32Colonne(r, "MAT_SEQ_TAILLE");
  // A stored 0 would otherwise replace the default line width.
  if (m.Seq_Taille == 0) m.Seq_Taille = 42;
  m.Seq_Eject = Sequence(r, "MAT_SEQ_EJECT");
  m.Seq_DebutCB = Sequence(r, "MAT_SEQ_DEBUTCB");
  m.Seq_FinCB = Sequence(r, "MAT_SEQ_FINCB");
  return m;
}

}  // namespace valdrix
