/*
 * Finds a kiosk's language in one fixed table, by identifier or code, and fills translation tables
 * from the file that entry names. A caller either fills a table of its own or takes a shared one
 * from a process-wide cache, guarded by a mutex and keyed by language and folder. Both ways log a
 * missing file and still go on to load.
 */
#include "kiosk/kiosk_language.hpp"

#include "base/log.hpp"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace valdrix {

namespace {

constexpr TLangueBorne FRANCAIS{LANGUE_FRANCAIS, "fra", "FRA.LNG"};

constexpr std::array<TLangueBorne, 6> LANGUES{{
    {LANGUE_CATALAN, "cat", "FRA.LNG"},
    {LANGUE_ALLEMAND, "deu", "ALL.LNG"},
    {LANGUE_ANGLAIS, "eng", "ANG.LNG"},
    {LANGUE_ESPAGNOL, "spa", "ESP.LNG"},
    {LANGUE_PORTUGAIS, "por", "POR.LNG"},
    FRANCAIS,
}};

// The language file of `langue` when it is missing, else nullopt.
std::optional<std::filesystem::path> FichierAbsent(const TLangueBorne& langue, const std::filesystem::path& racine) {
  auto fichier = racine / "Langue" / langue.sFichier;
  std::error_code ec;
  // The error_code overload keeps a failed disk check from throwing; the file then counts as
  // missing.
  if (std::filesystem::is_regular_file(fichier, ec)) return std::nullopt;
  return fichier;
}

void Charger(TTraductions& table, const TLangueBorne& langue, const std::filesystem::path& racine) {
  // The shared loader knows the files by language; Catalan kiosks use the French one.
  const int idFichier = langue.iLangueID == LANGUE_CATALAN ? LANGUE_FRANCAIS : langue.iLangueID;
  ChargerTraduction(table, idFichier, racine);
}

class TablesPartagees {
 public:
  std::shared_ptr<const TTraductions> Obtenir(int iLangueID, const std::filesystem::path& racine) {
    // Resolved before the key is built, so an unknown identifier such as 99 becomes 12 and shares
    // the French table.
    const TLangueBorne langue = LangueBorneDepuisId(iLangueID);
    const std::lock_guard verrou(mutex_);
    // The slot is created null and filled only after a complete load, so a load that throws leaves
    // it null and the next call tries again. The lock is held throughout, so two kiosks starting
    // together load a table once.
    auto& table = tables_[{langue.iLangueID, racine.string()}];
    if (table) return table;
    // Catalan and French name the same file, and `insert` succeeds only for a new path, so its
    // absence is logged once for both.
    if (auto absent = FichierAbsent(langue, racine); absent && signales_.insert(absent->string()).second) {
      EcrireFichierLog("Fichier langue non trouvé: " + absent->string());
    }
    auto nouvelle = std::make_shared<TTraductions>();
    Charger(*nouvelle, langue, racine);
    table = std::move(nouvelle);
    return table;
  }

  void Oublier() {
    const std::lock_guard verrou(mutex_);
    // A kiosk still holding a table keeps it alive through its shared_ptr; later calls load a new
    // one.
    tables_.clear();
    signales_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::pair<int, std::string>, std::shared_ptr<const TTraductions>> tables_;
  std::set<std::string> signales_;
};

TablesPartagees& Tables() {
  static TablesPartagees tables;
  return tables;
}

}  // namespace

TLangueBorne LangueBorneDepuisId(int iLangueID) {
  for (const auto& l : LANGUES) {
    if (l.iLangueID == iLangueID) return l;
  }
  return FRANCAIS;
}

TLangueBorne LangueBorneDepuisCode(std::string_view sLangue) {
  for (const auto& l : LANGUES) {
    if (sLangue == l.sLangue) return l;
  }
  return FRANCAIS;
}

void ChargerTraductionsBorne(TTraductions& table, int iLangueID, const std::filesystem::path& racine) {
  const TLangueBorne langue = LangueBorneDepuisId(iLangueID);
  if (const auto absent = FichierAbsent(langue, racine)) {
    EcrireFichierLog("Fichier langue non trouvé: " + absent->string());
  }
  Charger(table, langue, racine);
}

std::shared_ptr<const TTraductions> TraductionsBornePartagees(int iLangueID, const std::filesystem::path& racine) {
  return Tables().Obtenir(iLangueID, racine);
}

void OublierTraductionsBorne() { Tables().Oublier(); }

}  // namespace valdrix
