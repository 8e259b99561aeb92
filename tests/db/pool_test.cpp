/*
 * Runs the connection pool against a live Firebird database, from the text of a connection string
 * to leases, waiting, expiry, closing and shutdown. A lease or an operation holds its connection
 * until it is destroyed, so the inner blocks in these tests mark the moment a connection goes
 * back. Operations given only a mode use the pool registered with DefinirDefinitionBrenk, which is
 * shared state: the test that registers one withdraws it at its end.
 */
#include "db/pool.hpp"

#include "db/transaction.hpp"
#include "support/database_fixture.hpp"

#include <soci/soci.h>

#include <gtest/gtest.h>

#include <thread>

namespace valdrix {
namespace {

using test::BaseTest;
using test::SuiteBase;

// Makes one whole round trip: lease, read transaction, query, return. SOCI runs the query when the
// full expression ends, so n is filled before it is returned. An exception destroys op on its way
// out too, which lets the shutdown test use this as a probe.
int CompterCentres(TPoolConnexions& pool) {
  TOperation op(pool, ModeTransaction::Lecture);
  int n = 0;
  op.sql() << "SELECT COUNT(*) FROM CENTRE", soci::into(n);
  return n;
}

TEST(ChaineConnexion, NamesTheServerAndTheFileOrTheEmbeddedFile) {
  DefinitionConnexion d;
  d.sServeur = "127.0.0.1";
  d.sBase = "/var/lib/club.fdb";
  d.sMotDePasse = "s3cret";
  EXPECT_EQ(NomBaseFirebird(d), "127.0.0.1:/var/lib/club.fdb");
  EXPECT_EQ(ChaineConnexionSoci(d),
            "service=127.0.0.1:/var/lib/club.fdb user=SYSDBA password=s3cret charset=UTF8");
  // Without a server the prefix and its colon disappear, leaving the bare path that the embedded
  // engine opens.
  d.sServeur.clear();
  EXPECT_EQ(NomBaseFirebird(d), "/var/lib/club.fdb");
}

TEST(ChaineConnexion, QuotesWhatHoldsSpacesAndRefusesWhatCannotBeCarried) {
  DefinitionConnexion d;
  d.sServeur = "srv";
  d.sBase = "KR4_GESTION";
  d.sMotDePasse = "a b=c";
  EXPECT_EQ(ChaineConnexionSoci(d), "service=srv:KR4_GESTION user=SYSDBA password=\"a b=c\" charset=UTF8");
  // An empty value is written as a pair of quotes, so the key still carries a visible value.
  d.sMotDePasse = "";
  EXPECT_EQ(ChaineConnexionSoci(d), "service=srv:KR4_GESTION user=SYSDBA password=\"\" charset=UTF8");
  d.sMotDePasse = "a\"b";
  EXPECT_EQ(ChaineConnexionSoci(d), "service=srv:KR4_GESTION user=SYSDBA password=a\"b charset=UTF8");
  // A space calls for quotes, but the quote inside would end the quoted value early, so this
  // combination throws. Either character alone is accepted, as the cases above show.
  d.sMotDePasse = "a \"b";
  EXPECT_THROW(ChaineConnexionSoci(d), ErreurBase);
}

TEST(DefinitionBrenkPooled, TakesTheConfigurationAndDeciphersThePassword) {
  TEnr_Interface c;
  c.sIP_Base = "10.0.0.2";
  c.Alias_Q57 = "KR4_GESTION";
  c.MDP_Q57 = MDP_Q57_PAR_DEFAUT;
  const auto d = DefinitionBrenkPooled(c);
  EXPECT_EQ(NomBaseFirebird(d), "10.0.0.2:KR4_GESTION");
  EXPECT_EQ(d.sUtilisateur, "SYSDBA");
  EXPECT_EQ(d.iMinimum, 1u);
  EXPECT_EQ(d.iMaximum, 3000u);
  // Passing false lowers the minimum from 1 to 0.
  EXPECT_EQ(DefinitionBrenkPooled(c, false).iMinimum, 0u);
}

class Pool : public SuiteBase {};

TEST_F(Pool, LeasesGoBackToThePoolAndAreReused) {
  auto pool = TPoolConnexions::Creer(Base().Definition());
  // Kept only to compare addresses; it is not dereferenced once the lease has ended.
  soci::session* premiere = nullptr;
  {
    auto bail = pool->Prendre();
    premiere = &bail.sql();
    EXPECT_EQ(pool->NombreEnService(), 1u);
  }
  EXPECT_EQ(pool->NombreEnService(), 0u);
  EXPECT_EQ(pool->NombreLibres(), 1u);
  auto bail = pool->Prendre();
  // The same address means the idle session was handed out again and no second one was opened.
  EXPECT_EQ(&bail.sql(), premiere);
}

TEST_F(Pool, ABusyPoolAnswersADatabaseErrorAfterItsWaitLimit) {
  auto definition = Base().Definition();
  definition.iMaximum = 1;
  definition.delaiAttente = std::chrono::milliseconds(200);
  auto pool = TPoolConnexions::Creer(definition);
  // Holds the only connection allowed, so the next request waits 200 ms and then throws.
  auto tenue = pool->Prendre();
  EXPECT_THROW(pool->Prendre(), ErreurBase);
}

TEST_F(Pool, AWaitingRequestGetsTheConnectionGivenBack) {
  auto definition = Base().Definition();
  definition.iMaximum = 1;
  // Far longer than the 50 ms release below, so a slow machine does not turn the wait into a
  // timeout.
  definition.delaiAttente = std::chrono::seconds(30);
  auto pool = TPoolConnexions::Creer(definition);
  // The optional lets the other thread end the lease with reset().
  std::optional<TConnexionPoolee> tenue(pool->Prendre());
  std::thread liberer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    tenue.reset();
  });
  auto bail = pool->Prendre();
  // The thread uses tenue by reference and must finish before tenue is destroyed.
  liberer.join();
  int un = 0;
  bail.sql() << "SELECT 1 FROM RDB$DATABASE", soci::into(un);
  EXPECT_EQ(un, 1);
}

