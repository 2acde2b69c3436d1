# Building blocks shared by every level generator: objects, meshes, props,
# pickups, the ground and the level root layout the mission hub expects.
# Positions are metres; rotations are Euler degrees (yaw about y).
#
# Missions, in short:
#   goal(name, text, color, children)  an objective: marker on what it holds, its line on screen
#   level_root(..., look=level_look(...))  the level's own sun, sky and haze (LevelLook)
#   place("FuelTank" | "HalfTrack" | "Bunker", ...)  targets for the rifle / for missiles only
#   patrol(name, waypoints, soldiers)  soldiers walking a loop (Patrol) until they spot the player
#
# Ground (see terrain() below), in short:
#   g = terrain(size=400, seed=7, relief=1.5, center=(0, 40))  # rolling land, hills round the edge
#   g.pad(x, z, w, d, yaw=0, y=0)      level ground where a building, yard or runway stands
#   g.road([(x, z), ...], width=7)     a road that follows the ground, flat across, painted
#   g.river([(x, z), ...], width=10)  water in a bed dug into the ground (only a look)
#   g.coast(x, z, nx, nz, width=None)  the land falls into the sea on the side (nx, nz) points to
#                                      (a strait `width` across when given); coasts before pads
#   g.components.append({...})         a component for the terrain object (e.g. a crash surface)
#   level_root(..., ground=g)          puts the terrain and roads in the level ("Ground") and stands every
#                                      placed object on the ground: a position's y is read as
#                                      height above the ground under it (absolute(o) opts out)
#   g.height(x, z)                     the ground height there, as drawn and as walked on
#   water(level, center)               a sea surface to the horizon at that height
# Materials "TerrainGrass" (grass, sand on beaches), "TerrainDesert" (sand,
# rock on slopes) and "TerrainMeadow" (grass, dirt on shoulders and pads)
# paint the second image where the ground asks for it.
import base64, math, struct

def mesh(prim, **kw):
    d = {"primitive": prim}; d.update(kw); return d
def rend(m, mat, shadows=True):
    c = [{"class": "MeshFilter", "fields": {"mesh": m}},
         {"class": "MeshRenderer", "fields": {"materials": [mat]}}]
    if not shadows: c[1]["fields"]["castShadows"] = False
    return c
def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, **kw):
    o = {"name": name}
    if pos is not None: o["position"] = [round(v, 3) for v in pos]
    if rot is not None: o["rotation"] = rot
    if scale is not None: o["scale"] = scale
    o.update(kw)
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o
def box(name, pos, size, mat, rot=None, collider=True):
    c = rend(mesh("box", size=size), mat)
    if collider: c.append({"class": "BoxCollider", "fields": {"size": size}})
    return obj(name, pos, rot, comps=c)
def cyl(name, pos, r, h, mat, collider=True, rot=None):
    c = rend(mesh("cylinder", radius=r, height=h), mat)
    if collider: c.append({"class": "CapsuleCollider", "fields": {"radius": r, "height": max(h, 2 * r)}})
    return obj(name, pos, rot, comps=c)

def ground(size, mat):
    return obj("Ground", [0, 0, 0], comps=rend(mesh("plane", width=size, depth=size, subdivisions=8), mat, False) +
               [{"class": "BoxCollider", "fields": {"size": [size, 1, size], "center": [0, -0.5, 0]}}])
def tree(name, x, z, h=5):
    # A pine: a trunk and three tiers of needles, each narrower than the one
    # below; the trunk alone is solid.
    tiers = [obj("Crown%d" % i, [0, h * (0.42 + 0.2 * i), 0], comps=rend(
        mesh("cone", radius=1.7 * (1 - 0.27 * i), height=h * 0.42, segments=10), "Foliage")) for i in range(3)]
    return obj(name, [x, 0, z], children=[cyl("Trunk", [0, h * 0.3, 0], 0.22, h * 0.6, "Wood")] + tiers)

