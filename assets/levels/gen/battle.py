# Building blocks of the vehicle battles (the tank, helicopter and rescue
# missions): gun pits and enemy armour that shoot at the player's vehicle,
# landing zones, checkpoint rings, deadly ground and runway slabs. The guns
# are written out in the level rather than taken from a template because
# each one names the vehicle it turns after, and a template cannot point
# into a level.
from gen.common import *

WRECK = {"color": [0.1, 0.09, 0.08, 1]}
ARMOUR = {"color": [0.46, 0.42, 0.33, 1], "pattern": "noise", "color2": [0.36, 0.33, 0.26, 1], "patternScale": 3}
STONE = {"color": [0.5, 0.46, 0.42, 1], "pattern": "noise", "color2": [0.4, 0.37, 0.34, 1], "patternScale": 2}
TARGET = [1, 0.6, 0.1, 1]      # mini-map colour of something to destroy
CHECKPOINT = [1, 0.85, 0.1, 1]  # a place to reach or fly through
BOARD = [0.2, 0.6, 1, 1]
LANDING = [0.2, 0.9, 0.3, 1]

def _gun(at, target, rate, reach, mount_mat="DarkMetal"):
    # The gun turns (yaw only) after `target` and fires shells level from
    # its muzzle. Nothing hits the gun itself: it goes with what carries it.
    return obj("Gun", at, comps=[
        {"class": "AudioSource", "fields": {"playOnAwake": False, "volume": 0.7, "spatialBlend": 1}},
        {"class": "EnemyFireGrounded", "fields": {
            "bullet": "@template:EnemyShell", "bulletSpawnLocation": "@./Muzzle", "fireRate": rate,
            "fireRateSound": rate, "gunSound": "rocket", "maxRange": reach * reach, "target": target,
            "enemyHealth": 100, "mainCanvas": "@./Sight", "blast": "@template:Blast"}}],
        children=[obj("Mount", comps=rend(mesh("box", size=[1.1, 0.6, 1.3]), mount_mat)),
                  obj("Barrel", [0, 0.1, 1.4], [90, 0, 0], comps=rend(mesh("cylinder", radius=0.11, height=2.0), "DarkMetal")),
                  obj("Muzzle", [0, 0.1, 2.7]),
                  obj("Sight", [0, 0.8, 0])])

def gun_pit(name, pos, target, yaw=180, health=100, rate=1.4, reach=70, target_marker=True):
    """A sandbagged concrete gun pit: the pit is what a missile wrecks (tag
    "car", so only the vehicle's missiles and guns reach it); its gun fires
    at `target` (a reference to the player's vehicle) within `reach` metres.
    A pit that is no objective shows no mini-map marker."""
    return obj(name, pos, [0, yaw, 0], tag="car", comps=[
        # Tall enough to cover the gun, so a shot that meets the gun wrecks the pit.
        {"class": "BoxCollider", "fields": {"size": [3.6, 3.0, 3.6], "center": [0, 1.5, 0]}},
        {"class": "CarDamage", "fields": {"health": health, "blast": "@template:Blast", "CarDamagedMesh": WRECK}}] +
        ([marker(TARGET)] if target_marker else []),
        children=[obj("Pit", [0, 0.45, 0], comps=rend(mesh("cylinder", radius=1.8, height=0.9), "Concrete")),
                  obj("Sandbags", [0, 1.05, 0], comps=rend(mesh("cylinder", radius=1.9, height=0.3), "Sand")),
                  _gun([0, 1.1, 0], target, rate, reach)])

def enemy_tank(name, pos, target, yaw=180, health=200, rate=2.0, reach=75):
    """An enemy tank: two missiles wreck it; its turret fires back at `target`."""
    return obj(name, pos, [0, yaw, 0], tag="car", comps=[
        {"class": "BoxCollider", "fields": {"size": [2.8, 2.6, 4.8], "center": [0, 1.3, 0]}},
        {"class": "CarDamage", "fields": {"health": health, "blast": "@template:Blast", "CarDamagedMesh": WRECK}},
        marker(TARGET)],
        children=[obj("Hull", [0, 0.75, 0], comps=rend(mesh("box", size=[2.6, 0.9, 4.6]), ARMOUR)),
                  obj("TrackL", [-1.35, 0.45, 0], comps=rend(mesh("box", size=[0.5, 0.8, 4.8]), "DarkMetal")),
                  obj("TrackR", [1.35, 0.45, 0], comps=rend(mesh("box", size=[0.5, 0.8, 4.8]), "DarkMetal")),
                  _gun([0, 1.35, -0.2], target, rate, reach, ARMOUR)])

def carrier(name, pos, yaw=180, health=100):
    """An armoured carrier: one missile wrecks it. Its box reaches up to where
    a tank's missile flies."""
    return obj(name, pos, [0, yaw, 0], tag="car", comps=[
        {"class": "BoxCollider", "fields": {"size": [2.6, 2.6, 5.2], "center": [0, 1.3, 0]}},
        {"class": "CarDamage", "fields": {"health": health, "blast": "@template:Blast", "CarDamagedMesh": WRECK}},
        marker(TARGET)],
        children=[obj("Body", [0, 1.1, 0], comps=rend(mesh("box", size=[2.5, 1.4, 5.0]), ARMOUR)),
                  obj("Cab", [0, 2.0, 1.2], comps=rend(mesh("box", size=[2.2, 0.5, 1.8]), ARMOUR)),
                  obj("WheelsL", [-1.2, 0.4, 0], comps=rend(mesh("box", size=[0.4, 0.8, 4.2]), "Black")),
                  obj("WheelsR", [1.2, 0.4, 0], comps=rend(mesh("box", size=[0.4, 0.8, 4.2]), "Black"))])

