#pragma once
// The answer envelope of the kiosk, the instant planning and the planning TV, and the JSON forms
// of database texts and amounts that every application answers with. Everything goes through
// nlohmann's ordered_json: members keep the order they are written in and every text comes out
// correctly escaped.

#include "base/amount.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace valdrix {

// {"idSession":..,"idErreur":..,"type":..}: callers add their payload members after these.
nlohmann::ordered_json EnveloppeJSON(std::string_view idSession, int idErreur, int type);

// The envelope with `extra`, a list of further members as text ("key":value,...), after "type".
// An extra that is not a valid member list is not sent half-written: the answer becomes the
// front's "unexpected error" (117) and the fault goes to the error log.
std::string ReponseJSON(std::string_view idSession, std::string_view extra, int idErreur, int type);

// Compact text of a JSON value. Invalid UTF-8 from outside is replaced, never thrown on.
std::string EcrireJSON(const nlohmann::ordered_json& valeur);

// A database text as a JSON value: null when empty; else trimmed, without TAB and CR, line
// feeds turned into "<br/>" (bSautLigne) or dropped.
nlohmann::ordered_json ValeurTexteJSON(std::string_view texte, bool bSautLigne = false);
// The same written out: "null" or a quoted, escaped string.
std::string TexteJSON(std::string_view texte, bool bSautLigne = false);

// The members of an object written out without its braces ("a":1,"b":[2]), the form in which
// shared functions hand their payload to the applications' envelopes; "" for no member.
std::string MembresJSON(const nlohmann::ordered_json& objet);
// The object such a list of members stands for; nullopt when the text is not one.
std::optional<nlohmann::ordered_json> ObjetDepuisMembres(std::string_view membres);

// The text trimmed, without one final ",".
std::string SupprimerVirgule(std::string_view texte);

// An amount as a JSON number (12.5, 12, 0.0001, -3.25).
nlohmann::ordered_json MontantJSON(Montant montant);

// Trims blanks and control characters (everything up to the space) at both ends.
std::string_view Rogner(std::string_view texte);

}  // namespace valdrix
