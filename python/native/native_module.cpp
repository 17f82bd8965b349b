// The compiled part of the Python package seedtools: the pocket, its seed
// files, its description by seeddesc's pipeline, the comparison and the
// search, over the same library as the programs. The Python-facing functions
// with their defaults and docstrings are in seedtools/pockets.py.
#include "fatal_error.h"
#include "native_pocket.h"
#include "number_text.h"
#include "search_command.h"
#include "search_options.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <memory>
#include <sstream>

using namespace seedtools;

namespace py = pybind11;

namespace {

using PocketPtr = std::shared_ptr<const NativePocket>;

// The invariant blocks by meaning, in the record's order.
constexpr std::array<const char*, 6> kBlockNames = {"shape",          "potential",     "visibility",
                                                    "hydrogen_bonds", "hydrophobicity", "aromaticity"};

// The elements of the new array are uninitialised, so each caller has to write all of them before
// it returns the array. The casts turn the unsigned vector sizes into the signed type numpy uses
// for shapes.
py::array_t<double> matrix(std::size_t rows, std::size_t columns) {
    return py::array_t<double>({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
}

// Row i belongs to pocket.seeds[i], as in the other arrays made per seed here, so Python code can
// index them side by side.
py::array_t<double> positions(const NativePocket& pocket) {
    py::array_t<double> result = matrix(pocket.seeds.size(), 3);
    // The view checks the number of dimensions once, here, and no index afterwards. The loop must
    // therefore stay within the shape the array was made with.
    auto view = result.mutable_unchecked<2>();
    for (std::size_t i = 0; i < pocket.seeds.size(); ++i) {
        const SEED& seed = pocket.seeds[i];
        const py::ssize_t row = static_cast<py::ssize_t>(i);
        view(row, 0) = seed.x;
        view(row, 1) = seed.y;
        view(row, 2) = seed.z;
    }
    return result;
}

// Rows of equal length, one per seed: a block, a histogram.
template <class RowOf>
py::array_t<double> rowsOf(const NativePocket& pocket, RowOf rowOf) {
    // The first seed sets the width for the whole array. The test for an empty pocket has to come
    // first, since front() of an empty vector is undefined; such a pocket gives a 0 x 0 array,
    // without the usual column count.
    const std::size_t width = pocket.seeds.empty() ? 0 : rowOf(pocket.seeds.front()).size();
    py::array_t<double> result = matrix(pocket.seeds.size(), width);
    auto view = result.mutable_unchecked<2>();
    for (std::size_t i = 0; i < pocket.seeds.size(); ++i) {
        // The row is bound by reference, so a rowOf that returns a reference copies nothing.
        // Neither row[k] nor the view checks k, so every seed's row must be at least as long as
        // the first seed's.
        const std::vector<double>& row = rowOf(pocket.seeds[i]);
        for (std::size_t k = 0; k < width; ++k) view(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k)) = row[k];
    }
    return result;
}

// Builds one array per block name. The position of a name in kBlockNames is also its index in
// proInvs, so a name added or moved there has to match the order of the record.
py::dict invariants(const NativePocket& pocket) {
    py::dict blocks;
    for (std::size_t k = 0; k < kBlockNames.size(); ++k) {
        // The return type is spelled out because a lambda without it would return the vector by
        // value and copy the block of every seed.
        blocks[kBlockNames[k]] = rowsOf(pocket, [k](const SEED& seed) -> const std::vector<double>& {
            return seed.proInvs[k];
        });
    }
    return blocks;
}

// Integer counterpart of positions: donors go to column 0, acceptors to column 1 and aromatic
// voxels to column 2, the order the property's docstring promises.
py::array_t<int> counts(const NativePocket& pocket) {
    py::array_t<int> result({static_cast<py::ssize_t>(pocket.seeds.size()), py::ssize_t{3}});
    auto view = result.mutable_unchecked<2>();
    for (std::size_t i = 0; i < pocket.seeds.size(); ++i) {
        const SEED& seed = pocket.seeds[i];
        const py::ssize_t row = static_cast<py::ssize_t>(i);
        view(row, 0) = seed.nHBD;
        view(row, 1) = seed.nHBA;
        view(row, 2) = seed.nAROM;
    }
    return result;
}

// Element (i, k) is what seed i records for seed k; with 3 seeds, (0, 2) comes from the first
// seed's dbtwSeed and (2, 0) from the last one's, and the two are not compared. Each dbtwSeed must
// cover all n seeds. The array grows with the square of n: 1000 seeds take 8 MB.
py::array_t<double> surfaceDistances(const NativePocket& pocket) {
    const std::size_t n = pocket.seeds.size();
    py::array_t<double> result = matrix(n, n);
    auto view = result.mutable_unchecked<2>();
    for (std::size_t i = 0; i < n; ++i) {
        const SurfaceDistances& row = pocket.seeds[i].dbtwSeed;
        for (std::size_t k = 0; k < n; ++k) view(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k)) = row[k];
    }
    return result;
}

// The labelled form's visibility histograms; None for a pocket read from a
// numeric file, which does not hold them.
py::object visibilityHistograms(const NativePocket& pocket) {
    // None tells Python that the pocket has no labelled records at all, which is different from an
    // array with no rows.
    if (!pocket.labelled) return py::none();
    const auto& seeds = pocket.labelled->seeds;
    // As in rowsOf, the first seed sets the width and an empty list gives 0. The histograms are
    // kept as text, so each number is converted again whenever the property is read.
    const std::size_t width = seeds.empty() ? 0 : seeds.front().visHist.size();
    py::array_t<double> result = matrix(seeds.size(), width);
    auto view = result.mutable_unchecked<2>();
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        for (std::size_t k = 0; k < width; ++k) {
            double value = 0.0;
            // The reader checked every number of the file already.
            parseDouble(seeds[i].visHist[k], value);
            view(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k)) = value;
        }
    }
    // The function returns the base class py::object, so the move hands the array's reference over
    // to it.
    return std::move(result);
}

