#pragma once
// The card kiosks' daily log: "<TEMP>/Log - <yymmdd> - <program>.txt", one line per entry, the
// time "hh:nn:ss:zzz", a blank and the text. Support reads it beside the server's own.

#include <chrono>
#include <string>
#include <string_view>

namespace valdrix::cardkiosk {

// The program's file name, set once at start ("crowdgate", "entrylog"). The server's log
// helpers write under the same name, so what the database layer logs lands beside it.
void DefinirProgrammeLog(const std::string& programme);

// Appends one line; an empty text writes nothing. Safe from any thread; never throws.
void EcrireLog(std::string_view texte) noexcept;

std::string NomFichierLogKiosque(std::chrono::system_clock::time_point t,
                                 std::string_view programme);

}  // namespace valdrix::cardkiosk
