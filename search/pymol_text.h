#pragma once

#include <string>

namespace seedtools {

// Every line of a PyMOL script is code: PyMOL splits a line at each ';' that
// is outside quotes and brackets (comment lines too) and its splitter knows no
// backslash escape, so a quote inside a quoted name ends the string for it.
// Text from outside therefore reaches a script only as a Python string literal
// made of characters that the splitter reads as plain: letters, digits, blank
// and "_./+-,:=@~"; every other character is written as a Python escape, so
// the literal still names exactly the same file.

// Throws FatalError (status 1, on standard error) when `text` cannot be
// written into a script safely: a control character (a line end would start a
// new command) or bytes that are not UTF-8 (a Python literal holds text, not
// bytes). `what` says whose text it is, e.g. "the output prefix".
void requireScriptSafe(const std::string& text, const std::string& what);

// `text` as a Python string literal in double quotes, in ASCII with the
// escapes above. Throws like requireScriptSafe.
std::string pymolStringLiteral(const std::string& text, const std::string& what);

}  // namespace seedtools
