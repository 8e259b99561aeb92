#include "db/prepared_statement.hpp"

#include "db/row_reader.hpp"

#include <soci/blob.h>
#include <soci/soci.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <variant>
#include <vector>

namespace valdrix {

struct TInstructionCachee {
  TInstructionCachee(soci::session& sql, std::string t) : texte(std::move(t)), st(sql) {}

  struct Valeur {
    std::string nom;
    soci::indicator indicateur = soci::i_ok;
    std::variant<long long, std::string, double, std::tm> contenu;
  };
  struct Sortie {
    std::optional<soci::blob> blob;  // absent: a text column
    std::string texte;
    soci::indicator indicateur = soci::i_null;
  };

  const std::string texte;
  soci::row ligne;
  // Deques: SOCI holds the addresses of the bound values from one run to the next.
  std::deque<Valeur> valeurs;
  std::deque<Sortie> sorties;
  bool preparee = false;
  bool avecLigne = false;
  bool enService = false;
  std::uint64_t dernierUsage = 0;
  // Last, so that it goes first: its bound elements point into the members above.
  soci::statement st;
};

namespace {

// A connection runs a few dozen different statements at most; a text built from values (which
// bound parameters make needless) would otherwise grow the cache without end.
constexpr std::size_t CAPACITE = 64;

struct TCacheRequetes {
  std::unordered_map<std::string, std::unique_ptr<TInstructionCachee>> instructions;
  std::uint64_t horloge = 0;
};

std::mutex& VerrouCaches() {
  static std::mutex m;
  return m;
}
std::unordered_map<const soci::session*, std::unique_ptr<TCacheRequetes>>& Caches() {
  static std::unordered_map<const soci::session*, std::unique_ptr<TCacheRequetes>> caches;
  return caches;
}

// Frees the statement on the server. One the server cannot free (connection lost) is left
// alone: SOCI would try again from its destructor and end the program.
void Liberer(std::unique_ptr<TInstructionCachee> instruction) noexcept {
  if (!instruction) return;
  try {
    instruction->st.clean_up();
  } catch (...) {
    static_cast<void>(instruction.release());
  }
}

// The connection's statement for `texte`, reserved for the caller; null outside a pool or when
// the same text is already running on this connection. `evincees` receives what the capacity
// pushes out, to be freed once the lock is left.
TInstructionCachee* Emprunter(soci::session& sql, const std::string& texte,
                              std::vector<std::unique_ptr<TInstructionCachee>>& evincees) {
  std::lock_guard verrou(VerrouCaches());
  const auto c = Caches().find(&sql);
  if (c == Caches().end()) return nullptr;
  TCacheRequetes& cache = *c->second;
  auto& instructions = cache.instructions;
  if (const auto i = instructions.find(texte); i != instructions.end()) {
    if (i->second->enService) return nullptr;
    i->second->enService = true;
    i->second->dernierUsage = ++cache.horloge;
    return i->second.get();
  }
  while (instructions.size() >= CAPACITE) {
    auto ancienne = instructions.end();
    for (auto i = instructions.begin(); i != instructions.end(); ++i) {
      if (i->second->enService) continue;
      if (ancienne == instructions.end() || i->second->dernierUsage < ancienne->second->dernierUsage) {
        ancienne = i;
      }
    }
    if (ancienne == instructions.end()) return nullptr;
    evincees.push_back(std::move(ancienne->second));
    instructions.erase(ancienne);
  }
  auto nouvelle = std::make_unique<TInstructionCachee>(sql, texte);
  nouvelle->enService = true;
  nouvelle->dernierUsage = ++cache.horloge;
  TInstructionCachee* p = nouvelle.get();
  instructions.emplace(texte, std::move(nouvelle));
  return p;
}

// Gives the statement back to its connection's cache; one that failed leaves it, since a
// statement caught in an error is not worth trusting again.
std::unique_ptr<TInstructionCachee> Rendre(soci::session& sql, TInstructionCachee* instruction, bool echec) {
  std::lock_guard verrou(VerrouCaches());
  instruction->enService = false;
  if (!echec) return nullptr;
  const auto c = Caches().find(&sql);
  if (c == Caches().end()) return nullptr;
  auto& instructions = c->second->instructions;
  const auto i = instructions.find(instruction->texte);
  if (i == instructions.end() || i->second.get() != instruction) return nullptr;
  auto sortie = std::move(i->second);
  instructions.erase(i);
  return sortie;
}

std::unique_ptr<TCacheRequetes> Retirer(soci::session& sql) {
  std::lock_guard verrou(VerrouCaches());
  const auto c = Caches().find(&sql);
  if (c == Caches().end()) return nullptr;
  auto cache = std::move(c->second);
  Caches().erase(c);
  return cache;
}

}  // namespace

TRequetePreparee::TRequetePreparee(soci::session& sql, const std::string& texte) : sql_(sql) {
  std::vector<std::unique_ptr<TInstructionCachee>> evincees;
  instruction_ = Emprunter(sql, texte, evincees);
  for (auto& e : evincees) Liberer(std::move(e));
  if (!instruction_) {
    instruction_ = new TInstructionCachee(sql, texte);
    possedee_ = true;
  }
}

TRequetePreparee::~TRequetePreparee() {
  // A blob read keeps its handle open, and the handle dies with the transaction: a fresh blob
  // object now, while the transaction still runs, spares the next run closing a dead one.
  // SOCI finds the object at the same address.
  for (auto& s : instruction_->sorties) {
    if (s.blob) s.blob.emplace(sql_);
  }
  if (possedee_) {
    Liberer(std::unique_ptr<TInstructionCachee>(instruction_));
    return;
  }
  Liberer(Rendre(sql_, instruction_, echec_));
}

namespace {

template <class T>
void Affecter(TInstructionCachee& i, std::size_t& suivante, const char* nom, bool present, T valeur) {
  if (!i.preparee) {
    auto& v = i.valeurs.emplace_back();
    v.nom = nom;
    v.indicateur = present ? soci::i_ok : soci::i_null;
    v.contenu = std::move(valeur);
    ++suivante;
    return;
  }
  if (suivante >= i.valeurs.size() || i.valeurs[suivante].nom != nom ||
      !std::holds_alternative<T>(i.valeurs[suivante].contenu)) {
    throw std::logic_error(std::string("TRequetePreparee: paramètre ") + nom + " inattendu pour " + i.texte);
  }
  auto& v = i.valeurs[suivante++];
  v.indicateur = present ? soci::i_ok : soci::i_null;
  std::get<T>(v.contenu) = std::move(valeur);
}

}  // namespace

TRequetePreparee& TRequetePreparee::Entier(const char* nom, std::optional<long long> valeur) {
  Affecter<long long>(*instruction_, valeurSuivante_, nom, valeur.has_value(), valeur.value_or(0));
  return *this;
}

TRequetePreparee& TRequetePreparee::Texte(const char* nom, const std::optional<std::string>& valeur) {
  Affecter<std::string>(*instruction_, valeurSuivante_, nom, valeur.has_value(), valeur.value_or(std::string()));
  return *this;
}

TRequetePreparee& TRequetePreparee::Reel(const char* nom, std::optional<double> valeur) {
  Affecter<double>(*instruction_, valeurSuivante_, nom, valeur.has_value(), valeur.value_or(0.0));
  return *this;
}

TRequetePreparee& TRequetePreparee::Date(const char* nom, const std::optional<std::tm>& valeur) {
  Affecter<std::tm>(*instruction_, valeurSuivante_, nom, valeur.has_value(), valeur.value_or(std::tm{}));
  return *this;
}

std::size_t TRequetePreparee::SortieBlob() {
  TInstructionCachee& i = *instruction_;
  if (!i.preparee) i.sorties.emplace_back().blob.emplace(sql_);
  return sortieSuivante_++;
}

std::size_t TRequetePreparee::SortieTexte() {
  TInstructionCachee& i = *instruction_;
  if (!i.preparee) i.sorties.emplace_back();
  return sortieSuivante_++;
}

void TRequetePreparee::Preparer(bool avecLigne) {
  TInstructionCachee& i = *instruction_;
  i.avecLigne = avecLigne && i.sorties.empty();
  if (i.avecLigne) i.st.exchange(soci::into(i.ligne));
  for (auto& s : i.sorties) {
    if (s.blob) {
      i.st.exchange(soci::into(*s.blob, s.indicateur));
    } else {
      i.st.exchange(soci::into(s.texte, s.indicateur));
    }
  }
  for (auto& v : i.valeurs) {
    std::visit([&](auto& contenu) { i.st.exchange(soci::use(contenu, v.indicateur, v.nom)); }, v.contenu);
  }
  i.st.alloc();
  i.st.prepare(i.texte);
  i.st.define_and_bind();
  i.preparee = true;
}

// Firebird ignores the NULL flag of a parameter it typed after a NOT NULL column and reads its
// buffer instead, which still holds the value of the run before. A run with a NULL value takes a
// statement of its own, whose fresh buffer reads as zero, as every statement did before the cache.
void TRequetePreparee::Detacher() {
  if (possedee_) return;
  auto propre = std::make_unique<TInstructionCachee>(sql_, instruction_->texte);
  propre->valeurs = instruction_->valeurs;
  for (const auto& s : instruction_->sorties) {
    auto& copie = propre->sorties.emplace_back();
    if (s.blob) copie.blob.emplace(sql_);
  }
  // What this run declared on a statement not yet prepared is not the next run's.
  if (!instruction_->preparee) {
    instruction_->valeurs.clear();
    instruction_->sorties.clear();
  }
  Liberer(Rendre(sql_, instruction_, false));
  instruction_ = propre.release();
  possedee_ = true;
}

bool TRequetePreparee::Lancer(bool avecLigne) {
  const bool nulle = std::any_of(instruction_->valeurs.begin(), instruction_->valeurs.end(),
                                 [](const auto& v) { return v.indicateur == soci::i_null; });
  if (nulle) Detacher();
  TInstructionCachee& i = *instruction_;
  try {
    if (!i.preparee) {
      Preparer(avecLigne);
    } else if (valeurSuivante_ != i.valeurs.size() || sortieSuivante_ != i.sorties.size() ||
               i.avecLigne != (avecLigne && i.sorties.empty())) {
      throw std::logic_error("TRequetePreparee: valeurs incomplètes pour " + i.texte);
    }
    return i.st.execute(true);
  } catch (...) {
    echec_ = true;
    throw;
  }
}

void TRequetePreparee::Executer() { Lancer(false); }

bool TRequetePreparee::Lire() { return Lancer(true); }

bool TRequetePreparee::Suivante() {
  try {
    return instruction_->st.fetch();
  } catch (...) {
    echec_ = true;
    throw;
  }
}

const soci::row& TRequetePreparee::Ligne() const { return instruction_->ligne; }

ChampImage TRequetePreparee::Blob(std::size_t sortie) {
  auto& s = instruction_->sorties.at(sortie);
  if (!s.blob) throw std::logic_error("TRequetePreparee: la colonne n'est pas un BLOB");
  return LireBlob(*s.blob, s.indicateur);
}

std::optional<std::string> TRequetePreparee::TexteLu(std::size_t sortie) const {
  const auto& s = instruction_->sorties.at(sortie);
  if (s.blob || s.indicateur == soci::i_null) return std::nullopt;
  return s.texte;
}

long long TRequetePreparee::LignesTouchees() const { return instruction_->st.get_affected_rows(); }

void InscrireCacheRequetes(soci::session& sql) {
  std::lock_guard verrou(VerrouCaches());
  Caches().try_emplace(&sql, std::make_unique<TCacheRequetes>());
}

void ViderCacheRequetes(soci::session& sql) noexcept {
  auto cache = Retirer(sql);
  if (!cache) return;
  for (auto& [texte, instruction] : cache->instructions) Liberer(std::move(instruction));
}

void AbandonnerCacheRequetes(soci::session& sql) noexcept {
  auto cache = Retirer(sql);
  if (!cache) return;
  for (auto& [texte, instruction] : cache->instructions) static_cast<void>(instruction.release());
}

std::size_t NombreRequetesEnCache(soci::session& sql) {
  std::lock_guard verrou(VerrouCaches());
  const auto c = Caches().find(&sql);
  return c == Caches().end() ? 0 : c->second->instructions.size();
}

}  // namespace valdrix
