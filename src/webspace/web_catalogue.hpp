#pragma once
// The articles a buyer may choose from, open to anyone: the web shop shows them before the
// log-in that pays for them, the contact form to people who are not members yet.

#include "webspace/web_answer.hpp"
#include "webspace/web_params.hpp"

namespace valdrix {

class TServeurWeb;

// 20117 ARTICLE: the web shop's tariffs, as `article`.
TResultatWeb ListerArticle(TServeurWeb& web, const ParametresWeb& p);
// 21034: the contact form's tariffs, as `articles` with English member names.
TResultatWeb Contact_ListerArticle(TServeurWeb& web, const ParametresWeb& p);

}  // namespace valdrix
