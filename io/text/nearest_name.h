// The nearest of some names to a word that names none of them: what a mistyped command, option,
// setting or script command most likely meant ("did you mean --scale?").
#pragma once

#include <string>
#include <vector>

namespace intro::text {

// The name among candidates nearest to word (a typo of it), or an empty string when none is near
// enough. Leading dashes do not count ("--sacle" is near "--scale"); a name that differs only in
// the case of its letters is nearest of all ("bandrow" is "bandRow"); a word of three letters or
// more that begins a longer name is near it ("--no-aspect"). Two names equally near give none.
std::string nearestName(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace intro::text
