#!/usr/bin/env python3
# Writes the "GamePlay" scene and its ten level files (assets/scenes/GamePlay.json,
# assets/levels/LevelN.json) from the layouts below, so positions, props and
# briefings are edited in one place. Run: python3 assets/levels/make_levels.py
import json, os, math, sys
ROOT = os.environ.get('GEN_ROOT', os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
def exists(rel): return os.path.exists(os.path.join(ROOT, rel))
HAVE_COMBAT = exists('templates/Combat.json')
HAVE_FOOT = exists('ui/OnFootControls.json')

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


def level_root(n, env, poses, objectives, mission, time, stages=None, extra=None):
    # Labels wrap to their box, so briefings are written as plain sentences.
    stages = stages or ["@/player/PlayerCharacter"]
    return {"objects": [obj("Level%d" % n, active=False, comps=[
        {"class": "LevelPlayer", "fields": {"levelPlayer": stages}},
        {"class": "LevelObjectives", "fields": {"Objectives": ["@./" + o["name"] for o in objectives],
                                                "Mission": mission, "MissionTime": time}}],
        children=[obj("Environment", comps=[{"class": "CombineChildren"}], children=env),
                  player_positions(poses)] + (extra or []) + objectives)]}

def marker(color):
    return {"class": "MiniMapMarker", "fields": {"color": color}}
def place(tpl, name, pos, yaw=0, **kw):
    d = {"template": tpl, "name": name, "position": pos}
    if yaw: d["rotation"] = [0, yaw, 0]
    d.update(kw); return d
def soldier(name, pos, yaw=180):
    if HAVE_COMBAT: return place("EnemySoldier", name, pos, yaw)
    return obj(name, pos, [0, yaw, 0], tag="Enemy", comps=[{"class": "CapsuleCollider", "fields": {"center": [0, 1, 0]}}],
               children=[obj("Body", [0, 1, 0], comps=rend(mesh("capsule", radius=0.4, height=1.8), "EnemyCloth"))])
def gunner(name, pos, yaw=180):
    if HAVE_COMBAT: return place("EnemyGunner", name, pos, yaw)
    return obj(name, pos, [0, yaw, 0], children=[obj("Body", [0, 0.8, 0], comps=rend(mesh("box", size=[1.2, 1.6, 1.2]), "DarkMetal"))])
def container(name, pos, yaw=0):
    if HAVE_COMBAT: return place("Container", name, pos, yaw)
    return obj(name, pos, [0, yaw, 0], tag="container", children=[box("Box", [0, 1.3, 0], [6, 2.6, 2.5], "Orange")])

# ---------- Level index 0: harbour village ----------
def level0():
    env = [ground(220, "Grass"),
           box("Road", [0, 0.02, 45], [6, 0.04, 110], "Road", collider=False),
           box("Quay", [0, 0.4, 112], [60, 0.8, 6], "Concrete"),
           house("HouseA", -12, 18, 6, 5, 3.5), house("HouseB", 14, 10, 7, 6, 4, "Concrete"),
           house("Barracks", 18, 62, 10, 6, 3.5, "Military", yaw=90), house("Shed", -16, 48, 5, 4, 3, "Wood"),
           tent("TentA", -8, 66, 90), tent("TentB", 9, 70, -90),
           crate("Crate1", 5, 22), crate("Crate2", 5.8, 23.3, 1, 20), crate("Crate3", 5.2, 22.6, 1, 35, 1.2),
           crate("Crate4", -2, 74), crate("Crate5", 4, 76, 1.4, 15),
           box("SandbagsA", [-11, 0.45, 54], [4, 0.9, 0.8], "Sand"), box("SandbagsB", [12, 0.45, 53], [3, 0.9, 0.8], "Sand", rot=[0, 20, 0]),
           fence("FenceW", -32, 72, -32, 92), fence("FenceE", -16, 72, -16, 92), fence("FenceN", -32, 92, -16, 92),
           fence("FenceS1", -32, 72, -26, 72), fence("FenceS2", -22, 72, -16, 72),
           house("Prison", -24, 86, 6, 4, 3, "Concrete"),
           box("Watchtower", [22, 3, 30], [0.4, 6, 0.4], "Wood"), box("TowerDeck", [22, 6, 30], [3, 0.3, 3], "Wood", collider=False),
           box("Crane", [20, 6, 110], [1, 12, 1], "Yellow"), box("CraneArm", [14, 12, 110], [14, 0.8, 0.8], "Yellow", collider=False),
           box("Boat", [-12, -0.1, 122], [4, 1.6, 10], "White", collider=False),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-20, 5, 5), (-26, 25, 6), (24, -5, 5), (30, 40, 6), (-30, 55, 5), (32, 80, 6), (-40, 10, 7), (40, 20, 6),
                (-8, -12, 5), (12, -15, 6), (28, 96, 5), (-42, 70, 6)])]
    props = obj("Props", children=[
        obj("Radar", [22, 6.2, 30], comps=[{"class": "AutoRotate", "fields": {"speed": [0, 60, 0]}}], children=[
            obj("Dish", [0, 0.4, 0.3], [20, 0, 0], comps=rend(mesh("cylinder", radius=0.8, height=0.1), "Metal"))]),
        obj("Windmill", [-40, 0, 40], children=[
            cyl("Mast", [0, 4, 0], 0.3, 8, "White"),
            obj("Rotor", [0, 8, -0.5], comps=[{"class": "spin"}], children=[
                box("BladeA", [0, 0, 0], [0.4, 6, 0.1], "White", collider=False),
                box("BladeB", [0, 0, 0], [6, 0.4, 0.1], "White", collider=False)])])])
    sea = place("SeaVolume", "Sea", [0, -1.3, 240])
    briefcase = obj("GetBriefcase", active=False, comps=[marker([1, 0.85, 0.1, 1])], children=[
        place("Briefcase", "Briefcase", [-9, 0, 27])])
    kill = obj("KillSoldiers", active=False, comps=[marker([0.9, 0.2, 0.2, 1])], children=[
        soldier("Soldier1", [-5, 0, 62]), soldier("Soldier2", [0, 0, 66]), soldier("Soldier3", [6, 0, 61])])
    allies = obj("RescueAllies", active=False, comps=[marker([0.2, 0.6, 1, 1])], children=[
        place("Ally", "Ally1", [-27, 0, 80]), place("Ally", "Ally2", [-21, 0, 79])])
    mission = ("A courier left the harbour plans in a briefcase near the old house on the left of the road. "
               "Pick it up, clear the three soldiers camped north of the sandbags, then free the two prisoners "
               "held in the fenced yard to the west. You have 4 minutes.")
    return level_root(1, env, [[0, 0, 0, 0]], [briefcase, kill, allies], mission, 240,
                      extra=[props, sea])