// The residues within reach of each seed, as "chain:name:number", where the
// labelled file lists them (a whole surface described without a ligand).
py::object closeResidues(const NativePocket& pocket) {
    if (!pocket.labelled) return py::none();
    py::list perSeed;
    for (const auto& seed : pocket.labelled->seeds) {
        py::list residues;
        for (const CloseResidue& residue : seed.closeResidues) {
            // A blank chain is written as "-", so that the label keeps three visible parts: chain
            // ' ', name ASP and number 25 give "-:ASP:25", and chain 'A' gives "A:ASP:25".
            const std::string chain = residue.chain == ' ' ? "-" : std::string(1, residue.chain);
            residues.append(chain + ":" + residue.resName + ":" + std::to_string(residue.resSeq));
        }
        // A seed without residues still adds its empty list, which keeps entry i of the result the
        // entry of seed i.
        perSeed.append(residues);
    }
    return std::move(perSeed);
}

// Turns the plain values passed from Python into the settings the comparison takes. The histogram
// form is not among them and stays at the default of MatchSettings.
SearchSettings settingsOf(const std::array<double, 3>& weights, double threshold, const std::string& norm,
                          double positionWeight, double positionScale) {
    SearchSettings settings;
    settings.match = {weights[0], weights[1], weights[2], threshold};
    // parseScoreNorm stores the norm it recognises straight into the settings and returns false
    // for another name. The error thrown then reaches Python as SeedtoolsError with status 1.
    if (!parseScoreNorm(norm, settings.score.norm)) {
        throw FatalError("seedtools: unknown score norm \"" + norm + "\" (larger, mean or geomean)\n", 1);
    }
    settings.score.positionWeight = positionWeight;
    settings.score.positionScaleA = positionScale;
    return settings;
}

