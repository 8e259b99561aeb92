// A member's training sheets from the demo club: a workout template copied into a new sheet of
// Léa's, and the days her sheet of May is current.

#include "db/date_texts.hpp"
#include "fitness_fixture.hpp"

namespace valdrix {
namespace {

using nlohmann::ordered_json;
using test::Charge;
using test::Lea;

// Runs the training-sheet calls against the fixture's database, then reads the stored rows back
// with SQL, so both the answer and what was written are checked. DateFiche and DansJours both end
// in TexteDate, which lets stored and expected dates be compared as plain text.
class FichesTEP : public test::SuiteFitness {
 protected:
  // The column name is pasted into the SQL because a bind parameter cannot stand for an
  // identifier, so pass literals only; the id is bound.
  std::string DateFiche(const char* colonne, long long fiche) {
    auto sql = Base().Ouvrir();
    std::tm tm{};
    *sql << "SELECT " << colonne << " FROM CLIENTS_FICHE WHERE CFI_ID = :id", soci::into(tm), soci::use(fiche, "id");
    FermerSession(std::move(sql));
    // timegm reads the fields as UTC, so the machine's time zone cannot shift the stored day.
    return TexteDate(DateHeure::DepuisSecondesUnix(timegm(&tm)));
  }
};

std::string DansJours(double jours) { return TexteDate(DateHeure(DateHeure::Maintenant().Jour().Jours() + jours)); }

TEST_F(FichesTEP, TemplateCopiedIntoANewSheet) {
  const TEnr_ReponseFonction r = TEP_AttributionFicheType({{"idWorkout", 5240}}, Lea());
  ASSERT_EQ(r.idErreur, 0);
  const ordered_json charge = Charge(r);
  const long long fiche = charge.at("id").get<long long>();
  // An id this high cannot be the template's own 5240.
  EXPECT_GE(fiche, 100000);
  EXPECT_EQ(Compte("SELECT CFI_IDCLI FROM CLIENTS_FICHE WHERE CFI_ID = " + std::to_string(fiche)), 1000);
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_FICHE_JOUR WHERE CFJ_IDCFI = " + std::to_string(fiche)), 2);
  // Detail rows are reached through their sequence and day, so the count of 4 also proves that the
  // copied levels are linked to each other.
  EXPECT_EQ(Compte("SELECT COUNT(*) FROM CLIENTS_FICHE_DETAIL INNER JOIN CLIENTS_FICHE_SEQUENCE ON "
                   "(CFS_ID = CFD_IDCFS) INNER JOIN CLIENTS_FICHE_JOUR ON (CFJ_ID = CFS_IDCFJ) WHERE CFJ_IDCFI = " +
                   std::to_string(fiche)),
            4);
  EXPECT_EQ(DateFiche("CFI_ACTIVATION", fiche), DansJours(0));
  EXPECT_EQ(DateFiche("CFI_EXPIRATION", fiche), DansJours(60));

  // A template that does not exist gives no sheet.
  const TEnr_ReponseFonction inconnue = TEP_AttributionFicheType({{"idWorkout", 9999}}, Lea());
  EXPECT_EQ(inconnue.idErreur, 107);
  EXPECT_EQ(inconnue.sReponse, R"("id":-1)");
  EXPECT_EQ(TEP_AttributionFicheType(ordered_json::object(), Lea()).idErreur, 107);
}

TEST_F(FichesTEP, SheetDatesWithTheirDefaults) {
  struct Cas {
    ordered_json requete;
    std::string activation;
    std::string expiration;
  };
  // With the start on 01-06-2025, 29 days lead to 30 June and 31 more to 31-07-2025, which makes
  // the sixty.
  const std::vector<Cas> cas{
      {ordered_json::object(), DansJours(0), DansJours(60)},
      {{{"activationDate", "01-06-2025"}, {"expirationDate", "2025-09-30"}}, "01-06-2025", "30-09-2025"},
      // An end before the start: sixty days from the start.
      {{{"activationDate", "01-06-2025"}, {"expirationDate", "2025-05-01"}}, "01-06-2025", "31-07-2025"},
      {{{"expirationDate", "31/12/2030"}}, DansJours(0), "31-12-2030"},
  };
  for (const Cas& c : cas) {
    ordered_json requete = c.requete;
    // Every case rewrites the same sheet. The last one therefore also shows that a missing start
    // becomes today instead of keeping the 01-06-2025 stored just before.
    requete["idWorkout"] = 5260;
    ASSERT_EQ(TEP_DatesFicheClient(requete, Lea()).idErreur, 0) << requete.dump();
    EXPECT_EQ(DateFiche("CFI_ACTIVATION", 5260), c.activation) << requete.dump();
    EXPECT_EQ(DateFiche("CFI_EXPIRATION", 5260), c.expiration) << requete.dump();
  }
  // A well-formed date that is not in the calendar has its own code, 114; 107 answers a missing or
  // unknown sheet id.
  EXPECT_EQ(TEP_DatesFicheClient({{"idWorkout", 5260}, {"activationDate", "30-02-2025"}}, Lea()).idErreur, 114);
  EXPECT_EQ(TEP_DatesFicheClient({{"activationDate", "01-06-2025"}}, Lea()).idErreur, 107);
  EXPECT_EQ(TEP_DatesFicheClient({{"idWorkout", 9999}}, Lea()).idErreur, 107);
}

}  // namespace
}  // namespace valdrix
