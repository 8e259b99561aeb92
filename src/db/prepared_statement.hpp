#pragma once
// Statements prepared once per pooled connection and run again with new values. SOCI's
// `sql << ...` allocates, prepares (twice on Firebird: once to learn the statement's kind) and
// frees a statement at every use, which costs a short read more than the read itself. A pooled
// connection keeps the statements it ran, keyed by their text; they go with the connection when
// the pool closes it. A connection outside any pool prepares the statement for one use, as before.
//
//   TRequetePreparee q(op.sql(), "SELECT CTR_NOM FROM CENTRE WHERE CTR_ID = :centre");
//   q.Entier("centre", code);
//   if (q.Lire()) nom = TexteColonne(q.Ligne(), "CTR_NOM");
//
// The values are given in the same order, names and kinds at every use of a text. A run with a
// NULL value prepares a statement of its own (Firebird may read a NULL parameter's old buffer). A statement
// whose columns include BLOBs reads them by position instead of into a row (SOCI reads BLOBs
// only into blob objects): declare each column with SortieBlob() or SortieTexte() before Lire().
//
// Threads: a leased connection belongs to its holder, and so do its statements.

#include "base/image_export.hpp"

#include <soci/row.h>
#include <soci/session.h>

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

namespace valdrix {

struct TInstructionCachee;

class TRequetePreparee {
 public:
  TRequetePreparee(soci::session& sql, const std::string& texte);
  ~TRequetePreparee();
  TRequetePreparee(const TRequetePreparee&) = delete;
  TRequetePreparee& operator=(const TRequetePreparee&) = delete;

  // Named parameters; nullopt binds NULL.
  TRequetePreparee& Entier(const char* nom, std::optional<long long> valeur);
  TRequetePreparee& Texte(const char* nom, const std::optional<std::string>& valeur);
  TRequetePreparee& Reel(const char* nom, std::optional<double> valeur);
  TRequetePreparee& Date(const char* nom, const std::optional<std::tm>& valeur);

  // Columns read by position, for a statement with BLOB columns; their index for Blob()/TexteLu().
  std::size_t SortieBlob();
  std::size_t SortieTexte();

  // Runs a statement whose rows are not read (a change, a procedure without results).
  void Executer();
  // Runs it and reads its first row; false when there is none.
  bool Lire();
  // The next row; false at the end.
  bool Suivante();

  const soci::row& Ligne() const;
  ChampImage Blob(std::size_t sortie);                      // nullopt for NULL
  std::optional<std::string> TexteLu(std::size_t sortie) const;  // nullopt for NULL
  long long LignesTouchees() const;

 private:
  void Preparer(bool avecLigne);
  void Detacher();
  bool Lancer(bool avecLigne);

  soci::session& sql_;
  TInstructionCachee* instruction_ = nullptr;  // in the connection's cache, or owned here
  bool possedee_ = false;
  std::size_t valeurSuivante_ = 0;
  std::size_t sortieSuivante_ = 0;
  bool echec_ = false;
};

// The pool's side: a connection whose statements are kept, then dropped before it closes.
void InscrireCacheRequetes(soci::session& sql);
// Frees the connection's statements on its (still working) server.
void ViderCacheRequetes(soci::session& sql) noexcept;
// For a connection being abandoned: its statements are abandoned with it, never freed.
void AbandonnerCacheRequetes(soci::session& sql) noexcept;
// Statements kept for this connection (tests).
std::size_t NombreRequetesEnCache(soci::session& sql);

}  // namespace valdrix
