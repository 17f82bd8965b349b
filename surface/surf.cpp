/*
 * Sets up surface points and gives access to their position, grid index and property slots, with
 * each slot access range-checked before the array is touched.
 */
#include "surf.h"

#include "fatal_error.h"

namespace seedtools {

namespace {

void checkSlot(int slot) {
    if (slot < 0 || slot >= Surf::kSlots) throw FatalError("property index not valid\n", -1);
}

}  // namespace

// Assigning a fresh Surf first puts seedIndex back to -1 and the slots to 0, so a reused point
// keeps nothing.
void Surf::init(float px, float py, float pz, int ia, int ib, int ic, int gridIndex) {
    *this = Surf();
    setXYZ(px, py, pz);
    a = ia;
    b = ib;
    c = ic;
    index = gridIndex;
}

void Surf::getXYZ(float& px, float& py, float& pz) const {
    px = x;
    py = y;
    pz = z;
}

void Surf::setXYZ(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
}

void Surf::getABC(int& ia, int& ib, int& ic) const {
    ia = a;
    ib = b;
    ic = c;
}

double Surf::getPro(int slot) const {
    checkSlot(slot);
    return pro[slot];
}

void Surf::setPro(double value, int slot) {
    checkSlot(slot);
    pro[slot] = value;
}

}  // namespace seedtools
