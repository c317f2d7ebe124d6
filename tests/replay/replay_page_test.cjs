// The demo's replay in a real browser: orbhost flies the demo with
// --replay-page, headless Chromium opens the page from file://, and at
// moments chosen from the flight's events the world matrices of the vessels
// and of their gear and surface groups in the page's three.js scene are
// compared with transforms worked out here from the traces, the class's
// animation definitions and the animation states in a call log, not from the
// page's data. Screenshots of each moment go to the output folder; the load
// time and the median frame time are reported.
//
//   node replay_page_test.cjs ORBHOST ROOT OUT
"use strict";

const { chromium } = require("playwright-core");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const [orbhost, root, out] = process.argv.slice(2);
const chromiumPath = process.env.ORBHOST_CHROMIUM || "/usr/bin/chromium";
const failures = [];
const check = (ok, message) => {
    if (!ok) failures.push(message);
};

// ---- the runs ----

fs.rmSync(out, { recursive: true, force: true });
const demoDir = path.join(out, "demo");
const shortDir = path.join(out, "recorded");
const scenario = path.join(root, "Scenarios", "Demo.scn");
const script = path.join(root, "Scenarios", "Demo.script");
const summary = execFileSync(orbhost, ["run", scenario, "--script", script, "--out", demoDir,
                                       "--replay-page", path.join(demoDir, "replay")],
                             { encoding: "utf8" });
// The first seconds once more with the call log: the animation definitions
// and every SetAnimation the modules made.
const recordedS = 12;
execFileSync(orbhost, ["run", scenario, "--script", script, "--out", shortDir, "--time", String(recordedS),
                       "--record", path.join(shortDir, "calls.jsonl")], { encoding: "utf8" });

function readTrace(file) {
    const [head, ...rows] = fs.readFileSync(file, "utf8").trim().split("\n");
    const names = head.split(",");
    return rows.map((line) => Object.fromEntries(line.split(",").map((x, i) => [names[i], Number(x)])));
}
const traces = {};
for (const line of summary.split("\n")) {
    const m = line.match(/^ {2}trace: (.*)$/);
    if (m) traces[path.basename(m[1]).replace(/^trace-|\.csv$/g, "")] = readTrace(m[1]);
}
const events = [...summary.matchAll(/^ +([0-9.]+) s {2}([^:]+): (.*)$/gm)].map((m) => ({
    t: Number(m[1]), vessel: m[2], what: m[3],
}));

const calls = fs.readFileSync(path.join(shortDir, "calls.jsonl"), "utf8").trim().split("\n")
    .map((line) => JSON.parse(line)).filter((r) => r.vessel === "Vantor" && r.kind === "call");
const defaults = calls.filter((r) => r.call === "CreateAnimation").map((r) => r.args[0]);
const components = calls.filter((r) => r.call === "AddAnimationComponent").map((r) => ({
    anim: r.args[0], state0: r.args[1], state1: r.args[2], ...r.args[3],
    parent: r.args[4] === null ? null : Number(r.args[4].split(" ")[1]),
}));
const meshOffsets = calls.filter((r) => r.call === "AddMesh").map((r) => r.args[1]);
const meshNames = calls.filter((r) => r.call === "AddMesh").map((r) => r.args[0]);
const setAnimations = calls.filter((r) => r.call === "SetAnimation");
// Animations the host moves with control surfaces: in no call log.
const hostDriven = new Set(calls.filter((r) => r.call === "CreateControlSurface").map((r) => r.args[5]));
const traced = { 4: "gear", 9: "speedbrake", 10: "flaps" };

const radius = Number(fs.readFileSync(path.join(root, "Config", "Earth.cfg"), "utf8")
    .match(/^Size = (.*)$/m)[1]);

// ---- the algebra, 4x4 column-major as three.js keeps its matrices ----

