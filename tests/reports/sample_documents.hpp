#pragma once
// Documents built the way the report forms build theirs, without a database: the tests check
// what the engine makes of them, the benchmark times them.

#include "reports/report_layout.hpp"

#include <memory>
#include <string>

namespace valdrix::test {

// Texts the documents print, for the tests to look for.
inline constexpr const char* TEXTE_SUITE = "Suite page suivante";
std::string LibelleLigne(int n);  // "Article 001"...

// An invoice: logo and centre header, the customer's framed address, the lines as tinted rows
// (every seventh with a description long enough to wrap), the VAT summary, the payments; a page
// footer with the page number, and "Suite page suivante" on every page but the last.
TEtat DocumentFacture(int iLignes, std::shared_ptr<const std::string> logo);

// A one-page fitness test: the member's photo and name, a dozen measurements.
TEtat DocumentTest(std::shared_ptr<const std::string> photo);

}  // namespace valdrix::test
