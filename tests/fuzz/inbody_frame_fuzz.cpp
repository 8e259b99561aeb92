// What the body-composition analyser's serial line delivers, byte by byte as the link's worker
// reads it: frames cut out of the stream, told apart by their letter, and a results frame turned
// into the measurements of every model and into the test-mode line.

#include "fitness/inbody_frames.hpp"
#include "fitness/inbody_results.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::int32_t MODELES[] = {valdrix::INBODY_370, valdrix::INBODY_570, valdrix::INBODY_770,
                                    valdrix::INBODY_120, valdrix::INBODY_270};

void TraiterTrame(std::string_view trame) {
  const valdrix::AnalyseTrameInBody a = valdrix::AnalyserTrame(trame);
  if (a.genre != valdrix::AnalyseTrameInBody::Genre::Resultats) return;
  const valdrix::TrameResultatsInBody r = valdrix::DecoderTrameResultats(trame);
  for (const std::int32_t modele : MODELES) {
    for (const valdrix::MesureInBody& m : valdrix::MesuresInBody(modele, r.valeurs)) {
      // Stored in the database as numbers: never a NaN or an infinity.
      if (!std::isfinite(m.dValeur) || (m.dMinimum && !std::isfinite(*m.dMinimum)) ||
          (m.dMaximum && !std::isfinite(*m.dMaximum))) {
        std::abort();
      }
    }
  }
  (void)valdrix::LigneJSONResultats("InBody 570", "14-12-2026", r.champs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  valdrix::TReceptionInBody reception;
  for (std::size_t i = 0; i < size; ++i) {
    if (reception.Ajouter(static_cast<char>(data[i]))) TraiterTrame(reception.TrameRecue());
  }
  // The whole input as one frame too, as a single read may deliver it.
  TraiterTrame(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)valdrix::LibelleFichierInBody(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
