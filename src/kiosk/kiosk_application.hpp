#pragma once
// The interactive kiosk as the front serves it: its descriptor, with the pictures and videos a
// kiosk asks for under its own path.

#include "http/application_descriptor.hpp"

namespace valdrix {

// `fabrique` makes the kiosk's sessions (`FabriqueBorne`, with the card path plugged in).
DescripteurApplication DescripteurBorne(FabriqueSession fabrique);

}  // namespace valdrix
