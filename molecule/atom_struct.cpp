/*
 * Resets an atom record, copies the part of it that a PDB line shows, and formats that part as
 * text. copyATOMFrom and pdbLine cover the same set of fields, so a field added to the line has to
 * be added to the copy as well.
 */
#include "atom_struct.h"

#include <cstdio>
#include <iostream>

namespace seedtools {

void ATOMStruct::init() {
    recName.clear();
    atmName.clear();
    resName.clear();
    extra.clear();
    element.clear();
    chargeText.clear();
    serial = 0;
    resSeq = 0;
    // Blanks rather than character code 0, because pdbLine writes these three with %c and a code 0
    // would end up in the line as it is.
    altLoc = ' ';
    chainID = ' ';
    iCode = ' ';
    x = y = z = 0.0f;
    occupancy = 0.0f;
    tempFactor = 0.0f;
    charge = 0.0f;
    radius = 0.0f;
    hbType = 0.0f;
    neiNum = 0;
    atomicNum = 0;
    hybrid = 0;
}

int ATOMStruct::copyATOMFrom(const ATOMStruct& src) {
    recName = src.recName;
    serial = src.serial;
    atmName = src.atmName;
    altLoc = src.altLoc;
    resName = src.resName;
    chainID = src.chainID;
    resSeq = src.resSeq;
    iCode = src.iCode;
    x = src.x;
    y = src.y;
    z = src.z;
    occupancy = src.occupancy;
    tempFactor = src.tempFactor;
    extra = src.extra;
    element = src.element;
    chargeText = src.chargeText;
    return 0;
}

std::string ATOMStruct::pdbLine() const {
    static const char* const format =
        "%-6s%5d %4s%1c%3s %1c%4d%1c   %8.3f%8.3f%8.3f%6.2f%6.2f %3s      %2s%2s\n";
    // A MOL2 atom type may be longer than the element columns; printf then
    // widens the line, so measure before formatting.
    const int length = std::snprintf(nullptr, 0, format, recName.c_str(), serial, atmName.c_str(),
                                     altLoc, resName.c_str(), chainID, resSeq, iCode, x, y, z,
                                     occupancy, tempFactor, extra.c_str(), element.c_str(),
                                     chargeText.c_str());
    // One character more than the text, since snprintf also writes a terminating zero; the resize
    // below removes it. Both calls must get the same arguments, or the measured length no longer
    // fits.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, recName.c_str(), serial, atmName.c_str(),
                  altLoc, resName.c_str(), chainID, resSeq, iCode, x, y, z, occupancy, tempFactor,
                  extra.c_str(), element.c_str(), chargeText.c_str());
    line.resize(static_cast<size_t>(length));
    return line;
}

void ATOMStruct::ATOMprint() const { std::cout << pdbLine(); }

}  // namespace seedtools
