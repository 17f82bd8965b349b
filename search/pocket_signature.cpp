/*
 * Reduces a pocket's seeds to a vector of fixed length and compares two such vectors without
 * matching seeds. Signatures go one by one through SignatureScales::add; inverseSpreads, asked for
 * after the last add, gives the weights that signatureSimilarity needs. The seed count enters the
 * similarity as a ratio, the other values as weighted differences.
 */
#include "pocket_signature.h"

#include "seed_distance.h"

#include <algorithm>
#include <cmath>

namespace seedtools {

namespace {

constexpr std::size_t kParts = 6;
constexpr double kNearSteps = 8.0;

}  // namespace

PocketSignature pocketSignature(const std::vector<SEED>& seeds) {
    PocketSignature signature{};
    const std::size_t n = seeds.size();
    signature[0] = static_cast<float>(n);
    // An empty pocket keeps zeros throughout; going on would divide by n = 0.
    if (n == 0) return signature;

    std::array<double, kSignatureLength> sum{};
    for (const SEED& seed : seeds) {
        for (std::size_t b = 0; b < 4; ++b) {
            const std::vector<double>& block = seed.proInvs[kDistanceBlocks[b]];
            if (block.empty()) continue;
            // Value i lies in part i * kParts / length (rounded down).
            const std::size_t length = block.size();
            for (std::size_t p = 0; p < kParts; ++p) {
                // Both bounds are rounded up, which matches the rule above. A block of 10 values
                // is cut at 0, 2, 4, 5, 7, 9 and 10.
                const std::size_t from = (p * length + kParts - 1) / kParts;
                const std::size_t to = ((p + 1) * length + kParts - 1) / kParts;
                // Blocks shorter than six values leave parts empty: with 4 values, parts 2 and 5
                // get nothing.
                if (from == to) continue;
                double part = 0.0;
                for (std::size_t i = from; i < to; ++i) part += block[i];
                sum[1 + b * kParts + p] += part / static_cast<double>(to - from);
            }
        }
        sum[25] += seed.nHBD;
        sum[26] += seed.nHBA;
        sum[27] += seed.nAROM;
    }
    // Divides by all seeds, so one with an empty block pulls the mean towards 0.
    for (std::size_t v = 1; v <= 27; ++v) signature[v] = static_cast<float>(sum[v] / static_cast<double>(n));

    double distanceSum = 0.0, largest = 0.0;
    std::size_t pairs = 0, near = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const SurfaceDistances& row = seeds[i].dbtwSeed;
        for (std::size_t j = 0; j < n && j < row.size(); ++j) {
            const double d = row[j];
            // Infinite or NaN distances would spoil the sums. With no finite pair at all, values
            // 28, 29 and 31 stay 0.
            if (j == i || !std::isfinite(d)) continue;
            distanceSum += d;
            largest = std::max(largest, d);
            near += d <= kNearSteps ? 1 : 0;
            ++pairs;
        }
    }
    if (pairs > 0) {
        signature[28] = static_cast<float>(distanceSum / static_cast<double>(pairs));
        signature[31] = static_cast<float>(static_cast<double>(near) / static_cast<double>(pairs));
    }
    signature[29] = static_cast<float>(largest);

    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (const SEED& seed : seeds) {
        cx += seed.x;
        cy += seed.y;
        cz += seed.z;
    }
    cx /= static_cast<double>(n);
    cy /= static_cast<double>(n);
    cz /= static_cast<double>(n);
    double spread = 0.0;
    for (const SEED& seed : seeds) {
        spread += (seed.x - cx) * (seed.x - cx) + (seed.y - cy) * (seed.y - cy) + (seed.z - cz) * (seed.z - cz);
    }
    signature[30] = static_cast<float>(std::sqrt(spread / static_cast<double>(n)));
    return signature;
}

void SignatureScales::add(const PocketSignature& signature) {
    // Welford's running mean and sum of squared deviations: stable over a
    // million pockets.
    ++count_;
    for (std::size_t v = 0; v < kSignatureLength; ++v) {
        const double x = signature[v];
        const double delta = x - mean_[v];
        mean_[v] += delta / static_cast<double>(count_);
        // Uses the mean before and after the update. Adding 2 and then 4 gives mean 3 and squares
        // 0 + 2 * 1 = 2.
        squares_[v] += delta * (x - mean_[v]);
    }
}

std::array<double, kSignatureLength> SignatureScales::inverseSpreads() const {
    std::array<double, kSignatureLength> inverse{};
    for (std::size_t v = 0; v < kSignatureLength; ++v) {
        // The sample spread needs two signatures; with fewer, every weight is 0.
        const double spread = count_ > 1 ? std::sqrt(squares_[v] / static_cast<double>(count_ - 1)) : 0.0;
        inverse[v] = spread > 0.0 ? 1.0 / spread : 0.0;
    }
    return inverse;
}

double signatureSimilarity(const PocketSignature& a, const PocketSignature& b,
                           const std::array<double, kSignatureLength>& inverseSpreads) {
    const double larger = std::max(a[0], b[0]);
    const double sizeRatio = larger > 0.0 ? std::min(a[0], b[0]) / larger : 1.0;
    double difference = 0.0;
    for (std::size_t v = 1; v < kSignatureLength; ++v) {
        difference += std::fabs(static_cast<double>(a[v]) - static_cast<double>(b[v])) * inverseSpreads[v];
    }
    constexpr double kDifferenceWeight = 0.1;
    // Seed counts 20 and 40 give 0.5; a mean scaled difference of 2 lowers that to 0.3. Very
    // unlike pockets can fall below 0.
    return sizeRatio - kDifferenceWeight * difference / static_cast<double>(kSignatureLength - 1);
}

}  // namespace seedtools
