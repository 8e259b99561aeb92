#include "base/file_limit.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace valdrix {

std::size_t ReleverLimiteDescripteurs() {
  rlimit limite{};
  if (::getrlimit(RLIMIT_NOFILE, &limite) != 0) return 1024;
  // Beyond this, the kernel's own table is the bound, not ours to reserve.
  constexpr rlim_t PLAFOND = 1u << 20;
  const rlim_t voulu = std::min(limite.rlim_max, PLAFOND);
  if (limite.rlim_cur < voulu) {
    rlimit relevee = limite;
    relevee.rlim_cur = voulu;
    if (::setrlimit(RLIMIT_NOFILE, &relevee) == 0) limite = relevee;
  }
  return static_cast<std::size_t>(limite.rlim_cur);
}

}  // namespace valdrix
