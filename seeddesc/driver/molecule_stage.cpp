/*
 * Loads the molecule named by the configuration and spreads its atoms' properties onto the surface
 * points and seeds. The MOL2 atoms come first because the optional files only add to them; the
 * mapper then works on the grid the seeds report.
 */
#include "molecule_stage.h"

#include "map_pdb2surf.h"

ProcessPDB readMolecule(const RunConfig& config) {
    ProcessPDB molecule;
    molecule.ReadMOL2(config.mol2File);
    molecule.AssignLigandProperties();
    if (config.hasPqr) molecule.ReadPQR(config.pqrFile);
    if (config.hasXlogp) molecule.Read_XlogP(config.xlogpFile);
    return molecule;
}

void mapAtomProperties(const RunConfig& config, const std::vector<ATOMStruct>& atoms,
                       SurfVec& surfaces, SeedVec& seeds, int threads) {
    int nx, ny, nz;
    float dx, dy, dz, cx, cy, cz;
    seeds.getPara(nx, ny, nz, dx, dy, dz, cx, cy, cz);
    // Hydrogen bonds are looked for closer in than the descriptor radius:
    // product in double, stored as float.
    const float hbRadius = static_cast<float>(0.8 * static_cast<double>(config.LZDrad));
    // With LZDrad 6, mapHB gets a radius of 4.8, while hydrophobicity and aromaticity use the full
    // 6.
    MapPdb2Surf mapper;
    mapper.mapHB(atoms, hbRadius, nx, ny, nz, dx, dy, dz, cx, cy, cz, &surfaces, &seeds, threads);
    if (config.hasXlogp) {
        mapper.map_XlogP(atoms, config.LZDrad, nx, ny, nz, dx, dy, dz, cx, cy, cz, &surfaces, &seeds, threads);
    }
    if (config.aromaticity) {
        mapper.map_aromaticity(atoms, config.LZDrad, nx, ny, nz, dx, dy, dz, cx, cy, cz, &surfaces,
                               &seeds, threads);
    }
}
