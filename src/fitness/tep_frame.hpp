#pragma once
// What every fitness function does the same way: reading its request, finding the member it is
// about, and running its statements with the codes and log lines they share.

#include "db/transaction.hpp"
#include "fitness/tep_functions.hpp"
#include "http/command.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace valdrix {

inline constexpr int TEP_ERREUR_BASE = 102;
inline constexpr int TEP_IDENTIFIANT = 107;
inline constexpr int TEP_REQUETE_ILLISIBLE = 114;

// "<journal> (JSON): <message>" in the error log.
void JournaliserRequeteTEP(std::string_view journal, const std::exception& e);

// The request's members as `lire` takes them; nullopt, logged, when the request is not an object
// or a member is there but does not read.
template <class Lecture>
auto LireRequeteTEP(std::string_view journal, const RequeteTEP& requete, Lecture&& lire)
    -> std::optional<decltype(lire(std::declval<const ParametresCommande&>()))> {
  try {
    if (!requete.is_object()) throw std::invalid_argument("la requête n'est pas un objet JSON");
    return lire(ParametresCommande(requete));
  } catch (const std::exception& e) {
    JournaliserRequeteTEP(journal, e);
    return std::nullopt;
  }
}

// Runs `corps` on a connection of its own in one transaction, rolled back after a read and
// committed after a write that answered 0. A database error is logged as "<journal>: <message>"
// and answers 102 with `chargeSurErreur` as payload.
TEnr_ReponseFonction ExecuterTEP(std::string_view journal, ModeTransaction mode,
                                 const std::function<TEnr_ReponseFonction(soci::session&)>& corps,
                                 std::string chargeSurErreur = {});

// An error code without payload.
inline TEnr_ReponseFonction ErreurTEP(int code) { return {code, {}}; }
// Code 0 with the members of `charge`.
TEnr_ReponseFonction ReponseTEP(const nlohmann::ordered_json& charge);

// The member a request is about: "idClient" when it holds a number, else the caller's member.
std::int64_t MembreDemande(const ParametresCommande& p, const TContexteTEP& contexte);
// Whether the caller may see and change that member's record: staff any member's, a member
// only their own.
bool MembreAccessible(std::int64_t idClient, const TContexteTEP& contexte);

// A date member ("dd-mm-yyyy", "dd/mm/yyyy" or "yyyy-mm-dd"): nullopt when absent, null or
// empty; ParametreIllisible when it is something else.
std::optional<DateHeure> DateDemandee(const ParametresCommande& p, const std::string& cle);

// The code of the caller's centre, which records created for the member carry.
std::int32_t CodeCentreTEP(const TContexteTEP& contexte);

}  // namespace valdrix
