#pragma once
// A person's picture in CLIENTS_PHOTO: the member's portrait (type 0), a web prospect's uploaded
// photo (type 1).

#include "base/image_export.hpp"

#include <soci/session.h>

#include <cstdint>
#include <optional>
#include <string>

namespace valdrix {

enum class TypePhotoClient { Portrait = 0, PhotoInternet = 1 };

struct TEnr_PhotoClient {
  ChampImage photo;                      // nullopt for NULL
  std::optional<std::string> extension;  // nullopt for NULL
};

// The first picture of that type; nullopt when the person has none.
std::optional<TEnr_PhotoClient> LirePhotoClient(soci::session& sql, std::int64_t idClient, TypePhotoClient type);

}  // namespace valdrix
