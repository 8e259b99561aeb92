// The command numbers: which exist, which are open, which number the answer carries.

#include "webspace/web_commands.hpp"

#include <gtest/gtest.h>

namespace valdrix {
namespace {

// The table is searched by number and gives a null pointer for one it does not hold, so the third
// column counts only where the second is true. Open here means usable without a logged-in member.
TEST(CommandesWeb, OpenAndMemberCommands) {
  struct Cas {
    int numero;
    bool existe;
    bool ouverte;
  };
  for (const Cas& c : {Cas{20001, true, true}, Cas{20013, true, true}, Cas{20401, true, true},
                       Cas{21009, true, true}, Cas{21010, true, true}, Cas{21019, true, true},
                       Cas{20116, true, true}, Cas{23104, true, true}, Cas{22001, true, true},
                       Cas{20005, true, false}, Cas{20016, true, false}, Cas{20402, true, false},
                       Cas{21024, true, false}, Cas{23090, true, false}, Cas{21035, true, false},
                       Cas{20002, false, false}, Cas{20999, false, false}, Cas{21000, false, false},
                       Cas{29999, false, false}}) {
    const TCommandeWeb* commande = ChercherCommandeWeb(c.numero);
    // The assertion ends the test at the first mismatch.
    ASSERT_EQ(commande != nullptr, c.existe) << c.numero;
    if (commande) {
      EXPECT_EQ(commande->acces == AccesCommande::Ouverte, c.ouverte) << c.numero;
    }
  }
}

TEST(CommandesWeb, NumbersBelowTwentyThousandAreRaisedAndEchoedAsReceived) {
  EXPECT_EQ(NumeroDispatch(5), 20005);
  // Raising adds 20000: 1009 becomes 21009, while 20005 is already in range and stays.
  EXPECT_EQ(NumeroDispatch(1009), 21009);
  EXPECT_EQ(NumeroDispatch(20005), 20005);
  EXPECT_EQ(TypeRenvoye(16, 20016), 16);
  EXPECT_EQ(TypeRenvoye(20016, 20016), 20016);
  // The arguments are the number received and the raised one. 16 comes back as 16, but 1009 as
  // 21009: not every short number is echoed.
  EXPECT_EQ(TypeRenvoye(1009, 21009), 21009);
  EXPECT_EQ(TypeRenvoye(21009, 21009), 21009);
}

}  // namespace
}  // namespace valdrix