TEST_F(Pool, IdleConnectionsExpireDownToTheMinimum) {
  // The pool reads its time through a lambda that captures this variable by reference, so moving
  // it forward ages idle connections without sleeping.
  auto maintenant = std::chrono::steady_clock::now();
  auto definition = Base().Definition();
  definition.iMinimum = 1;
  auto pool = TPoolConnexions::Creer(definition, [&] { return maintenant; });
  {
    auto a = pool->Prendre();
    auto b = pool->Prendre();
    auto c = pool->Prendre();
  }
  EXPECT_EQ(pool->NombreLibres(), 3u);
  // After 61 seconds the three idle connections have outlived their idle time. The next lease and
  // return leave one, the minimum set above.
  maintenant += std::chrono::seconds(61);
  { auto d = pool->Prendre(); }
  EXPECT_EQ(pool->NombreLibres(), 1u);
}

TEST_F(Pool, AWrongPasswordIsADatabaseError) {
  auto definition = Base().Definition();
  definition.sMotDePasse = "pas-le-bon";
  // Creation does not connect with the bad password in a way that throws; the error surfaces at
  // the first lease.
  auto pool = TPoolConnexions::Creer(definition);
  EXPECT_THROW(pool->Prendre(), ErreurBase);
  // A failed connection must not stay counted as leased, or it would use up a place under the
  // maximum.
  EXPECT_EQ(pool->NombreEnService(), 0u);
}

TEST_F(Pool, AClosedPoolRefusesLeases) {
  auto pool = TPoolConnexions::Creer(Base().Definition());
  { auto bail = pool->Prendre(); }
  pool->Fermer();
  EXPECT_EQ(pool->NombreLibres(), 0u);
  EXPECT_THROW(pool->Prendre(), ErreurBase);
}

TEST_F(Pool, TextsTravelAsUtf8) {
  auto pool = TPoolConnexions::Creer(Base().Definition());
  auto bail = pool->Prendre();
  std::string nom;
  bail.sql() << "SELECT CTR_NOM FROM CENTRE WHERE CTR_ID = 1002", soci::into(nom);
  EXPECT_EQ(nom, "Oxygène Rivière");
}

