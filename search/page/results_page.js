// The results page of seedsearch: the ranked table, the superposition of the
// top hits in 3Dmol.js and, for --all, the score matrix. Every text of the
// data goes into the page through textContent, never as markup.
(function () {
  "use strict";
  const data = JSON.parse(document.getElementById("seedsearch-data").textContent);

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  document.getElementById("run-line").textContent = data.run;

  // ---- the table ----
  // The columns are the table's own, as seedsearch writes them; the help
  // says what those it knows mean.
  const help = new Map(data.columnHelp.map(([name, direction, meaning]) => [name, { direction, meaning }]));
  const columns = (data.rows.length ? Object.keys(data.rows[0]) : [])
    .filter((name) => name !== "transform")
    .map((name) => ({ name, direction: help.has(name) ? help.get(name).direction : "",
                      meaning: help.has(name) ? help.get(name).meaning : "" }));
  const helpList = document.getElementById("column-help");
  for (const column of columns) {
    helpList.appendChild(element("dt", column.name));
    const dd = element("dd");
    if (column.direction) {
      dd.appendChild(element("span", column.direction + " is more similar. ", column.direction));
    }
    dd.appendChild(document.createTextNode(column.meaning));
    helpList.appendChild(dd);
  }
  const viewedRows = new Map();
  data.views.forEach((view, index) => viewedRows.set(view.row, index));

  const table = document.getElementById("hits");
  const headRow = element("tr");
  table.tHead.appendChild(headRow);
  const headers = columns.map((column, index) => {
    const th = element("th", column.name);
    th.title = (column.direction ? column.direction + " is more similar. " : "") + column.meaning;
    th.addEventListener("click", () => sortBy(index));
    headRow.appendChild(th);
    return th;
  });
  const viewHeader = element("th", "view");
  viewHeader.title = "Show this hit's superposition below";
  headRow.appendChild(viewHeader);

  function cellText(value) {
    if (value === null || value === undefined) return "nan";
    return String(value);
  }
  const bodyRows = data.rows.map((row, rowIndex) => {
    const tr = element("tr");
    tr.dataset.row = String(rowIndex);
    for (const column of columns) {
      const value = row[column.name];
      tr.appendChild(element("td", cellText(value), typeof value === "string" ? "text" : ""));
    }
    const cell = element("td");
    if (viewedRows.has(rowIndex)) {
      tr.classList.add("viewed");
      const button = element("button", "3D");
      button.addEventListener("click", () => {
        showView(viewedRows.get(rowIndex));
        document.getElementById("views").scrollIntoView();
      });
      cell.appendChild(button);
    }
    tr.appendChild(cell);
    return tr;
  });

  let sortColumn = -1;
  let sortUp = true;
  function compareValues(a, b) {
    const missingA = a === null || a === undefined;
    const missingB = b === null || b === undefined;
    if (missingA || missingB) return missingA === missingB ? 0 : missingA ? 1 : -1;
    if (typeof a === "number" && typeof b === "number") return a - b;
    return String(a) < String(b) ? -1 : String(a) > String(b) ? 1 : 0;
  }
  function sortBy(index) {
    sortUp = sortColumn === index ? !sortUp : columns[index].direction !== "higher";
    sortColumn = index;
    headers.forEach((th, i) => {
      th.classList.toggle("sorted-up", i === index && sortUp);
      th.classList.toggle("sorted-down", i === index && !sortUp);
    });
    fillBody();
  }
  const filter = document.getElementById("name-filter");
  filter.addEventListener("input", fillBody);
  function fillBody() {
    const needle = filter.value.toLowerCase();
    const order = bodyRows.map((tr, i) => i).filter((i) => {
      if (!needle) return true;
      const row = data.rows[i];
      return columns.some((c) => typeof row[c.name] === "string" && row[c.name].toLowerCase().includes(needle));
    });
    if (sortColumn >= 0) {
      const name = columns[sortColumn].name;
      // A stable sort: ties keep the table's own order.
      order.sort((i, j) => {
        const c = compareValues(data.rows[i][name], data.rows[j][name]);
        return (sortUp ? c : -c) || i - j;
      });
    }
    const body = table.tBodies[0];
    body.replaceChildren(...order.map((i) => bodyRows[i]));
    document.getElementById("row-count").textContent = order.length + " of " + bodyRows.length + " rows";
  }
  fillBody();

  // ---- the 3D views ----
  const viewsSection = document.getElementById("views");
  let viewer = null;
  let initialView = null;

  function pairColour(score, threshold) {
    // Blue (0, alike) through green and yellow to red (the threshold).
    const stops = [[0, 0, 255], [0, 192, 0], [255, 255, 0], [255, 0, 0]];
    const t = Math.min(Math.max(score / threshold, 0), 1) * (stops.length - 1);
    const k = Math.min(Math.floor(t), stops.length - 2);
    const f = t - k;
    const c = stops[k].map((v, i) => Math.round(v + f * (stops[k + 1][i] - v)));
    return "rgb(" + c.join(",") + ")";
  }
  function moved(point, transform) {
    if (!transform) return point;
    const r = transform.rotation;
    const t = transform.translation;
    return [0, 1, 2].map((i) => r[i][0] * point[0] + r[i][1] * point[1] + r[i][2] * point[2] + t[i]);
  }
  function addStructure(text, transform, style) {
    if (!text) return null;
    const model = viewer.addModel(text, "pdb");
    if (transform) {
      for (const atom of model.selectedAtoms({})) {
        const p = moved([atom.x, atom.y, atom.z], transform);
        atom.x = p[0];
        atom.y = p[1];
        atom.z = p[2];
      }
    }
    model.setStyle({}, style);
    return model;
  }
  function styleLining(model, lining, colour, cartoonColour) {
    if (!model) return;
    const byChain = new Map();
    for (const [chain, resi] of lining) {
      if (!byChain.has(chain)) byChain.set(chain, []);
      byChain.get(chain).push(resi);
    }
    for (const [chain, residues] of byChain) {
      const selection = { resi: residues };
      if (chain.trim()) selection.chain = chain;
      model.setStyle(selection, { cartoon: { color: cartoonColour }, stick: { radius: 0.15, colorscheme: { prop: "elem", map: { C: colour, N: "#3050f8", O: "#ff0d0d", S: "#e0c000", H: "#ffffff" } } } });
    }
  }
  function addSeeds(seeds, transform, matched, threshold, radius) {
    seeds.forEach((seed, index) => {
      const score = matched.get(index);
      viewer.addSphere({ center: toPoint(moved(seed, transform)), radius: radius,
                         color: score === undefined ? "#404040" : pairColour(score, threshold) });
    });
  }
  function toPoint(p) {
    return { x: p[0], y: p[1], z: p[2] };
  }

  function showView(index) {
    const view = data.views[index];
    const row = data.rows[view.row];
    const query = data.pockets[view.query];
    const target = data.pockets[view.target];
    document.querySelectorAll("#view-list button").forEach((b, i) => b.classList.toggle("current", i === index));
    document.getElementById("view-title").textContent =
      "#" + (index + 1) + ": " + row[columns[0].name] + " and " + row[columns[1].name] +
      " (rank " + row.rank + ", score " + cellText(row.score) + ", " + view.pairs.length + " pairs)";
    const notes = [query.note, target.note].filter((n) => n);
    document.getElementById("view-note").textContent = notes.join(" ");
    if (!viewer) viewer = $3Dmol.createViewer(document.getElementById("viewer-box"), { backgroundColor: "white" });
    viewer.clear();
    const transform = row.transform;
    const proteinA = addStructure(query.protein, null, { cartoon: { color: "#b4b4b4" } });
    const proteinB = addStructure(target.protein, transform, { cartoon: { color: "#f5deb3", opacity: 0.85 } });
    styleLining(proteinA, view.liningQuery, "#87cefa", "#b4b4b4");
    styleLining(proteinB, view.liningTarget, "#ffb366", "#f5deb3");
    addStructure(query.ligand, null, { stick: { radius: 0.25, colorscheme: "greenCarbon" } });
    addStructure(target.ligand, transform, { stick: { radius: 0.25, colorscheme: "magentaCarbon" } });
    const matchedA = new Map();
    const matchedB = new Map();
    for (const [a, b, score] of view.pairs) {
      matchedA.set(a, score);
      matchedB.set(b, score);
      const start = query.seeds[a];
      const end = moved(target.seeds[b], transform);
      // Two seeds in one place (a pocket against itself) have no line to
      // draw, and a line of no length has no direction: the viewer's box
      // would become not-a-number and show nothing.
      if (Math.hypot(end[0] - start[0], end[1] - start[1], end[2] - start[2]) > 0.01) {
        viewer.addCylinder({ start: toPoint(start), end: toPoint(end), radius: 0.06, dashed: true,
                             fromCap: 1, toCap: 1, color: pairColour(score, view.threshold) });
      }
    }
    addSeeds(query.seeds, null, matchedA, view.threshold, 0.55);
    addSeeds(target.seeds, transform, matchedB, view.threshold, 0.35);
    viewer.zoomTo();
    initialView = viewer.getView();
    viewer.render();
  }

  if (data.views.length === 0) {
    viewsSection.hidden = true;
  } else {
    const list = document.getElementById("view-list");
    data.views.forEach((view, index) => {
      const row = data.rows[view.row];
      const button = element("button", "#" + (index + 1) + " " + row[columns[1].name]);
      button.title = row[columns[0].name] + " and " + row[columns[1].name];
      button.addEventListener("click", () => showView(index));
      list.appendChild(button);
    });
    document.getElementById("reset-view").addEventListener("click", () => {
      if (viewer && initialView) {
        viewer.setView(initialView);
        viewer.render();
      }
    });
    showView(0);
  }

  // ---- the score matrix ----
  const heatSection = document.getElementById("heatmap-section");
  if (!data.matrix) {
    heatSection.hidden = true;
  } else {
    const m = data.matrix;
    const n = m.order.length;
    const canvas = document.getElementById("heatmap");
    const cell = Math.max(3, Math.min(24, Math.floor(720 / Math.max(n, 1))));
    const labels = cell >= 9;
    const margin = labels ? 12 + 7 * Math.min(32, Math.max(0, ...m.names.map((s) => s.length))) : 4;
    canvas.width = margin + n * cell + 4;
    canvas.height = margin + n * cell + 4;
    const g = canvas.getContext("2d");
    g.fillStyle = "white";
    g.fillRect(0, 0, canvas.width, canvas.height);
    m.order.forEach((i, row) => {
      m.order.forEach((j, col) => {
        const s = m.scores[i][j];
        const v = s === null ? 0 : Math.min(Math.max(s, 0), 1);
        g.fillStyle = "rgb(" + Math.round(255 * (1 - v)) + "," + Math.round(255 * (1 - 0.8 * v)) + ",255)";
        g.fillRect(margin + col * cell, margin + row * cell, cell, cell);
      });
    });
    if (labels) {
      g.fillStyle = "#222";
      g.font = Math.min(12, cell - 1) + "px monospace";
      m.order.forEach((i, k) => {
        const name = m.names[i].length > 32 ? m.names[i].slice(0, 31) + "~" : m.names[i];
        g.textAlign = "right";
        g.fillText(name, margin - 4, margin + k * cell + cell - 2);
        g.save();
        g.translate(margin + k * cell + cell - 2, margin - 4);
        g.rotate(-Math.PI / 2);
        g.textAlign = "left";
        g.fillText(name, 0, 0);
        g.restore();
      });
    }
    const info = document.getElementById("heatmap-info");
    canvas.addEventListener("mousemove", (event) => {
      const box = canvas.getBoundingClientRect();
      const col = Math.floor((event.clientX - box.left - margin) / cell);
      const row = Math.floor((event.clientY - box.top - margin) / cell);
      if (row < 0 || col < 0 || row >= n || col >= n) {
        info.textContent = "";
        return;
      }
      const i = m.order[row];
      const j = m.order[col];
      info.textContent = m.names[i] + "  " + m.names[j] + "  score " + cellText(m.scores[i][j]);
    });
  }
  // Where the viewer sits, for a test that looks at its pixels.
  const box = document.getElementById("viewer-box").getBoundingClientRect();
  document.body.dataset.viewerBox = [box.left, box.top, box.width, box.height].map(Math.round).join(",");
})();
