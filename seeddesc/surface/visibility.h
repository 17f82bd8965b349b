#pragma once

#include "seed_vec.h"
#include "surf_vec.h"
#include "volume_dx.h"

// How open the solvent is around the surface: for every seed the fraction of
// a spherical shell about it that lies in solvent, smoothed over nearby
// seeds and then spread to the other surface points, in property slot 4.
// Holds no data.
struct Visibility {
    // Slot 4 of every seed's surface point from the solvent mask (1 at solvent
    // points, 0 elsewhere) and a shell of radiusA Angstrom, then smoothed over
    // the seeds within two grid steps, in place in seed order. A mask on other
    // grid parameters than the seeds' is reported ("Parameter mismatch in
    // SurfVis") and changes nothing. The shell scan runs on `threads` threads;
    // the smoothing, which depends on the order, on the calling one.
    static void SeedVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, int threads = 1);

    // SeedVis_lig, then every surface point whose slot 4 is exactly 0 takes the
    // mean of the values in [0, 1) around it (its 26 neighbours and itself), in
    // list order, so earlier points pass on their new values. Only the shell
    // scan runs on `threads` threads.
    static void SurfVis_lig(VolumeDX mask, float radiusA, SeedVec& seeds, SurfVec& surfaces, int threads = 1);
};

// Gives every seed a histogram of the slot-4 values of the seeds strictly
// within radiusA (rounded to grid steps) of it, itself included: binWidth sets
// the number of bins over [0, 1); values of 1 or more, or not a number, are
// not counted. The seeds are counted on `threads` threads.
void GenVisHist(SeedVec& seeds, float binWidth, float radiusA, int threads = 1);