def truck(name, pos, yaw=0):
    """A soft target from the enemy car template: one missile or a burst of gunfire."""
    return place("EnemyCar", name, pos, yaw)

def group(name, color, children, active=False, text=None):
    """An entry of the chain (or a group of targets): its marker on its nearest
    live piece, and `text` as its objective line."""
    if text is not None: return goal(name, text, color, children, active=active)
    return obj(name, active=active, comps=[marker(color, follow=True)], children=children)

def ring(name, pos, yaw=0, text="Fly through the ring"):
    """A checkpoint ring in the chain: fly (or drive) through it."""
    return group(name, CHECKPOINT, [place("Ring", "Ring", list(pos), yaw)], text=text)

def landing_zone(name, pos, size=8):
    """A helicopter landing zone: a thin volume on the ground, so only a
    helicopter set down on it (or someone walking in) completes it."""
    return obj(name, pos, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [size, 1.2, size], "center": [0, 0.6, 0]}},
        {"class": "BriefcasePickup"}],
        children=[box("Pad", [0, 0.03, 0], [size, 0.06, size], "Marker", collider=False),
                  obj("H1", [-1.2, 0.07, 0], comps=rend(mesh("box", size=[0.5, 0.02, 3.4]), "White", False)),
                  obj("H2", [1.2, 0.07, 0], comps=rend(mesh("box", size=[0.5, 0.02, 3.4]), "White", False)),
                  obj("H3", [0, 0.07, 0], comps=rend(mesh("box", size=[2.4, 0.02, 0.5]), "White", False)),
                  obj("Beacon", [size / 2 + 0.5, 2.5, size / 2 + 0.5], comps=rend(mesh("sphere", radius=0.4), "Glow", False))])

def board_point(name, pos, size=(2.4, 3, 3.2), active=False, text=None):
    """A board-only point (GetVehicle) that is itself the chain's boarding entry."""
    return boarding_point(name, pos, "GetVehicle", size=size, active=active, text=text)

def deadly(o):
    """Makes a solid object a crash surface for the plane (DestroyPlayer)."""
    o.setdefault("components", []).append({"class": "DestroyPlayer", "fields": {"blast": "@template:VehicleBlast"}})
    return o

def rock(name, x, z, r, h, mat=STONE, shoulders=True):
    """A hill or stack of rock: a cone that is solid all over (its own mesh as
    collider). With `shoulders` a lower cone leans on one side and a spur on
    the other, solid too, so no two read as the same pyramid; they reach
    about a sixth past the main cone's foot."""
    kids = []
    if shoulders:
        turn = (x * 37 + z * 61) % 360
        for part, deg, off, rs, hs, seg in [("Shoulder", turn, 0.45, 0.7, 0.55, 16), ("Spur", turn + 150, 0.5, 0.5, 0.35, 12)]:
            a = math.radians(deg)
            kids.append(obj(part, [round(math.sin(a) * r * off, 2), 0, round(math.cos(a) * r * off, 2)],
                            comps=rend(mesh("cone", radius=r * rs, height=h * hs, segments=seg), mat) +
                            [{"class": "MeshCollider"}]))
    return obj(name, [x, 0, z], comps=rend(mesh("cone", radius=r, height=h, segments=20), mat) +
               [{"class": "MeshCollider"}], children=kids)

def mast(name, x, z, h=40):
    """A radio mast with a red light on top."""
    return obj(name, [x, 0, z], children=[
        cyl("Pole", [0, h / 2, 0], 0.6, h, "Metal"),
        box("Cross", [0, h * 0.7, 0], [4, 0.3, 0.3], "Metal", collider=False),
        obj("Lamp", [0, h + 0.4, 0], comps=rend(mesh("sphere", radius=0.5), "Glow", False))])

def slab(name, x, z, w, d, mat="Concrete", yaw=0, y=0.0):
    """A flat paved slab a plane can roll and land on (never a crash surface)."""
    return box(name, [x, y + 0.1, z], [w, 0.2, d], mat, rot=[0, yaw, 0])

def barrel(name, x, z, mat="Red"):
    return cyl(name, [x, 0.45, z], 0.35, 0.9, mat)

def sandbags(name, x, z, length=4, yaw=0):
    return box(name, [x, 0.45, z], [length, 0.9, 0.8], "Sand", rot=[0, yaw, 0])

def wall(name, x, z, length, h=3, mat="Concrete", yaw=0, thick=0.5):
    return box(name, [x, h / 2, z], [thick, h, length], mat, rot=[0, yaw, 0])

def gun_view(level):
    """The helicopter's gun sight: the on-screen SIGHT and CHASE buttons switch
    between the follow camera and the camera under the helicopter's nose,
    which looks down the line the guns dip along."""
    return obj("GunView", comps=[{"class": "cameraswitch", "fields": {
        "cams": ["@/Main Camera|Camera", "@/Levels/%s/Helicopter/GunCam|Camera" % level]}}])
