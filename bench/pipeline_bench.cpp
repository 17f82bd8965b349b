// Wall-clock time of each stage of one seeddesc run. Takes seeddesc's own
// command line; the program's console output is discarded and the stage
// times are printed instead, then the run's floor: the time to parse the
// maps' values with std::from_chars (best of three) plus the local cubes of
// the seeds written, at 10 Gflop/s, and the ratio of the run to that floor.
//   pipeline_bench -s map_smol.dx -d map_pot.dx -mol2 m.mol2 -l ligand.pdb -o out
#include "command_line.h"
#include "fatal_error.h"
#include "pipeline.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace seedtools;

namespace {

// Seconds to read a map and parse every value of its data block with
// std::from_chars; the values are summed so that none can be skipped.
double parseSeconds(const std::string& path, double& sum) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t pos = text.find("data follows");
    pos = pos == std::string::npos ? text.size() : text.find('\n', pos);
    const char* p = text.data() + std::min(pos, text.size());
    const char* end = text.data() + text.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
        double value;
        const std::from_chars_result parsed = std::from_chars(p, end, value);
        if (parsed.ec != std::errc()) break;
        sum += value;
        p = parsed.ptr;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Floating-point operations of one local descriptor of a W^3 cube at the
// given order: the normalisation (first-order moments, centroid distances,
// cut to the sphere: about 21 per voxel), the geometric moments up to the
// order (axis differences, then a multiply and an add per sample of every
// line, plane and row product), and a multiply and an add for the real and
// the imaginary part of every term of the Zernike sums.
double cubeFlops(int W, int order) {
    const double w = W, n = order;
    double moments = w * w * w + (n + 1) * 2 * (w + 1) * w * w;
    for (int i = 0; i <= order; ++i) {
        moments += (n + 1 - i) * (w * (w + 1) + 2 * (w + 1) * w);
        for (int j = 0; j <= order - i; ++j) moments += (order - i - j + 1) * (2 * (w + 1) + 1);
    }
    double terms = 0;
    for (int nn = 0; nn <= order; ++nn) {
        for (int l = nn % 2; l <= nn; l += 2) {
            for (int m = 0; m <= l; ++m) {
                const double muCount = (l - m) / 2 + 1;
                const double harmonic = (m + 1) * muCount * (muCount + 1) / 2;
                for (int nu = 0; nu <= (nn - l) / 2; ++nu) terms += (nu + 1) * (nu + 2) / 2 * harmonic;
            }
        }
    }
    return 21 * w * w * w + moments + 4 * terms;
}

// Seeds and x, y, z spacing from the first two lines of a seed file.
bool seedFileHead(const std::string& path, int& seeds, float del[3]) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word >> word >> word >> seeds)) return false;
    while (in >> word && word != "del") {
    }
    return static_cast<bool>(in >> del[0] >> del[1] >> del[2]);
}

void printFloor(const RunConfig& config, double runSeconds) {
    std::vector<std::string> maps = {config.smolDx};
    if (config.hasPot) maps.push_back(config.potDx);
    double parse = 0.0, sum = 0.0;
    for (const std::string& map : maps) {
        double best = parseSeconds(map, sum);
        for (int repeat = 1; repeat < 3; ++repeat) best = std::min(best, parseSeconds(map, sum));
        parse += best;
    }
    int seeds = 0;
    float del[3];
    if (!seedFileHead(config.out.seedFile, seeds, del)) {
        std::printf("  floor: no seed file to count the cubes of\n");
        return;
    }
    // The radius in grid steps as the descriptors take it.
    const float steps = std::max({config.LZDrad / del[0], config.LZDrad / del[1], config.LZDrad / del[2]});
    const int W = 2 * static_cast<int>(std::floor(static_cast<double>(steps) + 1.0)) + 1;
    const int perSeed = 1 + 2 * config.hasPot + 2 + 2 * config.hasXlogp + config.aromaticity + config.visDescriptors;
    const double cubes = static_cast<double>(seeds) * perSeed;
    const double flops = cubeFlops(W, config.zernikeOrder);
    const double cubeSeconds = cubes * flops / 10e9;
    const double floor = parse + cubeSeconds;
    std::printf("  floor: parse %zu map(s) with from_chars %.3f s (checksum %g) + %.0f cubes of %d^3 at order %d, "
                "%.2f Mflop each at 10 Gflop/s %.3f s = %.3f s; run/floor %.2f\n",
                maps.size(), parse, sum, cubes, W, config.zernikeOrder, flops / 1e6, cubeSeconds, floor,
                runSeconds / floor);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    StageTimes times;
    RunConfig config;
    int status = 0;
    std::ostringstream discarded;
    std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
    try {
        config = parseCommandLine(args).config;
        status = runSeeddesc(config, &times);
    } catch (const FatalError& e) {
        std::cout.rdbuf(console);
        std::cout << e.message;
        return e.status;
    }
    std::cout.rdbuf(console);
    double total = 0.0;
    for (const auto& [stage, seconds] : times.seconds) {
        std::printf("  %-32s %8.3f s\n", stage.c_str(), seconds);
        total += seconds;
    }
    std::printf("  %-32s %8.3f s\n", "total", total);
    printFloor(config, total);
    return status;
}
