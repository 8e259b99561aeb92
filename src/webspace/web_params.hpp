#pragma once
// The members of a web-space command: the reader every application's commands share.

#include "http/command.hpp"

namespace valdrix {

using ParametresWeb = ParametresCommande;

}  // namespace valdrix