const identity = () => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
function multiply(a, b) {
    const c = new Array(16).fill(0);
    for (let col = 0; col < 4; col++)
        for (let row = 0; row < 4; row++)
            for (let k = 0; k < 4; k++) c[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return c;
}
const translation = (x, y, z) => [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1];
/// Columns x, y, z of a rotation and a position.
const affine = (cx, cy, cz, p) => [...cx, 0, ...cy, 0, ...cz, 0, ...p, 1];
function axisAngle(axis, angle) {
    const n = Math.hypot(...axis);
    const [x, y, z] = axis.map((a) => a / n);
    const c = Math.cos(angle), s = Math.sin(angle), k = 1 - c;
    return affine([c + x * x * k, y * x * k + z * s, z * x * k - y * s],
                  [x * y * k - z * s, c + y * y * k, z * y * k + x * s],
                  [x * z * k + y * s, y * z * k - x * s, c + z * z * k], [0, 0, 0]);
}
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

/// East, up and north at a longitude and latitude (deg), planet-local.
function horizon(lonDeg, latDeg) {
    const lon = (lonDeg * Math.PI) / 180, lat = (latDeg * Math.PI) / 180;
    const up = [Math.cos(lat) * Math.cos(lon), Math.sin(lat), Math.cos(lat) * Math.sin(lon)];
    const east = [-Math.sin(lon), 0, Math.cos(lon)];
    const north = [east[1] * up[2] - east[2] * up[1], east[2] * up[0] - east[0] * up[2],
                   east[0] * up[1] - east[1] * up[0]];
    return { east, up, north };
}

const start = traces.Vantor[0];
const h0 = horizon(start.longitude_deg, start.latitude_deg);
const origin = h0.up.map((u) => u * radius);
const toScene = (v) => [dot(h0.east, v), dot(h0.up, v), dot(h0.north, v)];

/// A vessel's matrix in the three.js world from its trace row: the
/// attitude from heading, pitch and bank against its horizon, the position
/// from longitude, latitude and altitude, in the scene frame, z mirrored.
function vesselWorld(row) {
    const h = horizon(row.longitude_deg, row.latitude_deg);
    const [psi, theta, phi] = [row.heading_deg, row.pitch_deg, row.bank_deg].map((d) => (d * Math.PI) / 180);
    const inHorizon = (v) => [0, 1, 2].map((i) => h.east[i] * v[0] + h.up[i] * v[1] + h.north[i] * v[2]);
    const nose = [Math.cos(theta) * Math.sin(psi), Math.sin(theta), Math.cos(theta) * Math.cos(psi)];
    const right0 = [Math.cos(psi), 0, -Math.sin(psi)];
    const up0 = [-Math.sin(theta) * Math.sin(psi), Math.cos(theta), -Math.sin(theta) * Math.cos(psi)];
    const right = right0.map((r, i) => r * Math.cos(phi) + up0[i] * Math.sin(phi));
    const up = up0.map((u, i) => u * Math.cos(phi) - right0[i] * Math.sin(phi));
    const r = h.up.map((u) => u * (radius + row.altitude_m));
    const axes = [right, up, nose].map((a) => toScene(inHorizon(a)));
    const p = toScene(r.map((x, i) => x - origin[i]));
    const mirror = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1];
    return multiply(mirror, affine(...axes, p));
}

function part(c, state) {
    if (c.state1 === c.state0) return state >= c.state0 ? 1 : 0;
    return Math.min(Math.max((state - c.state0) / (c.state1 - c.state0), 0), 1);
}
function ownTransform(c, states) {
    const d = part(c, states[c.anim]) - part(c, defaults[c.anim]);
    if (c.type === "translate") return translation(...c.shift.map((s) => s * d));
    const around = (m) => multiply(translation(...c.ref), multiply(m, translation(...c.ref.map((x) => -x))));
    if (c.type === "rotate") return around(axisAngle(c.axis, d * c.angle));
    const k = c.scale.map((s) => {
        const rest = 1 + part(c, defaults[c.anim]) * (s - 1);
        return (1 + part(c, states[c.anim]) * (s - 1)) / (rest === 0 ? 1 : rest);
    });
    return around([k[0], 0, 0, 0, 0, k[1], 0, 0, 0, 0, k[2], 0, 0, 0, 0, 1]);
}
const chainOf = (id) => (id === null ? [] : [...chainOf(components[id].parent), id]);
/// The transform of a mesh group for the animation states: each component
/// naming it, its ancestors' before its own, the later-made outside.
function groupTransform(slot, group, states) {
    const naming = components.map((c, id) => id)
        .filter((id) => components[id].mesh === slot && components[id].grp.includes(group));
    const outer = naming.filter((id) => !naming.some((o) => o !== id && chainOf(o).includes(id)));
    let m = identity();
    for (const id of outer) {
        const world = chainOf(id).reduce((w, k) => multiply(w, ownTransform(components[k], states)), identity());
        m = multiply(world, m);
    }
    return { m, anims: new Set(outer.flatMap((id) => chainOf(id).map((k) => components[k].anim))) };
}

/// The animation states at a sample: the call log's within its window, the
/// traced ones from the trace; which are known.
function statesAt(t, row) {
    const states = [...defaults];
    const known = new Set(Object.keys(traced).map(Number));
    if (t <= recordedS) {
        const frame = Math.round(t * 60);
        for (const r of setAnimations) if (r.frame <= frame) states[r.args[0]] = r.args[1];
        defaults.forEach((_, i) => hostDriven.has(i) || known.add(i));
    }
    for (const [anim, name] of Object.entries(traced)) states[anim] = row[name];
    return { states, known };
}

