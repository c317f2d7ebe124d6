// A vessel's animations as the host defines them, applied to its mesh groups.
//
// A component moves its groups by the part of its animation's state range
// that the state has covered, less the part the default state covers (the
// mesh as the file gives it shows the default state): a rotation about its
// reference point and axis (the axis taken as a direction) by that part of
// its angle, a shift by that part of its shift, a scale about its reference
// point by 1 + part (scale - 1), over that of the default state. A component
// with a parent moves with it: its transform is the parent's, then its own,
// parents first. A group named by several components takes the transform of
// each (leaving out those that are ancestors of another that names it,
// whose transforms that one already holds), the later-made outside.

import { Matrix4, Quaternion, Vector3 } from "three";

function part(c, state) {
    if (c.state1 === c.state0) return state >= c.state0 ? 1 : 0;
    return Math.min(Math.max((state - c.state0) / (c.state1 - c.state0), 0), 1);
}

const axis = new Vector3();
const q = new Quaternion();
const m = new Matrix4();

/// The component's own transform at `state`, into `out`.
export function componentTransform(c, state, defaultState, out) {
    const s = part(c, state);
    const s0 = part(c, defaultState);
    out.identity();
    if (c.type === "rotate") {
        axis.set(c.axis[0], c.axis[1], c.axis[2]);
        if (axis.lengthSq() === 0) return out;
        axis.normalize();
        q.setFromAxisAngle(axis, (s - s0) * c.angle);
        out.makeTranslation(c.ref[0], c.ref[1], c.ref[2]);
        out.multiply(m.makeRotationFromQuaternion(q));
        out.multiply(m.makeTranslation(-c.ref[0], -c.ref[1], -c.ref[2]));
    } else if (c.type === "translate") {
        const d = s - s0;
        out.makeTranslation(d * c.shift[0], d * c.shift[1], d * c.shift[2]);
    } else if (c.type === "scale") {
        const k = [0, 1, 2].map((i) => {
            const at = 1 + s * (c.scale[i] - 1);
            const rest = 1 + s0 * (c.scale[i] - 1);
            return rest === 0 ? at : at / rest;
        });
        out.makeTranslation(c.ref[0], c.ref[1], c.ref[2]);
        out.multiply(m.makeScale(k[0], k[1], k[2]));
        out.multiply(m.makeTranslation(-c.ref[0], -c.ref[1], -c.ref[2]));
    }
    return out;
}

/// What moves one vessel's groups: per mesh slot and group, the components
/// whose transforms make its own, in the order they apply.
export class VesselAnimation {
    constructor(definition) {
        this.definition = definition;
        const comps = definition.components;
        this.world = comps.map(() => new Matrix4());
        this.local = new Matrix4();
        const ancestors = comps.map((c) => {
            const set = new Set();
            for (let p = c.parent; p !== null && p !== undefined; p = comps[p].parent) set.add(p);
            return set;
        });
        const naming = new Map(); // "mesh/group" -> component ids
        comps.forEach((c, id) => {
            if (c.type === "none" || c.mesh === undefined) return;
            for (const g of c.groups) {
                const k = `${c.mesh}/${g}`;
                if (!naming.has(k)) naming.set(k, []);
                naming.get(k).push(id);
            }
        });
        this.groups = new Map();
        for (const [k, ids] of naming)
            this.groups.set(
                k,
                ids.filter((id) => !ids.some((other) => other !== id && ancestors[other].has(id))),
            );
    }

    /// Works out every component's transform for the animation states, parents first.
    update(states) {
        const { components, animations } = this.definition;
        components.forEach((c, id) => {
            componentTransform(c, states[c.anim] ?? animations[c.anim], animations[c.anim], this.local);
            const parent = c.parent;
            if (parent !== null && parent !== undefined) this.world[id].multiplyMatrices(this.world[parent], this.local);
            else this.world[id].copy(this.local);
        });
    }

    /// The transform of a mesh slot's group, into `out`; false for a group no component moves.
    groupTransform(slot, group, out) {
        const ids = this.groups.get(`${slot}/${group}`);
        out.identity();
        if (!ids) return false;
        for (const id of ids) out.premultiply(this.world[id]);
        return true;
    }
}
