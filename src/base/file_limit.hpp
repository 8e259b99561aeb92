#pragma once
// The descriptors this process may hold. A club's front keeps thousands of idle browser
// connections while the push channels, the database and the files want theirs too; the soft
// limit a service starts with (1024) is far below what the system allows it.

#include <cstddef>

namespace valdrix {

// Raises the soft limit to the hard one and returns the limit now in force.
std::size_t ReleverLimiteDescripteurs();

}  // namespace valdrix