// One comparison with the numbers seedsearch reports of it.
struct NativeComparison {
    PocketComparison c;
    // The share of one pocket's seeds that found a partner: 12 pairs over 48 seeds give 0.25. The
    // cast keeps the fraction, and a pocket without seeds gives 0 instead of a division by zero.
    double coverage(int seeds) const { return seeds > 0 ? static_cast<double>(c.pairs) / seeds : 0.0; }
};

// Applies the superposition to any points given in the second pocket's frame, not just its seeds.
// The result is a new array and the input is left as it was.
py::array_t<double> moveOnto(const NativeComparison& comparison, const py::array_t<double>& points) {
    const auto in = points.unchecked<2>();
    // This has to come before the loop, because in(i, 2) is read without a bounds check. An array
    // that is not two-dimensional has already been refused by unchecked<2>.
    if (in.shape(1) != 3) throw py::value_error("points must be an N x 3 array");
    py::array_t<double> result = matrix(static_cast<std::size_t>(in.shape(0)), 3);
    auto out = result.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < in.shape(0); ++i) {
        const Point3 moved = applyTransform(comparison.c.superposition.transform, {in(i, 0), in(i, 1), in(i, 2)});
        for (py::ssize_t k = 0; k < 3; ++k) out(i, k) = moved[static_cast<std::size_t>(k)];
    }
    return result;
}

// No constructor is bound, so Python gets a Pocket only from read_pocket or describe. The array
// properties build a new array at each read: writing to one does not change the pocket, and a loop
// should keep the array instead of asking for it again.
void bindPocket(py::module_& m) {
    py::class_<NativePocket, std::shared_ptr<NativePocket>>(m, "Pocket", "The seeds of one pocket.")
        .def_readonly("name", &NativePocket::name, "The name the pocket is reported by.")
        .def("__len__", [](const NativePocket& p) { return p.seeds.size(); })
        .def("__repr__",
             [](const NativePocket& p) {
                 return "<seedtools.Pocket " + p.name + ": " + std::to_string(p.seeds.size()) + " seeds>";
             })
        .def_property_readonly("positions", &positions, "Seed positions in Angstrom, N x 3.")
        .def_property_readonly("invariants", &invariants,
                               "The local invariant blocks by meaning (shape, potential, visibility, "
                               "hydrogen_bonds, hydrophobicity, aromaticity), each N x length.")
        .def_property_readonly("histograms",
                               [](const NativePocket& p) {
                                   // The explicit reference type spares a copy of each histogram,
                                   // as in invariants.
                                   return rowsOf(p, [](const SEED& s) -> const std::vector<double>& {
                                       return s.neibDis;
                                   });
                               },
                               "Each seed's histogram of surface distances to the other seeds, N x 40.")
        .def_property_readonly("counts", &counts,
                               "Hydrogen-bond donor, acceptor and aromatic voxel counts, N x 3.")
        .def_property_readonly("surface_distances", &surfaceDistances,
                               "Surface distances between the seeds in grid steps, N x N.")
        .def_property_readonly("visibility_histograms", &visibilityHistograms,
                               "The labelled file's visibility histograms, N x bins; None for a numeric file.")
        .def_property_readonly("close_residues", &closeResidues,
                               "Per seed, the residues the labelled file lists near it; None for a numeric file.")
        .def_property_readonly("has_labelled_records", [](const NativePocket& p) { return p.labelled.has_value(); });
}

