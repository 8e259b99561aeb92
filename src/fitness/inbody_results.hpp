#pragma once
// The analyser's results frame turned into numbers, and the measurements each model gives: the
// frame is a list of fields each ended by ESC, field n goes to place n of a table of 501
// values, and a model's mapping says which places hold a parameter's value and its bounds.

#include "fitness/inbody_frames.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace valdrix {

constexpr std::size_t NOMBRE_VALEURS_INBODY = 501;
using TableValeursInBody = std::array<double, NOMBRE_VALEURS_INBODY>;

struct TrameResultatsInBody {
  TableValeursInBody valeurs{};     // places beyond the frame's fields stay 0
  std::vector<std::string> champs;  // every field's raw text, fields past the table included
};

// Drops the frame's first and last byte (STX, ETX); field 0 therefore starts with "d" and reads
// as 0. Text after the last ESC is ignored.
TrameResultatsInBody DecoderTrameResultats(std::string_view trame);

// A field as a number: "." is the decimal point whatever the locale; spaces around are allowed;
// anything that does not read whole as a number is 0.
double ValeurChampInBody(std::string_view champ);

// One row of a model's mapping: where the parameter's value and bounds are in the value table.
struct CorrespondanceInBody {
  std::int32_t iParametre = 0;
  std::size_t iValeur = 0;
  std::optional<std::size_t> iMinimum;  // none: the bound is stored as NULL
  std::optional<std::size_t> iMaximum;
};

// The model's rows in increasing parameter order; empty for a model without a mapping (the
// InBody 120) and for any other code.
std::vector<CorrespondanceInBody> CorrespondancesInBody(std::int32_t iTypeMateriel);

// A measurement to store.
struct MesureInBody {
  std::int32_t iParametre = 0;
  double dValeur = 0;
  std::optional<double> dMinimum;
  std::optional<double> dMaximum;
};
std::vector<MesureInBody> MesuresInBody(std::int32_t iTypeMateriel, const TableValeursInBody& valeurs);

// The test-mode line: {"machine":..,"dateMesure":"dd-mm-yyyy","valeurs":[{"id":n,"valeur":".."}...]}
// without spaces. `dateMesure` is already formatted.
std::string LigneJSONResultats(const std::string& sMachine, const std::string& dateMesure,
                               const std::vector<std::string>& champs);

// The analyser's label as it may appear in a file name: letters, digits, "-" and "_" are kept,
// every other byte becomes "_", so the file stays in its folder whatever the label holds.
std::string LibelleFichierInBody(std::string_view sMachine);

}  // namespace valdrix
