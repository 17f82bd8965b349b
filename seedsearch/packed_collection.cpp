/*
 * Stores many pockets of seeds in one binary file and loads them back one at a time by index. The
 * writer streams header, pocket data, directory with names, and trailer, because offsets and the
 * pocket count are known only as it goes. The constructor works the other way: it checks the
 * header, finds the directory through the trailer and checks each entry's bounds. load relies on
 * those checks and verifies a pocket's own checksum when that pocket is asked for. Numbers are in
 * the byte order of the writing machine.
 */
#include "packed_collection.h"

#include "fatal_error.h"
#include "replace_file.h"
#include "seed_distance.h"

#include <cstring>
#include <fstream>

namespace {

constexpr char kMagic[8] = {'S', 'E', 'E', 'D', 'P', 'A', 'C', 'K'};
// Written in native order: a machine of the opposite order reads 0x04030201, and the constructor
// refuses the file.
constexpr std::uint32_t kByteOrderMark = 0x01020304;
// Eight bytes of magic, four of version and four of byte-order mark.
constexpr std::size_t kHeaderBytes = 16;
// Four 64-bit words: pocket count, directory offset, file size and directory checksum.
constexpr std::size_t kTrailerBytes = 32;
// Five 64-bit words (40 bytes), the seed count and a zero word (8), and six 32-bit block lengths
// (24). Writer and reader must agree on this sum.
constexpr std::size_t kEntryBytes = 72;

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
    // Holds the last 0 to 7 bytes, padded with zeros: 13 bytes give one full word and a tail of 5.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    mix(tail);
    // The size goes in as well, since the padded tail alone would not tell trailing zero bytes
    // from absent ones.
    mix(static_cast<std::uint64_t>(size));
    return h;
}

