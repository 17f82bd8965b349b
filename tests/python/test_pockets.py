"""The seedtools package against the programs: the same files byte for byte,
the same numbers to the last digit, the same messages."""

import gzip
import json
import math
import os
import shutil
import subprocess
import sys
import threading

import numpy
import pytest

import seedtools


def run(*args, cwd=None):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, cwd=cwd)


@pytest.fixture(scope="session")
def fkbp(paths, tmp_path_factory):
    """The two FKBP12 pockets of the search tests, unpacked: labelled seed files
    that seeddesc wrote."""
    folder = tmp_path_factory.mktemp("fkbp")
    files = {}
    for name in ("dmso", "dss"):
        target = folder / f"{name}.seed"
        with gzip.open(os.path.join(paths.data, "seedsearch", f"fkbp_{name}_pocket.seed.gz")) as packed:
            target.write_bytes(packed.read())
        files[name] = target
    return files


def test_seed_files_written_back_byte_for_byte(paths, fkbp, tmp_path):
    pocket = seedtools.read_pocket(fkbp["dmso"])
    text = fkbp["dmso"].read_text()
    assert len(pocket) == int(text.split("\n", 1)[0].split(":")[1])
    assert pocket.positions.shape == (len(pocket), 3)

    seedtools.write_pocket(pocket, tmp_path / "labelled.seed")
    assert (tmp_path / "labelled.seed").read_bytes() == fkbp["dmso"].read_bytes()

    converted = run(paths.seedconvert, fkbp["dmso"], tmp_path / "converted.seeds")
    assert converted.returncode == 0, converted.stdout + converted.stderr
    seedtools.write_pocket(pocket, tmp_path / "numeric.seeds", form="numeric")
    assert (tmp_path / "numeric.seeds").read_bytes() == (tmp_path / "converted.seeds").read_bytes()

    # The numeric file reads back as the same numbers, but carries no
    # labelled records to write.
    numeric = seedtools.read_pocket(tmp_path / "numeric.seeds")
    for got, want in ((numeric.positions, pocket.positions), (numeric.histograms, pocket.histograms),
                      (numeric.surface_distances, pocket.surface_distances),
                      (numeric.counts, pocket.counts)):
        numpy.testing.assert_array_equal(got, want)
    for block, values in pocket.invariants.items():
        numpy.testing.assert_array_equal(numeric.invariants[block], values)
    assert numeric.visibility_histograms is None
    with pytest.raises(seedtools.SeedtoolsError, match="holds no labelled records"):
        seedtools.write_pocket(numeric, tmp_path / "again.seed")


def test_pocket_arrays_hold_the_seed_file(fkbp):
    pocket = seedtools.read_pocket(fkbp["dss"])
    lines = fkbp["dss"].read_text().splitlines()
    exyz = [line for line in lines if line.startswith("EXYZ: ")]
    assert len(exyz) == len(pocket)
    numpy.testing.assert_array_equal(pocket.positions[0], [float(v) for v in exyz[0].split()[1:4]])
    # A seed is at surface distance 0 from itself; each histogram counts the
    # seeds within 40 steps, each by 1 / N.
    assert numpy.all(numpy.diag(pocket.surface_distances) == 0)
    assert pocket.histograms.shape == (len(pocket), 40)
    within = (pocket.surface_distances < 40).sum(axis=1)
    numpy.testing.assert_allclose(pocket.histograms.sum(axis=1) * len(pocket), within, rtol=1e-12)
    assert pocket.invariants["shape"].shape[0] == len(pocket)


def program_table(paths, *args):
    result = run(paths.seedsearch, *args, "--format", "json")
    assert result.returncode == 0, result.stdout + result.stderr
    rows = json.loads(result.stdout)
    for row in rows:
        for column, value in row.items():
            if value is None:
                row[column] = math.nan
    return rows


def same_rows(got, want):
    assert len(got) == len(want)
    for g, w in zip(got, want):
        assert g.keys() == w.keys()
        for column in w:
            if isinstance(w[column], float) and math.isnan(w[column]):
                assert math.isnan(g[column]), column
            else:
                assert g[column] == w[column], column


