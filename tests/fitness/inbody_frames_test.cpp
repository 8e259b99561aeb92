// The analyser's frames: what is sent, how received bytes become frames, what a frame says,
// how a results frame becomes values and which values each model stores.

#include "fitness/inbody_frames.hpp"
#include "fitness/inbody_results.hpp"

#include <gtest/gtest.h>

#include <locale>

namespace valdrix {
namespace {

const std::string STX(1, '\x02');
const std::string ETX(1, '\x03');
const std::string ESC(1, '\x1B');

TEST(TramesInBody, ClientDataFrameBytes) {
  TEnr_MachineINBODY m;
  m.idClient = 1234;
  m.iSexe = 1;
  m.iTaille = 165;
  m.iAge = 42;
  EXPECT_EQ(TrameClientInBody(m), std::string("\x02\x75\x31\x32\x33\x34\x1B\x46\x1B\x31\x36\x35\x1B\x34\x32\x1B\x03"));
  // Only 0 is a man: the kiosk refuses 2 before it comes this far.
  for (const auto& [sexe, lettre] : std::vector<std::pair<int, std::string>>{{0, "M"}, {1, "F"}, {2, "F"}}) {
    m.iSexe = sexe;
    EXPECT_EQ(TrameClientInBody(m).substr(6, 2), ESC + lettre) << sexe;
  }
}

TEST(TramesInBody, WhatAFrameSays) {
  using G = AnalyseTrameInBody::Genre;
  struct Cas {
    std::string trame;
    G genre;
    char statut;
  };
  const std::vector<Cas> cas{
      {STX + "c1" + ETX, G::Statut, '1'},
      {STX + "c2" + ETX, G::Statut, '2'},
      // STX c ETX: the status becomes ETX itself, which keeps the link polling.
      {STX + "c" + ETX, G::Statut, '\x03'},
      {STX + "u" + ETX, G::Accuse, 0},
      {STX + "d1" + ESC + ETX, G::Resultats, 0},
      {STX + "z9" + ETX, G::Ignoree, 0},
      {STX + ETX, G::Ignoree, 0},
      {"c", G::Ignoree, 0},
      {"", G::Ignoree, 0},
  };
  for (const Cas& c : cas) {
    const AnalyseTrameInBody a = AnalyserTrame(c.trame);
    EXPECT_EQ(a.genre, c.genre) << c.trame;
    EXPECT_EQ(a.statut, c.statut) << c.trame;
  }
}

TEST(TramesInBody, ReceptionKeepsTheLastCompleteFrame) {
  TReceptionInBody r;
  const auto recevoir = [&r](const std::string& octets) {
    int fins = 0;
    for (const char c : octets) fins += r.Ajouter(c) ? 1 : 0;
    return fins;
  };
  // Two frames before the analysis: the second replaces the first.
  EXPECT_EQ(recevoir(STX + "c4" + ETX + STX + "c1" + ETX), 2);
  EXPECT_EQ(r.TrameRecue(), STX + "c1" + ETX);
  // A frame without ETX never becomes the frame received.
  EXPECT_EQ(recevoir(STX + "c3"), 0);
  EXPECT_EQ(r.TrameRecue(), STX + "c1" + ETX);
  // What came before a send is dropped.
  r.Vider();
  EXPECT_EQ(recevoir(STX + "c2" + ETX), 1);
  EXPECT_EQ(r.TrameRecue(), STX + "c2" + ETX);
  // Noise before a frame stays in it (the letter is then unknown), unless it grew past the limit.
  recevoir("xy" + STX + "c1" + ETX);
  EXPECT_EQ(AnalyserTrame(r.TrameRecue()).genre, AnalyseTrameInBody::Genre::Ignoree);
  recevoir(std::string(TAILLE_RECEPTION_MAX + 1, 'x') + STX + "c1" + ETX);
  EXPECT_EQ(r.TrameRecue(), STX + "c1" + ETX);
}

// A decimal comma in the program's locale.
struct Virgule : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ResultatsInBody, FieldsReadWithAPointWhateverTheLocale) {
  const std::locale avant = std::locale::global(std::locale(std::locale::classic(), new Virgule));
  const std::vector<std::pair<std::string, double>> cas{
      {"72.5", 72.5}, {"0", 0}, {"-1.25", -1.25}, {" 12 ", 12}, {"+3", 3},
      {"72,5", 0},    {"", 0},  {"d12", 0},       {"1.2.3", 0}, {"abc", 0},
      // Words the number reader knows but a measurement never is.
      {"nan", 0},     {"-NaN", 0}, {"inf", 0},     {"-infinity", 0}, {"1e999", 0},
  };
  for (const auto& [champ, valeur] : cas) EXPECT_EQ(ValeurChampInBody(champ), valeur) << champ;
  std::locale::global(avant);
}

TEST(ResultatsInBody, ResultsFrameToValueTable) {
  const auto r = DecoderTrameResultats(STX + "d7" + ESC + "72.5" + ESC + ESC + "x" + ESC + "9" + ETX);
  EXPECT_EQ(r.champs, (std::vector<std::string>{"d7", "72.5", "", "x"}));  // "9" has no ESC after it
  EXPECT_EQ(r.valeurs[0], 0);
  EXPECT_EQ(r.valeurs[1], 72.5);
  EXPECT_EQ(r.valeurs[2], 0);
  EXPECT_EQ(r.valeurs[4], 0);

  // 600 fields: the table holds the first 501, the file line every one.
  std::string trame = STX + "d";
  for (int i = 0; i < 600; ++i) trame += std::to_string(i) + ESC;
  const auto grande = DecoderTrameResultats(trame + ETX);
  EXPECT_EQ(grande.champs.size(), 600u);
  EXPECT_EQ(grande.valeurs[500], 500);
  EXPECT_EQ(grande.champs[599], "599");
}

TEST(ResultatsInBody, EachModelsRows) {
  struct Cas {
    std::int32_t modele;
    std::size_t lignes;
  };
  for (const Cas& c : std::vector<Cas>{{INBODY_270, 29}, {INBODY_370, 31}, {INBODY_570, 34}, {INBODY_770, 47},
                                       {INBODY_120, 0}, {4096, 0}}) {
    const auto rows = CorrespondancesInBody(c.modele);
    EXPECT_EQ(rows.size(), c.lignes) << c.modele;
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].iParametre, rows[i].iParametre) << c.modele;
  }

  using O = std::optional<std::size_t>;
  struct Ligne {
    std::int32_t modele;
    std::int32_t parametre;
    std::optional<CorrespondanceInBody> attendue;  // none: the model does not store it
  };
  const std::vector<Ligne> lignes{
      {INBODY_270, 0, CorrespondanceInBody{0, 5, O(154), O(153)}},
      {INBODY_570, 2, CorrespondanceInBody{2, 14, O(146), O(145)}},
      {INBODY_770, 2, CorrespondanceInBody{2, 14, O(), O()}},
      {INBODY_370, 2, std::nullopt},
      {INBODY_770, 6, CorrespondanceInBody{6, 17, O(169), O(170)}},
      {INBODY_270, 10, std::nullopt},
      {INBODY_370, 13, CorrespondanceInBody{13, 25, O(168), O(169)}},
      {INBODY_770, 16, CorrespondanceInBody{16, 29, O(), O()}},
      {INBODY_570, 16, std::nullopt},
      {INBODY_270, 28, CorrespondanceInBody{28, 112, O(), O()}},
      {INBODY_770, 33, CorrespondanceInBody{33, 117, O(), O()}},
      {INBODY_570, 36, CorrespondanceInBody{36, 327, O(), O()}},
      {INBODY_770, 36, std::nullopt},
      {INBODY_770, 46, CorrespondanceInBody{46, 442, O(), O()}},
      {INBODY_370, 47, CorrespondanceInBody{47, 203, O(), O()}},
      {INBODY_770, 51, CorrespondanceInBody{51, 207, O(), O()}},
      {INBODY_770, 18, std::nullopt},
      {INBODY_770, 11, std::nullopt},
  };
  for (const Ligne& l : lignes) {
    const auto rows = CorrespondancesInBody(l.modele);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const CorrespondanceInBody& c) { return c.iParametre == l.parametre; });
    ASSERT_EQ(it != rows.end(), l.attendue.has_value()) << l.modele << " " << l.parametre;
    if (!l.attendue) continue;
    EXPECT_EQ(it->iValeur, l.attendue->iValeur) << l.modele << " " << l.parametre;
    EXPECT_EQ(it->iMinimum, l.attendue->iMinimum) << l.modele << " " << l.parametre;
    EXPECT_EQ(it->iMaximum, l.attendue->iMaximum) << l.modele << " " << l.parametre;
  }

  // The values and bounds come from their places; no place means NULL.
  TableValeursInBody v{};
  v[5] = 61.4;
  v[154] = 66.5;
  v[153] = 49.1;
  v[27] = 1450;
  const auto mesures = MesuresInBody(INBODY_570, v);
  ASSERT_EQ(mesures.size(), 34u);
  EXPECT_EQ(mesures[0].dValeur, 61.4);
  EXPECT_EQ(mesures[0].dMinimum, 66.5);
  EXPECT_EQ(mesures[0].dMaximum, 49.1);
  const auto bmr = std::find_if(mesures.begin(), mesures.end(), [](const MesureInBody& m) { return m.iParametre == 15; });
  ASSERT_NE(bmr, mesures.end());
  EXPECT_EQ(bmr->dValeur, 1450);
  EXPECT_FALSE(bmr->dMinimum);
  EXPECT_FALSE(bmr->dMaximum);
}

TEST(ResultatsInBody, TestModeLineAndFileLabel) {
  EXPECT_EQ(LigneJSONResultats("InBody \"570\"", "03-02-2026", {"d1", "72.5"}),
            R"({"machine":"InBody \"570\"","dateMesure":"03-02-2026","valeurs":[{"id":0,"valeur":"d1"},{"id":1,"valeur":"72.5"}]})");
  for (const auto& [libelle, fichier] : std::vector<std::pair<std::string, std::string>>{
           {"InBody-570_A", "InBody-570_A"}, {"a/b:c", "a_b_c"}, {"../..", "_____"}, {"Salle 2", "Salle_2"}}) {
    EXPECT_EQ(LibelleFichierInBody(libelle), fichier);
  }
}

}  // namespace
}  // namespace valdrix
