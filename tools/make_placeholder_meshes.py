#!/usr/bin/env python3
"""Writes the placeholder meshes under data/Meshes/.

Each mesh has every group that the aircraft's animations and cockpit displays
address. A group is one small triangle placed near where the real part sits,
so a rendered frame shows where each animation acts. The output is committed;
run this again only after changing it:

    python3 tools/make_placeholder_meshes.py
"""

import math
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "data" / "Meshes"

# Exterior model, mesh index 0: group -> (name, centre in metres, vessel frame).
EXTERIOR = {
    **{g: ("drop_tank_left", (-2.0, -1.3, -0.8 + 0.4 * (g - 10))) for g in range(10, 14)},
    **{g: ("drop_tank_right", (2.0, -1.3, -0.8 + 0.4 * (g - 14))) for g in range(14, 18)},
    **{g: ("nose_leg", (0.0, -1.3 - 0.15 * (g - 24), 2.87)) for g in range(24, 31)},
    31: ("nose_door_front", (0.0, -1.0, 2.3)),
    73: ("speed_brake", (0.0, -0.9, -3.3)),
    98: ("nose_door_rear", (0.0, -1.0, 2.6)),
    99: ("nose_door_side", (-0.15, -1.05, 3.33)),
    103: ("rudder", (0.0, 2.3, -5.9)),
    105: ("nose_wheel", (0.0, -2.53, 2.87)),
    106: ("main_wheel_left", (-1.05, -2.11, -0.58)),
    107: ("main_wheel_right", (1.05, -2.11, -0.58)),
    109: ("flap_left_inner", (-1.2, -0.9, -1.9)),
    110: ("aileron_left", (-3.24, -0.83, -1.9)),
    111: ("flap_right_inner", (1.2, -0.9, -1.9)),
    112: ("aileron_right", (3.24, -0.83, -1.9)),
    113: ("elevator_left", (-1.5, 0.44, -5.0)),
    116: ("flap_left_outer", (-1.9, -0.9, -1.9)),
    117: ("flap_right_outer", (1.9, -0.9, -1.9)),
    124: ("elevator_right", (1.5, 0.44, -5.0)),
    126: ("main_leg_left", (-1.05, -1.6, -0.56)),
    127: ("main_door_left", (-1.05, -1.15, 0.21)),
    128: ("main_door_right", (1.05, -1.15, 0.21)),
    129: ("main_leg_right", (1.05, -1.6, -0.56)),
}
EXTERIOR_GROUPS = 130

# The released drop tanks: a vessel without a module, defined by its config.
DROP_TANK_GROUPS = 6

# Virtual cockpit, mesh index 1 (both the unlit and the lit variant).
def _drum(first, x, z):
    return {first + d: (None, (x, 0.8854 + 0.01 * (d - 4.5), z)) for d in range(10)}

COCKPIT = {
    8: ("aoa_needle", (-0.808, 1.64, 0.0)),
    9: ("altimeter_needle", (2.198, 0.805, 0.0)),
    10: ("attitude_pitch_ball", (-0.571, 0.824, 0.871)),
    11: ("attitude_pitch_scale", (-0.571, 0.834, 0.871)),
    **{g: ("attitude_bank", (-0.571 + 0.02 * (g - 14.5), 0.823, 0.857)) for g in range(12, 18)},
    33: ("fuel_internal_needle", (0.150, -0.042, 0.852)),
    34: ("gear_lever_handle", (-2.704, 0.1, 0.941)),
    35: ("gear_lever_shaft", (-2.704, 0.06, 0.941)),
    37: ("speed_brake_switch", (-2.6, 0.0, 0.9)),
    39: ("clock_hours", (1.270, 1.633, 0.0)),
    **{g: ("alt_drum_hundreds", p) for g, (_, p) in _drum(61, 2.229, 0.966).items()},
    **{g: ("alt_drum_tens", p) for g, (_, p) in _drum(71, 2.268, 0.966).items()},
    **{g: ("alt_drum_units", p) for g, (_, p) in _drum(81, 2.308, 0.966).items()},
    **{g: ("alt_drum_ten_thousands", p) for g, (_, p) in _drum(91, 2.098, 0.983).items()},
    **{g: ("alt_drum_thousands", p) for g, (_, p) in _drum(101, 2.151, 0.983).items()},
    112: ("compass_card", (1.167, 0.774, 0.0)),
    118: ("clock_minutes", (1.270, 1.643, 0.0)),
    **{g: ("rudder_pedal_left", (-0.2, -0.5, 0.6 + 0.02 * (g - 119))) for g in range(119, 125)},
    **{g: ("rudder_pedal_right", (0.2, -0.5, 0.6 + 0.02 * (g - 125))) for g in range(125, 131)},
    135: ("clock_seconds", (1.270, 1.653, 0.0)),
    136: ("airspeed_needle", (-1.805, 0.786, 0.0)),
    137: ("airspeed_needle_tail", (-1.805, 0.776, 0.0)),
    138: ("throttle_handle", (-1.0, 0.1, 0.5)),
    139: ("throttle_shaft", (-1.0, 0.05, 0.5)),
    186: ("mfd_left", (-0.4, 0.4, 0.9)),
    187: ("mfd_right", (0.4, 0.4, 0.9)),
    188: ("hud", (0.0, 1.2, 1.1)),
    189: ("fuel_drop_tank1_needle", (-0.124, -0.707, 0.896)),
    192: ("fuel_drop_tank2_needle", (0.438, -0.702, 0.896)),
}
COCKPIT_GROUPS = 193
# Display surfaces are squares (two triangles) large enough to draw on.
COCKPIT_SQUARES = {186: 0.15, 187: 0.15, 188: 0.25}