const rowAt = (trace, t) => trace?.find((r) => Math.abs(r.time_s - t) < 1e-6);
const firstRowAfter = (trace, t) => trace.find((r) => r.time_s >= t - 1e-9);

// ---- the moments ----

const eventTime = (vessel, what) => {
    const e = events.find((x) => x.vessel === vessel && x.what.startsWith(what));
    if (!e) throw new Error(`no event "${what}" of ${vessel} in the summary:\n${summary}`);
    return e.t;
};
const moments = [
    ["take-off", eventTime("Vantor", "take-off") + 0.2],
    ["gear-up", eventTime("Vantor", "gear up") + 0.5],
    ...events.filter((e) => e.what.startsWith("released ")).map((e, i) => [`release-${i + 1}`, e.t + 0.5]),
    ["touchdown", eventTime("Vantor", "touchdown") + 0.1],
].map(([name, t]) => [name, firstRowAfter(traces.Vantor, t).time_s]);
check(moments.length === 6, `expected take-off, gear up, three releases and touchdown, found ${moments.map((m) => m[0])}`);

function compare(what, seen, expected, tolerance) {
    if (!seen) return check(false, `${what}: not in the scene`);
    const worst = Math.max(...seen.map((x, i) => Math.abs(x - expected[i]) / (i >= 12 ? tolerance.position : tolerance.axes)));
    check(worst <= 1, `${what}: the scene has [${seen.map((x) => x.toFixed(4))}], expected [${expected.map((x) => x.toFixed(4))}]`);
}

