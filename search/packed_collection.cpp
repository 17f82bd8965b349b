#include "packed_collection.h"

#include "fatal_error.h"
#include "invariant_codes.h"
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
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kEntryBytes = 72;
constexpr std::size_t kSignatureBytes = kSignatureLength * sizeof(float);

enum BlockForm : std::uint32_t { kDecimal = 0, kSteps16 = 1, kDoubles = 2 };
constexpr std::uint32_t kDistancesAsDoubles = 1u << 12;

std::size_t trailerBytes(std::uint32_t version) { return version == 1 ? 32 : 40; }

BlockForm blockForm(std::uint32_t forms, std::size_t block) {
    return static_cast<BlockForm>((forms >> (2 * block)) & 3u);
}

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
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    mix(tail);
    mix(static_cast<std::uint64_t>(size));
    return h;
}

template <class T>
T readAt(const unsigned char* data, std::size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <class T>
void put(std::vector<unsigned char>& buffer, T value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    buffer.insert(buffer.end(), bytes, bytes + sizeof value);
}

void padToWord(std::vector<unsigned char>& buffer) { buffer.resize((buffer.size() + 7) / 8 * 8, 0); }

// Reads values one after the other from a pocket's data, never past its end.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    bool next(T& value) {
        if (size_ - pos_ < sizeof value) return false;
        std::memcpy(&value, data_ + pos_, sizeof value);
        pos_ += sizeof value;
        return true;
    }
    // Skips to the next multiple of 8 bytes, as the writer pads.
    bool align() {
        const std::size_t to = (pos_ + 7) / 8 * 8;
        if (to > size_) return false;
        pos_ = to;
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
    version_ = readAt<std::uint32_t>(data, 8);
    const auto mark = readAt<std::uint32_t>(data, 12);
    if (mark != kByteOrderMark) {
        throw FatalError(path + ": packed collection of another byte order or damaged header; pack it again on this machine\n",
                         1, FatalError::Stream::Err);
    }
    if (version_ != 1 && version_ != 2) {
        throw FatalError(path + ": packed collection of format version " + std::to_string(version_) +
                             "; this seedsearch reads versions 1 and 2: pack it again\n",
                         1, FatalError::Stream::Err);
    }
    const std::size_t trailerSize = trailerBytes(version_);
    if (size < kHeaderBytes + trailerSize) damaged("the file ends before its trailer (truncated)");
    const std::size_t trailer = size - trailerSize;
    std::size_t at = trailer;
    const auto pocketCount = readAt<std::uint64_t>(data, at);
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
    if (directoryOffset_ < kHeaderBytes || directoryOffset_ > trailer ||
        pocketCount > (trailer - directoryOffset_) / kEntryBytes) {
        damaged("the directory lies outside the file");
    }
    std::size_t dataEnd = directoryOffset_;
    std::size_t checkedFrom = directoryOffset_;
    if (version_ >= 2) {
        if (signatureOffset_ < kHeaderBytes || signatureOffset_ > directoryOffset_ ||
            (directoryOffset_ - signatureOffset_) / kSignatureBytes != pocketCount ||
            (directoryOffset_ - signatureOffset_) % kSignatureBytes != 0) {
            damaged("the signatures lie outside the file");
        }
        dataEnd = signatureOffset_;
        checkedFrom = signatureOffset_;
    }
    if (checksum(data + checkedFrom, trailer - checkedFrom) != tableChecksum) {
        damaged(version_ >= 2 ? "the checksum of the signatures and directory does not match"
                              : "the checksum of the directory does not match");
    }
    count_ = static_cast<std::size_t>(pocketCount);
    const std::size_t namesStart = directoryOffset_ + count_ * kEntryBytes;
    for (std::size_t i = 0; i < count_; ++i) {
        const Entry e = entry(i);
        if (e.nameOffset < namesStart || e.nameOffset > trailer || e.nameLength > trailer - e.nameOffset ||
            e.dataOffset < kHeaderBytes || e.dataOffset > dataEnd || e.dataBytes > dataEnd - e.dataOffset) {
            damaged("directory entry " + std::to_string(i) + " points outside its part of the file");
        }
    }
}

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
    e.forms = readAt<std::uint32_t>(data, at + 44);
    for (std::size_t k = 0; k < 6; ++k) e.blockLength[k] = readAt<std::uint32_t>(data, at + 48 + 4 * k);
    return e;
}

std::string PackedCollection::name(std::size_t i) const {
    const Entry e = entry(i);
    return std::string(reinterpret_cast<const char*>(file_.data() + e.nameOffset), e.nameLength);
}

PocketSignature PackedCollection::signature(std::size_t i) const {
    PocketSignature signature{};
    std::memcpy(signature.data(), file_.data() + signatureOffset_ + i * kSignatureBytes, kSignatureBytes);
    return signature;
}

