#pragma once
// A JSON command as every application receives it: read once by the front ("type", raised when
// below 20000, and "idSession"), its members read through one reader, and the shape of the
// applications' command tables.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace valdrix {

// A member that is there but cannot be read as what the command needs.
class ParametreIllisible : public std::runtime_error {
 public:
  explicit ParametreIllisible(const std::string& cle);
};

// The members of a command as handlers read them: by key, as the text of the JSON value (a
// number may come as a number or as a string), trimmed unless asked otherwise.
class ParametresCommande {
 public:
  explicit ParametresCommande(const nlohmann::ordered_json& json) : json_(json) {}

  // Present with a value other than null.
  bool Present(const std::string& cle) const;
  // The text of the member; nullopt when absent or null. An object or an array is not a text:
  // ParametreIllisible.
  std::optional<std::string> Texte(const std::string& cle, bool bRogner = true) const;
  // The text, "" when absent.
  std::string TexteOuVide(const std::string& cle, bool bRogner = true) const;
  // A whole number (a number with no fraction, or its text); `defaut` when absent or not one.
  std::int64_t Entier(const std::string& cle, std::int64_t defaut = -1) const;
  // A whole number; nullopt when absent, ParametreIllisible when it is not one.
  std::optional<std::int64_t> EntierStrict(const std::string& cle) const;

  const nlohmann::ordered_json& Json() const { return json_; }

 private:
  const nlohmann::ordered_json& json_;
};

// The "type" member read as a whole number: 0 when absent, -1 when it is not one.
int LireTypeCommande(const nlohmann::ordered_json& json);
// The "idSession" member, trimmed and upper-cased; "" when absent.
std::string LireIdSessionCommande(const nlohmann::ordered_json& json);
// Commands numbered from 1 by the browser applications: below 20000 the server adds 20000.
int TypeRouteCommande(int typeRecu);

class TCommandeRecue {
 public:
  // Reads "type" and "idSession" of `json`, which must outlive the command.
  explicit TCommandeRecue(const nlohmann::ordered_json& json);

  int Type() const { return type_; }          // as routed: raised when below 20000
  int TypeRecu() const { return typeRecu_; }  // as received: 0 absent, -1 unreadable
  const std::string& IdSession() const { return idSession_; }
  const nlohmann::ordered_json& Json() const { return parametres_.Json(); }
  const ParametresCommande& Parametres() const { return parametres_; }
  // Why "type" names no command ("type absent", "type illisible"), for the error log; "" when
  // it reads.
  std::string_view ProblemeType() const;

 private:
  ParametresCommande parametres_;
  int typeRecu_;
  int type_;
  std::string idSession_;
};

class TCommandeRecue;

// "<routine> (<code>): <message>" in the error log.
void JournaliserEchecCommande(const std::string& routine, int code, const std::string& message);
// "<routine> (JSON): type absent" or "type illisible".
void JournaliserTypeIllisible(const std::string& routine, const TCommandeRecue& commande);

// Who may run a command.
enum class AccesCommande {
  Ouverte,  // any browser of the application
  Membre,   // a browser where a member is logged in (web space)
  Poussee,  // nobody: the server pushes it (a card at the reader), a browser's request is unknown
};

// One line of an application's command table: its code, its name in the browser applications'
// request table ("" for those without), who may run it and what runs it (null: known to the
// browsers but not served by this server yet).
template <class Traitement>
struct EntreeCommande {
  int code;
  std::string_view nom;
  AccesCommande acces;
  Traitement traiter;
};

// The line of `code` in a table; null when none.
template <class Traitement>
constexpr const EntreeCommande<Traitement>* ChercherCommande(std::span<const EntreeCommande<Traitement>> table,
                                                              int code) {
  const auto it = std::find_if(table.begin(), table.end(), [code](const auto& e) { return e.code == code; });
  return it != table.end() ? &*it : nullptr;
}

template <class Traitement, std::size_t N>
constexpr bool TableTriee(const std::array<EntreeCommande<Traitement>, N>& table) {
  return std::is_sorted(table.begin(), table.end(),
                        [](const auto& a, const auto& b) { return a.code < b.code; });
}

// What an application answers when one of its commands cannot run, and how its failures are
// logged: "<sJournal> (<code>): <message>".
template <class Resultat, class Traitement>
struct IssuesCommande {
  std::string sJournal;
  // Refuses a command before it runs (a member must be logged in...); nullopt lets it run.
  // `entree` is null for a code the table does not know.
  std::function<std::optional<Resultat>(const EntreeCommande<Traitement>* entree)> refuser;
  // A code the table does not know, a pushed one, or one not served yet (`entree` not null).
  std::function<Resultat(const EntreeCommande<Traitement>* entree)> inconnue;
  std::function<Resultat()> illisible;  // a member of the command cannot be read
  std::function<Resultat()> erreur;     // anything else the command let through
  // The message logged for a failure (database errors without the values they carried).
  std::function<std::string(const std::exception&)> decrire = [](const std::exception& e) {
    return std::string(e.what());
  };
};

// The command pipeline of every application: a "type" that does not read is logged as
// "<sJournal> (JSON): type illisible", then the line of `code` (the type as the application reads
// it) is looked up, the access rule applied, and `executer(line)` run; what the command lets
// through is logged and answered as the application says.
template <class Resultat, class Traitement, class Executer>
Resultat ExecuterCommande(std::span<const EntreeCommande<Traitement>> table, const TCommandeRecue& commande,
                          int code, const IssuesCommande<Resultat, Traitement>& issues, Executer&& executer) {
  if (const auto probleme = commande.ProblemeType(); !probleme.empty()) {
    JournaliserTypeIllisible(issues.sJournal, commande);
  }
  const EntreeCommande<Traitement>* entree = ChercherCommande(table, code);
  if (issues.refuser) {
    if (auto refus = issues.refuser(entree)) return std::move(*refus);
  }
  if (!entree || entree->acces == AccesCommande::Poussee || !entree->traiter) return issues.inconnue(entree);
  try {
    return executer(*entree);
  } catch (const ParametreIllisible& e) {
    JournaliserEchecCommande(issues.sJournal, code, e.what());
    return issues.illisible();
  } catch (const std::exception& e) {
    JournaliserEchecCommande(issues.sJournal, code, issues.decrire(e));
    return issues.erreur();
  }
}

template <class Resultat, class Traitement, std::size_t N, class Executer>
Resultat ExecuterCommande(const std::array<EntreeCommande<Traitement>, N>& table, const TCommandeRecue& commande,
                          int code, const IssuesCommande<Resultat, Traitement>& issues, Executer&& executer) {
  return ExecuterCommande(std::span<const EntreeCommande<Traitement>>(table), commande, code, issues,
                          std::forward<Executer>(executer));
}

}  // namespace valdrix
