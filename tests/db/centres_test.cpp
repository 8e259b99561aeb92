// Finding a centre of the list by its code, and an entry by its index.

#include "db/centres.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace valdrix {
namespace {

// Each case fills the process-wide list; the list the other tests may have loaded comes back.
class ListeCentres : public ::testing::Test {
 protected:
  void SetUp() override { sauvegarde_ = ListeCentre(); }
  void TearDown() override { ListeCentre() = std::move(sauvegarde_); }

  static void Remplir(const std::vector<std::int32_t>& codes) {
    ListeCentre().clear();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      TEnr_Centre c;
      c.CodeCentre = codes[i];
      c.Nom = "centre " + std::to_string(i);
      ListeCentre().push_back(c);
    }
  }

 private:
  std::vector<TEnr_Centre> sauvegarde_;
};

TEST_F(ListeCentres, IndexOfTheCentreWithACode) {
  struct Cas {
    const char* nom;
    std::vector<std::int32_t> codes;
    std::int32_t code;
    int attendu;
  };
  for (const Cas& c : {Cas{"no centre", {}, 1001, 0},
                       Cas{"one, matching", {1001}, 1001, 0},
                       Cas{"matching further down", {5, 9, 1001}, 1001, 2},
                       Cas{"two with the same code: the first", {5, 1001, 1001}, 1001, 1},
                       Cas{"none matching", {5, 9}, 1001, 0},
                       Cas{"a negative code matches nothing", {5, 9}, -1, 0}}) {
    Remplir(c.codes);
    EXPECT_EQ(IndiceCentreCode(c.code), c.attendu) << c.nom;
  }
}

TEST_F(ListeCentres, EntryOfAnIndexOnlyInsideTheList) {
  Remplir({5, 9});
  ASSERT_NE(CentreIndice(1), nullptr);
  EXPECT_EQ(CentreIndice(1)->Nom, "centre 1");
  EXPECT_EQ(CodeCentreIndice(1), 9);
  for (int indice : {-1, 2}) {
    EXPECT_EQ(CentreIndice(indice), nullptr) << indice;
    EXPECT_EQ(CodeCentreIndice(indice), std::nullopt) << indice;
  }
}

}  // namespace
}  // namespace valdrix