std::vector<SEED> PackedCollection::load(std::size_t i) const {
    const Entry e = entry(i);
    const std::string which = "pocket " + std::to_string(i) + " (" + name(i) + ")";
    if (checksum(file_.data() + e.dataOffset, e.dataBytes) != e.checksum) {
        damaged("the checksum of " + which + " does not match");
    }
    return version_ == 1 ? loadVersion1(e, which) : loadVersion2(e, which);
}

std::vector<SEED> PackedCollection::loadVersion1(const Entry& e, const std::string& which) const {
    Cursor cursor(file_.data() + e.dataOffset, e.dataBytes);
    std::vector<SEED> seeds(e.seedCount);
    for (SEED& seed : seeds) {
        bool ok = cursor.next(seed.x) && cursor.next(seed.y) && cursor.next(seed.z);
        for (std::size_t k = 0; ok && k < 6; ++k) {
            seed.proInvs[k].resize(e.blockLength[k]);
            for (double& value : seed.proInvs[k]) ok = ok && cursor.next(value);
        }
        std::int32_t counts[4] = {0, 0, 0, 0};
        for (std::int32_t& count : counts) ok = ok && cursor.next(count);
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
        NeibDis(seed);
    }
    if (!cursor.atEnd()) damaged(which + " holds more data than its seeds");
    return seeds;
}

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
    ok = ok && cursor.align();
    for (std::size_t k : kDistanceBlocks) {
        const std::size_t length = e.blockLength[k];
        if (!ok || (length > 0 && n > e.dataBytes / length)) damaged(which + " ends early");
        const BlockForm form = blockForm(e.forms, k);
        double scale = 0.0;
        if (form == kSteps16) ok = cursor.next(scale);
        for (SEED& seed : seeds) {
            seed.proInvs[k].resize(length);
            for (double& value : seed.proInvs[k]) {
                if (form == kDecimal) {
                    std::uint32_t code = 0;
                    ok = ok && cursor.next(code);
                    value = decimal_code::decode(code);
                } else if (form == kSteps16) {
                    std::int16_t step = 0;
                    ok = ok && cursor.next(step);
                    value = step * scale;
                } else if (form == kDoubles) {
                    ok = ok && cursor.next(value);
                } else {
                    ok = false;
                }
            }
        }
        ok = ok && cursor.align();
    }
    if (!ok) damaged(which + " ends early");
    if ((e.forms & kDistancesAsDoubles) == 0) {
        if (n > 0 && n > e.dataBytes / n) damaged(which + " ends early");
        for (SEED& seed : seeds) {
            seed.nDbtw = static_cast<int>(n);
            seed.dbtwSeed.reserve(n);
            for (std::size_t k = 0; ok && k < n; ++k) {
                std::uint16_t step = 0;
                ok = cursor.next(step);
                seed.dbtwSeed.push_back(step);
            }
        }
    } else {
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
    for (SEED& seed : seeds) NeibDis(seed);
    return seeds;
}

