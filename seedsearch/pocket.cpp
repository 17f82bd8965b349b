/*
 * Reduces a pocket to its six block lengths, read from the first seed alone, and prints such
 * lengths separated by spaces, as in "4 4 0 8".
 */
#include "pocket.h"

BlockLengths blockLengths(const std::vector<SEED>& seeds) {
    BlockLengths lengths{};
    if (seeds.empty()) return lengths;
    for (std::size_t k = 0; k < lengths.size(); ++k) lengths[k] = seeds.front().proInvs[k].size();
    return lengths;
}

std::string describeBlockLengths(const BlockLengths& lengths) {
    std::string text;
    for (std::size_t length : lengths) {
        if (!text.empty()) text += ' ';
        text += std::to_string(length);
    }
    return text;
}
