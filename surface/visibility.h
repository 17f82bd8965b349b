#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

#include <array>
#include <vector>

namespace seedtools {

// The shell that a visibility scan counts, with the checks and reports that
// come before any scan: a mask on other grid parameters than the seeds' is
// reported ("Parameter mismatch in SurfVis") and leaves the shell unusable; a
// mask without values ends the run when there are seeds; a radius whose box is
// even or too small is reported as adjusted. A run makes it where these
// reports belong in its output, and scans with it later.
class VisibilityShell {
public:
    VisibilityShell(const VolumeDX& mask, const SeedVec& seeds, float radiusA);

    bool usable() const { return usable_; }
    const std::vector<std::array<int, 3>>& offsets() const { return offsets_; }

private:
    bool usable_ = false;
    std::vector<std::array<int, 3>> offsets_;
};

// What of a visibility run reaches an output: the slot-4 values of some
// surface points (list indices), and the histograms counted about some grid
// points, which read the seeds within the histogram radius of each.
struct VisibilityNeeds {
    std::vector<int> points;
    std::vector<std::array<int, 3>> centres;
    float histogramRadiusA = 0.0f;
};

// How open the solvent is around the surface: for every seed the fraction of
// a spherical shell about it that lies in solvent, smoothed over nearby
// seeds and then spread to the other surface points, in property slot 4.
// Holds no data.
struct Visibility {
    // Slot 4 of every seed's surface point from the solvent mask (1 at solvent
    // points, 0 elsewhere) and a shell of radiusA Angstrom, then smoothed over
    // the seeds within two grid steps, each seed from the values before the
    // smoothing, so no result depends on the seeds' order. A mask on other
    // grid parameters than the seeds' is reported ("Parameter mismatch in
    // SurfVis") and changes nothing. The shell scan and the smoothing run on
    // `threads` threads.
    static void SeedVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, int threads = 1);

    // SeedVis_lig, then every surface point whose slot 4 is exactly 0 takes the
    // mean of the values in [0, 1) around it (its 26 neighbours and itself), in
    // waves outward from the valued points: each wave reads only the values of
    // the waves before it, so no result depends on the order of the list.
    // The scan, the smoothing and the means of each large wave run on
    // `threads` threads.
    static void SurfVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, SurfVec& surfaces, int threads = 1);

    // SurfVis_lig with a shell made before.
    static void SurfVis(const VisibilityShell& shell, const VolumeDX& mask, SeedVec& seeds, SurfVec& surfaces,
                        int threads = 1);

    // SurfVis_lig for what `needs` reads only: the needed points, and the
    // seeds within the histogram radius of each centre, get exactly the values
    // SurfVis_lig gives them; other values may stay unset or part-made. Only
    // the seeds those values read are scanned and smoothed, and only the
    // needed points are spread to. A needed point that the first wave of the
    // spreading leaves without a value depends on points further out, and a
    // needed point off the grid on seeds no zone holds: then the whole
    // surface is done as SurfVis_lig does it.
    static void SurfVisFor(const VisibilityShell& shell, const VolumeDX& mask, SeedVec& seeds, SurfVec& surfaces,
                           const VisibilityNeeds& needs, int threads = 1);

    // The smoothing step of SeedVis_lig on its own, for testing against a
    // direct transcription: every seed takes the mean of the slot-4 values
    // that the seeds within two grid steps (itself included, as the grid
    // table finds them) held before the pass, summed in ascending order in a
    // float. A seed the table cannot find keeps its value.
    static void SmoothSeeds(SeedVec& seeds, int threads = 1);
};

// The seeds' visibility as the histograms count it: the grid index and the
// slot-4 value of every seed that the grid table names at its own point, taken
// when the snapshot is made. The histograms can then be counted later, for
// the seeds that outlast the pocket extraction and the selection only, from
// the values of all seeds of that moment.
class VisibilitySnapshot {
public:
    // binWidth sets the number of bins over [0, 1); radiusA (Angstrom) is
    // rounded to grid steps. A width that gives no bin ends the run.
    VisibilitySnapshot(const SeedVec& seeds, float binWidth, float radiusA);

    // The radius in grid steps on the seeds' grid: the histograms count the
    // seeds strictly closer than this to their centre.
    static int radiusSteps(const GridGeometry& frame, float radiusA);

    // [nBins, h1 .. hnBins]: the slot-4 values of the filed seeds strictly
    // within the radius of grid point (a, b, c); values of 1 or more, or not a
    // number, are not counted.
    std::vector<float> histogramAt(int a, int b, int c) const;

private:
    struct Member {
        int a, b, c;
        double visibility;
    };
    int cellIndex(int i, int j, int k) const { return (i * cells_[1] + j) * cells_[2] + k; }
    int cellOfCoordinate(long long coordinate, int axis) const;

    // The filed seeds sorted into cubic cells of the radius's size, so that
    // the seeds near a point are found among a few hundred candidates instead
    // of a lookup at every point of the cube around it.
    int nBins_;
    int r_ = 0;  // radius in grid steps
    int side_ = 1;
    int cells_[3] = {1, 1, 1};
    std::vector<int> first_;       // members of cell m: [first_[m], first_[m + 1])
    std::vector<Member> members_;  // cell by cell
};

// Gives every seed of `seeds` the histogram the snapshot counts at its grid
// index. The seeds are counted on `threads` threads.
void GenVisHist(SeedVec& seeds, const VisibilitySnapshot& snapshot, int threads = 1);

// Gives every seed a histogram of the slot-4 values of the seeds strictly
// within radiusA (rounded to grid steps) of it, itself included: a snapshot of
// the seeds themselves, counted for each of them.
void GenVisHist(SeedVec& seeds, float binWidth, float radiusA, int threads = 1);

}  // namespace seedtools
