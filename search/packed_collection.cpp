/*
 * Writes many pockets into one binary file and reads single pockets back from a memory map. The
 * file runs header, pocket data, signatures, directory with names, then a trailer that locates the
 * rest. Opening checks the trailer, signatures and directory, while a pocket's own data is checked
 * against its checksum when it is loaded. Writing streams the pocket data and keeps signatures,
 * directory and names in memory until the last pocket is done. Versions 1 and 2 keep their own
 * loaders, and newer data goes through decodePocket.
 */
#include "packed_collection.h"

#include "fatal_error.h"
#include "packed_bytes.h"
#include "pocket_name.h"
#include "replace_file.h"
#include "seed_distance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace seedtools {

namespace {

constexpr char kMagic[8] = {'S', 'E', 'E', 'D', 'P', 'A', 'C', 'K'};
constexpr std::uint32_t kByteOrderMark = 0x01020304;
// Eight bytes of magic, four of version and four of byte-order mark.
constexpr std::size_t kHeaderBytes = 16;
// Five 64-bit fields (40 bytes), the seed count and forms (8) and six block lengths (24) make 72.
// entry() and writePackedCollection must both keep to this layout.
constexpr std::size_t kEntryBytes = 72;
// The forms follow the five 64-bit fields and the 32-bit seed count: 40 + 4.
constexpr std::size_t kFormsOffset = 44;
constexpr std::size_t kSignatureBytes = kSignatureLength * sizeof(float);

// Version 1 has four 8-byte words in its trailer; later versions add a fifth, the signature
// offset.
std::size_t trailerBytes(std::uint32_t version) { return version == 1 ? 32 : 40; }

// FNV-1a over 64-bit words with a fold of the high half after each step, so
// that every single changed byte, and changes in high bits of neighbouring
// words, alter the result; fast enough to check a pocket as it is read.
std::uint64_t checksum(const unsigned char* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t h = 0xcbf29ce484222325ULL;
    std::size_t i = 0;
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * kPrime;
        h ^= h >> 32;
    };
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        mix(word);
    }
    // The last 0 to 7 bytes are padded with zeros to a word. Mixing in the size afterwards
    // separates data that differ only in zero bytes at the end, which would otherwise give the
    // same words.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    mix(tail);
    mix(static_cast<std::uint64_t>(size));
    return h;
}

std::string sizeText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

// Looks at the first eight bytes only. A file that cannot be opened or is shorter than that gives
// false, not an exception.
bool isPackedCollection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

// Always throws, so callers carry on below it knowing that their check held.
void PackedCollection::damaged(const std::string& what) const {
    throw FatalError(path_ + ": damaged packed collection: " + what + "\n", 1, FatalError::Stream::Err);
}