def _window(name, pos, yaw, w=1.1, h=1.2):
    # A glazed window with its frame, set a little proud of the wall.
    return obj(name, pos, [0, yaw, 0], children=[
        box("Frame", [0, 0, 0], [w + 0.16, h + 0.16, 0.06], "White", collider=False),
        box("Glass", [0, 0, 0.02], [w, h, 0.05], "Window", collider=False),
        box("Sill", [0, -h / 2 - 0.1, 0.06], [w + 0.3, 0.08, 0.16], "Concrete", collider=False)])

def house(name, x, z, w, d, h, wall="Brick", roof="Roof", yaw=0):
    """A building w x d x h: solid walls, a door and windows on every side, and a
    gable roof along its long side (a flat roof on metal and military sheds,
    hangars and the like)."""
    kids = [box("Walls", [0, h / 2, 0], [w, h, d], wall),
            box("DoorFrame", [0, 1.15, d / 2 + 0.02], [1.4, 2.4, 0.06], "White", collider=False),
            box("Door", [0, 1.1, d / 2 + 0.04], [1.1, 2.2, 0.05], "Wood", collider=False)]
    if h >= 2.6:
        row = 1.6 if h < 5 else h * 0.45
        n = max(1, int((w - 1.5) / 2.6))
        xs = [(-w / 2 + w * (i + 0.5) / n) for i in range(n)]
        kids += [_window("WindowF%d" % i, [wx, row, d / 2 + 0.03], 0) for i, wx in enumerate(xs) if abs(wx) > 1.3]
        kids += [_window("WindowB%d" % i, [wx, row, -d / 2 - 0.03], 180) for i, wx in enumerate(xs)]
        kids += [_window("WindowL", [-w / 2 - 0.03, row, 0], -90), _window("WindowR", [w / 2 + 0.03, row, 0], 90)]
    if wall in ("Metal", "Military", "DarkMetal") or h > 6:
        kids += [box("Roof", [0, h + 0.15, 0], [w + 0.6, 0.3, d + 0.6], roof, collider=False),
                 box("Parapet", [0, h + 0.35, 0], [w + 0.7, 0.1, d + 0.7], "Concrete", collider=False)]
    else:
        # Gable: the ridge runs along the longer side; two ramps make the end walls,
        # two tilted sheets the roof, with eaves beyond the walls.
        along_x = w >= d
        span, run = (d, w) if along_x else (w, d)
        rise = min(2.2, span * 0.35)
        slope = math.degrees(math.atan2(rise, span / 2))
        sheet = math.hypot(span / 2, rise) + 0.45
        turn = 0 if along_x else 90
        gable = obj("Gable", [0, h, 0], [0, turn, 0], children=[
            obj("G1", [0, rise / 2, -span / 4], comps=rend(mesh("ramp", size=[run, rise, span / 2]), wall)),
            obj("G2", [0, rise / 2, span / 4], [0, 180, 0], comps=rend(mesh("ramp", size=[run, rise, span / 2]), wall)),
            box("Sheet1", [0, rise / 2 + 0.12, -span / 4 - 0.1], [run + 0.6, 0.12, sheet], roof, rot=[-slope, 0, 0], collider=False),
            box("Sheet2", [0, rise / 2 + 0.12, span / 4 + 0.1], [run + 0.6, 0.12, sheet], roof, rot=[slope, 0, 0], collider=False),
            box("Ridge", [0, rise + 0.14, 0], [run + 0.62, 0.14, 0.22], "DarkMetal", collider=False)])
        kids += [gable, box("Chimney", [w * 0.25, h + rise * 0.7, -d * 0.12], [0.5, rise + 0.8, 0.5], "Brick", collider=False)]
    return obj(name, [x, 0, z], [0, yaw, 0], children=kids)

def crate(name, x, z, s=1.2, yaw=0, y=0):
    return box(name, [x, y + s / 2, z], [s, s, s], "Wood", rot=[0, yaw, 0])
