#pragma once

#include <string>
#include <string_view>

namespace seedtools {

// Field parsing shared by the structure readers. Numbers are read
// independently of the user's locale.

// Fixed columns, 1-based and inclusive; columns beyond the end of the line
// read as blanks.
std::string_view columnRange(std::string_view line, int first, int last);
char columnChar(std::string_view line, int column);
// The first blank-free token of the columns (empty when they are blank).
std::string columnToken(std::string_view line, int first, int last);
// Decimal value with leading blanks skipped, 0 when there is none (as atoi).
int columnInt(std::string_view line, int first, int last);
// Leading floating-point value, 0.0 when there is none (as atof).
double columnReal(std::string_view line, int first, int last);
// The columns as one finite number between blanks; false when the line ends
// before `last`, or the columns are blank or hold anything else.
bool columnFiniteReal(std::string_view line, int first, int last, double& value);

// Blank-separated items read in order, as a formatted scan does: each read
// skips white space, takes the longest prefix that fits its type and leaves
// the target untouched (returning false) when nothing fits.
class ItemScanner {
public:
    explicit ItemScanner(std::string_view text) : text_(text) {}

    bool readInt(int& value);
    bool readReal(float& value);
    // The same for a finite number only ("nan" and "inf" are refused).
    bool readFiniteReal(float& value);
    bool readWord(std::string& value);
    bool skipWord();
    // One character that is not white space, after skipping white space.
    bool readChar(char& value);
    // One letter right at the current position, white space not skipped: a
    // code glued to the item before it.
    bool readGluedLetter(char& value);

private:
    void skipSpace();

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace seedtools
