// The replay page: loads the run's chunks, builds the scene and plays it.
//
// The data are in the host's scene frame (x east, y up, z north, left-handed
// like the simulator's frames); the scene's root mirrors z, so that three.js
// shows them in its right-handed world. Each vessel is an object named by
// the vessel, holding an object per mesh slot ("NAME/mesh2") that holds one
// per mesh group ("NAME/mesh2/group17"); the groups' matrices carry the
// animations.

import * as THREE from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";
import { VesselAnimation } from "./animation.js";
import { Replay, rowAt, sampleAt, slotsAt } from "./model.js";

const MESHVIS_EXTERNAL = 1;
const replay = new Replay();
const page = {
    replay,
    ready: false,
    error: null,
    loadMs: null,
    timeS: 0,
    playing: false,
    speed: 1,
    selected: 0,
    camera: "follow",
};
window.replayPage = page;

// ---- loading: the list of chunks, then every chunk at once, run in order ----

let chunkCount = 0;
window.orbhostReplay = {
    chunks(n) {
        chunkCount = n;
    },
    chunk(c) {
        replay.add(c);
    },
};

function addScript(src, done) {
    const script = document.createElement("script");
    script.src = src;
    // Scripts added with async off run in the order they were added.
    script.async = false;
    script.onload = () => done(true);
    script.onerror = () => done(false);
    document.head.appendChild(script);
}

function load() {
    addScript("chunks.js", (found) => {
        if (!found || chunkCount === 0) return start();
        let pending = chunkCount;
        for (let n = 0; n < chunkCount; n++)
            addScript(`chunk-${String(n).padStart(4, "0")}.js`, () => --pending === 0 && start());
    });
}

// ---- the scene ----

const view = document.getElementById("view");
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(1);
view.appendChild(renderer.domElement);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x8fb3d9);
const camera = new THREE.PerspectiveCamera(50, 1, 0.5, 2e5);
const controls = new OrbitControls(camera, renderer.domElement);
controls.addEventListener("change", () => (dirty = true));
scene.add(new THREE.HemisphereLight(0xdde8ff, 0x445544, 1.6));
const sun = new THREE.DirectionalLight(0xffffff, 2.0);
sun.position.set(0.4, 1, 0.3);
scene.add(sun);
const root = new THREE.Group();
root.name = "scene frame";
root.scale.set(1, 1, -1);
scene.add(root);
const ground = new THREE.Group();
const grid = new THREE.GridHelper(4000, 80, 0x556655, 0x667766);
const field = new THREE.Mesh(
    new THREE.CircleGeometry(30000, 48).rotateX(-Math.PI / 2),
    new THREE.MeshLambertMaterial({ color: 0x6f8a5a }),
);
field.position.y = -0.05;
ground.add(field, grid);
scene.add(ground);
page.scene = scene;
page.THREE = THREE;
let dirty = true;

const geometryCache = new Map(); // "mesh/group" -> geometry
const materialCache = new Map();

function groupGeometry(mesh, g, index) {
    const key = `${mesh.name}/${index}`;
    if (geometryCache.has(key)) return geometryCache.get(key);
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute("position", new THREE.Float32BufferAttribute(g.v, 3));
    geometry.setIndex(g.i);
    if (g.n.length === g.v.length) geometry.setAttribute("normal", new THREE.Float32BufferAttribute(g.n, 3));
    else geometry.computeVertexNormals();
    geometryCache.set(key, geometry);
    return geometry;
}

function groupMaterial(mesh, g) {
    const m = mesh.materials[g.material - 1];
    const c = m ? m.diffuse : [0.7, 0.7, 0.7, 1];
    const key = c.join(",");
    if (!materialCache.has(key))
        materialCache.set(
            key,
            new THREE.MeshLambertMaterial({
                color: new THREE.Color(c[0], c[1], c[2]),
                transparent: c[3] < 1,
                opacity: c[3],
                side: THREE.DoubleSide,
            }),
        );
    return materialCache.get(key);
}

const markerColours = [0xe6194b, 0x3cb44b, 0xffe119, 0x4363d8, 0xf58231, 0x911eb4, 0x46f0f0, 0xf032e6];