@pytest.mark.parametrize("options", [
    dict(),
    dict(weights=(1, 0.5, 2), threshold=1.5, top=2),
    dict(norm="geomean", position_weight=0.5, position_scale=3, min_score=0.01),
    dict(significance=True, include_self=True),
    dict(local=True, names="path", top=3),
])
def test_search_gives_the_programs_table(paths, options):
    collection = os.path.join(paths.data, "seedsearch", "collection")
    query = os.path.join(paths.data, "seedsearch", "site_a.seeds")
    args = []
    flags = {"weights": "--weights", "threshold": "--threshold", "top": "--top", "norm": "--score-norm",
             "position_weight": "--position-weight", "position_scale": "--position-scale",
             "min_score": "--min-score", "names": "--names", "significance": "--significance",
             "local": "--local", "include_self": "--self"}
    for key, value in options.items():
        if value is True:
            args.append(flags[key])
        else:
            args += [flags[key], *(value if isinstance(value, tuple) else (value,))]
    want = program_table(paths, query, "--db", collection, *args)
    assert want, "the search found no hit"
    same_rows(seedtools.search(query, collection, as_frame=False, **options), want)
    same_rows(seedtools.search(query, collection, as_frame=False, threads=2, **options), want)


def test_pack_and_its_first_pass_give_the_programs_files_and_tables(paths, tmp_path):
    collection = os.path.join(paths.data, "seedsearch", "collection")
    query = os.path.join(paths.data, "seedsearch", "site_a.seeds")
    seedtools.pack(collection, tmp_path / "python.pack", threads=2)
    program = run(paths.seedsearch, "pack", collection, tmp_path / "program.pack")
    assert program.returncode == 0, program.stderr
    assert (tmp_path / "python.pack").read_bytes() == (tmp_path / "program.pack").read_bytes()
    for options, args in ((dict(candidates=1), ["--candidates", "1"]), (dict(exact=True), ["--exact"])):
        want = program_table(paths, query, "--db", tmp_path / "program.pack", *args)
        same_rows(seedtools.search(query, tmp_path / "python.pack", as_frame=False, **options), want)


def test_search_all_and_compare_give_the_programs_numbers(paths, fkbp):
    listing = os.path.join(paths.data, "seedsearch", "collection.list")
    want = program_table(paths, "--all", listing)
    same_rows(seedtools.search(None, listing, as_frame=False), want)

    # One comparison: the numbers of seedsearch's row for the same pair.
    row = program_table(paths, fkbp["dmso"], "--db", fkbp["dss"].parent, "--weights", "1", "1", "1")
    row = [r for r in row if r["target"].startswith("dss")][0]
    result = seedtools.compare(fkbp["dmso"], fkbp["dss"])
    for attribute, column in (("score", "score"), ("pairs", "pairs"), ("rmsd", "rmsd"), ("AVG", "AVG"),
                              ("SUM", "SUM"), ("avgRP", "avgRP"), ("navgRP", "navgRP"),
                              ("coverage_first", "coverage_query"), ("coverage_second", "coverage_target"),
                              ("pairs_within_2A", "pairs_within_2A")):
        assert getattr(result, attribute) == row[column], attribute
    numpy.testing.assert_array_equal(result.rotation, row["transform"]["rotation"])
    numpy.testing.assert_array_equal(result.translation, row["transform"]["translation"])


def test_pairs_and_superposition_agree(fkbp):
    a = seedtools.read_pocket(fkbp["dmso"])
    b = seedtools.read_pocket(fkbp["dss"])
    ab = seedtools.compare(a, b)
    ba = seedtools.compare(b, a)
    assert ab.pairs == len(ab.seed_pairs) > 0
    # The comparison is made one way round whatever the order given: the
    # same pairs, each named from the side asked.
    numpy.testing.assert_array_equal(ab.seed_pairs, ba.seed_pairs[:, ::-1])
    numpy.testing.assert_array_equal(ab.pair_scores, ba.pair_scores)
    assert ab.score == ba.score
    moved = ab.superpose(b.positions[ab.seed_pairs[:, 1]])
    distances = numpy.linalg.norm(moved - a.positions[ab.seed_pairs[:, 0]], axis=1)
    numpy.testing.assert_allclose(distances, ab.pair_distances, rtol=1e-12, atol=1e-12)
    assert math.isclose(ab.rmsd, math.sqrt(numpy.mean(distances ** 2)), rel_tol=1e-12)
    assert numpy.all(ab.pair_scores < 2)


