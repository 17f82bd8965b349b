#include "pymol_text.h"

#include "fatal_error.h"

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
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            point = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            point = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            refuse(text, what, "is not UTF-8 text");
        }
        if (n - i < length) refuse(text, what, "is not UTF-8 text");
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0u) != 0x80u) refuse(text, what, "is not UTF-8 text");
            point = (point << 6) | (next & 0x3fu);
        }
        // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) {
            refuse(text, what, "is not UTF-8 text");
        }
        if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) {
            refuse(text, what, "holds a control character (a line end, a tab, ...)");
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

bool isPlain(std::uint32_t point) {
    if ((point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') || (point >= '0' && point <= '9')) return true;
    for (const char* c = " _./+-,:=@~"; *c != '\0'; ++c) {
        if (point == static_cast<unsigned char>(*c)) return true;
    }
    return false;
}

}  // namespace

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
