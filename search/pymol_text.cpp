/*
 * Decides which outside text may enter a PyMOL script and how it is spelled there. Text is first
 * decoded into code points, where malformed UTF-8 and control characters throw; the check and the
 * literal share this step, so they accept exactly the same texts. The literal then keeps plain
 * characters and escapes the others.
 */
#include "pymol_text.h"

#include "fatal_error.h"
#include "utf8_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace seedtools {

namespace {

[[noreturn]] void refuse(const std::string& text, const std::string& what, const std::string& why) {
    throw FatalError("seedsearch view: " + what + " \"" + text + "\" " + why +
                         ": it cannot be written into the PyMOL script safely\n",
                     1, FatalError::Stream::Err);
}

// The code points of `text`, refusing what cannot stand in a script.
std::vector<std::uint32_t> codePoints(const std::string& text, const std::string& what) {
    std::vector<std::uint32_t> points;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t point = 0;
        if (!nextCodePoint(text, at, point)) refuse(text, what, "is not UTF-8 text");
        // Covers the controls below the blank, DEL at 0x7f and the second control block up to
        // 0x9f.
        if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) {
            refuse(text, what, "holds a control character (a line end, a tab, ...)");
        }
        points.push_back(point);
    }
    return points;
}

// The quote, the backslash and the semicolon are absent from the list, so they are always escaped.
bool isPlain(std::uint32_t point) {
    if ((point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') || (point >= '0' && point <= '9')) return true;
    for (const char* c = " _./+-,:=@~"; *c != '\0'; ++c) {
        if (point == static_cast<unsigned char>(*c)) return true;
    }
    return false;
}

}  // namespace

// The decoded points are dropped; only the throw matters.
void requireScriptSafe(const std::string& text, const std::string& what) { codePoints(text, what); }

std::string pymolStringLiteral(const std::string& text, const std::string& what) {
    std::string literal = "\"";
    for (const std::uint32_t point : codePoints(text, what)) {
        if (isPlain(point)) {
            literal += static_cast<char>(point);
            continue;
        }
        char escape[16];
        if (point <= 0xff) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(point));
        } else if (point <= 0xffff) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
        } else {
            std::snprintf(escape, sizeof escape, "\\U%08x", static_cast<unsigned>(point));
        }
        literal += escape;
    }
    return literal + "\"";
}

}  // namespace seedtools