def test_errors_carry_the_programs_message(paths, tmp_path):
    broken = os.path.join(paths.data, "seedsearch", "broken.seeds")
    good = os.path.join(paths.data, "seedsearch", "site_a.seeds")
    missing = str(tmp_path / "missing.seeds")
    cases = [
        (lambda: seedtools.read_pocket(broken), [paths.seedmatch, broken, good, 1, 1, 1, 1]),
        (lambda: seedtools.read_pocket(missing), [paths.seedmatch, missing, good, 1, 1, 1, 1]),
        (lambda: seedtools.search(good, missing), [paths.seedsearch, good, "--db", missing]),
        (lambda: seedtools.search(broken, os.path.join(paths.data, "seedsearch", "collection")),
         [paths.seedsearch, broken, "--db", os.path.join(paths.data, "seedsearch", "collection")]),
    ]
    for call, program in cases:
        result = run(*program)
        assert result.returncode == 1
        with pytest.raises(seedtools.SeedtoolsError) as raised:
            call()
        assert str(raised.value) == (result.stdout + result.stderr).rstrip("\n")
        assert raised.value.status == 1


def wall_inputs(paths):
    driver = os.path.join(paths.data, "driver")
    return dict(accessibility=os.path.join(driver, "wall_smol.dx"), molecule=os.path.join(driver, "wall.mol2"),
                potential=os.path.join(driver, "wall_pot.dx"), pqr=os.path.join(driver, "wall.pqr"))


def test_describe_writes_what_seeddesc_writes(paths, tmp_path):
    inputs = wall_inputs(paths)
    program = run(paths.seeddesc, "-s", inputs["accessibility"], "-mol2", inputs["molecule"], "-d",
                  inputs["potential"], "-q", inputs["pqr"], "-vis", "-si", "2", "-o", tmp_path / "program")
    assert program.returncode == 0, program.stdout
    pocket = seedtools.describe(visibility=True, options=["-si", "2"], output=tmp_path / "module", **inputs)
    assert (tmp_path / "module.seed").read_bytes() == (tmp_path / "program.seed").read_bytes()
    seedtools.write_pocket(pocket, tmp_path / "written.seed")
    assert (tmp_path / "written.seed").read_bytes() == (tmp_path / "program.seed").read_bytes()
    assert len(pocket) > 1 and pocket.close_residues is not None

    refused = run(paths.seeddesc, "-s", inputs["accessibility"], "-mol2", inputs["molecule"], "-si", "0",
                  "-o", tmp_path / "bad")
    with pytest.raises(seedtools.SeedtoolsError) as raised:
        seedtools.describe(accessibility=inputs["accessibility"], molecule=inputs["molecule"],
                           options=["-si", "0"], output=tmp_path / "bad")
    # The program names itself in the usage text; the module calls itself seeddesc.
    assert str(raised.value) == refused.stdout.replace(paths.seeddesc, "seeddesc").rstrip("\n")
    assert raised.value.status == -1


