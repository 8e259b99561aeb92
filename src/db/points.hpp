#pragma once
// Loyalty points: credits that become usable after a delay and lapse, and debits that consume
// the credits lapsing first, recording which credit paid for which debit.

#include "base/date_time.hpp"

#include <soci/session.h>

#include <cstdint>
#include <string>

namespace valdrix {

// Records a credit of `NbPoint` in category `IDCAP`. Failures are logged, never raised.
void Point_Ajouter(int NbPoint, int iCodeCentre, std::int64_t IDCAP, std::int64_t idCLI,
                   std::int64_t IDOPE, std::int64_t IDACT, DateHeure dtDate,
                   const std::string& Libelle);
// Records a debit of |NbPoint| and its consumption of the usable credits, all or nothing.
void Point_Enlever(int NbPoint, std::int64_t IDCAP, std::int64_t idCLI, std::int64_t IDOPE,
                   int iIndiceCentre);

// The same two on a connection the caller holds in its own transaction (a sale records its points
// with its other rows): they throw the database's errors and leave the commit to the caller.
void Point_Ajouter(soci::session& sql, int NbPoint, int iCodeCentre, std::int64_t IDCAP,
                   std::int64_t idCLI, std::int64_t IDOPE, std::int64_t IDACT, DateHeure dtDate,
                   const std::string& Libelle);
void Point_Enlever(soci::session& sql, int NbPoint, std::int64_t IDCAP, std::int64_t idCLI,
                   std::int64_t IDOPE, int iIndiceCentre);

}  // namespace valdrix
