// How long a member waits for the two heaviest fitness answers on the demo club's database: a
// test of the 47 measures an InBody 770 stores, in detail, and two such tests compared (each
// measure with its range, coach, goals and the values measured between them).
//
//   tep_functions [count]      (default 50 calls of each)
//
// Needs the local Firebird server, as the tests do. Prints the median and the worst call in
// milliseconds.

#include "base/config.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "fitness/tep_functions.hpp"
#include "support/database_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace valdrix;

// Two supervised tests of Léa's, a month apart, with the parameters 0 to 47 but the height.
std::vector<std::string> DeuxTestsComplets() {
  std::vector<std::string> instructions;
  for (int t = 0; t < 2; ++t) {
    const std::string test = std::to_string(9001 + t);
    const std::string date = t == 0 ? "'2025-01-10 09:00:00'" : "'2025-02-10 09:00:00'";
    instructions.push_back("INSERT INTO CLIENTS_TEST (CTE_ID, CTE_IDCLI, CTE_CREATION, CTE_IDEMP, CTE_CREATION_IDCTR) "
                           "VALUES (" + test + ", 1000, " + date + ", 3020, 1001)");
    for (int p = 0; p <= 47; ++p) {
      if (p == 18) continue;
      instructions.push_back(
          "INSERT INTO CLIENTS_MESURE (CMES_ID, CMES_IDCLI, CMES_IDTPAR, CMES_IDCTE, CMES_DATE, CMES_VALEUR, "
          "CMES_CERTIFIEE, CMES_MINIMUM, CMES_MAXIMUM, CMES_CREATION_IDCTR) VALUES (NEXT VALUE FOR IDGENERIQUE, 1000, " +
          std::to_string(p) + ", " + test + ", " + date + ", " + std::to_string(20 + p + t) + ".5, -1, " +
          std::to_string(10 + p) + ", " + std::to_string(40 + p) + ", 1001)");
    }
  }
  return instructions;
}

void Mesurer(const char* nom, int nombre, const std::function<TEnr_ReponseFonction()>& appel) {
  std::vector<double> durees;
  std::size_t octets = 0;
  for (int i = 0; i < nombre; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    const TEnr_ReponseFonction r = appel();
    const auto fin = std::chrono::steady_clock::now();
    if (r.idErreur != 0) {
      std::fprintf(stderr, "%s: error %d\n", nom, r.idErreur);
      std::exit(1);
    }
    octets = r.sReponse.size();
    durees.push_back(std::chrono::duration<double, std::milli>(fin - debut).count());
  }
  std::sort(durees.begin(), durees.end());
  std::printf("%s: %d calls, %zu bytes each: median %.1f ms, worst %.1f ms\n", nom, nombre, octets,
              durees[durees.size() / 2], durees.back());
  std::printf("RESULTAT\t%s: median\t%.1f\t-\tms\t-\n", nom, durees[durees.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const int nombre = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  // The coach's photo is exported to the working folder, as the server does.
  const std::filesystem::path temp = std::filesystem::temp_directory_path() / "valdrix_bench_tep";
  std::filesystem::create_directories(temp);
  ConfigInterface().sCheminTemporaire = temp.string() + "/";

  test::BaseTest base("bench_tep");
  base.Executer(DeuxTestsComplets());
  DefinirDefinitionBrenk(TPoolConnexions::Creer(base.Definition()));
  TEnr_Centre centre;
  centre.CodeCentre = 1001;
  ListeCentre().push_back(centre);

  TContexteTEP lea;
  lea.idClient = 1000;
  Mesurer("TEP_DetailTest", nombre, [&] { return TEP_DetailTest({{"testID", 9001}}, lea); });
  Mesurer("TEP_Comparaison", nombre, [&] { return TEP_Comparaison({{"testA", 9001}, {"testB", 9002}}, lea); });

  if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
  std::filesystem::remove_all(temp);
  return 0;
}