# ---------- Level index 1: desert depot ----------
def level1():
    rocks = [(-30, 20, 3), (35, 15, 4), (-25, 60, 5), (40, 75, 3.5), (-45, 95, 6), (20, 110, 4), (55, 40, 5), (-55, 45, 4)]
    env = [ground(240, "Sand"),
           box("Runway", [30, 0.02, 60], [10, 0.04, 140], "Concrete", collider=False),
           box("WallW", [-12, 1.5, 45], [0.6, 3, 30], "Concrete"), box("WallN", [4, 1.5, 95], [40, 3, 0.6], "Concrete"),
           house("Hangar", 46, 90, 14, 12, 7, "Metal", "DarkMetal", yaw=-90), house("Office", -20, 78, 8, 6, 4, "Concrete"),
           house("Bunker", 8, 12, 5, 5, 2.5, "Military"),
           box("Barrel1", [-4, 0.6, 24], [0.9, 1.2, 0.9], "Red"), box("Barrel2", [-5, 0.6, 25], [0.9, 1.2, 0.9], "Red"),
           crate("Crate1", 12, 34), crate("Crate2", -6, 40, 1.5, 30), crate("Crate3", 18, 40, 1.2, 10),
           cyl("Tank1", [-30, 3, 85], 3, 6, "White"), cyl("Tank2", [-38, 3, 78], 3, 6, "White"),
           box("Pylon", [-16, 8, 100], [0.6, 16, 0.6], "Metal"),
           ] + [obj("Rock%d" % i, [x, s * 0.3, z], [0, i * 37, 0], comps=rend(mesh("sphere", radius=s), "Concrete") +
                    [{"class": "SphereCollider", "fields": {"radius": s}}]) for i, (x, z, s) in enumerate(rocks)]
    props = obj("Props", children=[
        obj("RadarMast", [-16, 16.3, 100], comps=[{"class": "AutoRotate", "fields": {"speed": [0, 45, 0]}}], children=[
            box("Antenna", [0, 0.3, 0], [3, 0.4, 0.3], "Metal", collider=False)]),
        obj("WindSock", [26, 0, 30], children=[cyl("Pole", [0, 2, 0], 0.08, 4, "White", collider=False),
            obj("Fan", [0, 4.2, 0], [90, 0, 0], comps=[{"class": "spin"}], children=[
                box("Vane", [0, 0, 0], [1.6, 0.15, 0.05], "Orange", collider=False)])])])
    weapon = obj("GetWeapon", active=False, comps=[marker([1, 0.85, 0.1, 1])], children=[
        place("WeaponPickup", "Rifle", [2, 0, 22])])
    boxes = obj("DestroyContainers", active=False, comps=[marker([0.9, 0.2, 0.2, 1])], children=[
        container("ContainerA", [-2, 0, 70], 90), container("ContainerB", [6, 0, 74], 90), container("ContainerC", [14, 0, 70], 90)])
    guards = obj("Guards", children=[gunner("GunnerEast", [34, 0, 64], -90), gunner("GunnerNorth", [-4, 0, 104], 180)])
    radio = obj("ReachRadio", active=False, comps=[marker([0.2, 0.9, 0.3, 1])], children=[
        obj("Radio", [-20, 0, 70], comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": [3, 3, 3], "center": [0, 1.5, 0]}},
                                          {"class": "BriefcasePickup"}],
            children=[box("Set", [0, 0.5, 0], [0.8, 1, 0.6], "DarkMetal", collider=False),
                      obj("Beacon", [0, 1.3, 0], comps=rend(mesh("sphere", radius=0.3), "Glow"))])])
    mission = ("The depot guns are manned. Take the rifle from the crate by the bunker, then blow up the three "
               "fuel containers north of the wall. Stay out of reach of the two gun posts, they cannot be killed. "
               "Finish by calling the extraction from the radio next to the office. You have 4 minutes.")
    return level_root(2, env, [[0, 0, 0, 0]], [weapon, boxes, radio], mission, 240, extra=[props, guards])

