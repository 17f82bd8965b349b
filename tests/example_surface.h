#pragma once

#include "apbs2dx.h"
#include "example_maps.h"
#include "grid/cout_capture.h"
#include "seed_vec.h"
#include "surf_vec.h"

namespace seedtools {

// The steps of the surface build beyond the surface itself.
enum ExampleSurfaceStep : unsigned {
    kWithPotential = 1u,  // the potential map read and its sign set on every surface point
    kWithFilledMap = 2u,  // the filled accessibility map for the visibility and pocket stages
    kWithSeedTable = 4u,  // the seeds' grid-position table built
};

// The surface points and seeds of the FKBP12 example's pocket map as seeddesc
// builds them (margin 1), with the steps `steps` names in this order; what the
// build prints is not shown.
struct ExampleSurface {
    explicit ExampleSurface(unsigned steps = 0, const std::string& set = "fkbp_1d7h_dmso") {
        builder.setSeedVec(&seeds);
        builder.setSurfVec(&surfaces);
        CoutCapture quiet;
        builder.readaccLig(exampleMap("protein_smol.dx", set));
        builder.calSurf(1);
        if (steps & kWithPotential) {
            builder.readpotLig(exampleMap("protein_pot.dx", set));
            builder.calSurfPot();
        }
        if (steps & kWithFilledMap) builder.calSurfFilled();
        if (steps & kWithSeedTable) seeds.mapSeedABC();
    }
    // The builder points at the two collections.
    ExampleSurface(const ExampleSurface&) = delete;
    ExampleSurface& operator=(const ExampleSurface&) = delete;

    SeedVec seeds;
    SurfVec surfaces;
    Apbs2DX builder;
};

}  // namespace seedtools