// Checks run from the outside in, because each one makes the next read possible: header, version,
// trailer, section bounds, checksum, then the directory entries. After construction the other
// methods can use the stored offsets without checking them again.
PackedCollection::PackedCollection(const std::string& path) : path_(path), file_(path) {
    const unsigned char* data = file_.data();
    const std::size_t size = file_.size();
    // The size is tested first, so the header reads below stay inside the file and an empty file's
    // null pointer is never read.
    if (size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        throw FatalError(path + " is not a packed seed collection (it does not start with the SEEDPACK header)\n", 1,
                         FatalError::Stream::Err);
    }
    version_ = readAt<std::uint32_t>(data, 8);
    const auto mark = readAt<std::uint32_t>(data, 12);
    // Tested before the version, since a version number read in the wrong byte order would mean
    // nothing and give a misleading message.
    if (mark != kByteOrderMark) {
        throw FatalError(path + ": packed collection of another byte order or damaged header; pack it again on this machine\n",
                         1, FatalError::Stream::Err);
    }
    if (version_ < 1 || version_ > kPackedFormatVersion) {
        throw FatalError(path + ": packed collection of format version " + std::to_string(version_) +
                             "; this seedsearch reads versions 1 to " + std::to_string(kPackedFormatVersion) +
                             ": pack it again\n",
                         1, FatalError::Stream::Err);
    }
    const std::size_t trailerSize = trailerBytes(version_);
    if (size < kHeaderBytes + trailerSize) damaged("the file ends before its trailer (truncated)");
    const std::size_t trailer = size - trailerSize;
    std::size_t at = trailer;
    const auto pocketCount = readAt<std::uint64_t>(data, at);
    // Moving `at` on by one word lets the three reads below serve both layouts. From version 2 the
    // directory offset, file size and checksum sit at trailer bytes 16, 24 and 32; in version 1
    // they sit at 8, 16 and 24.
    if (version_ >= 2) {
        at += 8;
        signatureOffset_ = readAt<std::uint64_t>(data, at);
    }
    directoryOffset_ = readAt<std::uint64_t>(data, at + 8);
    const auto fileBytes = readAt<std::uint64_t>(data, at + 16);
    const auto tableChecksum = readAt<std::uint64_t>(data, at + 24);
    // A file cut short or grown ends in other bytes than its trailer.
    if (fileBytes != size) {
        damaged("its end does not state its size (" + sizeText(size) + "): truncated, grown or overwritten");
    }
    // Dividing the room by the entry size avoids multiplying a damaged count by 72, which could
    // wrap round and pass. With 150 bytes between directory and trailer, at most 2 entries are
    // accepted.
    if (directoryOffset_ < kHeaderBytes || directoryOffset_ > trailer ||
        pocketCount > (trailer - directoryOffset_) / kEntryBytes) {
        damaged("the directory lies outside the file");
    }
    // Pocket data must end where the next section begins: at the directory in version 1, at the
    // signatures from version 2 on.
    std::size_t dataEnd = directoryOffset_;
    std::size_t checkedFrom = directoryOffset_;
    if (version_ >= 2) {
        // The section must hold exactly one signature per pocket, so both the quotient and the
        // remainder are tested.
        if (signatureOffset_ < kHeaderBytes || signatureOffset_ > directoryOffset_ ||
            (directoryOffset_ - signatureOffset_) / kSignatureBytes != pocketCount ||
            (directoryOffset_ - signatureOffset_) % kSignatureBytes != 0) {
            damaged("the signatures lie outside the file");
        }
        dataEnd = signatureOffset_;
        checkedFrom = signatureOffset_;
    }
    // This stretch runs up to the trailer and so includes the names. Pocket data is left out,
    // which keeps opening a large collection from reading all of it.
    if (checksum(data + checkedFrom, trailer - checkedFrom) != tableChecksum) {
        damaged(version_ >= 2 ? "the checksum of the signatures and directory does not match"
                              : "the checksum of the directory does not match");
    }
    count_ = static_cast<std::size_t>(pocketCount);
    const std::size_t namesStart = directoryOffset_ + count_ * kEntryBytes;
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry e = entry(i);
        // Lengths are compared with the room left after the offset, not added to it, so a huge
        // length cannot wrap round. The offset must be tested first or the subtraction itself
        // would wrap.
        if (e.nameOffset < namesStart || e.nameOffset > trailer || e.nameLength > trailer - e.nameOffset ||
            e.dataOffset < kHeaderBytes || e.dataOffset > dataEnd || e.dataBytes > dataEnd - e.dataOffset) {
            damaged("directory entry " + std::to_string(i) + " points outside its part of the file");
        }
    }
}

// Does not check `i`, which must be below the pocket count. The fields are copied out by readAt,
// so the mapped bytes need no particular alignment.
PackedCollection::Entry PackedCollection::entry(std::size_t i) const {
    const unsigned char* data = file_.data();
    const std::size_t at = directoryOffset_ + i * kEntryBytes;
    Entry e;
    e.nameOffset = readAt<std::uint64_t>(data, at);
    e.nameLength = readAt<std::uint64_t>(data, at + 8);
    e.dataOffset = readAt<std::uint64_t>(data, at + 16);
    e.dataBytes = readAt<std::uint64_t>(data, at + 24);
    e.checksum = readAt<std::uint64_t>(data, at + 32);
    e.seedCount = readAt<std::uint32_t>(data, at + 40);
    e.forms = readAt<std::uint32_t>(data, at + kFormsOffset);
    for (std::size_t k = 0; k < 6; ++k) e.blockLength[k] = readAt<std::uint32_t>(data, at + 48 + 4 * k);
    return e;
}

