#pragma once
// A person's picture handed in as an address: the forms' own upload (a "data:" URL) or a
// picture on the Internet. The address comes from anyone, so the server fetches it only from a
// public address, briefly, within a size limit, and keeps only a JPEG or PNG picture.

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace valdrix {

struct TPhotoRecue {
  std::string sOctets;
  std::string sExtension;  // "jpg" or "png", from the bytes themselves
};

// Why a picture was not taken, for the error log.
class PhotoRefusee : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TLimitesPhoto {
  std::chrono::milliseconds delai{10000};
  std::size_t iTailleMax = 5 * 1024 * 1024;
  int iRedirectionsMax = 3;
  std::function<bool(const boost::asio::ip::address&)> adresseAdmise;  // null: AdressePublique
};

// The picture at `adresse`; PhotoRefusee when it cannot be had within the limits or is not a
// JPEG or PNG picture.
TPhotoRecue RecupererPhoto(std::string_view adresse, const TLimitesPhoto& limites = {});

// An address of the Internet: neither this machine, nor a private, shared, link-local,
// multicast or reserved one (IPv4 inside IPv6 judged as IPv4).
bool AdressePublique(const boost::asio::ip::address& adresse);

// "jpg" or "png" for the bytes of such a picture, nullopt for anything else.
std::optional<std::string> ExtensionImage(std::string_view octets);

}  // namespace valdrix
