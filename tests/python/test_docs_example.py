"""The Python page of docs/ runs as written: its code blocks, in order, from a
folder that holds the repository's examples, as a reader would type them."""

import os
import re

import seedtools


def test_the_python_pages_session_runs_as_written(paths, tmp_path, monkeypatch):
    with open(os.path.join(paths.source, "docs", "python.md"), encoding="utf-8") as page:
        blocks = re.findall(r"^```python\n(.*?)^```", page.read(), flags=re.S | re.M)
    assert len(blocks) >= 2, "the page lost its session"
    os.symlink(paths.examples, tmp_path / "examples")
    monkeypatch.chdir(tmp_path)
    session = {}
    for block in blocks:
        exec(compile(block, "docs/python.md", "exec"), session)

    # What the page says the session gives.
    hits = session["hits"]
    assert [hit["target"] for hit in hits] == ["dss"]
    assert 0 < hits[0]["score"] <= 1 and 0 <= hits[0]["p_value"] <= 1
    assert seedtools.read_pocket("pockets/dmso.seed").positions.tolist() == session["dmso"].positions.tolist()
    assert (tmp_path / "hits.html").read_text() == session["page"].html
    assert session["result"].pairs == len(session["result"].seed_pairs) > 0