std::string PackedCollection::name(std::size_t i) const {
    const Entry e = entry(i);
    return std::string(reinterpret_cast<const char*>(file_.data() + e.nameOffset), e.nameLength);
}

// Needs a file of version 2 or later, as version 1 has no signature section.
PocketSignature PackedCollection::signature(std::size_t i) const {
    PocketSignature signature{};
    std::memcpy(signature.data(), file_.data() + signatureOffset_ + i * kSignatureBytes, kSignatureBytes);
    return signature;
}

// Verifies the checksum before decoding with the loader for the file's version. Nothing is cached,
// so a second call for the same pocket checks and decodes it again.
std::vector<SEED> PackedCollection::load(std::size_t i) const {
    const Entry e = entry(i);
    const std::string which = "pocket " + std::to_string(i) + " (" + name(i) + ")";
    if (checksum(file_.data() + e.dataOffset, e.dataBytes) != e.checksum) {
        damaged("the checksum of " + which + " does not match");
    }
    if (version_ == 1) return loadVersion1(e, which);
    if (version_ == 2) return loadVersion2(e, which);
    Cursor cursor(file_.data() + e.dataOffset, e.dataBytes);
    std::vector<SEED> seeds;
    if (!decodePocket(cursor, e.seedCount, e.forms, e.blockLength, seeds)) damaged(which + " ends early or is garbled");
    return seeds;
}

bool PackedCollection::chosenNameShared(std::size_t i) const { return (entry(i).forms & kChosenNameShared) != 0; }

// Version 1 stores seeds one after another, each complete: three coordinates, six invariant
// blocks, four counts, then its distances as doubles.
std::vector<SEED> PackedCollection::loadVersion1(const Entry& e, const std::string& which) const {
    Cursor cursor(file_.data() + e.dataOffset, e.dataBytes);
    std::vector<SEED> seeds(e.seedCount);
    for (SEED& seed : seeds) {
        bool ok = cursor.next(seed.x) && cursor.next(seed.y) && cursor.next(seed.z);
        // `ok` carries the first failed read forward, so later reads are skipped and one test
        // below covers them all.
        for (std::size_t k = 0; ok && k < 6; ++k) {
            seed.proInvs[k].resize(e.blockLength[k]);
            for (double& value : seed.proInvs[k]) ok = ok && cursor.next(value);
        }
        std::int32_t counts[4] = {0, 0, 0, 0};
        for (std::int32_t& count : counts) ok = ok && cursor.next(count);
        // A seed needs at least one distance per seed of the pocket; this also refuses a negative
        // count before it reaches reserve.
        if (!ok || counts[3] < static_cast<std::int32_t>(e.seedCount)) {
            damaged(which + " ends early or has a seed with too few distances");
        }
        seed.nHBD = counts[0];
        seed.nHBA = counts[1];
        seed.nAROM = counts[2];
        seed.nDbtw = counts[3];
        seed.dbtwSeed.reserve(static_cast<std::size_t>(seed.nDbtw));
        for (std::int32_t k = 0; ok && k < seed.nDbtw; ++k) {
            double distance = 0.0;
            ok = cursor.next(distance);
            if (ok) seed.dbtwSeed.push_back(distance);
        }
        if (!ok) damaged(which + " ends early");
        // Called once the seed's stored counts and distances are in place.
        NeibDis(seed);
    }
    if (!cursor.atEnd()) damaged(which + " holds more data than its seeds");
    return seeds;
}

