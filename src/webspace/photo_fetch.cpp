/*
 * Turns a picture address into bytes and a file extension, by decoding a "data:" URL or by an HTTP
 * download. RecupererPhoto picks the path from the prefix, and both paths meet again at
 * ExtensionImage, which looks at the leading bytes and ignores any declared type or file name. The
 * IPv4 and IPv6 tests serve as the default address filter handed to the download. Refusals by the
 * decoding, the download or the format test reach the caller as PhotoRefusee.
 */
#include "webspace/photo_fetch.hpp"

#include "base/base64.hpp"
#include "http/http_client.hpp"

#include <array>
#include <cstdint>

namespace valdrix {
namespace {

constexpr std::string_view DATA = "data:";

// Keeps the first `bits` bits and compares them with the network's start, whose remaining bits
// must be 0 or nothing would match. With 0xAC100000 and 12 bits the mask is 0xFFF00000, so
// 0xAC140101 is inside and 0xAC200000 outside. Zero bits is handled apart because shifting a
// 32-bit value by 32 is undefined.
bool DansReseau(std::uint32_t adresse, std::uint32_t reseau, int bits) {
  const std::uint32_t masque = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (adresse & masque) == reseau;
}

bool AdresseV4Publique(const boost::asio::ip::address_v4& a) {
  struct Reseau {
    std::uint32_t debut;
    int bits;
  };
  // "This network", private, shared (carrier NAT), loopback, link-local, protocol assignments,
  // documentation, benchmarking, multicast, reserved and broadcast.
  static constexpr std::array<Reseau, 14> EXCLUS{{{0x00000000, 8},
                                                  {0x0A000000, 8},
                                                  {0x64400000, 10},
                                                  {0x7F000000, 8},
                                                  {0xA9FE0000, 16},
                                                  {0xAC100000, 12},
                                                  {0xC0000000, 24},
                                                  {0xC0000200, 24},
                                                  {0xC0A80000, 16},
                                                  {0xC6120000, 15},
                                                  {0xC6336400, 24},
                                                  {0xCB007100, 24},
                                                  {0xE0000000, 4},
                                                  {0xF0000000, 4}}};
  const std::uint32_t v = a.to_uint();
  for (const Reseau& r : EXCLUS) {
    if (DansReseau(v, r.debut, r.bits)) return false;
  }
  return true;
}

// The order matters: a mapped IPv4 address starts with zero bytes and would fail the last test,
// which admits only first bytes 0x20 to 0x3F, so it has to be unwrapped before that.
bool AdresseV6Publique(const boost::asio::ip::address_v6& a) {
  if (a.is_v4_mapped()) return AdresseV4Publique(boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a));
  if (a.is_loopback() || a.is_unspecified() || a.is_link_local() || a.is_site_local() || a.is_multicast()) {
    return false;
  }
  const auto o = a.to_bytes();
  // Unique local addresses (fc00::/7), and IPv4 translated (64:ff9b::/96) judged as IPv4.
  if ((o[0] & 0xFE) == 0xFC) return false;
  if (o[0] == 0x00 && o[1] == 0x64 && o[2] == 0xFF && o[3] == 0x9B) {
    return AdresseV4Publique(boost::asio::ip::address_v4({o[12], o[13], o[14], o[15]}));
  }
  // Only the global unicast range is the Internet.
  return (o[0] & 0xE0) == 0x20;
}

// The bytes of "data:[<type>];base64,<data>".
std::string OctetsData(std::string_view adresse, std::size_t tailleMax) {
  // The caller has already matched "data:", so a comma is found at index 5 or later and the
  // subtraction below cannot wrap. For "data:image/png;base64,AAAA" the header is
  // "image/png;base64".
  const auto virgule = adresse.find(',');
  if (virgule == std::string_view::npos) throw PhotoRefusee("data: address without data");
  const std::string_view entete = adresse.substr(DATA.size(), virgule - DATA.size());
  constexpr std::string_view BASE64 = ";base64";
  if (entete.size() < BASE64.size() || entete.substr(entete.size() - BASE64.size()) != BASE64) {
    throw PhotoRefusee("data: address not in base64");
  }
  const std::string_view donnees = adresse.substr(virgule + 1);
  // Refuses oversized text before memory is spent on decoding it. Padding can make this estimate
  // up to 2 bytes too high, hence the margin: with a limit of 10, a 10-byte picture takes 16
  // characters, estimated at 12, and passes. The exact size is tested after decoding.
  if (donnees.size() / 4 * 3 > tailleMax + 2) throw PhotoRefusee("picture too large");
  const auto octets = DecoderBase64(donnees);
  if (!octets) throw PhotoRefusee("data: address with invalid base64");
  if (octets->size() > tailleMax) throw PhotoRefusee("picture too large");
  return std::string(octets->begin(), octets->end());
}

std::string OctetsHttp(std::string_view adresse, const TLimitesPhoto& limites) {
  TLimitesGet l;
  l.delai = limites.delai;
  l.iTailleMax = limites.iTailleMax;
  l.iRedirectionsMax = limites.iRedirectionsMax;
  // An empty std::function would throw when called, so the public address test takes its place.
  l.adresseAdmise = limites.adresseAdmise ? limites.adresseAdmise : AdressePublique;
  try {
    return HttpGet(std::string(adresse), l);
  } catch (const ErreurHttp& e) {
    // Callers then have one exception type to handle for a refused picture, whichever path it came
    // by.
    throw PhotoRefusee(e.what());
  }
}

}  // namespace

bool AdressePublique(const boost::asio::ip::address& adresse) {
  return adresse.is_v4() ? AdresseV4Publique(adresse.to_v4()) : AdresseV6Publique(adresse.to_v6());
}

// On input shorter than a signature, substr returns what there is and the comparison fails, so
// empty or truncated bytes give nullopt.
std::optional<std::string> ExtensionImage(std::string_view octets) {
  constexpr std::string_view JPEG("\xFF\xD8\xFF", 3);
  constexpr std::string_view PNG("\x89PNG\r\n\x1A\n", 8);
  if (octets.substr(0, JPEG.size()) == JPEG) return "jpg";
  if (octets.substr(0, PNG.size()) == PNG) return "png";
  return std::nullopt;
}

TPhotoRecue RecupererPhoto(std::string_view adresse, const TLimitesPhoto& limites) {
  TPhotoRecue photo;
  if (adresse.substr(0, DATA.size()) == DATA) {
    photo.sOctets = OctetsData(adresse, limites.iTailleMax);
  } else if (adresse.substr(0, 7) == "http://" || adresse.substr(0, 8) == "https://") {
    photo.sOctets = OctetsHttp(adresse, limites);
  } else {
    throw PhotoRefusee("unsupported picture address");
  }
  const auto extension = ExtensionImage(photo.sOctets);
  if (!extension) throw PhotoRefusee("not a JPEG or PNG picture");
  photo.sExtension = *extension;
  return photo;
}

}  // namespace valdrix
