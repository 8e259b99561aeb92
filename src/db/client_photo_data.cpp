/*
 * Reads one picture and its extension for a person and a picture type through a prepared
 * statement.
 */
#include "db/client_photo_data.hpp"

#include "db/prepared_statement.hpp"

namespace valdrix {

std::optional<TEnr_PhotoClient> LirePhotoClient(soci::session& sql, std::int64_t idClient, TypePhotoClient type) {
  static const std::string requete =
      "SELECT FIRST 1 CPHO_PHOTO, CPHO_EXTENSION FROM CLIENTS_PHOTO WHERE (CPHO_TYPE = :type) "
      "AND (CPHO_IDCLI = :client)";
  TRequetePreparee q(sql, requete);
  q.Entier("type", static_cast<long long>(type)).Entier("client", idClient);
  // Outputs are declared in the order of the SELECT columns, and the indexes they return fetch the
  // values after Lire().
  const std::size_t photo = q.SortieBlob();
  const std::size_t extension = q.SortieTexte();
  if (!q.Lire()) return std::nullopt;
  return TEnr_PhotoClient{q.Blob(photo), q.TexteLu(extension)};
}

}  // namespace valdrix
