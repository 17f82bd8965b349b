BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= 2
PREFIX ?= /usr/local

.PHONY: all deps build programs install test sanitize fuzz demo workflow-demo bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The programs and the Python module, without the tests.
programs:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target seeddesc seedmatch seedconvert seedsearch seedpockets python_package

# Everything a user runs into $(PREFIX) (docs/install.md), the Python package
# seedtools into $(PREFIX)/lib/python3.X/dist-packages, e.g.
# make install PREFIX=$$HOME/.local
install: programs
	cmake --build $(BUILD_DIR) -j $(JOBS) --target man
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# What the build, the scripts and the tests need from Debian's packages:
# installed where this runs as root with apt-get, else the apt-get line printed.
deps:
	scripts/install-deps

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer. The
# runs of the preparation scripts, of the workflow and of the view's picture
# are left out: their time goes to the outside tools (pdb2pqr, APBS, PyMOL),
# and `make test` runs them; so does it run the ten whole runs of the turned
# example (seeddesc_frame_turns).
sanitize:
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEEDDESC_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) \
	  -E 'scripts_prepare_compare|scripts_prepare_real_structures|workflow_real_run|workflow_slurm_run|seedsearch_view_files|seedsearch_view_script_safety|seeddesc_frame_turns|Seedpockets.Describes|Seedpockets.CoreCuts|install_quick_start|workflow_apo_run|seedsearch_results_page_browser'

# Every fuzz target (fuzz/) for FUZZ_SECONDS each, built with clang and
# libFuzzer in $(FUZZ_DIR); FUZZ_TARGETS picks some. Not part of `make test`,
# which replays the inputs kept in tests/data/fuzz.
fuzz:
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DSEEDDESC_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	fuzz/run_fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

demo: deps programs
	scripts/demo $(BUILD_DIR)

# The workflow on the bundled structures (workflow/demo.tsv), in
# $(BUILD_DIR)/workflow-demo/results.
workflow-demo: deps programs
	snakemake -s workflow/Snakefile --cores 2 --directory $(BUILD_DIR)/workflow-demo \
	  --config structures=$(CURDIR)/workflow/demo.tsv build=$(abspath $(BUILD_DIR))
	cat $(BUILD_DIR)/workflow-demo/results/summary.txt

bench:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DSEEDDESC_BENCH=ON
	cmake --build $(BUILD_DIR) -j $(JOBS) --target seeddesc seedmatch seedconvert seedsearch zernike_bench seedmatch_bench pipeline_bench search_collection_maker
	scripts/bench $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
