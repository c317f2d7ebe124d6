// The replay's data as the chunks bring them, and what the page asks of
// them: a vessel's sample at a time, its animation states, its mesh slots.

export class Replay {
    constructor() {
        this.run = null;
        this.rate = 30;
        this.frame = null;
        this.meshes = new Map(); // by file name
        this.vessels = []; // by id
        this.events = [];
        this.hud = [];
        this.ended = false;
        this.chunks = 0;
    }

    /// Takes one chunk; false when it belongs to another run (the replay ends there).
    add(chunk) {
        if (this.run === null) this.run = chunk.run;
        if (chunk.run !== this.run || chunk.chunk !== this.chunks) return false;
        this.chunks++;
        this.rate = chunk.rate;
        if (chunk.frame) this.frame = chunk.frame;
        for (const m of chunk.meshes) this.meshes.set(m.name, m);
        for (const d of chunk.vessels) {
            const v = this.vessels[d.id] ?? (this.vessels[d.id] = newVessel(d));
            v.definition = d;
        }
        for (const s of chunk.slots) this.vessels[s.v].slots.push({ t: s.t, slots: s.slots });
        for (const g of chunk.gone) this.vessels[g.v].goneS = g.t;
        for (const tr of chunk.tracks) appendTrack(this.vessels[tr.v], tr);
        this.events = chunk.events;
        this.hud.push(...chunk.hud);
        this.ended = chunk.end;
        return true;
    }

    /// Packs the samples into typed arrays once every chunk is in.
    finish() {
        for (const v of this.vessels) {
            const n = v.raw.t.length;
            v.t = Float64Array.from(v.raw.t);
            v.p = Float64Array.from(v.raw.p);
            v.q = Float64Array.from(v.raw.q);
            v.alt = Float32Array.from(v.raw.alt);
            v.air = Float32Array.from(v.raw.air);
            v.animCount = v.definition.animations.length;
            v.states = unpackChanges(v.raw.a, n, v.animCount);
            v.thrusterCount = v.raw.thrusters;
            v.levels = unpackChanges(v.raw.th, n, v.thrusterCount);
            delete v.raw;
        }
        this.startS = Math.min(...this.vessels.map((v) => v.t[0]));
        this.endS = Math.max(...this.vessels.map((v) => v.t[v.t.length - 1]));
    }
}

function newVessel(d) {
    return {
        id: d.id,
        name: d.name,
        className: d.class,
        definition: d,
        slots: [],
        goneS: Infinity,
        raw: { t: [], p: [], q: [], alt: [], air: [], a: [], th: [], thrusters: 0 },
    };
}

function appendTrack(v, tr) {
    const raw = v.raw;
    for (const k of ["t", "p", "q", "alt", "air"]) for (const x of tr[k]) raw[k].push(x);
    for (const c of tr.a) raw.a.push(c);
    for (const c of tr.th) {
        raw.th.push(c);
        for (let i = 0; i < c.length; i += 2) raw.thrusters = Math.max(raw.thrusters, c[i] + 1);
    }
}

/// Per-sample lists of changes (index, value, ...) as full rows.
function unpackChanges(changes, n, width) {
    const out = new Float32Array(n * width);
    const row = new Float32Array(width);
    for (let s = 0; s < n; s++) {
        const c = changes[s] ?? [];
        for (let i = 0; i < c.length; i += 2) if (c[i] < width) row[c[i]] = c[i + 1];
        out.set(row, s * width);
    }
    return out;
}

/// The sample before or at t and the fraction towards the next one; null
/// while the vessel does not exist.
export function sampleAt(v, t) {
    const ts = v.t;
    if (ts.length === 0 || t < ts[0] - 1e-6 || t >= v.goneS - 1e-9) return null;
    let lo = 0;
    let hi = ts.length - 1;
    if (t >= ts[hi]) return { i: hi, f: 0 };
    while (hi - lo > 1) {
        const mid = (lo + hi) >> 1;
        if (ts[mid] <= t + 1e-6) lo = mid;
        else hi = mid;
    }
    const f = Math.abs(t - ts[lo]) <= 1e-6 ? 0 : (t - ts[lo]) / (ts[lo + 1] - ts[lo]);
    return { i: lo, f: Math.min(Math.max(f, 0), 1) };
}

/// A row of `width` values at a sample, interpolated.
export function rowAt(values, width, at, out) {
    const a = at.i * width;
    const b = Math.min(at.i + 1, values.length / width - 1) * width;
    for (let k = 0; k < width; k++) out[k] = values[a + k] + (values[b + k] - values[a + k]) * at.f;
    return out;
}

/// The mesh slots in force at t.
export function slotsAt(v, t) {
    let found = v.slots.length ? v.slots[0].slots : [];
    for (const s of v.slots) if (s.t <= t + 1e-6) found = s.slots;
    return found;
}
