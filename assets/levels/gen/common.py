# Building blocks shared by every level generator: objects, meshes, props,
# pickups and the level root layout the mission hub expects. Positions are
# metres; rotations are Euler degrees (yaw about y).
#
# Missions, in short:
#   goal(name, text, color, children)  an objective: marker on what it holds, its line on screen
#   level_root(..., look=level_look(...))  the level's own sun, sky and haze (LevelLook)
#   place("FuelTank" | "HalfTrack" | "Bunker", ...)  targets for the rifle / for missiles only
#   patrol(name, waypoints, soldiers)  soldiers walking a loop (Patrol) until they spot the player
import math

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
    return obj(name, [x, 0, z], children=[
        cyl("Trunk", [0, h * 0.3, 0], 0.25, h * 0.6, "Wood"),
        obj("Crown", [0, h * 0.75, 0], comps=rend(mesh("cone", radius=1.6, height=h * 0.7), "Grass"))])
def house(name, x, z, w, d, h, wall="Brick", roof="DarkMetal", yaw=0):
    return obj(name, [x, 0, z], [0, yaw, 0], children=[
        box("Walls", [0, h / 2, 0], [w, h, d], wall),
        box("Roof", [0, h + 0.15, 0], [w + 0.6, 0.3, d + 0.6], roof, collider=False),
        box("Door", [0, 1.1, d / 2 + 0.01], [1.2, 2.2, 0.05], "Wood", collider=False)])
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

def level_root(n, env, poses, objectives, mission, time, stages=None, extra=None, ambience_clip=None, look=None):
    # Labels wrap to their box, so briefings are written as plain sentences.
    # `look` is a level_look(...) for a light and sky of the level's own.
    stages = stages or ["@/player/PlayerCharacter"]
    return {"objects": [obj("Level%d" % n, active=False, comps=[
        {"class": "LevelPlayer", "fields": {"levelPlayer": stages}},
        {"class": "LevelObjectives", "fields": {"Objectives": ["@./" + o["name"] for o in objectives],
                                                "Mission": mission, "MissionTime": time}}] + ([look] if look else []),
        children=[obj("Environment", comps=[{"class": "CombineChildren"}], children=env),
                  player_positions(poses), ambience(ambience_clip or AMBIENCE[n])] + (extra or []) + objectives)]}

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