def fence(name, x0, z0, x1, z1, mat="Wood", h=1.2):
    dx, dz = x1 - x0, z1 - z0
    L = math.hypot(dx, dz); yaw = math.degrees(math.atan2(dx, dz))
    return box(name, [(x0 + x1) / 2, h / 2, (z0 + z1) / 2], [0.2, h, L], mat, rot=[0, round(yaw, 2), 0])
def tent(name, x, z, yaw=0):
    # An A-frame: two roof panels leaning on a ridge pole, open at the ends.
    return obj(name, [x, 0, z], [0, yaw, 0], children=[
        box("PanelL", [-0.75, 0.95, 0], [0.08, 2.3, 3.2], "Military", rot=[0, 0, -38], collider=False),
        box("PanelR", [0.75, 0.95, 0], [0.08, 2.3, 3.2], "Military", rot=[0, 0, 38], collider=False),
        box("Ridge", [0, 1.85, 0], [0.12, 0.12, 3.4], "Wood", collider=False),
        box("Floor", [0, 0.02, 0], [2.6, 0.04, 3.2], "Camo", collider=False)])

def player_positions(poses):
    return obj("PlayerPositions", children=[obj("Pos%d" % i, p[:3], [0, p[3], 0]) for i, p in enumerate(poses)])


# The ambience bed of each level (by level number): "amb_wind", "amb_sea",
# "amb_birds" or "amb_engines", at the volume that sits under the action. A
# level module may pass its own to level_root.
AMBIENCE = {1: "amb_sea", 2: "amb_wind", 3: "amb_birds", 4: "amb_engines", 5: "amb_engines",
            6: "amb_wind", 7: "amb_wind", 8: "amb_engines", 9: "amb_birds", 10: "amb_sea"}
AMBIENCE_VOLUME = {"amb_wind": 0.18, "amb_sea": 0.18, "amb_birds": 0.22, "amb_engines": 0.18}
def ambience(clip):
    # A world sound: it waits with the world while time is stopped.
    return obj("Ambience", comps=[{"class": "AudioSource", "fields": {
        "clip": clip, "loop": True, "volume": AMBIENCE_VOLUME[clip]}}])

def level_root(n, env, poses, objectives, mission, time, stages=None, extra=None, ambience_clip=None, look=None,
               ground=None):
    # Labels wrap to their box, so briefings are written as plain sentences.
    # `look` is a level_look(...) for a light and sky of the level's own.
    stages = stages or ["@/player/PlayerCharacter"]
    posed = player_positions(poses)
    _stand(env + [posed] + (extra or []) + objectives, ground)
    # The ground stays out of the scenery merge: it is one mesh already, and
    # merged copies would cast shadows it must not cast.
    if ground: extra = [obj("Ground", children=ground.objects())] + (extra or [])
    return {"objects": [obj("Level%d" % n, active=False, comps=[
        {"class": "LevelPlayer", "fields": {"levelPlayer": stages}},
        {"class": "LevelObjectives", "fields": {"Objectives": ["@./" + o["name"] for o in objectives],
                                                "Mission": mission, "MissionTime": time}}] + ([look] if look else []),
        children=[obj("Environment", comps=[{"class": "CombineChildren"}], children=env),
                  posed, ambience(ambience_clip or AMBIENCE[n])] + (extra or []) + objectives)]}

def marker(color, follow=False):
    # follow=True: the blip sits on the object's nearest live child, for an
    # objective or group whose own origin is not where anything is.
    f = {"color": color}
    if follow: f["followChildren"] = True
    return {"class": "MiniMapMarker", "fields": f}

# An objective of the chain: inactive until its turn, its mini-map marker on
# what it holds (the pickup, the spot, the targets still standing) and a few
# words for the objective line on screen, under 40 characters or so.
def goal(name, text, color, children, active=False, **kw):
    return obj(name, active=active, comps=[marker(color, follow=True),
                                          {"class": "ObjectiveText", "fields": {"text": text}}], children=children, **kw)