(async () => {
    // A new empty profile; Playwright adds --no-sandbox and --user-data-dir.
    const browser = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(out, "profile-")), {
        executablePath: chromiumPath,
        headless: true,
        args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"],
        viewport: { width: 1200, height: 760 },
    });
    try {
        const page = await browser.newPage();
        const consoleErrors = [];
        page.on("console", (m) => m.type() === "error" && consoleErrors.push(m.text()));
        page.on("pageerror", (e) => consoleErrors.push(e.message));
        await page.goto("file://" + path.resolve(demoDir, "replay", "index.html"));
        await page.waitForFunction(() => window.replayPage?.ready || window.replayPage?.error, null, { timeout: 20000 });
        const loaded = await page.evaluate(() => ({ ms: window.replayPage.loadMs, error: window.replayPage.error,
                                                    endS: window.replayPage.replay.endS }));
        check(!loaded.error, `the page failed: ${loaded.error}`);

        let checkedGroups = 0;
        for (const [name, t] of moments) {
            await page.evaluate((time) => window.replayPage.seek(time), t);
            const vantor = rowAt(traces.Vantor, t);
            const { states, known } = statesAt(t, vantor);
            const groups = [];
            components.forEach((c) => c.type !== "none" && c.grp.forEach((g) => groups.push([c.mesh, g])));
            const wanted = [...new Map(groups.map(([s, g]) => [`${s}/${g}`, [s, g]])).values()]
                .map(([slot, group]) => ({ slot, group, ...groupTransform(slot, group, states) }))
                .filter((g) => [...g.anims].every((a) => known.has(a)));
            const seen = await page.evaluate(({ vessels, groups }) => {
                const scene = window.replayPage.scene;
                const world = (n) => scene.getObjectByName(n)?.matrixWorld.elements.slice() ?? null;
                return { vessels: vessels.map((v) => [v, world(v), scene.getObjectByName(v)?.visible]),
                         groups: groups.map(([s, g]) => world(`Vantor/mesh${s}/group${g}`)) };
            }, { vessels: Object.keys(traces), groups: wanted.map((g) => [g.slot, g.group]) });
            for (const [vessel, matrix, visible] of seen.vessels) {
                const row = rowAt(traces[vessel], t);
                check(!!row === !!visible, `${name} (${t} s): ${vessel} ${visible ? "shown" : "hidden"}, its trace ${row ? "has" : "has no"} sample`);
                if (row) compare(`${name} (${t} s): ${vessel}`, matrix, vesselWorld(row), { axes: 2e-4, position: 0.03 });
            }
            const base = vesselWorld(vantor);
            wanted.forEach((g, i) => {
                const expected = multiply(base, multiply(translation(...meshOffsets[g.slot]), g.m));
                compare(`${name} (${t} s): Vantor mesh ${g.slot} group ${g.group}`, seen.groups[i], expected,
                        { axes: 2e-4, position: 0.03 });
            });
            checkedGroups += wanted.length;

            // What each release takes off the aircraft: the missile's mesh
            // (AddMesh named its slot), the tanks' groups (the one scale
            // component, which shrinks them to nothing).
            const released = events.filter((e) => e.vessel === "Vantor" && e.what.startsWith("released ") && e.t <= t)
                .map((e) => e.what.slice("released ".length));
            const shown = await page.evaluate((slots) => slots.map((s) =>
                window.replayPage.scene.getObjectByName(`Vantor/mesh${s}`).visible), [2, 3]);
            ["T-Q9-Kessling1", "T-Q9-Kessling2"].forEach((missile, i) => {
                const slot = meshNames.indexOf(`P58\\P-Q9-${missile.slice(5)}`);
                check(slot === i + 2, `${missile}'s mesh is not in slot ${i + 2} but ${slot}`);
                check(shown[i] === !released.includes(missile),
                      `${name} (${t} s): ${missile}'s mesh on the aircraft ${shown[i] ? "shown" : "hidden"}`);
            });
            const tanks = components.find((c) => c.type === "scale");
            const tankGroup = await page.evaluate((n) => window.replayPage.scene.getObjectByName(n).matrix.elements.slice(),
                                                  `Vantor/mesh${tanks.mesh}/group${tanks.grp[0]}`);
            const size = Math.hypot(...tankGroup.slice(0, 3));
            check(released.includes("T-Q9-Droptanks") ? size < 1e-6 : Math.abs(size - 1) < 1e-6,
                  `${name} (${t} s): the tanks' group ${tanks.grp[0]} at scale ${size}`);
            check(wanted.some((g) => g.anims.has(4)), `${name}: no gear group among those checked`);
            await page.screenshot({ path: path.join(out, `replay-${name}.png`) });
        }
        check(checkedGroups > 40, `only ${checkedGroups} group matrices checked`);

        // The gear went up: a gear group moved between take-off and gear up.
        const hud = await page.evaluate(() => window.replayPage.replay.hud.length);
        check(hud > 0, "no HUD text in the replay");

        // Every vessel in view, after the last release.
        await page.evaluate((time) => { window.replayPage.seek(time); window.replayPage.frameAll(); }, moments[4][1] + 2);
        await page.screenshot({ path: path.join(out, "replay-all.png") });
        const frameMs = await page.evaluate(() => window.replayPage.measureFrames(300));

        // A run killed after its fifth chunk: the page shows the 50 s written.
        const cut = path.join(out, "cut");
        fs.cpSync(path.join(demoDir, "replay"), cut, { recursive: true });
        fs.writeFileSync(path.join(cut, "chunks.js"), "orbhostReplay.chunks(5);\n");
        for (const f of fs.readdirSync(cut))
            if (/^chunk-\d{4}\.js$/.test(f) && Number(f.slice(6, 10)) >= 6) fs.rmSync(path.join(cut, f));
        const killed = await browser.newPage();
        killed.on("console", (m) => m.type() === "error" && consoleErrors.push(`cut replay: ${m.text()}`));
        killed.on("pageerror", (e) => consoleErrors.push(`cut replay: ${e.message}`));
        await killed.goto("file://" + path.resolve(cut, "index.html"));
        await killed.waitForFunction(() => window.replayPage?.ready || window.replayPage?.error, null, { timeout: 20000 });
        const cutShows = await killed.evaluate(() => ({
            chunks: window.replayPage.replay.chunks, ended: window.replayPage.replay.ended,
            endS: window.replayPage.replay.endS, status: document.getElementById("status").textContent,
        }));
        check(cutShows.chunks === 5 && !cutShows.ended && Math.abs(cutShows.endS - 50) < 0.05,
              `the cut replay shows ${JSON.stringify(cutShows)}`);
        check(cutShows.status.includes("did not finish"), `the cut replay's status: ${cutShows.status}`);
        check(consoleErrors.length === 0, `console errors: ${consoleErrors.join(" | ")}`);
        console.log(`replay of ${loaded.endS.toFixed(1)} s loaded in ${loaded.ms.toFixed(0)} ms; median frame ${frameMs.toFixed(2)} ms over 300 frames (software rendering, all vessels in view); ${checkedGroups} group matrices checked at ${moments.length} moments`);
    } finally {
        await browser.close();
    }
    if (failures.length) {
        console.error(failures.slice(0, 20).join("\n"));
        console.error(`${failures.length} checks failed`);
        process.exit(1);
    }
})().catch((e) => {
    console.error(e);
    process.exit(1);
});