/// A vessel's scene objects, its mesh slots rebuilt when they change.
class VesselView {
    constructor(v) {
        this.v = v;
        this.object = new THREE.Group();
        this.object.name = v.name;
        this.object.matrixAutoUpdate = false;
        // A dot of a few pixels at the centre, so that a vessel far off still shows.
        const dot = new THREE.Points(
            new THREE.BufferGeometry().setAttribute("position", new THREE.Float32BufferAttribute([0, 0, 0], 3)),
            new THREE.PointsMaterial({ color: markerColours[v.id % markerColours.length], size: 7, sizeAttenuation: false }),
        );
        this.object.add(dot);
        root.add(this.object);
        this.animation = new VesselAnimation(v.definition);
        this.slots = []; // per slot: { key, object, groups }
        this.states = new Float32Array(v.animCount);
        this.levels = new Float32Array(v.thrusterCount);
        this.quaternion = new THREE.Quaternion();
        this.next = new THREE.Quaternion();
        this.position = new THREE.Vector3();
        this.one = new THREE.Vector3(1, 1, 1);
        this.groupMatrix = new THREE.Matrix4();
    }

    setSlots(slots) {
        slots.forEach((s, i) => {
            const key = s.mesh === null ? "" : `${s.mesh}|${s.offset}|${s.visibility}`;
            if (this.slots[i]?.key === key) return;
            if (this.slots[i]) this.object.remove(this.slots[i].object);
            const object = new THREE.Group();
            object.name = `${this.v.name}/mesh${i}`;
            object.position.set(s.offset[0], s.offset[1], s.offset[2]);
            const groups = [];
            const mesh = s.mesh === null ? null : replay.meshes.get(s.mesh);
            object.visible = !!mesh && (s.visibility & MESHVIS_EXTERNAL) !== 0;
            if (mesh)
                mesh.groups.forEach((g, gi) => {
                    const part = new THREE.Mesh(groupGeometry(mesh, g, gi), groupMaterial(mesh, g));
                    part.name = `${this.v.name}/mesh${i}/group${gi}`;
                    part.matrixAutoUpdate = false;
                    object.add(part);
                    groups.push(part);
                });
            this.object.add(object);
            this.slots[i] = { key, object, groups };
        });
        for (let i = slots.length; i < this.slots.length; i++) this.slots[i].object.visible = false;
    }

    /// Puts the vessel where it is at t; false while it does not exist.
    show(t) {
        const v = this.v;
        const at = sampleAt(v, t);
        this.object.visible = at !== null;
        this.at = at;
        if (!at) return false;
        this.setSlots(slotsAt(v, t));
        const a = at.i;
        const b = Math.min(a + 1, v.t.length - 1);
        this.position.set(
            v.p[3 * a] + (v.p[3 * b] - v.p[3 * a]) * at.f,
            v.p[3 * a + 1] + (v.p[3 * b + 1] - v.p[3 * a + 1]) * at.f,
            v.p[3 * a + 2] + (v.p[3 * b + 2] - v.p[3 * a + 2]) * at.f,
        );
        this.quaternion.set(v.q[4 * a], v.q[4 * a + 1], v.q[4 * a + 2], v.q[4 * a + 3]);
        if (at.f > 0) {
            this.next.set(v.q[4 * b], v.q[4 * b + 1], v.q[4 * b + 2], v.q[4 * b + 3]);
            this.quaternion.slerp(this.next, at.f);
        }
        this.quaternion.normalize();
        this.object.matrix.compose(this.position, this.quaternion, this.one);
        rowAt(v.states, v.animCount, at, this.states);
        rowAt(v.levels, v.thrusterCount, at, this.levels);
        this.animation.update(this.states);
        this.slots.forEach((slot, si) =>
            slot.groups.forEach((part, gi) => {
                this.animation.groupTransform(si, gi, part.matrix);
            }),
        );
        return true;
    }

    /// The vessel's centre in the three.js world.
    worldPosition(out) {
        return out.setFromMatrixPosition(this.object.matrixWorld);
    }
}

let views = [];

// ---- the time and the view ----

const seek = document.getElementById("seek");
const timeText = document.getElementById("time");
const playButton = document.getElementById("play");
const statesPanel = document.getElementById("states");
const vesselList = document.getElementById("vessels");
const hudCanvas = document.getElementById("hud");
const plots = document.getElementById("plots");
const followed = new THREE.Vector3();
const lastFollowed = new THREE.Vector3();

function setTime(t) {
    page.timeS = Math.min(Math.max(t, replay.startS), replay.endS);
    dirty = true;
}
page.seek = (t) => {
    setTime(t);
    update();
};

