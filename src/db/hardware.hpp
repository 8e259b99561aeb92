#pragma once
// The devices attached to this server's station (receipt printers, readers, displays) with
// their serial settings and control sequences.

#include <soci/row.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

struct TEnr_ConfigMaterielle {
  std::int64_t idSTM = 0;
  std::string sNomMateriel;
  std::int32_t iTypeMateriel = 0;  // bit set of device kinds
  std::int32_t iNumeroPort = -1;   // -1 when the port is not a number
  std::int32_t iTypePort = 0;
  std::int32_t Vitesse = 0;
  std::int32_t Stop = 0;
  std::int32_t Parite = 0;
  std::int32_t Donnee = 0;
  bool RTS = false;
  bool DTR = false;
  // Control sequences as bytes.
  std::string Seq_Init;
  std::string Seq_Normal;
  std::string Seq_LF;
  std::string Seq_Coupe;
  std::string Seq_Tiroir;
  std::string Seq_Cheque_On;
  std::string Seq_Cheque_Off;
  std::string Seq_Charset;
  std::int32_t Seq_Taille = 42;  // characters per line
  std::string Seq_Eject;
  std::string Seq_DebutCB;
  std::string Seq_FinCB;
  std::string Seq_SigleEuro;
  int hHandle = -1;  // no device opened
};

// The process-wide list of this station's devices: written on the core thread while the
// interfaces start, read-only afterwards.
std::vector<TEnr_ConfigMaterielle>& ListeMateriel();

// A stored control sequence as bytes: "$" and two characters stand for the byte they write in
// hexadecimal (either case; any other character counts as the digit 0), every other character
// for itself. A "$" without two characters after it stands for itself.
std::string DecoderSequence(std::string_view stockee);

// A device entry from a row of STATION_MATERIEL joined with MATERIEL (columns by name).
TEnr_ConfigMaterielle MaterielDepuisLigne(const soci::row& ligne);

}  // namespace valdrix