namespace {

// One pocket's numbers in the packed layout, with its directory entry.
struct PackedPocket {
    std::vector<unsigned char> data;
    std::uint32_t seedCount = 0;
    std::uint32_t forms = 0;
    std::uint32_t blockLength[6] = {0, 0, 0, 0, 0, 0};
};

// Every seed of the pocket has one whole step of distance to every seed.
bool distancesAreSteps(const std::vector<SEED>& seeds) {
    for (const SEED& seed : seeds) {
        if (seed.dbtwSeed.size() != seeds.size() || seed.nDbtw != static_cast<int>(seeds.size()) ||
            !seed.dbtwSeed.holdsSteps()) {
            return false;
        }
    }
    return true;
}

// Appends block k of every seed in the best form the precision allows and
// returns that form.
BlockForm putBlock(const std::vector<SEED>& seeds, std::size_t k, InvariantPrecision precision,
                   std::vector<unsigned char>& data) {
    if (precision == InvariantPrecision::Compact16) {
        double largest = 0.0;
        bool finite = true;
        for (const SEED& seed : seeds) {
            for (double value : seed.proInvs[k]) {
                finite = finite && std::isfinite(value);
                largest = std::max(largest, std::fabs(value));
            }
        }
        if (finite) {
            const double scale = largest > 0.0 ? largest / std::numeric_limits<std::int16_t>::max() : 1.0;
            put(data, scale);
            for (const SEED& seed : seeds) {
                for (double value : seed.proInvs[k]) put(data, static_cast<std::int16_t>(std::nearbyint(value / scale)));
            }
            padToWord(data);
            return kSteps16;
        }
    } else {
        const std::size_t start = data.size();
        bool exact = true;
        for (const SEED& seed : seeds) {
            for (double value : seed.proInvs[k]) {
                std::uint32_t code = 0;
                exact = exact && decimal_code::encode(value, code);
                if (!exact) break;
                put(data, code);
            }
            if (!exact) break;
        }
        if (exact) {
            padToWord(data);
            return kDecimal;
        }
        data.resize(start);
    }
    for (const SEED& seed : seeds) {
        for (double value : seed.proInvs[k]) put(data, value);
    }
    return kDoubles;
}

void serialise(const std::string& name, const std::vector<SEED>& seeds, InvariantPrecision precision,
               PackedPocket& pocket) {
    pocket.data.clear();
    pocket.forms = 0;
    pocket.seedCount = static_cast<std::uint32_t>(seeds.size());
    for (std::size_t k = 0; k < 6; ++k) {
        pocket.blockLength[k] = seeds.empty() ? 0 : static_cast<std::uint32_t>(seeds[0].proInvs[k].size());
    }
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        for (std::size_t k = 0; k < 6; ++k) {
            if (seeds[s].proInvs[k].size() != pocket.blockLength[k]) {
                throw FatalError(name + ": seed " + std::to_string(s) + " has a block " + std::to_string(k) +
                                     " of another length than seed 0\n",
                                 1, FatalError::Stream::Err);
            }
        }
    }
    std::vector<unsigned char>& data = pocket.data;
    for (const SEED& seed : seeds) {
        put(data, seed.x);
        put(data, seed.y);
        put(data, seed.z);
    }
    for (const SEED& seed : seeds) {
        put(data, static_cast<std::int32_t>(seed.nHBD));
        put(data, static_cast<std::int32_t>(seed.nHBA));
        put(data, static_cast<std::int32_t>(seed.nAROM));
    }
    padToWord(data);
    for (std::size_t k : kDistanceBlocks) pocket.forms |= putBlock(seeds, k, precision, data) << (2 * k);
    if (distancesAreSteps(seeds)) {
        for (const SEED& seed : seeds) {
            const SurfaceDistances::Step* steps = seed.dbtwSeed.steps();
            for (std::size_t k = 0; k < seeds.size(); ++k) put(data, steps[k]);
        }
    } else {
        pocket.forms |= kDistancesAsDoubles;
        for (const SEED& seed : seeds) {
            put(data, static_cast<std::int32_t>(seed.dbtwSeed.size()));
            for (std::size_t k = 0; k < seed.dbtwSeed.size(); ++k) put(data, seed.dbtwSeed[k]);
        }
    }
    padToWord(data);
}

void writeBytes(std::ostream& out, const unsigned char* bytes, std::size_t size) {
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void writeBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
    writeBytes(out, bytes.data(), bytes.size());
}

}  // namespace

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
        std::uint64_t count = 0;
        while (next(name, seeds)) {
            serialise(name, seeds, precision, pocket);
            const PocketSignature signature = pocketSignature(seeds);
            const auto* signatureBytes = reinterpret_cast<const unsigned char*>(signature.data());
            signatures.insert(signatures.end(), signatureBytes, signatureBytes + kSignatureBytes);
            put(directory, static_cast<std::uint64_t>(names.size()));  // made absolute below
            put(directory, static_cast<std::uint64_t>(name.size()));
            put(directory, written);
            put(directory, static_cast<std::uint64_t>(pocket.data.size()));
            put(directory, checksum(pocket.data.data(), pocket.data.size()));
            put(directory, pocket.seedCount);
            put(directory, pocket.forms);
            for (std::uint32_t length : pocket.blockLength) put(directory, length);
            names += name;
            writeBytes(out, pocket.data);
            written += pocket.data.size();
            ++count;
        }
        const std::uint64_t signatureOffset = written;
        const std::uint64_t directoryOffset = signatureOffset + signatures.size();
        const std::uint64_t namesStart = directoryOffset + directory.size();
        for (std::size_t at = 0; at < directory.size(); at += kEntryBytes) {
            const std::uint64_t absolute = readAt<std::uint64_t>(directory.data(), at) + namesStart;
            std::memcpy(directory.data() + at, &absolute, sizeof absolute);
        }
        // The signatures, directory and names are checked as one stretch.
        signatures.insert(signatures.end(), directory.begin(), directory.end());
        std::vector<unsigned char>().swap(directory);
        signatures.insert(signatures.end(), names.begin(), names.end());
        writeBytes(out, signatures);

        std::vector<unsigned char> trailer;
        put(trailer, count);
        put(trailer, signatureOffset);
        put(trailer, directoryOffset);
        put(trailer, static_cast<std::uint64_t>(signatureOffset + signatures.size() + trailerBytes(2)));
        put(trailer, checksum(signatures.data(), signatures.size()));
        writeBytes(out, trailer);
    });
}

}  // namespace seedtools
