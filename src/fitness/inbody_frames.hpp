#pragma once
// The body-composition analyser's line protocol: every frame is STX, a command letter, the
// command's data and ETX; the fields of the client data and of the results each end with ESC.
// Numbers are decimal digits without padding. Pure functions and the reception buffer, so the
// link's worker keeps only the dialogue.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace valdrix {

constexpr char INBODY_STX = 0x02;
constexpr char INBODY_ETX = 0x03;
constexpr char INBODY_ESC = 0x1B;

// Analyser models, as the station's hardware category names them.
constexpr std::int32_t INBODY_370 = 8192;
constexpr std::int32_t INBODY_570 = 16384;
constexpr std::int32_t INBODY_770 = 32768;
constexpr std::int32_t INBODY_120 = 65536;
constexpr std::int32_t INBODY_270 = 1048576;
bool EstModeleInBody(std::int32_t iTypeMateriel);

// One measurement to take: who, on which port, with which analyser.
struct TEnr_MachineINBODY {
  std::int32_t iTypePort = 0;    // carried along, the line settings are fixed
  std::int32_t iNumeroPort = 0;  // 1 for the first serial port
  std::int64_t idClient = 0;
  std::int32_t iSexe = 0;  // 0 sends "M", any other value "F"
  std::int32_t iTaille = 0;  // whole centimetres
  std::int32_t iAge = 0;     // whole years
  std::string sMachine;      // the analyser's label
  std::int32_t iIndiceCentre = 0;
  std::int32_t iTypeMateriel = 0;  // the model
  bool bModeTest = false;          // results to a file instead of the database
};

// STX, `contenu`, ETX.
std::string TrameInBody(std::string_view contenu);
// "u", the member, ESC, "M" or "F", ESC, height, ESC, age, ESC, framed.
std::string TrameClientInBody(const TEnr_MachineINBODY& machine);

// A partial frame longer than this is noise (a line left open on a wrong device): it is dropped.
constexpr std::size_t TAILLE_RECEPTION_MAX = 64 * 1024;

// What arrives between two frame ends. Only the last complete frame is kept: one that ends
// before the previous one was analysed replaces it.
class TReceptionInBody {
 public:
  // One received byte; true when it ended a frame (its analysis is then due).
  bool Ajouter(char octet);
  // Bytes of a partial answer are dropped when a frame is sent.
  void Vider() { sReception_.clear(); }
  const std::string& TrameRecue() const { return sTrameRecue_; }

 private:
  std::string sReception_;
  std::string sTrameRecue_;
};

// What a received frame says, by the byte after STX.
struct AnalyseTrameInBody {
  enum class Genre { Ignoree, Statut, Accuse, Resultats };
  Genre genre = Genre::Ignoree;
  char statut = 0;  // with Statut: the analyser's state byte
};
// Frames shorter than 3 bytes and unknown letters are ignored.
AnalyseTrameInBody AnalyserTrame(std::string_view trame);

}  // namespace valdrix
