#include "cardkiosk/card_reader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/vpcd_card.hpp"

namespace valdrix::cardkiosk {
namespace {

using test::CarteVirtuelle;

struct CasSerie {
  std::vector<std::uint8_t> octets;
  std::string texte;
  std::optional<std::int64_t> numero;
};

TEST(TexteSerie, OctetsEnTexteEtNumero) {
  const CasSerie cas[] = {
      {{0x0A, 0x00, 0x12, 0xF3}, "0A0012F3", 167777011},
      {{0x00, 0x01, 0x86, 0xA1}, "000186A1", 100001},
      // An Ultralight's seven bytes, in the order the card gives them.
      {{0x04, 0x5A, 0x2B, 0xC2, 0x8F, 0x61, 0x80}, "045A2BC28F6180", 0x045A2BC28F6180},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "FFFFFFFF", 4294967295},
      {{}, "", std::nullopt},
  };
  for (const CasSerie& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(TexteSerie(c.octets), c.texte);
    EXPECT_EQ(NumeroCarte(c.texte), c.numero);
  }
}

TEST(NumeroCarte, TextesRefusesOuAdmis) {
  const std::pair<std::string, std::optional<std::int64_t>> cas[] = {
      {"0a0012f3", 167777011},     // a wedge reader may type lower case
      {"0A0012G3", std::nullopt},  // not hexadecimal
      {"0A00 12F3", std::nullopt},
      {"-1", std::nullopt},
      {"0x1F", std::nullopt},
      {"7FFFFFFFFFFFFFFF", INT64_MAX},
      {"8000000000000000", std::nullopt},  // beyond a 64-bit card number
      {"1FFFFFFFFFFFFFFFF", std::nullopt},
      {"000000000000000000001", 1},  // leading zeros do not make it too long
  };
  for (const auto& [texte, numero] : cas) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(NumeroCarte(texte), numero);
  }
}

TEST(LecteurTest, CarteTenueRepeteeRetireeRien) {
  LecteurTest lecteur;
  EXPECT_EQ(lecteur.LireSerie(), std::nullopt);
  lecteur.Poser("000186A1");
  EXPECT_EQ(lecteur.LireSerie(), "000186A1");
  EXPECT_EQ(lecteur.LireSerie(), "000186A1");
  lecteur.Poser("0A0012F3");  // another card put down in its place
  EXPECT_EQ(lecteur.LireSerie(), "0A0012F3");
  lecteur.Retirer();
  EXPECT_EQ(lecteur.LireSerie(), std::nullopt);
  EXPECT_EQ(lecteur.LireSerie(), std::nullopt);
}

// The reader of pcscd's virtual driver, as the kiosks poll it.
class LecteurPcscVirtuel : public ::testing::Test {
 protected:
  static constexpr const char* NOM = "Virtual PCD";

  // Polls as the kiosk does, until the reader gives `attendu` (at most 10 s: pcscd notices a
  // card put down or taken away at its own pace).
  static bool Attendre(CardReader& lecteur, const std::optional<std::string>& attendu) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limite) {
      if (lecteur.LireSerie() == attendu) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

// Puts the card down, or skips the test when the service with its virtual driver is absent.
#define POSER_OU_PASSER(carte)                                                                  \
  if (!(carte).Poser())                                                                         \
  GTEST_SKIP() << "pcscd with the vsmartcard-vpcd driver does not listen on 127.0.0.1:"         \
               << CarteVirtuelle::PORT_LECTEUR << " (scripts/pcscd-start starts it)"

TEST_F(LecteurPcscVirtuel, CartePoseeLueRetireeRien) {
  CarteVirtuelle carte({0x00, 0x01, 0x86, 0xA1});
  POSER_OU_PASSER(carte);
  const std::unique_ptr<CardReader> lecteur = LecteurPcsc(NOM);
  ASSERT_TRUE(Attendre(*lecteur, "000186A1"));
  EXPECT_EQ(NumeroCarte(*lecteur->LireSerie()), 100001);  // held: read again at each poll
  const std::vector<test::Octets> lireUid{{0xFF, 0xCA, 0x00, 0x00, 0x00}};
  const auto commandes = carte.Commandes();
  ASSERT_FALSE(commandes.empty());
  EXPECT_EQ(commandes.back(), lireUid.front());

  carte.Retirer();
  ASSERT_TRUE(Attendre(*lecteur, std::nullopt));
  EXPECT_EQ(lecteur->LireSerie(), std::nullopt);

  // Put down again, it reads again with the same reader object.
  CarteVirtuelle autre({0x0A, 0x00, 0x12, 0xF3});
  ASSERT_TRUE(autre.Poser());
  EXPECT_TRUE(Attendre(*lecteur, "0A0012F3"));
}

TEST_F(LecteurPcscVirtuel, UltralightSeptOctetsDansLOrdre) {
  CarteVirtuelle carte({0x04, 0x5A, 0x2B, 0xC2, 0x8F, 0x61, 0x80});
  POSER_OU_PASSER(carte);
  const std::unique_ptr<CardReader> lecteur = LecteurPcsc(NOM);
  EXPECT_TRUE(Attendre(*lecteur, "045A2BC28F6180"));
}

TEST_F(LecteurPcscVirtuel, LecteurAbsentOuSansCarteRienSansErreur) {
  const std::unique_ptr<CardReader> virtuel = LecteurPcsc(NOM);
  EXPECT_EQ(virtuel->LireSerie(), std::nullopt);  // the reader is empty
  CarteVirtuelle carte({0x00, 0x01, 0x86, 0xA1});
  POSER_OU_PASSER(carte);
  // A reader name that no reader of the machine holds: never a card, never a failure.
  const std::unique_ptr<CardReader> ailleurs = LecteurPcsc("Lecteur qui n'existe pas");
  ASSERT_TRUE(Attendre(*virtuel, "000186A1"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ailleurs->LireSerie(), std::nullopt);
  carte.Retirer();
  ASSERT_TRUE(Attendre(*virtuel, std::nullopt));
}

}  // namespace
}  // namespace valdrix::cardkiosk
