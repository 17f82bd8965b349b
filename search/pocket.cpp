/*
 * Decides whether two pockets are the same one, and reports the lengths of a pocket's invariant
 * blocks as numbers or text. fileIdentity supplies the device and inode that isSamePocket prefers
 * over names and seeds.
 */
#include "pocket.h"

#include "seed_distance.h"

#include <sys/stat.h>

namespace seedtools {

FileIdentity fileIdentity(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link gets the identity of its target.
    if (::stat(path.c_str(), &status) != 0) return {};
    return {true, static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}

bool isSamePocket(const Pocket& a, const Pocket& b) {
    // With both files known this settles it; names and seeds are not looked at.
    if (a.file.known && b.file.known) return a.file.device == b.file.device && a.file.inode == b.file.inode;
    // Equal sizes are needed before the loop, which indexes both lists with one i.
    if (a.name != b.name || a.seeds.size() != b.seeds.size()) return false;
    for (std::size_t i = 0; i < a.seeds.size(); ++i) {
        const SEED& s = a.seeds[i];
        const SEED& t = b.seeds[i];
        if (s.x != t.x || s.y != t.y || s.z != t.z || s.nHBD != t.nHBD || s.nHBA != t.nHBA || s.nAROM != t.nAROM ||
            s.nDbtw != t.nDbtw) {
            return false;
        }
        // The blocks the comparison reads, which are all a packed collection keeps.
        for (std::size_t k : kDistanceBlocks) {
            if (s.proInvs[k] != t.proInvs[k]) return false;
        }
    }
    return true;
}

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

}  // namespace seedtools