# A level's light and sky (LevelLook): the sun's colour, strength and Euler
# angles (x is its height above the horizon, y where it stands), the ambient
# light, the sky overhead and the haze toward the horizon with where it starts
# and where it swallows everything.
def level_look(sun, intensity, angles, ambient, sky, fog, fog_start=80, fog_end=330):
    return {"class": "LevelLook", "fields": {"sunColor": sun, "sunIntensity": intensity, "sunAngles": angles,
                                             "ambientLight": ambient, "skyColor": sky, "fogColor": fog,
                                             "fogStart": fog_start, "fogEnd": fog_end}}
def place(tpl, name, pos, yaw=0, **kw):
    d = {"template": tpl, "name": name, "position": pos}
    if yaw: d["rotation"] = [0, yaw, 0]
    d.update(kw); return d
def soldier(name, pos, yaw=180):
    return place("EnemySoldier", name, pos, yaw)
def gunner(name, pos, yaw=180):
    return place("EnemyGunner", name, pos, yaw)
def container(name, pos, yaw=0):
    return place("Container", name, pos, yaw)
def patrol(name, waypoints, soldiers, speed=1.6, pause=2.0):
    # The squad starts at its first waypoint; soldiers stand relative to it.
    # Waypoints are world points on the ground (their y is height above it).
    return obj(name, list(waypoints[0]), comps=[{"class": "Patrol", "fields": {
        "waypoints": [list(w) for w in waypoints], "speed": speed, "pause": pause}}], children=soldiers)



# A spot a vehicle reaches: a trigger wide enough to hit at speed, a painted
# pad and a beacon so it is seen from a distance.
def reach_spot(name, pos, size=(6, 3, 6), case=False):
    kids = [box("Pad", [0, 0.03, 0], [size[0], 0.06, size[2]], "Marker", collider=False),
            obj("Beacon", [0, 3.2, 0], comps=rend(mesh("sphere", radius=0.4), "Glow", False))]
    if case:
        kids += [box("Case", [0, 0.2, 0], [0.6, 0.4, 0.15], "Wood", collider=False),
                 box("Handle", [0, 0.45, 0], [0.2, 0.06, 0.05], "Black", collider=False)]
    return obj(name, pos, comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": list(size),
                                                                     "center": [0, size[1] / 2, 0]}},
                                 {"class": "BriefcasePickup"}], children=kids)
def boarding_point(name, pos, component, size=(2.4, 3, 3.2), active=None, text=None):
    # `text`: the objective line, when the point is itself an entry of the chain.
    fields = {"GetInVehicle": "@/Canvas/VehicleButtons/GetInVehicle"}
    if component == "EnterLeaveCar": fields["GetOutVehicle"] = "@/Canvas/VehicleButtons/GetOutVehicle"
    kw = {} if active is None else {"active": active}
    return obj(name, pos, comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": list(size),
                                                                     "center": [0, size[1] / 2, 0]}},
                                 marker([0.2, 0.6, 1, 1]), {"class": component, "fields": fields}] +
               ([{"class": "ObjectiveText", "fields": {"text": text}}] if text else []), **kw)



# ---------- Ground: terrain, pads, roads, coasts, water ----------
def _packed(values):
    """A list of two-decimal numbers as the engine's packed text: "int16/100:"
    and base64 of little-endian 16-bit hundredths, read back exactly."""
    qs = [int(round(v * 100)) for v in values]
    if any(q < -32768 or q > 32767 or q / 100 != v for q, v in zip(qs, values)):
        return list(values)
    return "int16/100:" + base64.b64encode(struct.pack("<%dh" % len(qs), *qs)).decode("ascii")

def _num(v, digits=2):
    # Rounded, and whole numbers written without ".0", to keep level files small.
    v = round(v, digits)
    return int(v) if v == int(v) else v

def _smooth(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0))) if e1 != e0 else (1.0 if x >= e1 else 0.0)
    return t * t * (3 - 2 * t)