// Version 2 groups values by kind: all coordinates, all counts, the invariant blocks, then all
// distances. Hence the separate loops over the same seeds, whose order must follow the file.
std::vector<SEED> PackedCollection::loadVersion2(const Entry& e, const std::string& which) const {
    Cursor cursor(file_.data() + e.dataOffset, e.dataBytes);
    const std::size_t n = e.seedCount;
    // Every count is checked against the bytes left before anything of that
    // size is made, so a damaged entry cannot ask for a huge allocation.
    if (n > e.dataBytes / (3 * sizeof(double))) damaged(which + " ends early");
    std::vector<SEED> seeds(n);
    bool ok = true;
    for (SEED& seed : seeds) ok = ok && cursor.next(seed.x) && cursor.next(seed.y) && cursor.next(seed.z);
    for (SEED& seed : seeds) {
        std::int32_t counts[3] = {0, 0, 0};
        for (std::int32_t& count : counts) ok = ok && cursor.next(count);
        seed.nHBD = counts[0];
        seed.nHBA = counts[1];
        seed.nAROM = counts[2];
    }
    // Three 4-byte counts per seed can end halfway through a word: 3 seeds take 72 + 36 = 108
    // bytes, and the cursor moves on to 112.
    ok = ok && cursor.align();
    // Blocks are read in the order of kDistanceBlocks, while `k` still picks each block's form and
    // length.
    for (std::size_t k : kDistanceBlocks) {
        ok = ok && decodePlainBlock(cursor, blockForm(e.forms, k), k, e.blockLength[k], seeds);
    }
    if (!ok) damaged(which + " ends early");
    if ((e.forms & kDistancesAsDoubles) == 0) {
        // There are n distances for each of n seeds, so n * n is bounded by the data size before
        // reserving; dividing avoids overflow, and n > 0 guards the division. For 1000 seeds, data
        // below 1,000,000 bytes is refused here, and the cursor catches what is still too short
        // for two bytes each.
        if (n > 0 && n > e.dataBytes / n) damaged(which + " ends early");
        for (SEED& seed : seeds) {
            seed.nDbtw = static_cast<int>(n);
            seed.dbtwSeed.reserve(n);
            for (std::size_t k = 0; ok && k < n; ++k) {
                std::uint16_t step = 0;
                ok = cursor.next(step);
                // Each distance in this form is a whole number from 0 to 65535.
                seed.dbtwSeed.push_back(step);
            }
        }
    } else {
        // In this form each seed states its own count, which may exceed the number of seeds.
        for (SEED& seed : seeds) {
            std::int32_t count = 0;
            ok = ok && cursor.next(count);
            if (!ok || count < static_cast<std::int32_t>(n) ||
                static_cast<std::size_t>(count) > e.dataBytes / sizeof(double)) {
                damaged(which + " ends early or has a seed with too few distances");
            }
            seed.nDbtw = count;
            seed.dbtwSeed.reserve(static_cast<std::size_t>(count));
            for (std::int32_t k = 0; ok && k < count; ++k) {
                double distance = 0.0;
                ok = cursor.next(distance);
                seed.dbtwSeed.push_back(distance);
            }
        }
    }
    ok = ok && cursor.align();
    if (!ok) damaged(which + " ends early");
    if (!cursor.atEnd()) damaged(which + " holds more data than its seeds");
    // Left until the whole pocket has been read and its end checked.
    for (SEED& seed : seeds) NeibDis(seed);
    return seeds;
}

namespace {

// A search names a pocket by its chosen name unless another pocket of the
// collection has that name too; knowing which at packing lets a search name
// its hits without holding every name of a large collection.
void markSharedChosenNames(const std::vector<std::string>& chosen, std::vector<unsigned char>& directory) {
    // Sorts indices instead of names, because an index is also the position of the pocket's
    // directory entry.
    std::vector<std::size_t> order(chosen.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return chosen[a] < chosen[b]; });
    // Equal names are now neighbours, and each round handles one run of them. For the names B, A,
    // B the run of A has length 1 and is passed over, while the run of B marks entries 0 and 2.
    for (std::size_t from = 0, to = 0; from < order.size(); from = to) {
        while (to < order.size() && chosen[order[to]] == chosen[order[from]]) ++to;
        if (to - from < 2) continue;
        for (std::size_t k = from; k < to; ++k) {
            // Entry 2, for example, has its forms at byte 2 * 72 + 44 = 188. The flag is added
            // with OR, so the bits describing the pocket's encoding survive.
            const std::size_t at = order[k] * kEntryBytes + kFormsOffset;
            const std::uint32_t forms = readAt<std::uint32_t>(directory.data(), at) | kChosenNameShared;
            std::memcpy(directory.data() + at, &forms, sizeof forms);
        }
    }
}

