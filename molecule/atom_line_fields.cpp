/*
 * Turns pieces of a text line into integers, reals, words and single characters, either by fixed
 * column numbers or by stepping through blank-separated items. The column functions cut a view of
 * the line, trim it and pass it to a prefix parser; ItemScanner passes the same parsers the rest
 * of its text and advances pos_ by the count they report. That count, `used`, separates a parsed 0
 * from nothing parsed; columnInt and columnReal drop it. The views refer to the caller's text,
 * which has to outlive them and the scanner.
 */
#include "atom_line_fields.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace seedtools {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Integer prefix of `text` (optional sign, at least one digit); `used` is the
// number of characters consumed, 0 when no integer starts here or it
// overflows an int.
int parseIntPrefix(std::string_view text, size_t& used) {
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    long long value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        // The bound is one above the largest int so that the digits of -2147483648 get through; a
        // positive 2147483648 is turned away once the sign is known. Testing after each digit
        // keeps value from overflowing however long the run of digits is.
        if (value > 2147483648LL) {
            used = 0;
            return 0;
        }
        ++pos;
    }
    if (pos == digitsStart) {
        used = 0;
        return 0;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) {
        used = 0;
        return 0;
    }
    used = pos;
    return static_cast<int>(value);
}

// Floating-point prefix of `text` (optional sign, decimal or inf/nan);
// `used` is 0 when no number starts here.
template <typename Real>
Real parseRealPrefix(std::string_view text, size_t& used) {
    size_t pos = 0;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over here. Without the
    // second test "+-5" would then read as -5.
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
        if (pos < text.size() && text[pos] == '-') {
            used = 0;
            return 0;
        }
    }
    Real value = 0;
    const char* begin = text.data() + pos;
    const auto result = std::from_chars(begin, text.data() + text.size(), value,
                                        std::chars_format::general);
    // A value out of range for Real ends here too, so 1e999 counts as no number, not as infinity.
    if (result.ec != std::errc()) {
        used = 0;
        return 0;
    }
    used = pos + static_cast<size_t>(result.ptr - begin);
    return value;
}

std::string_view trimLeft(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    return text.substr(pos);
}

}  // namespace

std::string_view columnRange(std::string_view line, int first, int last) {
    const size_t begin = static_cast<size_t>(first - 1);
    // substr throws for a start beyond the end, hence this test; a count that runs past the end it
    // clips by itself. Columns 31 to 38 become start 30, count 8.
    if (begin >= line.size()) return {};
    return line.substr(begin, static_cast<size_t>(last - first + 1));
}

char columnChar(std::string_view line, int column) {
    const size_t index = static_cast<size_t>(column - 1);
    return index < line.size() ? line[index] : ' ';
}

std::string columnToken(std::string_view line, int first, int last) {
    const std::string_view text = trimLeft(columnRange(line, first, last));
    size_t end = 0;
    while (end < text.size() && !isSpace(text[end])) ++end;
    return std::string(text.substr(0, end));
}

int columnInt(std::string_view line, int first, int last) {
    size_t used = 0;
    return parseIntPrefix(trimLeft(columnRange(line, first, last)), used);
}

double columnReal(std::string_view line, int first, int last) {
    size_t used = 0;
    return parseRealPrefix<double>(trimLeft(columnRange(line, first, last)), used);
}

bool columnFiniteReal(std::string_view line, int first, int last, double& value) {
    // A number cut off by the line's end would otherwise pass as a shorter one, "12.345" as
    // "12.3".
    if (line.size() < static_cast<size_t>(last)) return false;
    const std::string_view field = trimLeft(columnRange(line, first, last));
    size_t used = 0;
    const double parsed = parseRealPrefix<double>(field, used);
    if (used == 0 || !std::isfinite(parsed)) return false;
    // Only blanks may follow the number: "1.5A" and "1.5 2" are both refused.
    for (size_t i = used; i < field.size(); ++i) {
        if (!isSpace(field[i])) return false;
    }
    value = parsed;
    return true;
}

void ItemScanner::skipSpace() {
    while (pos_ < text_.size() && isSpace(text_[pos_])) ++pos_;
}

bool ItemScanner::readInt(int& value) {
    skipSpace();
    size_t used = 0;
    const int parsed = parseIntPrefix(text_.substr(pos_), used);
    // The blanks stay skipped after a failure, but the item itself is still there for another
    // read. From "12.5" this takes 12 and leaves ".5".
    if (used == 0) return false;
    value = parsed;
    pos_ += used;
    return true;
}

bool ItemScanner::readReal(float& value) {
    skipSpace();
    size_t used = 0;
    const float parsed = parseRealPrefix<float>(text_.substr(pos_), used);
    if (used == 0) return false;
    value = parsed;
    pos_ += used;
    return true;
}

bool ItemScanner::readFiniteReal(float& value) {
    const size_t start = pos_;
    float parsed = 0.0f;
    if (!readReal(parsed) || !std::isfinite(parsed)) {
        // "nan" has been consumed by readReal at this point, so the position goes back to before
        // the blanks.
        pos_ = start;
        return false;
    }
    value = parsed;
    return true;
}

bool ItemScanner::readWord(std::string& value) {
    skipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && !isSpace(text_[pos_])) ++pos_;
    if (pos_ == start) return false;
    value.assign(text_.substr(start, pos_ - start));
    return true;
}

bool ItemScanner::readChar(char& value) {
    skipSpace();
    if (pos_ >= text_.size()) return false;
    value = text_[pos_++];
    return true;
}

bool ItemScanner::readGluedLetter(char& value) {
    // After readInt on "52A" this gives 'A'; on "52 A" it fails at the blank and moves nothing.
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    value = c;
    ++pos_;
    return true;
}

bool ItemScanner::skipWord() {
    std::string ignored;
    return readWord(ignored);
}

}  // namespace seedtools
