#pragma once
// Pictures stored in the database handed to the browsers as files: written once into the working
// folder (or the cache folder when one is set) under <prefix><random part><extension>, then served
// by the HTTP front under "/<name>". The random part (128 bits, lower-case hexadecimal) is drawn
// once per prefix and id for the life of the program: the name cannot be worked out from the id,
// so the folder served to anyone does not hand out the members' photos by counting.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// The bytes of a picture column of the current row; nullopt when the column is NULL.
using ChampImage = std::optional<std::string>;

// URL path of the exported picture; "/user-avatar.png" when there is no picture or it could not
// be written.
std::string ExporterImage(const ChampImage& champ, std::string_view prefixe,
                          std::string_view extension, std::int64_t id);

// URL path of the exported picture, nullopt when there is none. `bSupprimer` drops an earlier
// export first, so the database's current picture is written again.
std::optional<std::string> CheminImageExportee(const ChampImage& champ, std::string_view prefixe,
                                               std::string_view extension, bool bSupprimer,
                                               std::int64_t id);
// The same as a JSON value (the quoted path, or null) ...
nlohmann::ordered_json ValeurImageJSON(const ChampImage& champ, std::string_view prefixe,
                                       std::string_view extension, bool bSupprimer,
                                       std::int64_t id);
// ... the same for a picture read only when it was not exported yet (`lire` gives the column:
// a list names the same pictures at every call) ...
nlohmann::ordered_json ValeurImageJSON(std::string_view prefixe, std::string_view extension, std::int64_t id,
                                       const std::function<ChampImage()>& lire);
// ... and as JSON text.
std::string ExporterImageJSON(const ChampImage& champ, std::string_view prefixe,
                              std::string_view extension, bool bSupprimer, std::int64_t id);

// Whether the picture was already exported by this program to the working or the cache folder.
bool ImageEnCache(std::string_view prefixe, std::string_view extension, std::int64_t id);
// Its URL path when it was: a caller that has it need not read the picture again.
std::optional<std::string> CheminImageEnCache(std::string_view prefixe, std::string_view extension, std::int64_t id);

}  // namespace valdrix
