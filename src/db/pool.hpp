#pragma once
// The pooled connection definition "Brenk_Pooled": every part of the server takes its own
// connection from it for one operation and gives it back. A bounded pool of SOCI sessions with a
// wait limit; a request that cannot get a connection in time gets a database error.
//
// Threads: the pool is shared by every thread and guarded by its mutex; a leased session belongs
// to its holder alone.

#include "base/config.hpp"

#include <soci/session.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace valdrix {

// A failure to reach the database (no connection, no free connection in time, closed pool).
class ErreurBase : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DefinitionConnexion {
  std::string sServeur;  // empty: the database is opened in-process (embedded)
  std::string sBase;     // alias or path on the server, or the file when embedded
  std::string sUtilisateur = "SYSDBA";
  std::string sMotDePasse;  // in clear, never logged
  std::size_t iMinimum = 1;        // idle connections kept when they expire
  std::size_t iMaximum = 3000;     // connections open at once
  std::chrono::milliseconds delaiNettoyage{15000};   // how often expired connections are closed
  std::chrono::milliseconds delaiExpiration{60000};  // idle time after which a connection expires
  std::chrono::milliseconds delaiAttente{30000};     // wait for a free connection
};

// "Brenk_Pooled" from the configuration: the server and alias, SYSDBA with the deciphered
// `MotDePasse`. The watch registers it again without the minimum.
DefinitionConnexion DefinitionBrenkPooled(const TEnr_Interface& config, bool avecMinimum = true);

// The database as Firebird names it: "server:alias", or the alias alone when embedded.
std::string NomBaseFirebird(const DefinitionConnexion& definition);
// The SOCI connect string, character set UTF8. Throws ErreurBase for a value SOCI cannot carry.
std::string ChaineConnexionSoci(const DefinitionConnexion& definition);

// A new connection outside any pool. Throws ErreurBase with Firebird's message.
std::unique_ptr<soci::session> OuvrirSession(const DefinitionConnexion& definition);
// Ends a connection whatever state it is in. A connection whose transaction cannot even be
// rolled back (database shut down under it) cannot be closed safely and is abandoned.
void FermerSession(std::unique_ptr<soci::session> session) noexcept;

class TPoolConnexions;

// A connection leased from a pool, given back when the lease ends. Move-only.
class TConnexionPoolee {
 public:
  TConnexionPoolee(TConnexionPoolee&&) noexcept = default;
  TConnexionPoolee& operator=(TConnexionPoolee&&) = delete;
  ~TConnexionPoolee();

  soci::session& sql() { return *session_; }
  // The connection is closed at the end of the lease instead of going back to the pool.
  void Invalider() { saine_ = false; }

 private:
  friend class TPoolConnexions;
  TConnexionPoolee(std::shared_ptr<TPoolConnexions> pool, std::unique_ptr<soci::session> session);

  std::shared_ptr<TPoolConnexions> pool_;
  std::unique_ptr<soci::session> session_;
  bool saine_ = true;
};

class TPoolConnexions : public std::enable_shared_from_this<TPoolConnexions> {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;

  static std::shared_ptr<TPoolConnexions> Creer(DefinitionConnexion definition,
                                                Horloge horloge = nullptr);
  ~TPoolConnexions();
  TPoolConnexions(const TPoolConnexions&) = delete;
  TPoolConnexions& operator=(const TPoolConnexions&) = delete;

  // A free connection, a new one below the maximum, or one given back within the wait limit.
  // Throws ErreurBase.
  TConnexionPoolee Prendre();
  // Closes the idle connections and refuses new leases; leased ones close when given back.
  void Fermer();

  const DefinitionConnexion& Definition() const { return definition_; }
  std::size_t NombreLibres() const;
  std::size_t NombreEnService() const;

 private:
  friend class TConnexionPoolee;
  struct Libre {
    std::unique_ptr<soci::session> session;
    std::chrono::steady_clock::time_point depuis;
  };

  TPoolConnexions(DefinitionConnexion definition, Horloge horloge);
  void Rendre(std::unique_ptr<soci::session> session, bool saine);
  // Moves the expired idle connections out, under the lock, for closing outside it.
  std::vector<std::unique_ptr<soci::session>> Expirees(std::chrono::steady_clock::time_point maintenant);

  const DefinitionConnexion definition_;
  const Horloge horloge_;
  mutable std::mutex verrou_;
  std::condition_variable rendue_;
  std::vector<Libre> libres_;  // most recently given back last
  std::size_t enService_ = 0;  // leased, or being opened
  bool ferme_ = false;
  std::chrono::steady_clock::time_point dernierNettoyage_;
};

// The process's "Brenk_Pooled". The data module registers it at start and the watch replaces
// it; an operation takes the current one. Null before registration.
std::shared_ptr<TPoolConnexions> DefinitionBrenk();
// Registers `pool` as "Brenk_Pooled" and returns the one it replaces (not closed here).
std::shared_ptr<TPoolConnexions> DefinirDefinitionBrenk(std::shared_ptr<TPoolConnexions> pool);

}  // namespace valdrix
