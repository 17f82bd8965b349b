#pragma once

#include "grid_box.h"
#include "grid_geometry.h"
#include "seed_vec.h"
#include "volume_dx.h"
#include "zernike_descriptor.h"

#include <memory>
#include <vector>

namespace seedtools {

// One property's values on a box of the seeds' grid: the box's points in the
// grid's own order (z fastest); every point of the grid outside the box
// holds 0.
struct PropertyWindow {
    GridBox box;
    std::shared_ptr<double[]> values;  // box.size() values
};

// The box of grid points that the local cubes of `seeds` take voxels from,
// for a descriptor radius of `LZDrad` Angstrom: a window over it describes
// the seeds as the whole grid does. Empty without seeds.
GridBox descriptorBox(const SeedVec& seeds, float LZDrad);

// Local 3D Zernike descriptors of one surface property around every seed.
//
// Around a seed, the connected non-zero voxels of the property grid that lie
// closer than the descriptor radius are cut out into a cube of W = 2r + 1
// voxels per axis (r the radius in grid steps), centred on the seed's nearest
// grid point, (lx * W + ly) * W + lz with lz fastest. The cube - or, for a signed
// property, its positive and its negative part - is described by its Zernike
// invariants.
//
// The grid constructors do the whole work for all seeds; the window one
// leaves it to describe() and finish(). SaveInvs then hands the records to
// the seeds. One record per seed, in seed order:
//   [gx, gy, gz, n, v1 .. vn]
// with (gx, gy, gz) the seed's fractional grid position and n the number of
// values as a float: the invariant count of the order for a single cube, twice
// that for a positive and a negative cube (positive block first).
//
// Procedure by property slot: 0 (shape) and 4 (visibility) describe the cube
// as it is; 3 (potential sign) splits at 0 and stores the mean potential
// around the seed in slot 2; 5 (hydrogen bond) splits at +-0.5 and counts the
// donor and acceptor voxels; 7 (aromaticity) keeps the voxels above 0.5 and
// counts them; every other slot splits at 0.
//
// Seeds are independent: the per-seed work keeps its cubes and its copy of the
// descriptor to itself, so the loop over seeds may run on several threads and
// still gives records identical to a run on one.
class ProcessLocal {
public:
    // Computes the records of all seeds of `seeds` on the property grid `grid`,
    // which must lie on the seeds' grid counts. `LZDrad` is the descriptor
    // radius in Angstrom; `threads` spreads the seeds over that many threads.
    ProcessLocal(int slot, SeedVec& seeds, const VolumeDX& grid, int order, float LZDrad, int threads = 1);
    // The same with a descriptor already initialised to the order, whose
    // coefficient tables every property of a run can share.
    ProcessLocal(int slot, SeedVec& seeds, const VolumeDX& grid, const ZernikeDescriptor& initialised, float LZDrad,
                 int threads = 1);
    // Prepared only, on a window of the seeds' grid that holds descriptorBox
    // of the seeds: describe() then makes the record of each seed, from any
    // number of threads at once, and finish() keeps them in seed order and
    // runs the slot's Map pass. Several properties can thus share one loop.
    ProcessLocal(int slot, SeedVec& seeds, PropertyWindow window, const ZernikeDescriptor& initialised,
                 float LZDrad);
    void describe(int i);
    void finish(SeedVec& seeds);

    // Each seed's own position in grid coordinates, not rounded.
    void ReadSeedVec(const SeedVec& seeds);
    // Shares the grid's values and takes its geometry.
    void setDX(const VolumeDX& grid);
    // Builds the local cube of a seed at grid position (gx, gy, gz) into
    // `localVoxels` (W^3 values, previous content dropped) and returns r.
    int GenLocalVoxels(float gx, float gy, float gz, std::vector<double>& localVoxels) const;
    static bool CHECK_RANGE(int x, int y, int z, int nx, int ny, int nz);
    // The property holds a value other than 0.0 at this index of its values
    // (NaN included).
    bool IS_SURFACE(int index) const;
    // Grid point (x, y, z) lies closer than gridRad to (gx, gy, gz).
    bool IN_RANGE(float gx, float gy, float gz, int x, int y, int z) const;

