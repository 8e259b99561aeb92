#pragma once
// Pictures made on the spot for the documents of the tests: a colour gradient with a dark
// diagonal, so that a scaled or misplaced picture shows.

#include <memory>
#include <string>

namespace valdrix::test {

std::shared_ptr<const std::string> JpegEssai(int largeur, int hauteur);
std::shared_ptr<const std::string> PngEssai(int largeur, int hauteur);

}  // namespace valdrix::test
