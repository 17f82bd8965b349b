#!/usr/bin/env python3
"""The results page of seedsearch in a real browser: headless Chromium opens
the page of a small search from disk, and the test reads the table's rows and
their order (also after sorting and filtering), checks that the console shows
no error and that the first 3D view is not blank.

Usage: results_page_test.py SEEDSEARCH TEST_DATA_DIR EXAMPLES_DIR WORK_DIR
Exit status 77 (skipped) where Chromium is not installed.
"""

import base64
import gzip
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  # WebGL on the CPU, which a machine without a GPU draws with.
                  "--enable-unsafe-swiftshader", "--window-size=1200,1600"]


class DevTools:
    """The browser's DevTools protocol over a WebSocket, standard library only."""

    def __init__(self, url):
        match = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        host, port, path = match.group(1), int(match.group(2)), match.group(3)
        self.sock = socket.create_connection((host, port), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += self.sock.recv(4096)
        assert reply.startswith(b"HTTP/1.1 101"), reply
        self.buffer = reply.split(b"\r\n\r\n", 1)[1]
        self.next_id = 0
        self.events = []

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _frame(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            message += self._read(length)
            if first & 0x80:
                return message

    def call(self, method, **params):
        self.next_id += 1
        payload = json.dumps({"id": self.next_id, "method": method, "params": params}).encode()
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))
        while True:
            message = json.loads(self._frame())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message["result"]
            self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.2)
        raise TimeoutError(expression)

    def errors(self):
        found = []
        for event in self.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                found.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                found.append(params["entry"].get("text"))
            elif method == "Runtime.exceptionThrown":
                found.append(json.dumps(params["exceptionDetails"]))
        return found


def png_pixels(data):
    """The RGB(A) rows of an 8-bit PNG, as bytes per row (no interlacing)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def prepared_sets(data, examples, folder):
    """Two prepared sets as scripts/prepare leaves them: the seed file with
    protein.pqr and ligand.pdb beside it."""
    for name, example in (("dmso", "fkbp_1d7h_dmso"), ("dss", "fkbp_1d7i_dss")):
        target = os.path.join(folder, name)
        os.makedirs(target)
        with gzip.open(os.path.join(data, "seedsearch", f"fkbp_{name}_pocket.seed.gz")) as packed:
            with open(os.path.join(target, "pocket.seed"), "wb") as out:
                out.write(packed.read())
        for file in ("protein.pqr", "ligand.pdb"):
            shutil.copy(os.path.join(examples, example, file), target)


def main():
    seedsearch, data, examples, work = sys.argv[1:5]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("skipped: chromium is not installed (Debian: chromium)")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    collection = os.path.join(work, "sets")
    os.makedirs(collection)
    prepared_sets(data, examples, collection)
    # A third pocket without structures beside it, under a name that is
    # markup: the page must show it as text and run none of it.
    shutil.copy(os.path.join(data, "seedsearch", "site_a.seeds"),
                os.path.join(collection, "evil<img src=x onerror=alert(1)>&amp;.seeds"))
    query = os.path.join(collection, "dmso", "pocket.seed")
    page = os.path.join(work, "page.html")
    run = subprocess.run([seedsearch, query, "--db", collection, "--format", "html", "-o", page],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    table = subprocess.run([seedsearch, query, "--db", collection, "--digits", "0"], capture_output=True, text=True,
                           check=True)
    lines = [line.split("\t") for line in table.stdout.splitlines() if not line.startswith("#")]
    header, expected = lines[0], lines[1:]
    target_column = header.index("target")

    profile = tempfile.mkdtemp(prefix="seedsearch-chromium-")
    browser = subprocess.Popen([chromium, *CHROMIUM_FLAGS, f"--user-data-dir={profile}",
                                "--remote-debugging-port=0", "about:blank"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        url = None
        deadline = time.monotonic() + 120
        while url is None and time.monotonic() < deadline:
            ready, _, _ = select.select([browser.stderr], [], [], 1)
            if ready:
                line = browser.stderr.readline()
                match = re.search(r"DevTools listening on (ws://\S+)", line)
                url = match.group(1) if match else None
        assert url, "chromium did not start its DevTools endpoint"
        port = re.match(r"ws://[^:]+:(\d+)/", url).group(1)
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as reply:
            pages = [t for t in json.load(reply) if t["type"] == "page"]
        tab = DevTools(pages[0]["webSocketDebuggerUrl"])
        for domain in ("Runtime", "Log", "Page"):
            tab.call(f"{domain}.enable")
        tab.call("Page.navigate", url="file://" + os.path.abspath(page))
        tab.wait_for("document.readyState === 'complete' && !!document.body.dataset.viewerBox")

        def rows():
            return tab.evaluate("Array.from(document.querySelectorAll('#hits tbody tr'))"
                                ".map(tr => Array.from(tr.cells).map(td => td.textContent))")

        shown = rows()
        assert [row[target_column] for row in shown] == [row[target_column] for row in expected], shown
        assert any("<img src=x onerror=alert(1)>" in row[target_column] for row in shown), shown
        # The page shows each number as the table's JSON form has it: every digit.
        score = header.index("score")
        for got, want in zip(shown, expected):
            assert float(got[score]) == float(want[score]), (got, want)
        # Every column is explained.
        help_terms = tab.evaluate("Array.from(document.querySelectorAll('#column-help dt')).map(d => d.textContent)")
        assert help_terms == header, help_terms

        # Sorting by target, then by target again (descending).
        tab.evaluate(f"document.querySelectorAll('#hits thead th')[{target_column}].click()")
        names = sorted(row[target_column] for row in expected)
        assert [row[target_column] for row in rows()] == names
        tab.evaluate(f"document.querySelectorAll('#hits thead th')[{target_column}].click()")
        assert [row[target_column] for row in rows()] == names[::-1]
        # Filtering by name.
        tab.evaluate("const f = document.getElementById('name-filter'); f.value = 'dss';"
                     "f.dispatchEvent(new Event('input'))")
        assert [row[target_column] for row in rows()] == [n for n in names if "dss" in n.lower()], rows()

        # The first 3D view is drawn: many colours in the viewer's box.
        x, y, width, height = (int(v) for v in tab.evaluate("document.body.dataset.viewerBox").split(","))
        tab.evaluate("document.getElementById('viewer-box').scrollIntoView()")
        top = tab.evaluate("Math.round(document.getElementById('viewer-box').getBoundingClientRect().top)")
        shot = tab.call("Page.captureScreenshot", format="png",
                        clip={"x": x, "y": top, "width": width, "height": height, "scale": 1})
        png = base64.b64decode(shot["data"])
        with open(os.path.join(work, "first_view.png"), "wb") as out:
            out.write(png)
        w, h, channels, pixels = png_pixels(png)
        colours = {row[i:i + 3] for row in pixels for i in range(0, w * channels, channels)}
        assert len(colours) > 50, f"the first 3D view looks blank: {len(colours)} colours; {tab.errors()}"

        dialogs = [e for e in tab.events if e.get("method") == "Page.javascriptDialogOpening"]
        assert not dialogs, dialogs
        assert tab.evaluate("document.images.length") == 0
        errors = tab.errors()
        assert not errors, errors
        print(f"ok: {len(shown)} rows in order, sorting and filtering, {len(colours)} colours in the first view, "
              "no console error")
        return 0
    finally:
        browser.terminate()
        try:
            browser.wait(timeout=20)
        except subprocess.TimeoutExpired:
            browser.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
