#pragma once
// One database operation: a connection and one explicit transaction, rolled back on every path
// that did not commit it. Reads roll back at the end; writes commit with Valider().
//
//   TOperation op(ModeTransaction::Ecriture);
//   op.sql() << "UPDATE ... WHERE X = :x", soci::use(x, "x");
//   op.Valider();
//
// SOCI's Firebird backend starts its transactions with Firebird's defaults (a snapshot taken
// when the operation starts, read-write, waiting on locks); it has no way to ask for a
// read-only or read-committed one. Since each operation has its own transaction, it still sees
// everything committed before it began.

#include "db/pool.hpp"

#include <memory>

namespace valdrix {

enum class ModeTransaction { Lecture, Ecriture };

// A transaction on a connection the caller holds (the main connection, a session's own one).
class TTransaction {
 public:
  TTransaction(soci::session& sql, ModeTransaction mode);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Valider();  // commit
  void Annuler();  // rollback
  bool Active() const { return active_; }
  // False when ending it failed: the connection is not to be trusted any more.
  bool Saine() const { return saine_; }

 private:
  soci::session& sql_;
  bool active_ = false;
  bool saine_ = true;
};

// A connection leased from "Brenk_Pooled" (or a given pool) with its transaction. A
// connection whose operation failed is closed rather than given back.
class TOperation {
 public:
  explicit TOperation(ModeTransaction mode);
  TOperation(TPoolConnexions& pool, ModeTransaction mode);
  ~TOperation();
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;

  soci::session& sql() { return connexion_.sql(); }
  void Valider() { transaction_->Valider(); }
  void Annuler() { transaction_->Annuler(); }

 private:
  TConnexionPoolee connexion_;
  std::unique_ptr<TTransaction> transaction_;
  int exceptions_;
};

}  // namespace valdrix
