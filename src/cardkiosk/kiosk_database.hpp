#pragma once
// The kiosk's one connection to the club database and the operations run on it, each in its own
// explicit transaction (read or write), rolled back on every path that did not commit.
//
//   TOperationKiosque op(lien, ModeTransaction::Ecriture);
//   op.sql() << "INSERT ... VALUES (:id)", soci::use(id, "id");
//   op.Valider();
//
// A connection that failed once (database shut down, server gone) is dropped: the next
// operation opens a new one, so a kiosk recovers when the database comes back without a restart.
// Window thread only.

#include "cardkiosk/kiosk_config.hpp"
#include "db/pool.hpp"
#include "db/transaction.hpp"

#include <memory>

namespace valdrix::cardkiosk {

// The connection a kiosk configuration names: its server and alias, SYSDBA with the deciphered
// password.
DefinitionConnexion DefinitionKiosque(const TEnr_ConfigServeur& config);

class TLienBase {
 public:
  TLienBase() = default;
  ~TLienBase();
  TLienBase(const TLienBase&) = delete;
  TLienBase& operator=(const TLienBase&) = delete;

  void Definir(DefinitionConnexion definition);
  // The open connection, opened (again) when needed. Throws ErreurBase.
  soci::session& Session();
  bool Ouverte() const { return session_ != nullptr; }
  // Drops the connection; the next operation opens a new one.
  void Abandonner() noexcept;

 private:
  DefinitionConnexion definition_;
  std::unique_ptr<soci::session> session_;
};

class TOperationKiosque {
 public:
  TOperationKiosque(TLienBase& lien, ModeTransaction mode);
  ~TOperationKiosque();
  TOperationKiosque(const TOperationKiosque&) = delete;
  TOperationKiosque& operator=(const TOperationKiosque&) = delete;

  soci::session& sql() { return lien_.Session(); }
  void Valider() { transaction_->Valider(); }

 private:
  TLienBase& lien_;
  std::unique_ptr<TTransaction> transaction_;
  int exceptions_;
};

}  // namespace valdrix::cardkiosk