# ---------- Levels index 2..9: one stage, one reachable objective ----------
SMALL = {
    2: ("Grass", "WeaponPickup", "Pick up the rifle by the road to unlock your weapons."),
    3: ("Sand", "Briefcase", "Recover the intelligence briefcase dropped at the crossroads."),
    4: ("Concrete", "Briefcase", "Grab the supply case at the checkpoint."),
    5: ("Grass", "Briefcase", "Find the map case in the forest clearing."),
    6: ("Sand", "Briefcase", "Collect the code book from the dunes."),
    7: ("Concrete", "Briefcase", "Retrieve the drive left on the airfield apron."),
    8: ("Grass", "Briefcase", "Secure the case at the old farm."),
    9: ("Sand", "Briefcase", "Take the last briefcase from the coastal fort."),
}
def small(index):
    mat, tpl, text = SMALL[index]
    env = [ground(160, mat)] + [house("House%d" % i, x, z, 6, 5, 3.5, "Concrete" if i % 2 else "Brick") for i, (x, z) in enumerate(
        [(-14, 20), (14, 26), (-16, 46)])] + [tree("Tree%d" % i, x, z) for i, (x, z) in enumerate([(-25, 5), (24, 8), (20, 50), (-28, 35)])]
    goal = obj("Objective", active=False, comps=[marker([1, 0.85, 0.1, 1])], children=[place(tpl, "Pickup", [0, 0, 30])])
    return level_root(index + 1, env, [[0, 0, 0, 0]], [goal], text + " You have 3 minutes.", 180)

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
def boarding_point(name, pos, component, size=(2.4, 3, 3.2), active=None):
    fields = {"GetInVehicle": "@/Canvas/VehicleButtons/GetInVehicle"}
    if component == "EnterLeaveCar": fields["GetOutVehicle"] = "@/Canvas/VehicleButtons/GetOutVehicle"
    kw = {} if active is None else {"active": active}
    return obj(name, pos, comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": list(size),
                                                                     "center": [0, size[1] / 2, 0]}},
                                 marker([0.2, 0.6, 1, 1]), {"class": component, "fields": fields}], **kw)

