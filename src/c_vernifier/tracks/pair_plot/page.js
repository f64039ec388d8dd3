"use strict";
// Keys move along the time axis; pointing at a mark shows its group's texts.
(() => {
  const view = document.getElementById("view");
  const strip = document.getElementById("strip");
  const lanes = document.getElementById("lanes");
  const ticks = document.getElementById("ticks");
  const start = Number(lanes.dataset.start);
  const length = Math.max(Number(lanes.dataset.length), 1);
  const lone = Array.from(lanes.querySelectorAll("rect.cue.lone"), (r) => Number(r.getAttribute("x")));
  lone.sort((x, y) => x - y);
  const widest = 8e6; // px: browsers lay out no wider element
  const steps = [1e3, 2e3, 5e3, 1e4, 15e3, 3e4, 6e4, 12e4, 3e5, 6e5, 9e5, 18e5, 36e5, 72e5, 144e5, 288e5, 864e5];
  let scale = 1; // px per ms

  const fit = () => view.clientWidth / length;
  const limit = (s) => Math.min(Math.max(s, fit()), Math.max(fit(), Math.min(0.5, widest / length)));
  const centre = () => start + (view.scrollLeft + view.clientWidth / 2) / scale;

  function clock(ms) {
    const s = Math.round(Math.abs(ms) / 1000);
    const two = (n) => String(n).padStart(2, "0");
    return `${ms < 0 ? "-" : ""}${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  }

  function drawTicks() {
    const step = steps.find((s) => s * scale >= 80) || steps[steps.length - 1];
    const from = start + view.scrollLeft / scale;
    const to = from + view.clientWidth / scale;
    const shown = [];
    for (let t = Math.ceil(from / step) * step; t <= to; t += step) {
      const tick = document.createElement("div");
      const label = document.createElement("span");
      tick.className = "tick";
      tick.style.left = `${(t - start) * scale}px`;
      label.textContent = clock(t);
      tick.append(label);
      shown.push(tick);
    }
    ticks.replaceChildren(...shown);
  }

  function show(at, wanted) {
    scale = limit(wanted);
    const width = `${length * scale}px`;
    strip.style.width = width;
    lanes.setAttribute("width", width);
    view.scrollLeft = (at - start) * scale - view.clientWidth / 2;
    drawTicks();
    try {
      history.replaceState(null, "", `#t=${Math.round(centre())}&z=${+(scale * 1000).toPrecision(4)}`);
    } catch {
      // some browsers keep the address of a local file as it is
    }
  }

  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const screen = view.clientWidth / scale;
    const moves = {
      ArrowRight: () => show(centre() + screen * (event.shiftKey ? 1 : 0.25), scale),
      ArrowLeft: () => show(centre() - screen * (event.shiftKey ? 1 : 0.25), scale),
      "+": () => show(centre(), scale * 2),
      "=": () => show(centre(), scale * 2),
      "-": () => show(centre(), scale / 2),
      0: () => show(start + length / 2, fit()),
      Home: () => show(start, scale),
      End: () => show(start + length, scale),
      n: () => lone.some((x) => x > centre() + 1) && show(lone.find((x) => x > centre() + 1), scale),
      p: () => lone.some((x) => x < centre() - 1) && show(lone.findLast((x) => x < centre() - 1), scale),
    };
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      move();
    }
  });
  view.addEventListener("scroll", () => requestAnimationFrame(drawTicks));

  const panels = { a: document.getElementById("texts-a"), b: document.getElementById("texts-b") };
  let lit = [];
  function reveal(mark) {
    const groups = (mark.dataset.g || "").split(" ").filter(Boolean);
    const members = groups.length
      ? Array.from(lanes.querySelectorAll(groups.map((g) => `rect.cue[data-g~="${g}"]`).join(",")))
      : [mark];
    lit.forEach((m) => m.classList.remove("lit"));
    lit = members;
    lit.forEach((m) => m.classList.add("lit"));
    for (const side of ["a", "b"]) {
      const texts = members.filter((m) => m.closest(".lane")?.classList.contains(side));
      panels[side].textContent = texts.map((m) => m.querySelector("title").textContent).join("\n\n");
    }
  }
  lanes.addEventListener("mouseover", (event) => {
    const mark = event.target.closest("rect.cue, polygon.link");
    if (mark) reveal(mark);
  });

  const wanted = new URLSearchParams(location.hash.slice(1));
  const zoom = Number(wanted.get("z")) / 1000 || view.clientWidth / 3e5; // five minutes a screen
  scale = limit(zoom);
  const at = wanted.has("t") ? Number(wanted.get("t")) : start + view.clientWidth / scale / 2;
  show(at, zoom);
  const first = lanes.querySelector("rect.cue");
  if (first) reveal(first);
})();