MISSILE = {
    0: ("body", (0.0, 0.0, 0.0)),
    1: ("wings", (0.0, 0.0, -0.5)),
    2: ("fins", (0.0, 0.0, -1.2)),
    3: ("nozzle", (0.0, 0.0, -1.5)),
}
MISSILE_GROUPS = 4

# Material blocks: name, then diffuse, ambient, specular (with power), emissive.
HULL = ("hull", "0.6 0.6 0.62 1", "0.6 0.6 0.62 1", "0.3 0.3 0.3 1 20", "0 0 0 1")
PANEL = ("panel", "0.2 0.2 0.22 1", "0.2 0.2 0.22 1", "0.1 0.1 0.1 1 10", "0 0 0 1")
PANEL_LIT = ("panel_lit", "0.2 0.2 0.22 1", "0.2 0.2 0.22 1", "0.1 0.1 0.1 1 10", "0.3 0.25 0.1 1")


def number(v):
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def triangle(centre, size):
    """Three vertices around the centre, facing aft (-z), with their normal."""
    x, y, z = centre
    return [(x - size, y - size, z), (x, y + size, z), (x + size, y - size, z)], [(0, 1, 2)]


def square(centre, size):
    x, y, z = centre
    return ([(x - size, y - size, z), (x - size, y + size, z), (x + size, y + size, z),
             (x + size, y - size, z)], [(0, 1, 2), (0, 2, 3)])


def normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    w = [c[i] - a[i] for i in range(3)]
    n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
    length = math.sqrt(sum(k * k for k in n))
    return tuple(k / length for k in n)


def mesh(count, placed, material, size, filler, squares=None):
    lines = ["MSHX1", f"GROUPS {count}"]
    for g in range(count):
        name, centre = placed.get(g, (None, filler(g)))
        if g in (squares or {}):
            vertices, triangles = square(centre, squares[g])
        else:
            vertices, triangles = triangle(centre, size)
        n = normal(*(vertices[i] for i in triangles[0]))
        lines.append(f"LABEL g{g:03d}" + (f"_{name}" if name else ""))
        lines.append("MATERIAL 1")
        lines.append("TEXTURE 0")
        lines.append(f"GEOM {len(vertices)} {len(triangles)}")
        lines += [" ".join(number(k) for k in v + n) for v in vertices]
        lines += [" ".join(str(i) for i in t) for t in triangles]
    lines += ["MATERIALS 1", material[0], f"MATERIAL {material[0]}", *material[1:], "TEXTURES 0"]
    return "\n".join(lines) + "\n"


def along_fuselage(g):
    """Groups no animation moves: spread along the fuselage's top line."""
    return (0.0, 0.6, 5.5 - 11.0 * g / EXTERIOR_GROUPS)


def panel_grid(g):
    """Cockpit groups no animation moves: a grid on the instrument panel."""
    return (-1.0 + 0.1 * (g % 20), -0.3 + 0.1 * (g // 20), 1.2)


def along_missile(g):
    return (0.0, 0.0, 1.5 - 0.5 * g)


def pair_of_tanks(g):
    """The released drop tanks, one vessel: the left and the right tank."""
    return (-2.0 if g % 2 == 0 else 2.0, 0.0, 0.8 - 0.8 * (g // 2))


def main():
    files = {
        "TXV/T-Q9B-Vantor-v2.msh": mesh(EXTERIOR_GROUPS, EXTERIOR, HULL, 0.15, along_fuselage),
        "TXV/T-Q9B-Vantor-v2-Cpit.msh":
            mesh(COCKPIT_GROUPS, COCKPIT, PANEL, 0.02, panel_grid, COCKPIT_SQUARES),
        "TXV/T-Q9B-Vantor-v2-Cpit_n.msh":
            mesh(COCKPIT_GROUPS, COCKPIT, PANEL_LIT, 0.02, panel_grid, COCKPIT_SQUARES),
        "P58/P-Q9-Kessling1.msh": mesh(MISSILE_GROUPS, MISSILE, HULL, 0.2, along_missile),
        "P58/P-Q9-Kessling2.msh": mesh(MISSILE_GROUPS, MISSILE, HULL, 0.2, along_missile),
        "TXV/T-Q9-Droptanks.msh": mesh(DROP_TANK_GROUPS, {}, HULL, 0.3, pair_of_tanks),
    }
    for name, text in files.items():
        path = ROOT / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, newline="\n")


if __name__ == "__main__":
    main()