# ---------- Level index 3: the car run to the crossroads ----------
# The boarding point stays outside the objective chain so it keeps handling
# the get-out button while the player drives; the car's own spot in the
# chain is a marker that the boarding completes.
CAR_PARK = [4, 0.25, 10]
def level3():
    env = [ground(260, "Sand"),
           box("Road", [4, 0.02, 48], [7, 0.04, 104], "Road", collider=False),
           box("CrossRoad", [-20, 0.02, 92], [90, 0.04, 7], "Road", collider=False),
           house("Garage", -6, 8, 6, 5, 3.2, "Concrete", yaw=90),
           house("HouseA", -10, 34, 6, 5, 3.5), house("HouseB", 18, 44, 7, 6, 4, "Concrete"),
           house("HouseC", -11, 66, 6, 5, 3.5, "Concrete"), house("HouseD", 19, 80, 6, 5, 3.5),
           house("SafeHouse", -46, 104, 8, 6, 4, "Brick", yaw=180),
           fence("YardW", -54, 97, -54, 84), fence("YardS", -54, 84, -41, 84),
           crate("Crate1", 12, 96), crate("Crate2", 13.2, 97, 1, 25),
           box("Sign", [9, 1.6, 86], [0.2, 3.2, 0.2], "Metal"), box("SignBoard", [9, 3, 86], [2.4, 0.8, 0.1], "White", collider=False),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-22, 5, 5), (26, 10, 6), (24, 62, 5), (-26, 48, 6), (-30, 20, 5), (30, 100, 6), (-62, 80, 5), (-20, 110, 6)])]
    car = place("Car", "Car", CAR_PARK)
    door = boarding_point("CarDoor", [CAR_PARK[0] - 2.3, 0, CAR_PARK[2]], "EnterLeaveCar")
    get_car = obj("GetInCar", active=False, comps=[marker([0.2, 0.6, 1, 1])],
                  children=[obj("Spot", [CAR_PARK[0], 0, CAR_PARK[2]])])
    case = obj("GetBriefcase", active=False, comps=[marker([1, 0.85, 0.1, 1])],
               children=[reach_spot("Briefcase", [4, 0, 92], (6, 3, 6), case=True)])
    drop = obj("SafeHouseYard", active=False, comps=[marker([0.2, 0.9, 0.3, 1])],
               children=[reach_spot("Yard", [-46, 0, 90], (10, 3, 8))])
    mission = ("The intelligence briefcase was dropped at the crossroads north of the village. "
               "Take the car parked by the garage, drive up the road and pick the case up at the crossroads, "
               "then turn left and bring it into the yard of the safe house. You have 3 minutes.")
    return level_root(4, env, [[0, 0, 0, 0], [CAR_PARK[0], CAR_PARK[1], CAR_PARK[2], 0]], [get_car, case, drop], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Car"], extra=[car, door])

# ---------- Level index 5: the plane, its rings and the far strip ----------
PLANE_PARK = [8, 1.2, 14]
RINGS = [(8, 10, 150, 0), (2, 16, 270, -6), (-12, 16, 390, -8)]
STRIP = [-26, 0, 560]
def level5():
    env = [ground(1300, "Grass"),
           box("Runway", [8, 0.02, 90], [16, 0.04, 200], "Concrete", collider=False),
           box("Strip", [STRIP[0], 0.02, STRIP[2]], [20, 0.04, 140], "Concrete", collider=False),
           house("Hangar", -12, 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90), house("Tower", -8, 44, 4, 4, 7, "Concrete"),
           box("FuelTank", [-14, 1.5, 60], [3, 3, 5], "White"),
           house("FarHangar", STRIP[0] - 24, STRIP[2] + 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-30, 0, 6), (30, 20, 6), (34, 90, 7), (-34, 110, 6), (40, 200, 7), (-50, 240, 6), (44, 330, 7),
                (-60, 360, 6), (30, 450, 7), (-70, 470, 6), (10, 600, 7), (-60, 640, 6)])]
    plane = place("Plane", "Plane", PLANE_PARK)
    board = obj("BoardPlane", [PLANE_PARK[0] - 3.8, 0, PLANE_PARK[2]], active=False, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [2.4, 3, 3.2], "center": [0, 1.5, 0]}},
        marker([0.2, 0.6, 1, 1]), {"class": "GetVehicle", "fields": {"GetInVehicle": "@/Canvas/VehicleButtons/GetInVehicle"}}])
    rings = [obj("Ring%d" % (i + 1), active=False, comps=[marker([1, 0.85, 0.1, 1])],
                 children=[place("Ring", "Ring", [x, y, z], yaw)]) for i, (x, y, z, yaw) in enumerate(RINGS)]
    land = obj("Land", active=False, comps=[marker([0.2, 0.9, 0.3, 1])],
               children=[place("LandingSpot", "LandingSpot", STRIP)])
    mission = ("The plane waits on the runway. Board it, push the throttle up to take off and fly through the "
               "three rings on the way north, then bring it down on the far strip. You have 3 minutes.")
    poses = [[0, 0, 0, 0], PLANE_PARK + [0], [STRIP[0] + 14, 0, STRIP[2] + 10, 180]]
    return level_root(6, env, poses, [board] + rings + [land], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Plane", "@/player/PlayerCharacter"], extra=[plane])

def gameplay():
    inc = lambda p: {"include": p}
    templates = [p for p in ["templates/Combat.json", "templates/Pickups.json", "templates/Vehicles.json", "templates/Aircraft.json"]
                 if exists(p) and (HAVE_COMBAT or p in ("templates/Pickups.json",))]
    character = place("PlayerCharacter", "PlayerCharacter", [0, 0, 0], active=False) if HAVE_COMBAT else obj(
        "PlayerCharacter", active=False, tag="Player", comps=[{"class": "Rigidbody", "fields": {"constraints": 112}},
                                                             {"class": "CapsuleCollider", "fields": {"center": [0, 1, 0]}}])
    controls = []
    if HAVE_FOOT: controls.append(inc("ui/OnFootControls.json"))
    else: controls += [obj("CommonControl", comps=[{"class": "RectTransform"}]), obj("WeaponControls", comps=[{"class": "RectTransform"}])]
    for f, root in [("ui/PlaneControls.json", "PlaneControls"), ("ui/CarControls.json", "CarControls"),
                    ("ui/TankControls.json", "TankControls"), ("ui/HeliControls.json", "HeliControls"),
                    ("ui/VehicleButtons.json", "VehicleButtons")]:
        controls.append(inc(f) if exists(f) else obj(root, comps=[{"class": "RectTransform"}]))
    controls.append(inc("ui/Dialogs.json"))
    ctl = ["@/Canvas/WeaponControls", "@/Canvas/PlaneControls", "@/Canvas/CarControls", "@/Canvas/TankControls", "@/Canvas/HeliControls"]
    ui = {
        "helpDailog": "@/Canvas/HelpDialog", "pauseDailog": "@/Canvas/PauseDialog", "LoadingDailog": "@/Canvas/LoadingDialog",
        "gameWinDailog": "@/Canvas/WinDialog", "gameLoseDailog": "@/Canvas/LoseDialog", "missionDailog": "@/Canvas/MissionDialog",
        "buyBazookaDialog": "@/Canvas/BazookaDialog", "repairPlaneDialog": "@/Canvas/RepairDialog",
        "startingStoryDialog": "@/Canvas/StoryDialog",
        "LoadingSlider": "@/Canvas/LoadingDialog/LoadingSlider|Slider", "gameWin": "win", "gameLose": "lose",
        "stopAudios": ["@/GameManager/Music|AudioSource"],
        "repairBtn": "@/Canvas/RepairDialog/Box/RepairBtn", "cancelBtn": "@/Canvas/RepairDialog/Box/CancelBtn",
        "cantRepairTextBox": "@/Canvas/RepairDialog/Box/CantRepairText", "BuyBtn": "@/Canvas/BazookaDialog/Box/BuyBtn",
        "DontBuyBtn": "@/Canvas/BazookaDialog/Box/DontBuyBtn", "CantBuyText": "@/Canvas/BazookaDialog/Box/CantBuyText",
        "nextLevelBtn": "@/Canvas/WinDialog/Box/NextLevelBtn", "rewardText": "@/Canvas/WinDialog/Box/RewardText|Text",
        "missionText": "@/Canvas/MissionDialog/Box/MissionText|Text"}
    if HAVE_COMBAT: ui["planeWheels"] = ["@/Levels/Level6/Plane/Wheels"]
    gmf = {"player": "@/player", "Levels": "@/Levels", "mainCam": "@/Main Camera",
           "commonControl": "@/Canvas/CommonControl", "controlsCanvas": ctl}
    if HAVE_FOOT: gmf["disableShoot"] = ["@/Canvas/WeaponControls/FireBtn", "@/Canvas/WeaponControls/MissileBtn",
                                         "@/Canvas/WeaponControls/fireModeBtn"]
    scene = {"name": "GamePlay", "objects": [inc(p) for p in templates] + [
        obj("GameManager", comps=[{"class": "GameManager", "fields": gmf},
                                  {"class": "Timer", "fields": {"timeSlider": "@/Canvas/TimeSlider|Slider"}},
                                  {"class": "UIManager1", "fields": ui},
                                  {"class": "AudioSource", "fields": {"clip": "click", "playOnAwake": False}},
                                  {"class": "SendMsgAndroidUtil"}],
            children=[obj("Music", comps=[{"class": "AudioSource", "fields": {"loop": True, "volume": 0.4}}])]),
        obj("Main Camera", [0, 3, -6], tag="MainCamera", comps=[
            {"class": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 400}},
            {"class": "AudioListener"},
            {"class": "TouchLook"},
            {"class": "SmoothFollow", "fields": {"target": "@/player/PlayerCharacter/CamTarget" if HAVE_COMBAT else "@/player/PlayerCharacter", "distance": 6, "height": 3,
                                                 "rotationDamping": 3, "heightDamping": 2}},
            {"class": "SmoothMouseLook", "enabled": False},
            {"class": "ShakeObject"},
            # Only level index 5 has a plane; its settings are the plane's camera stats.
            {"class": "PlaneCameraSmoothFollow", "enabled": False, "fields": {
                "target": "@/Levels/Level6/Plane", "distance": 12, "height": 4, "damping": 4}} if HAVE_COMBAT else
            {"class": "PlaneCameraSmoothFollow", "enabled": False},
            {"class": "CarCamera", "enabled": False}]),
        obj("Directional Light", [0, 30, 0], [50, -30, 0], comps=[{"class": "Light", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 1.05}}]),
        obj("RenderSettings", comps=[{"class": "RenderSettings", "fields": {
            "ambientLight": [0.42, 0.45, 0.5, 1], "skyColor": [0.55, 0.72, 0.92, 1], "fogColor": [0.72, 0.8, 0.88, 1],
            "fog": True, "fogStart": 80, "fogEnd": 330}}]),
        obj("player", children=[character]),
        obj("Levels", children=[inc("levels/Level%d.json" % n) for n in range(1, 11)]),
        obj("Canvas", comps=[{"class": "Canvas"}], children=controls + [
            obj("MiniMap", comps=[{"class": "MiniMap", "fields": {"range": 90, "size": 150, "margin": [40, 125]}}])]),
    ]}
    return scene

def dump(path, data):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")

os.makedirs(os.path.join(ROOT, "levels"), exist_ok=True)
dump("levels/Level1.json", level0())
dump("levels/Level2.json", level1())
VEHICLE_LEVELS = {3: level3, 5: level5} if HAVE_COMBAT else {}
for i in range(2, 10): dump("levels/Level%d.json" % (i + 1), VEHICLE_LEVELS[i]() if i in VEHICLE_LEVELS else small(i))
dump("scenes/GamePlay.json", gameplay())