function update() {
    const t = page.timeS;
    views.forEach((view) => view.show(t));
    root.updateMatrixWorld(true);
    const selected = views[page.selected];
    if (selected?.at) {
        selected.worldPosition(followed);
        if (page.camera === "follow") {
            camera.position.add(followed).sub(lastFollowed);
            controls.target.copy(followed);
        }
        lastFollowed.copy(followed);
        placeGround(followed);
    }
    if (page.camera === "all") frameAll();
    controls.update();
    seek.value = String(t);
    timeText.textContent = `${t.toFixed(2)} s of ${replay.endS.toFixed(1)} s`;
    showPanel();
    drawHud(t);
    drawPlots();
}

/// The ground beneath a point: the tangent plane of the planet's mean radius there.
function placeGround(p) {
    const radius = replay.frame?.radius ?? 6371010;
    const centre = new THREE.Vector3(0, -radius, 0);
    const up = p.clone().sub(centre).normalize();
    ground.position.copy(centre).addScaledVector(up, radius);
    ground.quaternion.setFromUnitVectors(new THREE.Vector3(0, 1, 0), up);
}

/// The camera back far enough to see every vessel there is.
function frameAll() {
    const box = new THREE.Box3();
    const centre = new THREE.Vector3();
    views.forEach((view) => {
        if (view.at) box.expandByPoint(view.worldPosition(centre));
    });
    box.expandByScalar(30);
    if (box.isEmpty()) return;
    box.getCenter(centre);
    const size = box.getSize(new THREE.Vector3()).length();
    const distance = (1.2 * Math.max(size, 20)) / (2 * Math.tan((camera.fov * Math.PI) / 360));
    controls.target.copy(centre);
    const direction = camera.position.clone().sub(centre).normalize();
    if (direction.lengthSq() === 0) direction.set(0.3, 0.4, 1).normalize();
    camera.position.copy(centre).addScaledVector(direction, distance);
    camera.far = Math.max(2e5, distance * 4);
    camera.updateProjectionMatrix();
}
page.frameAll = () => {
    page.camera = "all";
    document.querySelector('input[value="all"]').checked = true;
    update();
};

function showPanel() {
    const view = views[page.selected];
    [...vesselList.children].forEach((b, i) => {
        b.classList.toggle("selected", i === page.selected);
        b.classList.toggle("absent", !views[i].at);
    });
    if (!view?.at) {
        statesPanel.textContent = "not in flight at this time";
        return;
    }
    const v = view.v;
    const at = view.at;
    const lines = [`altitude ${v.alt[at.i].toFixed(1)} m`, `airspeed ${v.air[at.i].toFixed(1)} m/s`];
    const names = new Map(v.definition.names ?? []);
    view.states.forEach((s, i) =>
        lines.push(`anim ${String(i).padStart(2)}  ${s.toFixed(4)}  ${names.get(i) ?? ""}`),
    );
    view.levels.forEach((s, i) => lines.push(`thruster ${String(i).padStart(2)}  ${s.toFixed(3)}`));
    statesPanel.textContent = lines.join("\n");
}

function drawHud(t) {
    const g = hudCanvas.getContext("2d");
    g.fillStyle = "#051008";
    g.fillRect(0, 0, 256, 256);
    let current = null;
    for (const h of replay.hud) if (h.t <= t + 1e-6) current = h;
    g.fillStyle = "#00ff00";
    g.font = "11px monospace";
    g.textBaseline = "top";
    if (!current) return;
    for (const [x, y, text] of current.text) g.fillText(text, x, y);
}

function drawPlots() {
    const width = plots.clientWidth;
    const height = plots.clientHeight;
    if (plots.width !== width) plots.width = width;
    if (plots.height !== height) plots.height = height;
    const g = plots.getContext("2d");
    g.fillStyle = "#0d1117";
    g.fillRect(0, 0, width, height);
    const view = views[page.selected];
    const span = replay.endS - replay.startS || 1;
    const x = (t) => ((t - replay.startS) / span) * width;
    if (view) {
        const v = view.v;
        const series = [
            [v.alt, "#58a6ff", "altitude m"],
            [v.air, "#f0b429", "airspeed m/s"],
        ];
        series.forEach(([values, colour, label], k) => {
            let top = 1;
            for (const value of values) top = Math.max(top, value);
            g.strokeStyle = colour;
            g.beginPath();
            const step = Math.max(1, Math.floor(values.length / width));
            for (let i = 0; i < values.length; i += step) {
                const px = x(v.t[i]);
                const py = height - 4 - (values[i] / top) * (height - 16);
                if (i === 0) g.moveTo(px, py);
                else g.lineTo(px, py);
            }
            g.stroke();
            g.fillStyle = colour;
            g.font = "11px sans-serif";
            g.fillText(`${label} (to ${top.toFixed(0)})`, 6 + k * 160, 12);
        });
    }
    g.strokeStyle = "#ffffff";
    g.beginPath();
    g.moveTo(x(page.timeS), 0);
    g.lineTo(x(page.timeS), height);
    g.stroke();
}

