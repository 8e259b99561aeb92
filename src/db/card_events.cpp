/*
 * Reads the latest card command for an address, decides which sessions it concerns and filters out
 * quick repeats. The filter works in two calls: Accepter judges, and the caller then records a
 * delivered command with Noter.
 */
#include "db/card_events.hpp"

#include "db/prepared_statement.hpp"
#include "db/row_reader.hpp"

#include <soci/soci.h>

namespace valdrix {

bool EstDestinataire(std::string_view idSession, std::string_view sDestination) {
  return sDestination.empty() || idSession == sDestination;
}

std::optional<TEnr_CommandeCarte> LireDerniereCommande(soci::session& sql, const std::string& adresse) {
  static const std::string requete =
      "SELECT FIRST 1 TCAC_COMMANDE, TCAC_APPLICATION, TCAC_SOURCE, TCAC_DESTINATION "
      "FROM T_CONTROLE_ACCES "
      "WHERE ((TCAC_SOURCE = :source) OR (TCAC_DESTINATION = :destination)) "
      "AND (TCAC_TYPE_COMMANDE = 3) ORDER BY TCAC_ID DESC";
  TRequetePreparee q(sql, requete);
  // The same address fills both placeholders, so a command matches from either side.
  q.Texte("source", adresse).Texte("destination", adresse);
  if (!q.Lire()) return std::nullopt;
  const soci::row& ligne = q.Ligne();
  TEnr_CommandeCarte c;
  c.sCommande = TexteColonne(ligne, "TCAC_COMMANDE");
  c.iApplication = Entier32Colonne(ligne, "TCAC_APPLICATION");
  c.sSource = TexteColonne(ligne, "TCAC_SOURCE");
  c.sDestination = TexteColonne(ligne, "TCAC_DESTINATION");
  return c;
}

bool TFiltreRepetition::Accepter(const std::string& commande, Instant maintenant) {
  // Exactly 2 seconds still counts as a repeat. After a delivery at 0 s, the same command at 1 s
  // is refused and at 1.5 s accepted, since the refusal emptied the memory.
  if (commande != sDernierEvent_ || maintenant - dtDernierEvent_ > DELAI) return true;
  sDernierEvent_.clear();
  return false;
}

void TFiltreRepetition::Noter(const std::string& commande, Instant maintenant) {
  sDernierEvent_ = commande;
  dtDernierEvent_ = maintenant;
}

}  // namespace valdrix