// Python gets a Comparison only as the result of compare, since no constructor is bound. Values
// are taken from the stored PocketComparison when asked for; the two coverages are worked out at
// that moment from the pair count.
void bindComparison(py::module_& m) {
    py::class_<NativeComparison>(m, "Comparison", "The comparison of two pockets, as seedsearch makes it.")
        .def_property_readonly("score", [](const NativeComparison& r) { return r.c.score; })
        .def_property_readonly("pairs", [](const NativeComparison& r) { return r.c.pairs; },
                               "The number of accepted seed pairs.")
        .def_property_readonly("seeds_first", [](const NativeComparison& r) { return r.c.seedsFirst; })
        .def_property_readonly("seeds_second", [](const NativeComparison& r) { return r.c.seedsSecond; })
        .def_property_readonly("coverage_first", [](const NativeComparison& r) { return r.coverage(r.c.seedsFirst); })
        .def_property_readonly("coverage_second",
                               [](const NativeComparison& r) { return r.coverage(r.c.seedsSecond); })
        .def_property_readonly("AVG", [](const NativeComparison& r) { return r.c.AVG; })
        .def_property_readonly("SUM", [](const NativeComparison& r) { return r.c.SUM; })
        .def_property_readonly("avgRP", [](const NativeComparison& r) { return r.c.surfaceDistanceGap; })
        .def_property_readonly("navgRP", [](const NativeComparison& r) { return r.c.straightDistanceGap; })
        .def_property_readonly("rmsd", [](const NativeComparison& r) { return r.c.superposition.rmsdA; },
                               "RMSD in Angstrom of the matched seeds after the superposition; NaN with no pair.")
        .def_property_readonly("pairs_within_2A",
                               [](const NativeComparison& r) { return r.c.superposition.pairsWithin2A; })
        .def_property_readonly("seed_pairs",
                               [](const NativeComparison& r) {
                                   // With no accepted pair this is a 0 x 2 array, so Python code
                                   // can still take its columns.
                                   py::array_t<int> result({static_cast<py::ssize_t>(r.c.seedPairs.size()),
                                                            py::ssize_t{2}});
                                   auto view = result.mutable_unchecked<2>();
                                   for (std::size_t i = 0; i < r.c.seedPairs.size(); ++i) {
                                       view(static_cast<py::ssize_t>(i), 0) = r.c.seedPairs[i].first;
                                       view(static_cast<py::ssize_t>(i), 1) = r.c.seedPairs[i].second;
                                   }
                                   return result;
                               },
                               "The accepted pairs as K x 2 seed numbers (first pocket, second pocket).")
        .def_property_readonly("pair_scores",
                               [](const NativeComparison& r) {
                                   // An array made from a pointer without an owner object copies
                                   // the data, so it stays valid after the comparison is gone.
                                   return py::array_t<double>(static_cast<py::ssize_t>(r.c.pairScores.size()),
                                                              r.c.pairScores.data());
                               })
        .def_property_readonly("pair_distances",
                               [](const NativeComparison& r) {
                                   const std::vector<double>& d = r.c.superposition.pairDistancesA;
                                   return py::array_t<double>(static_cast<py::ssize_t>(d.size()), d.data());
                               },
                               "Each pair's distance in Angstrom after the superposition.")
        .def_property_readonly("rotation",
                               [](const NativeComparison& r) {
                                   py::array_t<double> result = matrix(3, 3);
                                   auto view = result.mutable_unchecked<2>();
                                   for (py::ssize_t i = 0; i < 3; ++i) {
                                       for (py::ssize_t k = 0; k < 3; ++k) {
                                           // Row i of the array is row i of the stored rotation.
                                           // Swapping the indices would give the transpose, and
                                           // the "rotation @ p + translation" documented for
                                           // superpose would no longer hold.
                                           view(i, k) = r.c.superposition.transform
                                                            .rotation[static_cast<std::size_t>(i)]
                                                                     [static_cast<std::size_t>(k)];
                                       }
                                   }
                                   return result;
                               })
        .def_property_readonly("translation",
                               [](const NativeComparison& r) {
                                   const Point3& t = r.c.superposition.transform.translation;
                                   return py::array_t<double>(3, t.data());
                               })
        .def("superpose", &moveOnto, py::arg("points"),
             "Moves N x 3 points of the second pocket's frame onto the first's: rotation @ p + translation.");
}

}  // namespace

