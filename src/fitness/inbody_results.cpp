#include "fitness/inbody_results.hpp"

#include "base/json_helpers.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace valdrix {

namespace {

// Which models list a row of the mapping.
enum Modele : unsigned { M270 = 1, M370 = 2, M570 = 4, M770 = 8 };

unsigned BitModele(std::int32_t iTypeMateriel) {
  switch (iTypeMateriel) {
    case INBODY_270: return M270;
    case INBODY_370: return M370;
    case INBODY_570: return M570;
    case INBODY_770: return M770;
    default: return 0;
  }
}

constexpr int AUCUN = -1;

// The mapping of the four models: parameters `premier`..`dernier` take their values from
// consecutive places starting at `valeur`; ranges have no bounds (AUCUN: NULL is stored). The
// bound places are used as the analysers fill them, even where the lower bound's place is the
// higher of the two.
struct PlageCorrespondance {
  int premier;
  int dernier;
  int valeur;
  int minimum;
  int maximum;
  unsigned modeles;
};

constexpr PlageCorrespondance TABLE[] = {
    {0, 0, 5, 154, 153, M270 | M370 | M570 | M770},
    {1, 1, 22, 158, 157, M270 | M370 | M570 | M770},
    {2, 2, 14, 146, 145, M570},
    {2, 2, 14, AUCUN, AUCUN, M770},
    {3, 3, 13, 144, 143, M570},
    {3, 3, 13, AUCUN, AUCUN, M770},
    {4, 4, 15, 148, 147, M270 | M370 | M570 | M770},
    {5, 5, 16, 150, 149, M270 | M370 | M570 | M770},
    {6, 6, 17, 169, 170, M270 | M370 | M570 | M770},
    {7, 7, 18, 173, 174, M270 | M370 | M570 | M770},
    {8, 8, 19, 175, 176, M270 | M370 | M570 | M770},
    {9, 9, 20, 156, 155, M270 | M370 | M570 | M770},
    {10, 10, 21, 177, 178, M370 | M570 | M770},
    {12, 12, 24, 162, 161, M270 | M370 | M570 | M770},
    {13, 13, 25, 168, 169, M370 | M570 | M770},
    {14, 14, 26, 166, 165, M570 | M770},
    {15, 15, 27, AUCUN, AUCUN, M270 | M370 | M570 | M770},
    {16, 16, 29, AUCUN, AUCUN, M770},
    {17, 17, 36, AUCUN, AUCUN, M270 | M370 | M570 | M770},
    {19, 28, 103, AUCUN, AUCUN, M270 | M370 | M570 | M770},
    {29, 33, 113, AUCUN, AUCUN, M770},
    {34, 36, 325, AUCUN, AUCUN, M270 | M370 | M570},
    {37, 46, 433, AUCUN, AUCUN, M770},
    {47, 51, 203, AUCUN, AUCUN, M270 | M370 | M570 | M770},
};

std::optional<std::size_t> Place(int indice) {
  if (indice == AUCUN) return std::nullopt;
  return static_cast<std::size_t>(indice);
}

}  // namespace

double ValeurChampInBody(std::string_view champ) {
  while (!champ.empty() && champ.front() == ' ') champ.remove_prefix(1);
  while (!champ.empty() && champ.back() == ' ') champ.remove_suffix(1);
  if (!champ.empty() && champ.front() == '+') champ.remove_prefix(1);
  if (champ.empty()) return 0;
  double valeur = 0;
  const auto [fin, erreur] = std::from_chars(champ.data(), champ.data() + champ.size(), valeur);
  // "nan" and "inf" read as numbers, but the analyser sends digits only: such a field is noise,
  // and a NaN stored as a measurement would spoil the member's curves.
  if (erreur != std::errc() || fin != champ.data() + champ.size() || !std::isfinite(valeur)) return 0;
  return valeur;
}

TrameResultatsInBody DecoderTrameResultats(std::string_view trame) {
  TrameResultatsInBody r;
  if (trame.size() < 2) return r;
  std::string_view reste = trame.substr(1, trame.size() - 2);
  for (std::size_t fin = reste.find(INBODY_ESC); fin != std::string_view::npos; fin = reste.find(INBODY_ESC)) {
    const std::string_view champ = reste.substr(0, fin);
    // Places beyond the table are not used by any mapping: the field is kept for the file only.
    if (r.champs.size() < NOMBRE_VALEURS_INBODY) r.valeurs[r.champs.size()] = ValeurChampInBody(champ);
    r.champs.emplace_back(champ);
    reste.remove_prefix(fin + 1);
  }
  return r;
}

std::vector<CorrespondanceInBody> CorrespondancesInBody(std::int32_t iTypeMateriel) {
  std::vector<CorrespondanceInBody> lignes;
  const unsigned bit = BitModele(iTypeMateriel);
  if (bit == 0) return lignes;
  for (const PlageCorrespondance& p : TABLE) {
    if ((p.modeles & bit) == 0) continue;
    for (int parametre = p.premier; parametre <= p.dernier; ++parametre) {
      lignes.push_back({parametre, static_cast<std::size_t>(p.valeur + parametre - p.premier),
                        Place(p.minimum), Place(p.maximum)});
    }
  }
  return lignes;
}

std::vector<MesureInBody> MesuresInBody(std::int32_t iTypeMateriel, const TableValeursInBody& valeurs) {
  std::vector<MesureInBody> mesures;
  for (const CorrespondanceInBody& c : CorrespondancesInBody(iTypeMateriel)) {
    MesureInBody m;
    m.iParametre = c.iParametre;
    m.dValeur = valeurs[c.iValeur];
    if (c.iMinimum) m.dMinimum = valeurs[*c.iMinimum];
    if (c.iMaximum) m.dMaximum = valeurs[*c.iMaximum];
    mesures.push_back(m);
  }
  return mesures;
}

std::string LigneJSONResultats(const std::string& sMachine, const std::string& dateMesure,
                               const std::vector<std::string>& champs) {
  nlohmann::ordered_json ligne = nlohmann::ordered_json::object();
  ligne["machine"] = sMachine;
  ligne["dateMesure"] = dateMesure;
  nlohmann::ordered_json valeurs = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < champs.size(); ++i) {
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    v["id"] = i;
    v["valeur"] = champs[i];
    valeurs.push_back(std::move(v));
  }
  ligne["valeurs"] = std::move(valeurs);
  return EcrireJSON(ligne);
}

std::string LibelleFichierInBody(std::string_view sMachine) {
  std::string libelle;
  libelle.reserve(sMachine.size());
  for (const char c : sMachine) {
    const bool garde = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    libelle += garde ? c : '_';
  }
  return libelle;
}

}  // namespace valdrix