function resize() {
    const width = view.clientWidth;
    const height = view.clientHeight;
    renderer.setSize(width, height, false);
    camera.aspect = width / Math.max(height, 1);
    camera.updateProjectionMatrix();
    dirty = true;
}

/// Renders one frame; its time (update and drawing, ms).
function renderFrame() {
    const t0 = performance.now();
    update();
    renderer.render(scene, camera);
    renderer.getContext().finish();
    return performance.now() - t0;
}

/// The median time of `count` frames, each rendered as the player renders them.
page.measureFrames = (count) => {
    const times = [];
    for (let i = 0; i < count; i++) times.push(renderFrame());
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
};

let lastWallMs = null;
function loop(now) {
    if (page.playing && lastWallMs !== null) {
        setTime(page.timeS + ((now - lastWallMs) / 1000) * page.speed);
        if (page.timeS >= replay.endS) setPlaying(false);
    }
    lastWallMs = now;
    if (dirty) {
        dirty = false;
        update();
        renderer.render(scene, camera);
    }
    requestAnimationFrame(loop);
}

function setPlaying(on) {
    page.playing = on;
    playButton.textContent = on ? "pause" : "play";
}

function buildUi() {
    replay.vessels.forEach((v, i) => {
        const b = document.createElement("button");
        b.textContent = `${v.name} (${v.className})`;
        b.style.borderLeft = `6px solid #${markerColours[v.id % markerColours.length].toString(16).padStart(6, "0")}`;
        b.onclick = () => {
            page.selected = i;
            dirty = true;
        };
        vesselList.appendChild(b);
    });
    const marks = document.getElementById("marks");
    const events = document.getElementById("events");
    const span = replay.endS - replay.startS || 1;
    replay.events.forEach((e) => {
        const b = document.createElement("button");
        b.title = `${e.t.toFixed(2)} s  ${e.vessel}: ${e.what}`;
        b.style.left = `${((e.t - replay.startS) / span) * 100}%`;
        b.onclick = () => setTime(e.t);
        marks.appendChild(b);
        const line = document.createElement("div");
        line.textContent = `${e.t.toFixed(1)} s  ${e.vessel}: ${e.what}`;
        line.style.cursor = "pointer";
        line.onclick = () => setTime(e.t);
        events.appendChild(line);
    });
    seek.min = String(replay.startS);
    seek.max = String(replay.endS);
    seek.oninput = () => setTime(Number(seek.value));
    playButton.onclick = () => setPlaying(!page.playing);
    document.getElementById("speed").onchange = (e) => (page.speed = Number(e.target.value));
    document.querySelectorAll('input[name="camera"]').forEach((input) => {
        input.onchange = () => {
            page.camera = input.value;
            dirty = true;
        };
    });
    plots.onclick = (e) => setTime(replay.startS + (e.offsetX / plots.clientWidth) * span);
    window.addEventListener("resize", resize);
}

function start() {
    if (replay.vessels.length === 0) {
        page.error = "no replay data here (chunks.js lists no chunk, or is missing)";
        document.getElementById("status").textContent = page.error;
        return;
    }
    replay.finish();
    views = replay.vessels.map((v) => new VesselView(v));
    page.views = views;
    buildUi();
    resize();
    page.timeS = replay.startS;
    update();
    const first = views[0];
    first.worldPosition(followed);
    lastFollowed.copy(followed);
    camera.position.copy(followed).add(new THREE.Vector3(-14, 6, 18));
    controls.target.copy(followed);
    controls.update();
    renderer.render(scene, camera);
    document.getElementById("status").textContent =
        `${replay.vessels.length} vessels, ${replay.chunks} chunks` + (replay.ended ? "" : " (the run did not finish)");
    page.loadMs = performance.now();
    page.ready = true;
    requestAnimationFrame(loop);
}

load();