def _hash(ix, iz, seed):
    h = (ix * 374761393 + iz * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0

def _noise(x, z, seed):
    ix, iz = math.floor(x), math.floor(z)
    fx, fz = x - ix, z - iz
    fx, fz = fx * fx * (3 - 2 * fx), fz * fz * (3 - 2 * fz)
    a = _hash(ix, iz, seed) + (_hash(ix + 1, iz, seed) - _hash(ix, iz, seed)) * fx
    b = _hash(ix, iz + 1, seed) + (_hash(ix + 1, iz + 1, seed) - _hash(ix, iz + 1, seed)) * fx
    return a + (b - a) * fz

def _fbm(x, z, seed, octaves=4):
    total, amp, norm = 0.0, 0.5, 0.0
    for o in range(octaves):
        total += amp * _noise(x, z, seed + o * 31)
        norm += amp; amp *= 0.5; x *= 2.03; z *= 2.03
    return total / norm

def _resample(points, step):
    # Points every `step` metres along a polyline of (x, z), ends included.
    out = [points[0]]
    for (x0, z0), (x1, z1) in zip(points, points[1:]):
        n = max(1, int(math.ceil(math.hypot(x1 - x0, z1 - z0) / step)))
        out += [(x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n) for k in range(1, n + 1)]
    return out

def _nearest(points, x, z):
    # Distance from (x, z) to a polyline and the index (with fraction) along it.
    best, at = 1e18, 0.0
    for i, ((x0, z0), (x1, z1)) in enumerate(zip(points, points[1:])):
        dx, dz = x1 - x0, z1 - z0
        L2 = dx * dx + dz * dz
        t = 0.0 if L2 == 0 else min(1.0, max(0.0, ((x - x0) * dx + (z - z0) * dz) / L2))
        d = math.hypot(x0 + dx * t - x, z0 + dz * t - z)
        if d < best: best, at = d, i + t
    return best, at

class Ground:
    """A height field with everything that shapes it; see terrain()."""
    def __init__(self, size, seed, spacing, center, relief, feature, rim, rim_width, material, shore, steep):
        self.width, self.depth = (size, size) if not isinstance(size, (tuple, list)) else size
        self.seed, self.spacing, self.center = seed, spacing, center
        self.relief, self.feature, self.rim, self.rim_width = relief, feature, rim, rim_width
        self.material, self.shore, self.steep = material, shore, steep
        self.pads, self.roads, self.coasts = [], [], []
        self.components = []  # more components for the terrain object (what touching it does)
        self._grid = None

    def pad(self, x, z, w, d, yaw=0, y=None, margin=2.0, blend=10.0, paint=False):
        """Level ground w x d (plus a margin) round (x, z), turned by yaw, at height y
        (by default the land's own height at its centre), easing into the land over
        `blend` metres; paint=True shows the material's second image on it."""
        if y is None: y = round(self._natural(x, z), 2)
        self.pads.append(dict(x=x, z=z, w=w, d=d, yaw=math.radians(yaw), y=y, margin=margin, blend=blend, paint=paint))
        self._grid = None
        return self

    def road(self, points, width=7.0, mat="Road", markings="road", blend=8.0, shoulder=0.0, lift=0.0, name=None,
             cut=0.0, bank=4.0):
        """A road along (x, z) points: its height follows the ground smoothed along
        it, it is level across, and the land either side is eased onto it. `lift`
        raises the ribbon, to paint the top of a slab laid on the same line;
        `shoulder` paints the material's second image along its sides. With `cut`
        the land under it is dug that deep, rising over `bank` metres either side
        (a river's bed; see river())."""
        self.roads.append(dict(points=[tuple(p) for p in points], width=width, mat=mat, markings=markings,
                               blend=blend, shoulder=shoulder, lift=lift, name=name or "Road%d" % (len(self.roads) + 1),
                               cut=cut, bank=bank))
        self._grid = None
        return self

    def river(self, points, width=10.0, depth=1.6, bank=4.0, name="River", water=True):
        """Water `width` metres wide along (x, z) points in a bed dug `depth` metres
        into the ground, its surface a little below the banks (water=False: a dry
        bed). Only a look: the water is not solid and not deadly. A road that
        crosses it fills the bed; end roads at its banks and bridge it."""
        return self.road(points, width=width, mat="Water" if water else None, markings=None, blend=10.0,
                         shoulder=2.0, lift=depth - 0.45, name=name, cut=depth, bank=bank)

    def coast(self, x, z, nx, nz, depth=5.0, beach=14.0, width=None):
        """Beyond the line through (x, z) facing (nx, nz) the land slopes under the sea
        over `beach` metres down to -depth; with `width` the sea is a strait that
        many metres across, with land rising again on its far side. Declare
        coasts before pads: a pad takes the land's height where it stands."""
        n = math.hypot(nx, nz)
        self.coasts.append(dict(x=x, z=z, nx=nx / n, nz=nz / n, depth=depth, beach=beach, width=width))
        self._grid = None
        return self

    # --- the shape, point by point ---
    def _natural(self, x, z):
        f = self.feature
        h = self.relief * _fbm(x / f, z / f, self.seed)
        x0, z0 = self.center[0] - self.width / 2, self.center[1] - self.depth / 2
        edge = min(x - x0, x0 + self.width - x, z - z0, z0 + self.depth - z)
        if self.rim > 0:
            r = _smooth(self.rim_width, 0, edge)
            h += self.rim * r * r * (0.55 + 0.9 * _fbm(x / 70.0, z / 70.0, self.seed + 7, 3))
        for c in self.coasts:
            h += (-c["depth"] - h) * self._sea(c, x, z, -2.0, c["beach"])
        return h

    def _sea(self, c, x, z, start, end):
        # 0 on land, 1 at sea: rising from `start` to `end` metres past the
        # shore line (and past the far shore of a strait, seen from there).
        sd = (x - c["x"]) * c["nx"] + (z - c["z"]) * c["nz"]
        w = _smooth(start, end, sd)
        if c["width"] is not None: w *= _smooth(start, end, c["width"] - sd)
        return w

    def _pad_weight(self, p, x, z, core_only=False):
        dx, dz = x - p["x"], z - p["z"]
        c, s = math.cos(p["yaw"]), math.sin(p["yaw"])
        lx, lz = dx * c - dz * s, dx * s + dz * c  # into the pad's own axes
        ox = max(0.0, abs(lx) - p["w"] / 2 - p["margin"])
        oz = max(0.0, abs(lz) - p["d"] / 2 - p["margin"])
        out = math.hypot(ox, oz)
        if core_only or p["blend"] <= 0: return 1.0 if out == 0 else 0.0
        return _smooth(p["blend"], 0, out)

    def _with_pads(self, h, x, z, core_only=False):
        for p in self.pads:
            w = self._pad_weight(p, x, z, core_only)
            if w > 0: h += (p["y"] - h) * w
        return h

    def _profiles(self):
        # Each road's centre line every 2 m with its height: the land under it
        # averaged over about 24 m, so it climbs gently, and held at a pad's
        # height where it crosses one, so road and pad meet level.
        for r in self.roads:
            pts = _resample(r["points"], 2.0)
            raw = [self._with_pads(self._natural(x, z), x, z) for x, z in pts]
            pinned = [next((p["y"] for p in self.pads if self._pad_weight(p, x, z, True)), None) for x, z in pts]
            for _ in range(3):
                raw = [sum(raw[max(0, i - 6):i + 7]) / len(raw[max(0, i - 6):i + 7]) for i in range(len(raw))]
                raw = [h if pin is None else pin for h, pin in zip(raw, pinned)]
            r["line"], r["heights"] = pts, raw

    def _road_height_at(self, r, at):
        i = min(int(at), len(r["heights"]) - 2)
        t = at - i
        return r["heights"][i] + (r["heights"][i + 1] - r["heights"][i]) * t

    def _shape(self, x, z):
        h = self._with_pads(self._natural(x, z), x, z)
        paint = 0.0
        under = []  # roads whose ribbon this point must lie level with
        for r in self.roads:
            hw = r["width"] / 2
            xs, zs = [p[0] for p in r["line"]], [p[1] for p in r["line"]]
            reach = hw + 1.5 * self.spacing + r["blend"]
            if x < min(xs) - reach or x > max(xs) + reach or z < min(zs) - reach or z > max(zs) + reach: continue
            d, at = _nearest(r["line"], x, z)
            if r["cut"] > 0:
                hr, edge = self._road_height_at(r, at), hw + r["bank"]
                w = _smooth(edge + r["blend"], edge, d)
                if w > 0: h += (hr - h) * w
                if d < edge: h = hr - r["cut"] * _smooth(edge, hw, d)
                if r["shoulder"] > 0: paint = max(paint, _smooth(edge + r["shoulder"], edge, d))
                continue
            flat = hw + 1.5 * self.spacing  # every cell under the ribbon lies level with it
            w = _smooth(flat + r["blend"], flat, d)
            if w > 0: h += (self._road_height_at(r, at) - h) * w
            if w >= 1: under.append(self._road_height_at(r, at))
            if r["shoulder"] > 0: paint = max(paint, _smooth(hw + r["shoulder"] + 2, hw + r["shoulder"], d))
        h = self._with_pads(h, x, z, core_only=True)
        if under: h = under[-1]  # the ribbon wins; it was held at pad height where it crosses a pad
        for p in self.pads:
            if p["paint"]: paint = max(paint, self._pad_weight(p, x, z))
        return h, paint

    def _build(self):
        if self._grid: return self._grid
        self._profiles()
        cols = int(round(self.width / self.spacing)) + 1
        rows = int(round(self.depth / self.spacing)) + 1
        dx, dz = self.width / (cols - 1), self.depth / (rows - 1)
        x0, z0 = self.center[0] - self.width / 2, self.center[1] - self.depth / 2
        heights, blend = [], []
        for r in range(rows):
            for c in range(cols):
                x, z = x0 + c * dx, z0 + r * dz
                h, paint = self._shape(x, z)
                heights.append(_num(h))
                blend.append(paint)
        # The second image where the land is low by the water or steep.
        g0x, g0z = x0, z0
        for r in range(rows):
            for c in range(cols):
                i = r * cols + c
                h = heights[i]
                b = blend[i]
                if self.shore is not None and self.coasts:
                    x, z = g0x + c * dx, g0z + r * dz
                    near = max(self._sea(k, x, z, -25.0, -5.0) for k in self.coasts)
                    b = max(b, near * _smooth(self.shore + 0.6, self.shore, h))
                if self.steep is not None:
                    sx = (heights[r * cols + min(c + 1, cols - 1)] - heights[r * cols + max(c - 1, 0)]) / (2 * dx)
                    sz = (heights[min(r + 1, rows - 1) * cols + c] - heights[max(r - 1, 0) * cols + c]) / (2 * dz)
                    b = max(b, _smooth(self.steep, self.steep + 0.25, math.hypot(sx, sz)))
                blend[i] = _num(b)
        self._grid = dict(cols=cols, rows=rows, dx=dx, dz=dz, x0=x0, z0=z0, heights=heights, blend=blend)
        return self._grid

    def height(self, x, z):
        """Ground height at (x, z): the triangle of the grid cell it falls in, split
        like the engine's terrain (from the cell's (0, 1) to its (1, 0) corner)."""
        g = self._build()
        fx = min(max((x - g["x0"]) / g["dx"], 0.0), g["cols"] - 1.0)
        fz = min(max((z - g["z0"]) / g["dz"], 0.0), g["rows"] - 1.0)
        c, r = min(int(fx), g["cols"] - 2), min(int(fz), g["rows"] - 2)
        tx, tz = fx - c, fz - r
        H = g["heights"]; n = g["cols"]
        h00, h10, h01, h11 = H[r * n + c], H[r * n + c + 1], H[(r + 1) * n + c], H[(r + 1) * n + c + 1]
        if tx + tz <= 1: return h00 + (h10 - h00) * tx + (h01 - h00) * tz
        return h11 + (h01 - h11) * (1 - tx) + (h10 - h11) * (1 - tz)

    def objects(self):
        """The terrain (drawn and solid) and the road ribbons, ready for a level."""
        g = self._build()
        shape = {"width": self.width, "depth": self.depth, "columns": g["cols"], "rows": g["rows"],
                 "heights": _packed(g["heights"])}
        land = obj("Terrain", [g["x0"], 0, g["z0"]], comps=[
            {"class": "MeshFilter", "fields": {"mesh": dict(primitive="terrain", blend=_packed(g["blend"]), **shape)}},
            {"class": "MeshRenderer", "fields": {"materials": [self.material], "castShadows": False}},
            {"class": "TerrainCollider", "fields": shape}] + list(self.components))
        out = [land]
        for r in self.roads:
            if r["mat"] is None: continue
            pts = _resample(r["points"], 4.0)
            line = [[round(x, 2), round(self.height(x, z) + r["lift"] + 0.03, 3), round(z, 2)] for x, z in pts]
            m = mesh("strip", points=line, width=r["width"], markings=r["markings"] or "none")
            mats = [r["mat"], "Paint"] if r["markings"] not in (None, "", "none") else [r["mat"]]
            out.append(obj(r["name"], [0, 0, 0], comps=[
                {"class": "MeshFilter", "fields": {"mesh": m}},
                {"class": "MeshRenderer", "fields": {"materials": mats, "castShadows": False}}]))
        return out

def terrain(size, seed=1, spacing=4.0, center=(0, 0), relief=1.5, feature=45.0, rim=16.0, rim_width=70.0,
            material="TerrainGrass", shore=0.4, steep=None):
    """Rolling land `size` metres across (or (width, depth)) round `center`, never
    below 0 but where a coast takes it under the sea: `relief` metres of swell
    with `feature` metres between crests, from the noise of `seed`, rising into
    hills `rim` metres high over the last `rim_width` metres of each edge so the
    edge of the world is a skyline. One sample every `spacing` metres. The
    material's second image shows below `shore` metres by a coast and where the
    slope exceeds `steep` (rise over run), and on painted pads and shoulders."""
    return Ground(size, seed, spacing, center, relief, feature, rim, rim_width, material, shore, steep)

def absolute(o):
    """Keeps a placed object's y as it is instead of reading it above the ground."""
    o["_abs"] = True
    return o

def water(level, center=(0, 0), size=2400):
    """A sea surface `size` metres across at height `level`: only its look; the
    deadly volume is the SeaVolume template."""
    return absolute(obj("Water", [center[0], level, center[1]], comps=rend(
        mesh("plane", width=size, depth=size, subdivisions=1), "Water", False)))

def stand(objects, ground):
    """Stands placed objects on the ground, as level_root does (for scenes
    built outside a level)."""
    _stand(objects, ground)

def _stand(objects, ground):
    # A placed object's y is height above the ground under it; groups without
    # a position pass this on to their children.
    for o in objects:
        if o.pop("_abs", False) or not ground: continue
        for c in o.get("components", []):
            if c["class"] == "Patrol":  # its waypoints too are heights above the ground
                c["fields"]["waypoints"] = [[x, round(y + ground.height(x, z), 3), z]
                                            for x, y, z in c["fields"]["waypoints"]]
        if "position" in o:
            x, y, z = o["position"]
            o["position"] = [x, round(y + ground.height(x, z), 3), z]
        else:
            _stand(o.get("children", []), ground)
