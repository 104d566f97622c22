"""The player's three rifle models, as seen over the shoulder in the unscoped view: each one a
stock, grip, receiver, barrel with its muzzle, a scope in two rings, a magazine and a bolt
handle, in a finish of its own. Called by make_figures.py, which writes the files.

A model's root is where the shooting hand holds it (just behind the trigger), at the player's
weapon mount. Axes: x to the right, y up, z along the barrel towards the muzzle; lengths in
world units (metres). The stocks and fore-ends are side profiles extruded across the rifle
(mesh files under templates/player/meshes/); every other part is a built-in box, cylinder or
sphere.
"""
import math

MATERIALS = {
    # The Ranger: a walnut sporter stock and blued steel.
    "rifle_walnut": "#7C4A24",
    "rifle_walnut_dark": "#573216",
    "rifle_blued": "#2A313B",
    "rifle_rubber": "#141414",
    # The Marksman: a black polymer chassis, grey details.
    "rifle_polymer": "#2A2D31",
    "rifle_polymer_grey": "#474B51",
    # The Longshot: desert tan with a dark heavy barrel.
    "rifle_tan": "#B49A6A",
    "rifle_tan_dark": "#8E774E",
    "rifle_gunmetal": "#3A3D42",
    # Shared by all three.
    "rifle_black": "#1F2124",
    "rifle_steel": "#7A8089",
    "scope_glass": "#3B86B0",
    # The eyepiece seen from behind: dark glass with a blue sheen.
    "scope_glass_eye": "#16303F",
}


def pm(name):
    return "templates/player/materials/%s.json" % name


def r(v):
    return [round(x, 4) for x in v]


# --- Parts --------------------------------------------------------------------------------------

def part(name, primitive, mat, position, scale, rotation=None, mesh_file=None):
    fields = {"primitive": primitive, "material": pm(mat)}
    if mesh_file is not None:
        fields = {"mesh": mesh_file, "material": pm(mat)}
    o = {"name": name, "position": r(position), "scale": r(scale),
         "components": [{"type": "MeshRenderer", "fields": fields}]}
    if rotation is not None:
        o["rotation"] = r(rotation)
    return o


def box(name, mat, position, size, rotation=None):
    return part(name, "Box", mat, position, size, rotation)


def tube(name, mat, position, radius, length, rotation=(90, 0, 0)):
    """A cylinder of `radius` and `length`, lying along z unless turned otherwise."""
    return part(name, "Cylinder", mat, position, (2 * radius, length / 2, 2 * radius), rotation)


def ball(name, mat, position, radius):
    return part(name, "Sphere", mat, position, (2 * radius,) * 3)


def profile(name, mat, mesh_file):
    return part(name, "None", mat, (0, 0, 0), (1, 1, 1), mesh_file=mesh_file)


# --- Extruded profiles ----------------------------------------------------------------------------

def _area(poly):
    return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(poly, poly[1:] + poly[:1]))


def _inside(p, a, b, c):
    def side(u, v, w):
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
    return side(a, b, p) > 0 and side(b, c, p) > 0 and side(c, a, p) > 0


def _crosses(a, b, c, d):
    """True when segments ab and cd cross at a point inside both."""
    def turn(u, v, w):
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
    return turn(a, b, c) * turn(a, b, d) < 0 and turn(c, d, a) * turn(c, d, b) < 0


def check_simple(poly):
    """Raises ValueError when the outline crosses itself."""
    n = len(poly)
    edges = [(poly[i], poly[(i + 1) % n]) for i in range(n)]
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue  # the closing edge meets the first one at their shared corner
            if _crosses(*edges[i], *edges[j]):
                raise ValueError("profile crosses itself between edges %d and %d" % (i, j))


