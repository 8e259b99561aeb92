// How fast the sale engine records a typical sale (the monthly subscription, a drink and the
// back-to-school pack of the demo club: 21 rows) with 1, 4 and 16 threads on the local Firebird
// server, beside a raw loop that inserts the same rows with fixed values in one transaction per
// sale: the limit the engine's reads, lookups and contract-number tests take their share from.
//
//   sale_throughput [sales per run]      (default 160; needs the local Firebird server)
//
// Prints, per thread count, sales per second, the median and the 99th percentile of one sale's
// time (built and recorded) for the engine, then the same for the raw loop, and their ratio.

#include "base/translations.hpp"
#include "db/centres.hpp"
#include "db/pool.hpp"
#include "db/transaction.hpp"
#include "sale/sale_engine.hpp"
#include "support/database_fixture.hpp"

#include <soci/soci.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace valdrix;
using Horloge = std::chrono::steady_clock;

namespace {

struct Mesure {
  double parSeconde = 0;
  double p50 = 0;
  double p99 = 0;
  int echecs = 0;
};

// `total` sales shared by `fils` threads, each sale timed alone.
Mesure Mesurer(int fils, int total, const std::function<bool()>& vente) {
  std::vector<std::vector<double>> durees(static_cast<std::size_t>(fils));
  std::vector<int> echecs(static_cast<std::size_t>(fils), 0);
  const auto debut = Horloge::now();
  {
    std::vector<std::jthread> threads;
    for (int f = 0; f < fils; ++f) {
      threads.emplace_back([&, f] {
        for (int n = f; n < total; n += fils) {
          const auto t0 = Horloge::now();
          if (!vente()) ++echecs[static_cast<std::size_t>(f)];
          durees[static_cast<std::size_t>(f)].push_back(
              std::chrono::duration<double, std::milli>(Horloge::now() - t0).count());
        }
      });
    }
  }
  const double secondes = std::chrono::duration<double>(Horloge::now() - debut).count();
  std::vector<double> toutes;
  Mesure m;
  for (std::size_t f = 0; f < durees.size(); ++f) {
    toutes.insert(toutes.end(), durees[f].begin(), durees[f].end());
    m.echecs += echecs[f];
  }
  std::sort(toutes.begin(), toutes.end());
  m.parSeconde = total / secondes;
  m.p50 = toutes[toutes.size() / 2];
  m.p99 = toutes[std::min(toutes.size() - 1, toutes.size() * 99 / 100)];
  return m;
}

bool VenteMoteur() {
  TVenteAcces vente;
  vente.Acces_Preparer(false);
  vente.maVente.idCLI = 1000;
  vente.maVente.sNom = "MARTIN";
  vente.maVente.sPrenom = "Léa";
  for (const std::int64_t article : {200, 202, 204}) {
    if (!vente.AjouterAcces(article, -1, false, DateHeure(), 1)) return false;
  }
  return vente.Valider_Inscription();
}

// The rows of that sale with fixed values, on the pooled connections like the engine's.
bool VenteBrute() {
  try {
    TOperation op(ModeTransaction::Ecriture);
    soci::session& sql = op.sql();
    long long ope = 0;
    sql << "SELECT NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE", soci::into(ope);
    for (int a = 0; a < 2; ++a) {
      long long act = 0;
      sql << "SELECT NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE", soci::into(act);
      std::string numero = "B" + std::to_string(act);
      sql << "INSERT INTO CLIENTS_ACTIVITE (ACT_ID, ACT_IDCLI, ACT_IDART, ACT_DEBUT, ACT_IDOPE, "
             "ACT_NUMCONTRAT) VALUES (:act, 1000, 200, CURRENT_DATE, :ope, :numero)",
          soci::use(act, "act"), soci::use(ope, "ope"), soci::use(numero, "numero");
      sql << "INSERT INTO CLIENTS_ACTIVITE_CONFIGURATION (ACTC_ID, ACTC_IDACT, ACTC_IDACFG) "
             "SELECT NEXT VALUE FOR IDGENERIQUE, CAST(:act AS BIGINT), ACFG_ID FROM "
             "ARTICLE_CONFIGURATION WHERE ACFG_IDART = 200",
          soci::use(act, "act");
    }
    sql << "INSERT INTO ECHEANCIER (ECHE_ID, ECHE_IDCLI, ECHE_MONTANT) VALUES (NEXT VALUE FOR "
           "IDGENERIQUE, 1000, 39.9)";
    for (int v = 0; v < 5; ++v) {
      long long vte = 0;
      sql << "SELECT NEXT VALUE FOR IDGENERIQUE FROM RDB$DATABASE", soci::into(vte);
      sql << "INSERT INTO VENTE (VTE_ID, VTE_IDCLI, VTE_IDART, VTE_IDOPE, VTE_PU, VTE_DATE) "
             "VALUES (:vte, 1000, 202, :ope, 3.5, CURRENT_TIMESTAMP)",
          soci::use(vte, "vte"), soci::use(ope, "ope");
      sql << "INSERT INTO ARTICLE_STOCK (STO_ID, STO_IDART, STO_OUT, STO_IDVENTE) VALUES (NEXT "
             "VALUE FOR IDGENERIQUE, 202, 1, :vte)",
          soci::use(vte, "vte");
    }
    for (int r = 0; r < 4; ++r) {
      sql << "INSERT INTO REGLEMENT (REG_ID, REG_IDCLI, REG_IDOPE, REG_MONTANT) VALUES (NEXT VALUE "
             "FOR IDGENERIQUE, 1000, :ope, 10)",
          soci::use(ope, "ope");
    }
    for (int p = 0; p < 2; ++p) {
      sql << "INSERT INTO CLIENTS_POINT (CPT_ID, CPT_IDCLI, CPT_POINT, CPT_IDCAP, CPT_IDOPE) VALUES "
             "(NEXT VALUE FOR IDGENERIQUE, 1000, 5, 49, :ope)",
          soci::use(ope, "ope");
    }
    op.Valider();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "raw sale: %s\n", e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::max(16, std::atoi(argv[1])) : 160;
  test::BaseTest base("bench-vente");
  TEnr_Interface& config = ConfigInterface();
  base.Configurer(config);
  Traductions().RemplirIntegres();
  DefinirDefinitionBrenk(TPoolConnexions::Creer(base.Definition()));
  TEnr_Centre centre;
  centre.CodeCentre = 1001;
  centre.Defaut_Mode = 40;
  centre.Defaut_Devise = "EUR";
  centre.Defaut_TVA = 42;
  centre.Defaut_Categorie = 43;
  centre.CON_Format = "CV#";
  centre.CON_Taille = 8;
  ListeCentre().push_back(centre);

  std::printf("%d sales per run\nthreads  engine sales/s  p50 ms  p99 ms | raw sales/s  p50 ms  p99 ms | ratio\n",
              total);
  for (const int fils : {1, 4, 16}) {
    const Mesure moteur = Mesurer(fils, total, VenteMoteur);
    const Mesure brut = Mesurer(fils, total, VenteBrute);
    std::printf("%7d  %14.1f  %6.1f  %6.1f | %11.1f  %6.1f  %6.1f | %5.2f%s\n", fils,
                moteur.parSeconde, moteur.p50, moteur.p99, brut.parSeconde, brut.p50, brut.p99,
                brut.parSeconde / moteur.parSeconde,
                moteur.echecs + brut.echecs > 0 ? "  (failures: see the error log)" : "");
    std::printf("RESULTAT\tsale recorded, %d threads, engine vs raw inserts\t%.1f\t%.1f\tsales/s\t-\n", fils,
                moteur.parSeconde, brut.parSeconde);
  }
  if (auto pool = DefinirDefinitionBrenk(nullptr)) pool->Fermer();
  return 0;
}