// Copies the bytes because an offset need not be aligned: names have any length, so the trailer
// can start anywhere. The caller must have checked that the bytes exist.
template <class T>
T readAt(const unsigned char* data, std::size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <class T>
void put(std::vector<unsigned char>& buffer, T value) {
    const std::size_t at = buffer.size();
    buffer.resize(at + sizeof value);
    std::memcpy(buffer.data() + at, &value, sizeof value);
}

// Reads values one after the other from a pocket's data, never past its end.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    bool next(T& value) {
        // pos_ never exceeds size_, so the subtraction cannot wrap. On false neither value nor
        // position changes.
        if (size_ - pos_ < sizeof value) return false;
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return true;
    }
    bool atEnd() const { return pos_ == size_; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

std::string sizeText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

// A file that cannot be opened or has fewer than eight bytes gives false, not an error.
bool isPackedCollection(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[sizeof kMagic] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

void PackedCollection::damaged(const std::string& what) const {
    throw FatalError(path_ + ": damaged packed collection: " + what + "\n", 1, FatalError::Stream::Err);
}

PackedCollection::PackedCollection(const std::string& path) : path_(path), file_(path) {
    const unsigned char* data = file_.data();
    const std::size_t size = file_.size();
    if (size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        throw FatalError(path + " is not a packed seed collection (it does not start with the SEEDPACK header)\n", 1,
                         FatalError::Stream::Err);
    }
    const auto version = readAt<std::uint32_t>(data, 8);
    const auto mark = readAt<std::uint32_t>(data, 12);
    // Checked before the version, whose bytes would be swapped too and give a misleading message.
    if (mark != kByteOrderMark) {
        throw FatalError(path + ": packed collection of another byte order or damaged header; pack it again on this machine\n",
                         1, FatalError::Stream::Err);
    }
    if (version != kPackedFormatVersion) {
        throw FatalError(path + ": packed collection of format version " + std::to_string(version) +
                             "; this seedsearch reads version " + std::to_string(kPackedFormatVersion) +
                             ": pack it again\n",
                         1, FatalError::Stream::Err);
    }
    if (size < kHeaderBytes + kTrailerBytes) damaged("the file ends before its trailer (truncated)");
    const std::size_t trailer = size - kTrailerBytes;
    const auto pocketCount = readAt<std::uint64_t>(data, trailer);
    const auto directoryOffset = readAt<std::uint64_t>(data, trailer + 8);
    const auto fileBytes = readAt<std::uint64_t>(data, trailer + 16);
    const auto directoryChecksum = readAt<std::uint64_t>(data, trailer + 24);
    // A file cut short or grown ends in other bytes than its trailer.
    if (fileBytes != size) {
        damaged("its end does not state its size (" + sizeText(size) + "): truncated, grown or overwritten");
    }
    // The count is compared by division, since a product with a huge count could overflow. With
    // the directory at 1016 and the trailer at 1176, 160 bytes allow at most 2 entries and leave
    // 16 bytes for names.
    if (directoryOffset < kHeaderBytes || directoryOffset > trailer ||
        pocketCount > (trailer - directoryOffset) / kEntryBytes) {
        damaged("the directory lies outside the file");
    }
    // Covers entries and names together, and is checked before any entry is used.
    if (checksum(data + directoryOffset, trailer - directoryOffset) != directoryChecksum) {
        damaged("the checksum of the directory does not match");
    }
    const std::size_t namesStart = directoryOffset + pocketCount * kEntryBytes;
    for (std::size_t i = 0; i < pocketCount; ++i) {
        const std::size_t at = directoryOffset + i * kEntryBytes;
        const auto nameOffset = readAt<std::uint64_t>(data, at);
        const auto nameLength = readAt<std::uint64_t>(data, at + 8);
        Entry entry;
        entry.dataOffset = readAt<std::uint64_t>(data, at + 16);
        entry.dataBytes = readAt<std::uint64_t>(data, at + 24);
        entry.checksum = readAt<std::uint64_t>(data, at + 32);
        entry.seedCount = readAt<std::uint32_t>(data, at + 40);
        for (std::size_t k = 0; k < 6; ++k) entry.blockLength[k] = readAt<std::uint32_t>(data, at + 48 + 4 * k);
        // Each length is compared with the room left after its offset, not added to it, so huge
        // values cannot wrap round. The order matters: the offset is proved to be in range before
        // it is subtracted.
        if (nameOffset < namesStart || nameOffset > trailer || nameLength > trailer - nameOffset ||
            entry.dataOffset < kHeaderBytes || entry.dataOffset > directoryOffset ||
            entry.dataBytes > directoryOffset - entry.dataOffset) {
            damaged("directory entry " + std::to_string(i) + " points outside its part of the file");
        }
        names_.emplace_back(reinterpret_cast<const char*>(data + nameOffset), nameLength);
        entries_.push_back(entry);
    }
}

// The index is not checked and must be below the number of entries.
std::vector<SEED> PackedCollection::load(std::size_t i) const {
    const Entry& entry = entries_[i];
    const unsigned char* data = file_.data() + entry.dataOffset;
    const std::string which = "pocket " + std::to_string(i) + " (" + names_[i] + ")";
    // Comes before parsing, so that altered bytes are reported as such and not as odd counts.
    if (checksum(data, entry.dataBytes) != entry.checksum) damaged("the checksum of " + which + " does not match");

    Cursor cursor(data, entry.dataBytes);
    std::vector<SEED> seeds(entry.seedCount);
    for (SEED& seed : seeds) {
        // Once a read fails, ok stays false and the reads after it are skipped, so one test below
        // covers coordinates, blocks and counts.
        bool ok = cursor.next(seed.x) && cursor.next(seed.y) && cursor.next(seed.z);
        for (std::size_t k = 0; ok && k < 6; ++k) {
            seed.proInvs[k].resize(entry.blockLength[k]);
            for (double& value : seed.proInvs[k]) ok = ok && cursor.next(value);
        }
        std::int32_t counts[4] = {0, 0, 0, 0};
        for (std::int32_t& count : counts) ok = ok && cursor.next(count);
        // Converting the four counts in one go keeps this test next to the reads; the last is the
        // number of distances, which must be at least the number of seeds.
        if (!ok || counts[3] < static_cast<std::int32_t>(entry.seedCount)) {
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
        // The histogram is not stored in the file, so it is worked out again here once the
        // distances are in place.
        NeibDis(seed);
    }
    // Left-over bytes mean that the entry's seed count or block lengths do not fit the data, even
    // though the checksum matched.
    if (!cursor.atEnd()) damaged(which + " holds more data than its seeds");
    return seeds;
}

namespace {

// One pocket's numbers in the packed layout, with its directory entry.
struct PackedPocket {
    std::string name;
    std::vector<unsigned char> data;
    std::uint32_t seedCount = 0;
    std::uint32_t blockLength[6] = {0, 0, 0, 0, 0, 0};
};

// Lays out each seed as three doubles, the values of six blocks, four 32-bit counts and the
// distances. Two seeds with one invariant value and two distances each take 24 + 8 + 16 + 16 = 64
// bytes apiece, 128 in all. The pocket object is reused, so its data is cleared first.
void serialise(const std::string& name, const std::vector<SEED>& seeds, PackedPocket& pocket) {
    pocket.name = name;
    pocket.data.clear();
    pocket.seedCount = static_cast<std::uint32_t>(seeds.size());
    for (std::size_t k = 0; k < 6; ++k) {
        pocket.blockLength[k] = seeds.empty() ? 0 : static_cast<std::uint32_t>(seeds[0].proInvs[k].size());
    }
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        const SEED& seed = seeds[s];
        put(pocket.data, seed.x);
        put(pocket.data, seed.y);
        put(pocket.data, seed.z);
        for (std::size_t k = 0; k < 6; ++k) {
            // Lengths are stored once per pocket, in its directory entry, so a seed that differs
            // could not be read back.
            if (seed.proInvs[k].size() != pocket.blockLength[k]) {
                throw FatalError(name + ": seed " + std::to_string(s) + " has a block " + std::to_string(k) +
                                     " of another length than seed 0\n",
                                 1, FatalError::Stream::Err);
            }
            for (double value : seed.proInvs[k]) put(pocket.data, value);
        }
        put(pocket.data, static_cast<std::int32_t>(seed.nHBD));
        put(pocket.data, static_cast<std::int32_t>(seed.nHBA));
        put(pocket.data, static_cast<std::int32_t>(seed.nAROM));
        // The count is taken from the vector itself and not from nDbtw, so it agrees with the
        // number of distances that follow.
        put(pocket.data, static_cast<std::int32_t>(seed.dbtwSeed.size()));
        for (std::size_t k = 0; k < seed.dbtwSeed.size(); ++k) put(pocket.data, seed.dbtwSeed[k]);
    }
}

void writeBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Calls next until it returns false. The same name and seeds objects are passed each time, so a
// call finds the previous pocket still in them. Only one pocket's data is held at a time, while
// directory and names grow in memory until the end.
void writePackedCollection(const std::string& path,
                           const std::function<bool(std::string& name, std::vector<SEED>& seeds)>& next) {
    replaceFile(path, "the packed collection", [&](std::ostream& out) {
        std::vector<unsigned char> bytes(kMagic, kMagic + sizeof kMagic);
        put(bytes, kPackedFormatVersion);
        put(bytes, kByteOrderMark);
        writeBytes(out, bytes);
        // Running file offset. It starts at 16, after the header, and gives each pocket's
        // dataOffset before that pocket is written.
        std::uint64_t written = bytes.size();

        // Every part is a whole number of 8-byte words, so each pocket stays aligned.
        std::vector<unsigned char> directory;
        std::string names;
        std::string name;
        std::vector<SEED> seeds;
        PackedPocket pocket;
        std::uint64_t count = 0;
        while (next(name, seeds)) {
            serialise(name, seeds, pocket);
            put(directory, static_cast<std::uint64_t>(names.size()));  // made absolute below
            put(directory, static_cast<std::uint64_t>(pocket.name.size()));
            put(directory, written);
            put(directory, static_cast<std::uint64_t>(pocket.data.size()));
            put(directory, checksum(pocket.data.data(), pocket.data.size()));
            put(directory, pocket.seedCount);
            // Fills bytes 44 to 47 of the entry, so that the block lengths start at 48, where the
            // constructor reads them.
            put(directory, std::uint32_t{0});
            for (std::uint32_t length : pocket.blockLength) put(directory, length);
            names += pocket.name;
            writeBytes(out, pocket.data);
            written += pocket.data.size();
            ++count;
        }
        const std::uint64_t directoryOffset = written;
        const std::uint64_t namesStart = directoryOffset + directory.size();
        // Name offsets were relative to the first name, whose place depends on the final size of
        // the directory. With two entries and the directory at 1000, names start at 1144, so a
        // relative offset of 2 becomes 1146.
        for (std::size_t at = 0; at < directory.size(); at += kEntryBytes) {
            const std::uint64_t absolute = readAt<std::uint64_t>(directory.data(), at) + namesStart;
            std::memcpy(directory.data() + at, &absolute, sizeof absolute);
        }
        // Appended only after the loop, which walks the buffer in whole entries. From here
        // directory.size() includes the names, as the file size and checksum below require.
        directory.insert(directory.end(), names.begin(), names.end());
        writeBytes(out, directory);

        std::vector<unsigned char> trailer;
        put(trailer, count);
        put(trailer, directoryOffset);
        // The total counts the trailer itself, because the constructor compares it with the size
        // of the whole file.
        put(trailer, static_cast<std::uint64_t>(directoryOffset + directory.size() + kTrailerBytes));
        put(trailer, checksum(directory.data(), directory.size()));
        writeBytes(out, trailer);
    });
}