    // Figures of the cubes as built, before any cut (the descriptor's
    // cut-off does not reach them), counted while the records were made, for
    // the seeds in the same order: mean of the non-zero values into property
    // slot 2 (slot 3 runs); the counts of values above 0.5 and below -0.5 into
    // nHBD and nHBA (slot 5); the count of values above 0.5 into nAROM (slot 7).
    void MapAveEP(SeedVec& seeds) const;
    void MapnHBDA(SeedVec& seeds) const;
    void MapnAROM(SeedVec& seeds) const;

    // Record i goes to invariant slot `slot` of seed i. A collection whose size
    // is no longer the number of records ends the run.
    void SaveInvs(SeedVec& seeds, int slot) const;

    const std::vector<std::vector<float>>& getLocalInvs() const { return localInvs; }
    const std::vector<float>& getSeedGridPos() const { return seedGridPos; }
    // The descriptor radius in whole grid steps: the integer part of the
    // largest radius/spacing plus 1 (6 A on a 0.5 A grid: 13).
    int getGridRad() const { return gridRad; }

private:
    // What a record procedure describes of the local cube.
    enum class Cut { Whole, SplitAtZero, SplitAtHalf, AboveHalf };

    // The figures of one cube that the Map passes store.
    struct CubeCounts {
        double mean = 0.0;  // of the non-zero values (slot 3)
        int above = 0;      // values above 0.5 (slots 5 and 7)
        int below = 0;      // values below -0.5 (slot 5)
    };

    struct SeedRecord {
        std::vector<float> values;
        int nanReplaced = 0;  // NaN invariants set to 0 that must be reported
        CubeCounts counts;
    };

    // Record of seed i: independent of every other seed.
    SeedRecord describeSeed(int i, Cut cut) const;
    void describeAllSeeds(Cut cut);
    // What the slot's record procedure describes.
    Cut cutOfSlot() const;
    // The range mask of a seed on a grid point (none without seeds).
    void prepareRangeMask();
    // Reports the NaN invariants replaced and appends the records made so far.
    void keepRecords();
    // The slot's Map pass.
    void mapCounts(SeedVec& seeds) const;
    // The index of grid point (x, y, z), inside the window, in its values.
    long long windowIndex(int x, int y, int z) const;
    // The figures of `cube` that this slot's Map pass stores.
    CubeCounts countCube(const std::vector<double>& cube) const;
    void checkGridMatchesSeeds(const SeedVec& seeds) const;
    // IN_RANGE for every voxel of the local cube about (gx, gy, gz), in the
    // cube's order.
    std::vector<unsigned char> rangeMask(float gx, float gy, float gz) const;

    ZernikeDescriptor descriptor;  // initialised once; every seed works on a copy
    int order = 0;
    std::shared_ptr<double[]> propShared;  // the values of the property's window
    const double* propValues = nullptr;   // propShared's values, read only
    GridTriple windowLo = {0, 0, 0};      // the window's first grid point
    GridTriple windowLen = {0, 0, 0};     // its points per axis
    GridGeometry geometry;                // the seeds' grid
    int nVoxels = 0;
    int nSeedCoords = 0;
    int slot = 0;
    std::vector<float> seedGridPos;       // 3 per seed, seed order
    float LZDrad = 0;                     // descriptor radius in Angstrom
    int gridRad = 0;                      // descriptor radius in grid steps
    std::vector<unsigned char> onPointRange;  // rangeMask of a seed on a grid point
    std::vector<std::vector<float>> localInvs;
    std::vector<CubeCounts> cubeCounts;  // one per record
    std::vector<SeedRecord> records;     // made by describe(), not yet kept
    int threads = 1;
};

}  // namespace seedtools