TEST_F(Pool, OperationsCommitWhatTheyValidateAndRollBackTheRest) {
  DefinirDefinitionBrenk(TPoolConnexions::Creer(Base().Definition()));
  {
    TOperation op(ModeTransaction::Ecriture);
    op.sql() << "INSERT INTO CLIENTS (CLI_ID, CLI_NOM) VALUES (9001, 'VALIDE')";
    op.Valider();
  }
  {
    // Destroyed without Valider, so the row 9002 is rolled back.
    TOperation op(ModeTransaction::Ecriture);
    op.sql() << "INSERT INTO CLIENTS (CLI_ID, CLI_NOM) VALUES (9002, 'OUBLIE')";
  }
  // Unwinding destroys op before the handler runs, so 9003 is rolled back like 9002. Only 9001
  // remains, hence the count of 1.
  try {
    TOperation op(ModeTransaction::Ecriture);
    op.sql() << "INSERT INTO CLIENTS (CLI_ID, CLI_NOM) VALUES (9003, 'INTERROMPU')";
    throw std::runtime_error("interruption");
  } catch (const std::runtime_error&) {
  }
  TOperation lecture(ModeTransaction::Lecture);
  int n = 0;
  lecture.sql() << "SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID IN (9001, 9002, 9003)", soci::into(n);
  EXPECT_EQ(n, 1);
  DefinirDefinitionBrenk(nullptr);
}

TEST_F(Pool, AnOperationSeesWhatWasCommittedBeforeItBegan) {
  auto pool = TPoolConnexions::Creer(Base().Definition());
  // Stays open across the insert, so apres begins beside an older transaction and must still see
  // the new row.
  TOperation avant(*pool, ModeTransaction::Lecture);
  Base().Executer({"INSERT INTO CLIENTS (CLI_ID, CLI_NOM) VALUES (9100, 'NOUVEAU')"});
  TOperation apres(*pool, ModeTransaction::Lecture);
  int n = 0;
  apres.sql() << "SELECT COUNT(*) FROM CLIENTS WHERE CLI_ID = 9100", soci::into(n);
  EXPECT_EQ(n, 1);
}

TEST_F(Pool, WithoutADefinitionAnOperationIsADatabaseError) {
  DefinirDefinitionBrenk(nullptr);
  EXPECT_THROW(TOperation(ModeTransaction::Lecture), ErreurBase);
}

TEST_F(Pool, ConnectionsCutByADatabaseShutdownAreNotGivenBack) {
  auto pool = TPoolConnexions::Creer(Base().Definition());
  {
    auto a = pool->Prendre();
    auto b = pool->Prendre();
  }
  ASSERT_EQ(pool->NombreLibres(), 2u);
  // One connection is in the middle of a transaction when the database goes down.
  std::optional<TOperation> enCours(std::in_place, *pool, ModeTransaction::Lecture);
  int n = 0;
  enCours->sql() << "SELECT COUNT(*) FROM CENTRE", soci::into(n);
  Base().Arreter();
  EXPECT_ANY_THROW(CompterCentres(*pool));
  // Ended while the database is still down; its cut connection must not join the idle ones.
  enCours.reset();
  Base().Relancer();
  // A connection left idle through the shutdown fails its next operation once and is dropped;
  // none is given back broken.
  const std::size_t mortes = pool->NombreLibres();
  // Two connections existed and enCours held one, so at most one idle connection can have survived
  // unnoticed.
  EXPECT_LE(mortes, 1u);
  for (std::size_t i = 0; i < mortes; ++i) {
    EXPECT_ANY_THROW(CompterCentres(*pool));
  }
  EXPECT_EQ(pool->NombreLibres(), 0u);
  // With no idle connection left, this needs a new one, which shows the pool recovers after the
  // restart.
  EXPECT_EQ(CompterCentres(*pool), 2);
}

TEST(PoolEmbarque, OpensADatabaseFileInProcess) {
  // The process number in the folder name keeps simultaneous runs apart.
  const auto fichier = std::filesystem::temp_directory_path() /
                       ("valdrix-embarque-" + std::to_string(::getpid())) / "club.fdb";
  ASSERT_EQ(test::ExecuterProgramme(std::string(VALDRIX_RACINE_SOURCES) + "/scripts/db-create",
                                    {"--force", "--embedded", fichier.string()}),
            0);
  DefinitionConnexion d;
  // sServeur stays empty, so the path is opened in process.
  d.sBase = fichier.string();
  {
    auto pool = TPoolConnexions::Creer(d);
    TOperation op(*pool, ModeTransaction::Lecture);
    int n = 0;
    op.sql() << "SELECT COUNT(*) FROM CENTRE", soci::into(n);
    EXPECT_EQ(n, 2);
  }
  // Runs after the block above has released the operation and the pool, so the file is no longer
  // in use by them.
  std::filesystem::remove_all(fichier.parent_path());
}

}  // namespace
}  // namespace valdrix
