#include "db/transaction.hpp"

#include <exception>

namespace valdrix {
namespace {

TPoolConnexions& PoolCourant() {
  const auto pool = DefinitionBrenk();
  if (!pool) throw ErreurBase("Brenk_Pooled: aucune définition de connexion");
  // The lease keeps the pool alive even when the watch replaces it meanwhile.
  return *pool;
}

}  // namespace

TTransaction::TTransaction(soci::session& sql, ModeTransaction /*mode*/) : sql_(sql) {
  // A statement run outside any transaction leaves one open on a Firebird session; starting
  // from it would read an old snapshot.
  sql_.rollback();
  sql_.begin();
  active_ = true;
}

TTransaction::~TTransaction() {
  if (!active_) return;
  try {
    sql_.rollback();
  } catch (const std::exception&) {
    saine_ = false;
  }
}

void TTransaction::Valider() {
  active_ = false;
  try {
    sql_.commit();
  } catch (...) {
    saine_ = false;
    throw;
  }
}

void TTransaction::Annuler() {
  active_ = false;
  try {
    sql_.rollback();
  } catch (...) {
    saine_ = false;
    throw;
  }
}

TOperation::TOperation(ModeTransaction mode) : TOperation(PoolCourant(), mode) {}

TOperation::TOperation(TPoolConnexions& pool, ModeTransaction mode)
    : connexion_(pool.Prendre()), exceptions_(std::uncaught_exceptions()) {
  try {
    transaction_ = std::make_unique<TTransaction>(connexion_.sql(), mode);
  } catch (...) {
    connexion_.Invalider();
    throw;
  }
}

TOperation::~TOperation() {
  bool saine = std::uncaught_exceptions() <= exceptions_;
  if (transaction_->Active()) {
    try {
      transaction_->Annuler();
    } catch (const std::exception&) {
    }
  }
  if (!transaction_->Saine()) saine = false;
  transaction_.reset();
  if (!saine) connexion_.Invalider();
}

}  // namespace valdrix