void writeBytes(std::ostream& out, const unsigned char* bytes, std::size_t size) {
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void writeBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
    writeBytes(out, bytes.data(), bytes.size());
}

}  // namespace

// Calls `next` until it returns false, so only one pocket's seeds are held at a time. Offsets are
// counted in `written` as data goes out, and the trailer comes last because its values are known
// only then.
void writePackedCollection(const std::string& path,
                           const std::function<bool(std::string& name, std::vector<SEED>& seeds)>& next,
                           InvariantPrecision precision) {
    replaceFile(path, "the packed collection", [&](std::ostream& out) {
        std::vector<unsigned char> bytes(kMagic, kMagic + sizeof kMagic);
        put(bytes, kPackedFormatVersion);
        put(bytes, kByteOrderMark);
        writeBytes(out, bytes);
        std::uint64_t written = bytes.size();

        // Every part is a whole number of 8-byte words, so each pocket stays aligned.
        std::vector<unsigned char> directory;
        std::vector<unsigned char> signatures;
        std::string names;
        std::string name;
        std::vector<SEED> seeds;
        PackedPocket pocket;
        std::vector<std::string> chosen;
        std::uint64_t count = 0;
        while (next(name, seeds)) {
            encodePocket(name, seeds, precision, pocket);
            const PocketSignature signature = pocketSignature(seeds);
            const auto* signatureBytes = reinterpret_cast<const unsigned char*>(signature.data());
            signatures.insert(signatures.end(), signatureBytes, signatureBytes + kSignatureBytes);
            // The order and widths of these puts must match the offsets that entry() reads.
            put(directory, static_cast<std::uint64_t>(names.size()));  // made absolute below
            put(directory, static_cast<std::uint64_t>(name.size()));
            put(directory, written);
            put(directory, static_cast<std::uint64_t>(pocket.data.size()));
            put(directory, checksum(pocket.data.data(), pocket.data.size()));
            put(directory, pocket.seedCount);
            put(directory, pocket.forms);
            for (std::uint32_t length : pocket.blockLength) put(directory, length);
            names += name;
            // One name is pushed per directory entry, so the two share an index.
            chosen.push_back(chosenPocketName(name, false));
            writeBytes(out, pocket.data);
            written += pocket.data.size();
            ++count;
        }
        // Must come before the directory is joined to the signatures and checksummed, since it
        // changes the forms in place.
        markSharedChosenNames(chosen, directory);
        const std::uint64_t signatureOffset = written;
        const std::uint64_t directoryOffset = signatureOffset + signatures.size();
        // Names follow the directory, so their start is known only once its size is final. With
        // the directory at 1000 and two entries, names start at 1144, and a stored offset of 5
        // becomes 1149. This must be taken before the directory is emptied below.
        const std::uint64_t namesStart = directoryOffset + directory.size();
        for (std::size_t at = 0; at < directory.size(); at += kEntryBytes) {
            const std::uint64_t absolute = readAt<std::uint64_t>(directory.data(), at) + namesStart;
            std::memcpy(directory.data() + at, &absolute, sizeof absolute);
        }
        // The signatures, directory and names are checked as one stretch.
        signatures.insert(signatures.end(), directory.begin(), directory.end());
        // Swapping with an empty vector releases the memory, which clear() need not do.
        std::vector<unsigned char>().swap(directory);
        signatures.insert(signatures.end(), names.begin(), names.end());
        writeBytes(out, signatures);

        std::vector<unsigned char> trailer;
        put(trailer, count);
        put(trailer, signatureOffset);
        put(trailer, directoryOffset);
        // `signatures` now also holds the directory and names, so this sum is the full file size
        // including the 40 trailer bytes. The constructor compares it with the real size.
        put(trailer, static_cast<std::uint64_t>(signatureOffset + signatures.size() + trailerBytes(kPackedFormatVersion)));
        put(trailer, checksum(signatures.data(), signatures.size()));
        writeBytes(out, trailer);
    });
}

}  // namespace seedtools
