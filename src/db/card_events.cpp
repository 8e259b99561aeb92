#include "db/card_events.hpp"

#include <soci/soci.h>

namespace valdrix {

bool EstDestinataire(std::string_view idSession, std::string_view sDestination) {
  return sDestination.empty() || idSession == sDestination;
}

std::optional<TEnr_CommandeCarte> LireDerniereCommande(soci::session& sql, const std::string& adresse) {
  TEnr_CommandeCarte c;
  soci::indicator iCommande = soci::i_ok;
  soci::indicator iApplication = soci::i_ok;
  soci::indicator iSource = soci::i_ok;
  soci::indicator iDestination = soci::i_ok;
  sql << "SELECT FIRST 1 TCAC_COMMANDE, TCAC_APPLICATION, TCAC_SOURCE, TCAC_DESTINATION "
         "FROM T_CONTROLE_ACCES "
         "WHERE ((TCAC_SOURCE = :source) OR (TCAC_DESTINATION = :destination)) "
         "AND (TCAC_TYPE_COMMANDE = 3) ORDER BY TCAC_ID DESC",
      soci::into(c.sCommande, iCommande), soci::into(c.iApplication, iApplication),
      soci::into(c.sSource, iSource), soci::into(c.sDestination, iDestination),
      soci::use(adresse, "source"), soci::use(adresse, "destination");
  if (!sql.got_data()) return std::nullopt;
  if (iCommande == soci::i_null) c.sCommande.clear();
  if (iApplication == soci::i_null) c.iApplication = 0;
  if (iSource == soci::i_null) c.sSource.clear();
  if (iDestination == soci::i_null) c.sDestination.clear();
  return c;
}

bool TFiltreRepetition::Accepter(const std::string& commande, Instant maintenant) {
  if (commande != sDernierEvent_ || maintenant - dtDernierEvent_ > DELAI) return true;
  sDernierEvent_.clear();
  return false;
}

void TFiltreRepetition::Noter(const std::string& commande, Instant maintenant) {
  sDernierEvent_ = commande;
  dtDernierEvent_ = maintenant;
}

}  // namespace valdrix
