/*
 * Checks how prepared statements are kept and reused on a pooled connection. A TRequetePreparee
 * takes a session and a text, receives its named values in order, then runs through Lire or
 * Executer; Suivante moves to later rows and Ligne gives the current one. The cache belongs to the
 * connection and outlives each transaction, so tests end the operation, lease the same connection
 * again and count its statements.
 */
#include "db/prepared_statement.hpp"

#include "db/row_reader.hpp"
#include "db/transaction.hpp"
#include "support/database_fixture.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace valdrix {
namespace {

using test::SuiteBase;

// The parameter name must match the one given to Entier, and repeated use of this same text is
// what lets one cached statement serve many runs.
const std::string NOM_CENTRE = "SELECT CTR_NOM FROM CENTRE WHERE CTR_ID = :id";
const std::string LOGO_CENTRE = "SELECT CTR_LOGO FROM CENTRE WHERE CTR_ID = :id";

// Gives each test its own pool, so no cached statement carries over from another test, and the
// identifiers of the two centres in ascending order.
class RequetesPreparees : public SuiteBase {
 protected:
  void SetUp() override {
    SuiteBase::SetUp();
    pool_ = TPoolConnexions::Creer(Base().Definition());
    auto sql = Base().Ouvrir();
    soci::rowset<int> ids = (sql->prepare << "SELECT CTR_ID FROM CENTRE ORDER BY CTR_ID");
    for (int id : ids) centres_.push_back(id);
    // A fatal failure here keeps the test body from running, so the bodies can index centres_[0]
    // and centres_[1] directly.
    ASSERT_EQ(centres_.size(), 2u);
  }
  void TearDown() override {
    // The pool goes first, while the database its connections belong to is still set up.
    pool_.reset();
    SuiteBase::TearDown();
  }

  // Runs in a transaction of its own and returns nullopt when no row matches. q is declared after
  // op, so it is destroyed first and the statement is released before its transaction ends.
  std::optional<std::string> Nom(std::optional<long long> id) {
    TOperation op(*pool_, ModeTransaction::Lecture);
    TRequetePreparee q(op.sql(), NOM_CENTRE);
    q.Entier("id", id);
    if (!q.Lire()) return std::nullopt;
    return TexteColonne(q.Ligne(), "CTR_NOM");
  }

  std::string Centre(std::size_t i) const { return std::to_string(centres_.at(i)); }

