#pragma once
// Names of a picture sequence's stroke files: the scene's name format (a printf pattern with exactly one integer
// conversion, such as "kir%02i") applied to the picture's number, as the player builds the names it loads.
//
// How it fails: checkNameFormat says what is wrong with a pattern that has no integer conversion or more than
// one, any other conversion, a length modifier or a '*', a '/' (names are base names in one folder), or whose
// names would be empty, "." or "..", or longer than the player's 127 characters.

#include <string>

namespace paint {

bool checkNameFormat(const std::string& format, std::string* error);
// The name of picture `number`; `format` must have passed checkNameFormat.
std::string sequenceName(const std::string& format, int number);

}  // namespace paint