def triangulate(poly):
    """Ear clipping of a simple polygon given counter-clockwise; returns index triples."""
    check_simple(poly)
    idx = list(range(len(poly)))
    out = []
    guard = 0
    while len(idx) > 3:
        guard += 1
        if guard > 10000:
            raise ValueError("profile is not a simple polygon")
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 0:
                continue  # a reflex corner
            if any(_inside(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            out.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            raise ValueError("profile is not a simple polygon")
    out.append(tuple(idx))
    return out


def extrude(name, outline, half_width):
    """A solid from a side outline [(z, y), ...] extruded from x = -half_width to +half_width,
    flat shaded (every face has its own vertices), as a mesh file dictionary."""
    poly = list(outline)
    if _area(poly) < 0:
        poly.reverse()
    positions, normals, uvs, triangles = [], [], [], []

    def face(corners, normal, tris):
        base = len(positions) // 3
        for (x, y, z), (u, v) in corners:
            positions.extend((x, y, z))
            normals.extend(normal)
            uvs.extend((u, v))
        for a, b, c in tris:
            pa, pb, pc = (corners[i][0] for i in (a, b, c))
            e1 = [pb[i] - pa[i] for i in range(3)]
            e2 = [pc[i] - pa[i] for i in range(3)]
            cross = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
            # Front faces run so that this cross product points into the solid, against the normal.
            if sum(cross[i] * normal[i] for i in range(3)) > 0:
                b, c = c, b
            triangles.extend((base + a, base + b, base + c))

    # Texture coordinates in world units over UV_TILE, u along the rifle, so a grain texture
    # runs lengthwise on every face and keeps its scale.
    def uv(x, y, z):
        return (z / UV_TILE, (y + x) / UV_TILE)

    tris = triangulate(poly)
    for x in (-half_width, half_width):
        face([((x, p[1], p[0]), uv(x, p[1], p[0])) for p in poly], (1.0 if x > 0 else -1.0, 0.0, 0.0), tris)
    for a, b in zip(poly, poly[1:] + poly[:1]):
        dz, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dz, dy)
        if length == 0:
            continue
        # The outline runs counter-clockwise in (z, y), so its outside is to the right of each edge.
        n = (0.0, -dz / length, dy / length)
        corners = [((x, p[1], p[0]), uv(x, p[1], p[0]))
                   for x, p in ((-half_width, a), (half_width, a), (half_width, b), (-half_width, b))]
        face(corners, n, [(0, 1, 2), (0, 2, 3)])
    return {"mesh": name, "positions": [round(v, 5) for v in positions], "normals": [round(v, 5) for v in normals],
            "uvs": [round(v, 4) for v in uvs], "triangles": triangles}


# --- Wood grain ---------------------------------------------------------------------------------

UV_TILE = 0.3  # world units one repeat of a stock's texture covers
GRAIN_SIZE = 128


def _hash(i, j):
    """A repeatable pseudo-random number in [0, 1) for a lattice point (wrapping at the tile)."""
    i, j = i % 16, j % 16
    h = (i * 374761393 + j * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def _noise(u, v):
    """Smooth value noise on a 16 x 16 lattice that tiles over [0, 1)."""
    x, y = u * 16, v * 16
    i, j = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - i, y - j
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = _hash(i, j) * (1 - sx) + _hash(i + 1, j) * sx
    bottom = _hash(i, j + 1) * (1 - sx) + _hash(i + 1, j + 1) * sx
    return top * (1 - sy) + bottom * sy


def grain_png():
    """A tiling, near-white wood grain (the material's colour tints it): streaks along u that
    wander across v, with darker late-wood lines."""
    import struct
    import zlib
    rows = bytearray()
    for y in range(GRAIN_SIZE):
        rows.append(0)
        v = y / GRAIN_SIZE
        for x in range(GRAIN_SIZE):
            u = x / GRAIN_SIZE
            wander = 0.018 * math.sin(2 * math.pi * u) + 0.03 * _noise(u, v)
            rings = 0.5 + 0.5 * math.sin(2 * math.pi * 9 * (v + wander))
            late = rings ** 5
            # Fine pores: noise stretched along the grain.
            pores = _noise(u, v * 6 % 1.0)
            shade = 0.95 - 0.17 * late - 0.1 * pores
            value = max(0, min(255, int(round(255 * shade))))
            rows += bytes((value, value, value))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", GRAIN_SIZE, GRAIN_SIZE, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


# --- Shared assemblies ----------------------------------------------------------------------------

def scope(tube_mat, ring_mat, rear, front, radius, bell, height, rail_mat):
    """A rifle scope from z = rear (eyepiece) to z = front (objective) with its centre line
    `height` above the bore, in two rings on bases."""
    length = front - rear
    mid = (rear + front) / 2
    eye_len, obj_len = 0.07, 0.09
    ring_z = (rear + eye_len + 0.04, front - obj_len - 0.04)
    parts = [
        tube("Scope", tube_mat, (0, height, mid), radius, length - eye_len - obj_len + 0.01),
        tube("ScopeEyepiece", tube_mat, (0, height, rear + eye_len / 2), radius * 1.3, eye_len),
        tube("ScopeObjective", tube_mat, (0, height, front - obj_len / 2), bell, obj_len),
        # The bell's taper into the tube.
        tube("ScopeObjectiveCone", tube_mat, (0, height, front - obj_len - 0.012), (bell + radius) / 2, 0.025),
        tube("Lens", "scope_glass", (0, height, front + 0.001), bell * 0.86, 0.004),
        tube("EyeLens", "scope_glass_eye", (0, height, rear - 0.001), radius * 1.1, 0.004),
        # Elevation turret on top, windage turret on the right, at the tube's middle.
        tube("TurretElevation", ring_mat, (0, height + radius + 0.012, mid - 0.01), radius * 0.75, 0.026, rotation=(0, 0, 0)),
        tube("TurretWindage", ring_mat, (radius + 0.012, height, mid - 0.01), radius * 0.75, 0.026, rotation=(0, 0, 90)),
        box("TurretSaddle", tube_mat, (0, height, mid - 0.01), (radius * 2.3, radius * 2.3, 0.05)),
    ]
    for label, z in (("Rear", ring_z[0]), ("Front", ring_z[1])):
        parts += [
            tube("ScopeRing" + label, ring_mat, (0, height, z), radius * 1.28, 0.022),
            box("ScopeRingBase" + label, ring_mat, (0, (height + 0.025) / 2, z), (0.03, height - 0.025, 0.022)),
        ]
    parts.append(box("ScopeRail", rail_mat, (0, 0.03, (ring_z[0] + ring_z[1]) / 2),
                     (0.026, 0.008, ring_z[1] - ring_z[0] + 0.07)))
    return parts


def bolt(mat, knob_mat, shroud_mat, z, receiver_half_width, knob_radius=0.013):
    """The bolt handle on the right, swept down and back, with its knob."""
    x0 = receiver_half_width
    reach = 0.075
    angle = 55.0  # from straight out, turned down
    cx = x0 + reach / 2 * math.cos(math.radians(angle))
    cy = 0.012 - reach / 2 * math.sin(math.radians(angle))
    kx = x0 + reach * math.cos(math.radians(angle))
    ky = 0.012 - reach * math.sin(math.radians(angle))
    return [
        tube("BoltHandle", mat, (cx, cy, z), 0.0055, reach, rotation=(0, 0, 90 - angle)),
        ball("BoltKnob", knob_mat, (kx, ky, z - 0.006), knob_radius),
        tube("BoltShroud", shroud_mat, (0, 0.012, z - 0.05), 0.017, 0.05),
    ]


def leg(name, mat, top, length, pitch, roll):
    """A bipod leg hanging from `top`, swung forward by -pitch and out by roll degrees."""
    a, c = math.radians(pitch), math.radians(roll)
    # Where the leg's own -y points once turned (z first, then x).
    d = (math.sin(c), -math.cos(c) * math.cos(a), -math.cos(c) * math.sin(a))
    centre = [top[i] + d[i] * length / 2 for i in range(3)]
    return box(name, mat, centre, (0.011, length, 0.011), rotation=(pitch, 0, roll))


def trigger(mat, guard_mat, front=0.06, back=-0.02):
    mid = (front + back) / 2
    return [
        box("TriggerGuard", guard_mat, (0, -0.066, mid), (0.012, 0.006, front - back + 0.01)),
        box("TriggerGuardFront", guard_mat, (0, -0.048, front), (0.012, 0.04, 0.006)),
        box("Trigger", mat, (0, -0.048, mid + 0.004), (0.005, 0.03, 0.006), rotation=(-12, 0, 0)),
    ]


# --- The three rifles -----------------------------------------------------------------------------

def ranger(meshes):
    """SniperRifle_1: a hunting rifle, walnut one-piece stock, blued round receiver and
    barrel, a slim scope and a flush magazine floor plate."""
    stock = [(-0.60, 0.030), (-0.34, 0.022), (-0.19, 0.000), (-0.13, -0.018), (0.06, -0.020),
             (0.36, -0.018), (0.39, -0.026), (0.37, -0.052), (0.10, -0.056), (0.075, -0.072),
             (-0.035, -0.072), (-0.05, -0.070), (-0.06, -0.150), (-0.085, -0.158), (-0.115, -0.085),
             (-0.33, -0.098), (-0.60, -0.150)]
    meshes["rifle_1_stock"] = extrude("rifle_1/stock", stock, 0.024)
    muzzle = 0.72
    parts = [
        profile("Stock", "rifle_walnut", "templates/player/meshes/rifle_1_stock.json"),
        box("ButtPad", "rifle_rubber", (0, -0.060, -0.609), (0.05, 0.19, 0.018), rotation=(-10, 0, 0)),
        box("Grip", "rifle_walnut_dark", (0, -0.115, -0.072), (0.044, 0.07, 0.03), rotation=(-18, 0, 0)),
        tube("Receiver", "rifle_blued", (0, 0.0, 0.0), 0.02, 0.26),
        tube("Barrel", "rifle_blued", (0, 0.0, 0.13 + (muzzle - 0.13) / 2), 0.0115, muzzle - 0.13),
        tube("BarrelShank", "rifle_blued", (0, 0.0, 0.155), 0.015, 0.05),
        tube("Muzzle", "rifle_black", (0, 0.0, muzzle - 0.008), 0.0125, 0.016),
        box("Magazine", "rifle_blued", (0, -0.061, 0.115), (0.036, 0.012, 0.09)),
        ball("SlingSwivelFront", "rifle_steel", (0, -0.058, 0.32), 0.007),
        ball("SlingSwivelRear", "rifle_steel", (0, -0.132, -0.45), 0.007),
    ]
    parts += trigger("rifle_steel", "rifle_blued")
    parts += bolt("rifle_steel", "rifle_steel", "rifle_blued", -0.06, 0.02)
    parts += scope("rifle_black", "rifle_blued", -0.11, 0.21, 0.0135, 0.022, 0.052, "rifle_blued")
    return parts


def marksman(meshes):
    """SniperRifle_2: a black polymer chassis rifle with a vertical grip, an adjustable cheek
    rest, a railed fore-end with an open bipod, a box magazine and a suppressor."""
    butt = [(-0.58, 0.024), (-0.20, 0.010), (-0.14, -0.004), (-0.10, -0.004), (-0.10, -0.040),
            (-0.17, -0.052), (-0.40, -0.060), (-0.58, -0.140)]
    chassis = [(-0.10, -0.004), (0.36, -0.004), (0.36, -0.05), (0.10, -0.05), (0.06, -0.040),
               (-0.10, -0.040)]
    grip = [(-0.045, -0.040), (-0.005, -0.040), (-0.035, -0.150), (-0.085, -0.152), (-0.080, -0.130)]
    meshes["rifle_2_stock"] = extrude("rifle_2/stock", butt, 0.022)
    meshes["rifle_2_chassis"] = extrude("rifle_2/chassis", chassis, 0.026)
    meshes["rifle_2_grip"] = extrude("rifle_2/grip", grip, 0.018)
    barrel_end = 0.62
    parts = [
        profile("Stock", "rifle_polymer", "templates/player/meshes/rifle_2_stock.json"),
        profile("Handguard", "rifle_polymer", "templates/player/meshes/rifle_2_chassis.json"),
        profile("Grip", "rifle_polymer", "templates/player/meshes/rifle_2_grip.json"),
        box("CheekRest", "rifle_polymer_grey", (0, 0.044, -0.37), (0.04, 0.02, 0.2)),
        box("CheekRestPostFront", "rifle_steel", (0, 0.026, -0.30), (0.008, 0.024, 0.008)),
        box("CheekRestPostRear", "rifle_steel", (0, 0.029, -0.44), (0.008, 0.024, 0.008)),
        box("ButtPad", "rifle_black", (0, -0.058, -0.59), (0.046, 0.18, 0.02), rotation=(-12, 0, 0)),
        box("Receiver", "rifle_polymer_grey", (0, 0.005, 0.0), (0.042, 0.036, 0.24)),
        tube("Barrel", "rifle_steel", (0, 0.0, 0.12 + (barrel_end - 0.12) / 2), 0.011, barrel_end - 0.12),
        tube("Muzzle", "rifle_black", (0, 0.0, barrel_end + 0.01), 0.012, 0.03),
        tube("Suppressor", "rifle_polymer_grey", (0, 0.0, barrel_end + 0.11), 0.021, 0.18),
        tube("SuppressorCap", "rifle_black", (0, 0.0, barrel_end + 0.205), 0.022, 0.012),
        box("Magazine", "rifle_black", (0, -0.082, 0.09), (0.032, 0.08, 0.075), rotation=(8, 0, 0)),
        box("MagazineWell", "rifle_polymer", (0, -0.052, 0.09), (0.04, 0.02, 0.085)),
        box("HandguardRail", "rifle_black", (0, 0.008, 0.24), (0.02, 0.01, 0.24)),
    ]
    # A bipod standing open under the fore-end.
    parts.append(box("BipodMount", "rifle_black", (0, -0.058, 0.33), (0.03, 0.018, 0.035)))
    for side, roll in (("L", -16.0), ("R", 16.0)):
        parts.append(leg("Bipod" + side, "rifle_black", (math.copysign(0.012, roll), -0.062, 0.33), 0.2, -12.0, roll))
    parts += trigger("rifle_steel", "rifle_polymer", front=0.055, back=-0.025)
    parts += bolt("rifle_steel", "rifle_black", "rifle_polymer_grey", -0.045, 0.021, knob_radius=0.015)
    parts += scope("rifle_black", "rifle_polymer_grey", -0.13, 0.23, 0.016, 0.026, 0.058, "rifle_black")
    return parts


def longshot(meshes):
    """SniperRifle_3: a heavy long-range rifle in desert tan with a thumbhole-free target stock,
    a high cheek piece, a fluted heavy barrel, a muzzle brake, a long magazine and a bipod."""
    stock = [(-0.62, 0.036), (-0.24, 0.036), (-0.20, 0.004), (-0.13, -0.016), (0.40, -0.016),
             (0.42, -0.030), (0.40, -0.062), (0.10, -0.062), (0.07, -0.074), (-0.03, -0.074),
             (-0.045, -0.070), (-0.055, -0.155), (-0.095, -0.162), (-0.12, -0.086), (-0.36, -0.084),
             (-0.38, -0.120), (-0.56, -0.126), (-0.62, -0.160)]
    meshes["rifle_3_stock"] = extrude("rifle_3/stock", stock, 0.028)
    barrel_end = 0.80
    parts = [
        profile("Stock", "rifle_tan", "templates/player/meshes/rifle_3_stock.json"),
        box("Cheekpiece", "rifle_tan_dark", (0, 0.046, -0.42), (0.05, 0.02, 0.3)),
        box("ButtPad", "rifle_rubber", (0, -0.062, -0.628), (0.056, 0.2, 0.022)),
        box("Grip", "rifle_tan_dark", (0, -0.12, -0.075), (0.05, 0.07, 0.034), rotation=(-14, 0, 0)),
        box("Receiver", "rifle_gunmetal", (0, 0.004, 0.0), (0.046, 0.04, 0.28)),
        tube("Barrel", "rifle_gunmetal", (0, 0.0, 0.14 + (barrel_end - 0.14) / 2), 0.0155, barrel_end - 0.14),
        tube("BarrelShank", "rifle_gunmetal", (0, 0.0, 0.17), 0.019, 0.06),
        box("Magazine", "rifle_black", (0, -0.1, 0.1), (0.036, 0.1, 0.09), rotation=(6, 0, 0)),
        tube("Muzzle", "rifle_black", (0, 0.0, barrel_end + 0.005), 0.017, 0.012),
        box("MuzzleBrake", "rifle_black", (0, 0.0, barrel_end + 0.05), (0.05, 0.036, 0.08)),
        box("MuzzleBrakePortL", "rifle_gunmetal", (-0.0255, 0.0, barrel_end + 0.04), (0.002, 0.022, 0.014)),
        box("MuzzleBrakePortR", "rifle_gunmetal", (0.0255, 0.0, barrel_end + 0.04), (0.002, 0.022, 0.014)),
        box("BipodMount", "rifle_black", (0, -0.07, 0.36), (0.03, 0.02, 0.04)),
        # The bipod's legs folded forward under the fore-end.
        box("BipodL", "rifle_black", (-0.02, -0.078, 0.47), (0.01, 0.01, 0.2), rotation=(-3, -4, 0)),
        box("BipodR", "rifle_black", (0.02, -0.078, 0.47), (0.01, 0.01, 0.2), rotation=(-3, 4, 0)),
    ]
    # Flutes along the heavy barrel: dark strips on its sides and top.
    for k, angle in enumerate((0, 60, 120, 180, 240, 300)):
        a = math.radians(angle)
        parts.append(box("BarrelFlute%d" % (k + 1), "rifle_black",
                         (0.0152 * math.sin(a), 0.0152 * math.cos(a), 0.46), (0.004, 0.004, 0.44),
                         rotation=(0, 0, -angle)))
    parts += trigger("rifle_steel", "rifle_gunmetal", front=0.06, back=-0.03)
    parts += bolt("rifle_steel", "rifle_black", "rifle_gunmetal", -0.05, 0.023, knob_radius=0.016)
    parts += scope("rifle_tan_dark", "rifle_black", -0.15, 0.27, 0.017, 0.03, 0.062, "rifle_black")
    return parts


RIFLES = (("rifle_1", ranger), ("rifle_2", marksman), ("rifle_3", longshot))


# Materials drawn with a texture as well as their colour.
TEXTURED = {"rifle_walnut": "templates/player/materials/wood_grain.png",
            "rifle_walnut_dark": "templates/player/materials/wood_grain.png"}


def write_rifles(write, write_bytes):
    """Writes the rifle materials and their texture, the profile meshes and the three templates."""
    write_bytes("templates/player/materials/wood_grain.png", grain_png())
    for name, colour in MATERIALS.items():
        fields = {"color": colour}
        if name in TEXTURED:
            fields["texture"] = TEXTURED[name]
        write("templates/player/materials/%s.json" % name, {"asset": "Material", "fields": fields})
    for name, build in RIFLES:
        meshes = {}
        parts = build(meshes)
        for mesh_name, data in sorted(meshes.items()):
            write("templates/player/meshes/%s.json" % mesh_name, data)
        write("templates/player/%s.json" % name, {"template": {"name": name, "children": parts}})