  std::shared_ptr<TPoolConnexions> pool_;
  std::vector<long long> centres_;
};

// One connection runs every operation below, one transaction each: the statement prepared by the
// first is the one the others run, with their own values, and it sees what was committed since.
TEST_F(RequetesPreparees, EachRunTakesItsOwnValuesOnTheStatementPreparedOnce) {
  Base().Executer({"UPDATE CENTRE SET CTR_NOM = 'Premier' WHERE CTR_ID = " + Centre(0),
                   "UPDATE CENTRE SET CTR_NOM = 'Second' WHERE CTR_ID = " + Centre(1)});
  struct Cas {
    std::optional<long long> id;
    std::optional<std::string> nom;
  };
  // A NULL identifier matches nothing, since an SQL comparison with NULL is not true, and 999999
  // is expected to be absent. Returning to the first centre shows that the empty runs left no
  // value behind.
  const std::vector<Cas> cas = {{centres_[0], "Premier"}, {centres_[1], "Second"}, {std::nullopt, std::nullopt},
                                {999999, std::nullopt},    {centres_[0], "Premier"}};
  for (const auto& c : cas) {
    EXPECT_EQ(Nom(c.id), c.nom) << (c.id ? std::to_string(*c.id) : "NULL");
  }
  Base().Executer({"UPDATE CENTRE SET CTR_NOM = 'Renommé' WHERE CTR_ID = " + Centre(0)});
  EXPECT_EQ(Nom(centres_[0]), "Renommé");

  // A single idle connection means the operations above shared it, so the lease below gets that
  // one and its cache.
  ASSERT_EQ(pool_->NombreLibres(), 1u);
  auto connexion = pool_->Prendre();
  EXPECT_EQ(NombreRequetesEnCache(connexion.sql()), 1u);
}

// A blob read leaves its handle open until the next read; that read comes in another
// transaction, after the first one ended.
TEST_F(RequetesPreparees, PicturesReadAgainInLaterTransactionsAreTheirOwn) {
  Base().Executer({"UPDATE CENTRE SET CTR_LOGO = 'logo du premier' WHERE CTR_ID = " + Centre(0),
                   "UPDATE CENTRE SET CTR_LOGO = NULL WHERE CTR_ID = " + Centre(1)});
  // Later rounds reread the picture after a NULL and a missing row, so a leftover handle or value
  // from either would show.
  for (int tour = 0; tour < 3; ++tour) {
    for (const auto& [id, attendu] : std::vector<std::pair<long long, ChampImage>>{
             {centres_[0], "logo du premier"}, {centres_[1], std::nullopt}, {999999, std::nullopt}}) {
      TOperation op(*pool_, ModeTransaction::Lecture);
      EXPECT_EQ(LireImage(op.sql(), LOGO_CENTRE, id), attendu) << "tour " << tour << ", centre " << id;
    }
  }
  auto connexion = pool_->Prendre();
  EXPECT_EQ(NombreRequetesEnCache(connexion.sql()), 1u);
}

TEST_F(RequetesPreparees, RowsAreReadToTheEndAtEveryRun) {
  const std::string texte = "SELECT CTR_ID FROM CENTRE WHERE CTR_ID >= :depuis ORDER BY CTR_ID";
  // The runs yield two rows, then one, then two again: a shorter result must not cut the next one
  // short.
  for (const long long depuis : {centres_[0], centres_[1], centres_[0]}) {
    TOperation op(*pool_, ModeTransaction::Lecture);
    TRequetePreparee q(op.sql(), texte);
    q.Entier("depuis", depuis);
    std::vector<long long> lus;
    // Lire runs the statement and stands on the first row; Suivante advances until it returns
    // false.
    for (bool ligne = q.Lire(); ligne; ligne = q.Suivante()) lus.push_back(EntierColonne(q.Ligne(), "CTR_ID"));
    std::vector<long long> attendus;
    for (long long id : centres_) {
      if (id >= depuis) attendus.push_back(id);
    }
    EXPECT_EQ(lus, attendus);
  }
}

TEST_F(RequetesPreparees, AChangeAndAProcedureRunAgainLikeAQuery) {
  const std::string texte = "UPDATE CENTRE SET CTR_NOM = :nom WHERE CTR_ID = :id";
  for (const auto& nom : {"Un", "Deux"}) {
    TOperation op(*pool_, ModeTransaction::Ecriture);
    TRequetePreparee q(op.sql(), texte);
    q.Texte("nom", std::string(nom)).Entier("id", centres_[1]);
    q.Executer();
    EXPECT_EQ(q.LignesTouchees(), 1);
    // op is still alive when Nom reads on another connection, so the new name is visible there
    // only because it was committed here.
    op.Valider();
    EXPECT_EQ(Nom(centres_[1]), nom);
  }
}

// A statement that failed leaves the cache; the same text prepares afresh and works.
TEST_F(RequetesPreparees, AFailedRunIsDroppedAndTheNextOnePreparesAgain) {
  const std::string texte = "SELECT 10 / CAST(:diviseur AS INTEGER) AS QUOTIENT FROM RDB$DATABASE";
  // Integer division gives 10 / 2 = 5 and 10 / 5 = 2, while 0 makes the server raise an error that
  // leaves through q and op. The result of Lire can be ignored because RDB$DATABASE holds one row.
  auto lire = [&](long long diviseur) {
    TOperation op(*pool_, ModeTransaction::Lecture);
    TRequetePreparee q(op.sql(), texte);
    q.Entier("diviseur", diviseur);
    q.Lire();
    return EntierColonne(q.Ligne(), "QUOTIENT");
  };
  EXPECT_EQ(lire(2), 5);
  EXPECT_THROW(lire(0), soci::soci_error);
  EXPECT_EQ(lire(5), 2);
  auto connexion = pool_->Prendre();
  EXPECT_EQ(NombreRequetesEnCache(connexion.sql()), 1u);
}

TEST_F(RequetesPreparees, TheCacheStaysSmallAndEveryTextStillAnswers) {
  // Each round uses 80 distinct texts against a limit of 64, so some must leave the cache. The
  // second round asks for them all again, and adding k to 1000 tells the statements apart.
  for (int tour = 0; tour < 2; ++tour) {
    for (int k = 0; k < 80; ++k) {
      TOperation op(*pool_, ModeTransaction::Lecture);
      TRequetePreparee q(op.sql(), "SELECT CAST(:v AS INTEGER) + " + std::to_string(k) + " AS SOMME FROM RDB$DATABASE");
      q.Entier("v", 1000);
      ASSERT_TRUE(q.Lire());
      EXPECT_EQ(EntierColonne(q.Ligne(), "SOMME"), 1000 + k);
      EXPECT_LE(NombreRequetesEnCache(op.sql()), 64u);
    }
  }
}

// The same text running twice at once on one connection (a reader calling itself) gets a
// statement of its own for the inner run.
TEST_F(RequetesPreparees, TheSameTextTwiceAtOnceRunsOnTwoStatements) {
  Base().Executer({"UPDATE CENTRE SET CTR_NOM = 'A' WHERE CTR_ID = " + Centre(0),
                   "UPDATE CENTRE SET CTR_NOM = 'B' WHERE CTR_ID = " + Centre(1)});
  TOperation op(*pool_, ModeTransaction::Lecture);
  TRequetePreparee externe(op.sql(), NOM_CENTRE);
  externe.Entier("id", centres_[0]);
  ASSERT_TRUE(externe.Lire());
  {
    // Opened while externe still stands on its row, so the cached statement for this text is busy.
    TRequetePreparee interne(op.sql(), NOM_CENTRE);
    interne.Entier("id", centres_[1]);
    ASSERT_TRUE(interne.Lire());
    EXPECT_EQ(TexteColonne(interne.Ligne(), "CTR_NOM"), "B");
  }
  // The outer row is read only after the inner run has ended, which shows that run did not
  // overwrite it. The count of 1 below shows the extra statement was not kept.
  EXPECT_EQ(TexteColonne(externe.Ligne(), "CTR_NOM"), "A");
  EXPECT_EQ(NombreRequetesEnCache(op.sql()), 1u);
}

TEST_F(RequetesPreparees, ValuesInAnotherOrderThanThePreparedOnesAreRefused) {
  const std::string texte = "SELECT CTR_ID FROM CENTRE WHERE CTR_ID = :a OR CTR_ID = :b";
  {
    // This first run fixes the order and kinds of the values: a, then b, both integers. Its block
    // ends the operation so that the next one finds the connection idle.
    TOperation op(*pool_, ModeTransaction::Lecture);
    TRequetePreparee q(op.sql(), texte);
    q.Entier("a", 1).Entier("b", 2);
    q.Lire();
  }
  TOperation op(*pool_, ModeTransaction::Lecture);
  TRequetePreparee q(op.sql(), texte);
  // First b comes where a was prepared, then a comes as text instead of an integer. Both are
  // refused while binding, before anything runs.
  EXPECT_THROW(q.Entier("b", 2), std::logic_error);
  EXPECT_THROW(q.Texte("a", "1"), std::logic_error);
}

// A connection of its own, outside the pool, prepares for each use and keeps nothing.
TEST_F(RequetesPreparees, AConnectionOutsideThePoolKeepsNothing) {
  Base().Executer({"UPDATE CENTRE SET CTR_NOM = 'Seul' WHERE CTR_ID = " + Centre(0)});
  auto sql = Base().Ouvrir();
  for (int i = 0; i < 2; ++i) {
    TTransaction t(*sql, ModeTransaction::Lecture);
    TRequetePreparee q(*sql, NOM_CENTRE);
    q.Entier("id", centres_[0]);
    ASSERT_TRUE(q.Lire());
    EXPECT_EQ(TexteColonne(q.Ligne(), "CTR_NOM"), "Seul");
    // Checked while q is still alive: even a statement in use is not counted here.
    EXPECT_EQ(NombreRequetesEnCache(*sql), 0u);
  }
}

}  // namespace
}  // namespace valdrix
