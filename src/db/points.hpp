#pragma once
// Loyalty points: credits that become usable after a delay and lapse, and debits that consume
// the credits lapsing first, recording which credit paid for which debit.

#include "base/date_time.hpp"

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

}  // namespace valdrix