def test_describe_on_two_threads_at_once_as_one_after_the_other(paths, tmp_path):
    inputs = wall_inputs(paths)

    def describe(index, results):
        pocket = seedtools.describe(visibility=True, threads=2, output=tmp_path / f"p{index}", **inputs)
        results[index] = (tmp_path / f"p{index}.seed").read_bytes(), pocket.positions

    alone = {}
    describe(0, alone)
    together = {}
    threads = [threading.Thread(target=describe, args=(i, together)) for i in (1, 2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for index in (1, 2):
        assert together[index][0] == alone[0][0]
        numpy.testing.assert_array_equal(together[index][1], alone[0][1])


def test_package_imports_without_the_compiled_module(paths, tmp_path):
    # The sources alone, as the scripts import them.
    shutil.copytree(os.path.join(paths.source, "python", "seedtools"), tmp_path / "seedtools")
    code = ("import seedtools\n"
            "try:\n"
            "    seedtools.read_pocket('x.seed')\n"
            "except ImportError as error:\n"
            "    print(error)\n")
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": str(tmp_path)})
    assert result.returncode == 0, result.stderr
    assert "build the project" in result.stdout and "make" in result.stdout


def page_data(text):
    start = text.index('<script type="application/json" id="seedsearch-data">')
    body = text[text.index(">", start) + 1:text.index("</script>", start)]
    assert "<" not in body and ">" not in body and "&" not in body
    return json.loads(body)


def test_results_page_holds_the_programs_page(paths, fkbp, tmp_path):
    # A collection of prepared sets: seed file, protein and ligand side by side,
    # one of them under a name that is markup.
    sets = tmp_path / "sets"
    for name, example, folder in (("dmso", "fkbp_1d7h_dmso", "dmso"), ("dss", "fkbp_1d7i_dss", "<b>dss&amp;")):
        target = sets / folder
        target.mkdir(parents=True)
        shutil.copy(fkbp[name], target / "pocket.seed")
        for file in ("protein.pqr", "ligand.pdb"):
            shutil.copy(os.path.join(paths.examples, example, file), target)
    query = sets / "dmso" / "pocket.seed"
    program = run(paths.seedsearch, query, "--db", sets, "--format", "html", "-o", tmp_path / "page.html")
    assert program.returncode == 0, program.stderr
    want = page_data((tmp_path / "page.html").read_text())
    page = seedtools.results_page(query, sets)
    assert page_data(page.html) == want
    same_rows(want["rows"], program_table(paths, query, "--db", sets))
    assert any("<b>dss&amp;" in row["target"] for row in want["rows"])
    # Every hit is viewed; each pocket's protein and ligand are in the page once.
    assert len(want["views"]) == len(want["rows"]) > 0 and len(want["pockets"]) == 2
    assert all(p["protein"].startswith("ATOM") and "HETATM" in p["ligand"] for p in want["pockets"])
    page.save(tmp_path / "saved.html")
    assert (tmp_path / "saved.html").read_text() == page.html
    assert page._repr_html_().startswith("<iframe") and "<script" not in page._repr_html_()


def test_results_page_takes_structures_from_the_lists_columns(paths, fkbp, tmp_path):
    # Seed files apart from their structures: the list names both.
    (tmp_path / "seeds").mkdir()
    (tmp_path / "structures").mkdir()
    lines = []
    for name, example in (("dmso", "fkbp_1d7h_dmso"), ("dss", "fkbp_1d7i_dss")):
        shutil.copy(fkbp[name], tmp_path / "seeds" / (name + ".seed"))
        shutil.copy(os.path.join(paths.examples, example, "protein.pqr"), tmp_path / "structures" / (name + ".pqr"))
        shutil.copy(os.path.join(paths.examples, example, "ligand.pdb"), tmp_path / "structures" / (name + "_l.pdb"))
        lines.append("seeds/%s.seed\t%s\tstructures/%s.pqr\tstructures/%s_l.pdb" % (name, name, name, name))
    (tmp_path / "pockets.list").write_text("\n".join(lines) + "\n")
    query = tmp_path / "seeds" / "dmso.seed"
    data = page_data(seedtools.results_page(query, tmp_path / "pockets.list").html)
    assert [row["target"] for row in data["rows"]] == ["dss"]
    assert len(data["pockets"]) == 2
    assert all(p["protein"].startswith("ATOM") and "HETATM" in p["ligand"] for p in data["pockets"])

    # A structure the list names but that is not there is an error naming it.
    (tmp_path / "structures" / "dss.pqr").unlink()
    program = run(paths.seedsearch, query, "--db", tmp_path / "pockets.list", "--format", "html")
    assert program.returncode == 1 and program.stdout == "" and "dss.pqr" in program.stderr
    with pytest.raises(seedtools.SeedtoolsError) as raised:
        seedtools.results_page(query, tmp_path / "pockets.list")
    assert str(raised.value) == (program.stdout + program.stderr).rstrip("\n")


def test_find_pockets_writes_what_seedpockets_writes(paths, tmp_path):
    whole = os.path.join(paths.examples, "fkbp_1d7h_whole")
    program_prefix = tmp_path / "program" / "found"
    program_prefix.parent.mkdir()
    program = run(paths.seedpockets, "-s", os.path.join(whole, "protein_smol.dx.gz"),
                  "-mol2", os.path.join(whole, "protein.mol2"), "-d", os.path.join(whole, "protein_pot.dx.gz"),
                  "-q", os.path.join(whole, "protein.pqr"), "--top", "2", "-j", "2", "-o", program_prefix)
    assert program.returncode == 0, program.stdout + program.stderr
    python_prefix = tmp_path / "python" / "found"
    python_prefix.parent.mkdir()
    rows = seedtools.find_pockets(whole, top=2, threads=2, output=python_prefix)
    for suffix in (".tsv", "_pockets.pdb", "_pockets.pml", "_pocket1.seed", "_pocket2.seed"):
        assert (tmp_path / "python" / ("found" + suffix)).read_bytes() == \
            (tmp_path / "program" / ("found" + suffix)).read_bytes(), suffix
    assert [row["rank"] for row in rows] == [1, 2]
    assert all(len(row["pocket"]) == row["seeds"] > 0 and isinstance(row["score"], float) for row in rows)

    # Without an output prefix the files go with their folder; the pockets stay.
    kept = seedtools.find_pockets(whole, top=1)
    assert len(kept) == 1 and kept[0]["pocket"].positions.tolist() == rows[0]["pocket"].positions.tolist()
    with pytest.raises(seedtools.SeedtoolsError) as raised:
        seedtools.find_pockets(whole, options=["-l", os.path.join(whole, "ligand.pdb")])
    assert "-l" in str(raised.value)