// The name _native has to match the file name of the built extension, because Python looks for an
// init function made from it.
PYBIND11_MODULE(_native, m) {
    m.doc() = "The compiled functions of seedtools; use them through the seedtools package.";

    // Static because the translator below is a lambda without captures, which can reach only
    // objects of static storage. With RuntimeError as its base, a plain "except RuntimeError"
    // catches it too.
    static py::exception<FatalError> error(m, "SeedtoolsError", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // Rethrowing is how the type of the exception is recovered. Anything but a FatalError
            // leaves this lambda again, and pybind11 passes it on to its other translators.
            if (thrown) std::rethrow_exception(thrown);
        } catch (const FatalError& e) {
            // The messages end in a newline for the programs' terminal output. Python prints its
            // own after an exception, so the trailing ones are cut from a copy.
            std::string text = e.message;
            while (!text.empty() && text.back() == '\n') text.pop_back();
            // Calls the exception class as a Python object to get an instance that can carry an
            // attribute. The call operator of py::exception itself would only set the error with a
            // text.
            py::object raised = py::reinterpret_borrow<py::object>(error)(text);
            // The status lets Python tell a help text, thrown with status 0, from a failure.
            raised.attr("status") = e.status;
            // PyErr_SetObject takes references of its own, so raised may go out of scope here.
            PyErr_SetObject(error.ptr(), raised.ptr());
        }
    });

    // The classes are registered before the functions that use them, so that the signatures
    // pybind11 generates show the Python class names and not the C++ types.
    bindPocket(m);
    bindComparison(m);

    // The guard covers only the C++ call: arguments are converted before it and the result after
    // it, both with the interpreter lock held. Other Python threads run while the file is read.
    m.def("read_pocket", &readNativePocket, py::arg("path"), py::arg("name"),
          py::call_guard<py::gil_scoped_release>());
    m.def("write_pocket",
          [](const NativePocket& pocket, const std::string& path, const std::string& form) {
              // Checked before the choice below, which would write any form other than "numeric"
              // as labelled.
              if (form != "labelled" && form != "numeric") {
                  throw FatalError("seedtools: unknown seed file form \"" + form + "\" (labelled or numeric)\n", 1);
              }
              py::gil_scoped_release release;
              writeNativePocket(pocket, path, form == "numeric" ? SeedFileForm::Numeric : SeedFileForm::Labelled);
          },
          py::arg("pocket"), py::arg("path"), py::arg("form"));
    // Releasing the interpreter lock matters here beyond speed: the call may wait for a running
    // find_pockets, and holding the lock meanwhile would stop every other Python thread.
    m.def("describe", &describeNativePocket, py::arg("args"), py::arg("name"),
          py::call_guard<py::gil_scoped_release>());
    m.def("find_pockets",
          [](const std::vector<std::string>& args) {
              // The whole body runs without the interpreter lock, so it may handle C++ values
              // only; the tuple becomes a Python one after the guard has ended. A nonzero status
              // is returned here, where describe throws it.
              const NativePocketsRun run = findNativePockets(args);
              return std::make_tuple(run.status, run.log, run.prefix);
          },
          py::arg("args"), py::call_guard<py::gil_scoped_release>());
    m.def("compare",
          [](const NativePocket& first, const NativePocket& second, const std::array<double, 3>& weights,
             double threshold, const std::string& norm, double positionWeight, double positionScale) {
              const SearchSettings settings = settingsOf(weights, threshold, norm, positionWeight, positionScale);
              // From here to the end of the body no Python object may be touched. The settings are
              // already plain C++ values.
              py::gil_scoped_release release;
              return NativeComparison{compareNativePockets(first, second, settings)};
          },
          py::arg("first"), py::arg("second"), py::arg("weights"), py::arg("threshold"), py::arg("norm"),
          py::arg("position_weight"), py::arg("position_scale"));
    m.def("run_search",
          [](const std::vector<std::string>& args) {
              const SearchOptions options = parseSearchOptions(args, false);
              py::gil_scoped_release release;
              // Each call has its own streams, so searches run from several threads do not mix
              // their text. If the run throws, what was gathered so far is lost and only the
              // exception reaches Python.
              std::ostringstream out;
              std::ostringstream err;
              const int status = runSearchCommand(options, out, err);
              return std::make_tuple(status, out.str(), err.str());
          },
          py::arg("args"));
}
