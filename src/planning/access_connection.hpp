#pragma once
// The instant planning's own database connection, kept for the session's life instead of being
// leased from "Brenk_Pooled": a turnstile screen stays open all day. It carries the audit
// context of the instant planning, set again each time it connects.
//
// A connection that the server cut (database shut down and brought back) is noticed at the
// first operation that fails on it: the connection is closed, opened again and the operation
// runs once more, so the turnstile keeps working without a restart of the server.
//
// Threads: not thread-safe; the session that owns it runs every call under its own lock.

#include "db/pool.hpp"
#include "db/transaction.hpp"

#include <soci/session.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace valdrix {

class TConnexionAcces {
 public:
  // `iIndiceCentre`: the centre of the audit context, an index in `ListeCentre`.
  TConnexionAcces(DefinitionConnexion definition, int iIndiceCentre, std::string sProgramme);
  ~TConnexionAcces();
  TConnexionAcces(const TConnexionAcces&) = delete;
  TConnexionAcces& operator=(const TConnexionAcces&) = delete;

  // Connects when not connected. Throws ErreurBase with Firebird's message.
  void Connecter();
  bool Connectee() const { return static_cast<bool>(dbBorne_); }

  // One operation in a transaction of its own: a write commits when `operation` returns, a
  // read rolls back. Throws what the operation or the database threw.
  void Executer(ModeTransaction mode, const std::function<void(soci::session&)>& operation);

 private:
  // The audit context of this connection; its errors are logged.
  void ContexteActivation();
  // True when the connection is there but the server no longer answers on it.
  bool Perdue() const;
  void Fermer() noexcept;

  const DefinitionConnexion definition_;
  const int iIndiceCentre_;
  const std::string sProgramme_;
  std::unique_ptr<soci::session> dbBorne_;
};

}  // namespace valdrix
