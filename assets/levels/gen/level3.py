# Level index 3: the coast road on an overcast morning. On foot to the car at
# the fishing huts, north along the shore road through three checkpoints with
# the sea beside it (a car that goes into the sea is lost), out at the
# roadblock to destroy the convoy's cars on foot, and the last stretch over
# the rocks to the lighthouse, where no car can go.
import math

from gen.common import *

# The boarding point stays outside the objective chain so it keeps handling
# the get-out button while the player drives; the car's own spot in the
# chain is a marker that the boarding completes.
CAR_PARK = [6, 0.25, 14]
SHORE_X = -26          # the land ends here; the sea lies west of it
ROAD = [(6, 0), (6, 40), (-4, 80), (-10, 120), (-6, 160), (4, 196), (6, 226)]
ROADBLOCK_Z = 236
LIGHTHOUSE = (-12, 282)

CLIFFS = [(30, 96, 20, 40, 12, -12), (22, 136, 18, 36, 16, -4), (28, 176, 20, 40, 14, 10), (36, 220, 22, 40, 12, 4)]

def make_ground():
    # Grey dunes and heath between the sea and the inland crags: the land
    # ends in a sand beach at the waterline, the shore road rides the swells.
    g = terrain((420, 560), seed=41, spacing=5, center=(60, 140), relief=2.0, feature=40, rim=34, rim_width=110,
                material="TerrainGrass", shore=1.2, steep=0.6)
    g.coast(SHORE_X, 150, -1, 0, depth=4, beach=8)
    g.pad(6, 10, 28, 26, y=0, blend=8)                            # huts, net shed and the car
    g.pad(0, 60, 36, 10, blend=8)                                 # harbour wall and gate
    for x, z, w, d, h, yaw in CLIFFS:
        g.pad(x, z, w, d, yaw=yaw, blend=10)                      # under the crags
    g.pad(4, ROADBLOCK_Z + 2, 30, 22, blend=10)                   # the roadblock
    g.pad(-3, 264, 44, 36, blend=10)                              # the headland's rocks and bollards
    g.pad(LIGHTHOUSE[0], LIGHTHOUSE[1] + 4, 12, 14, blend=8)      # the lighthouse
    g.pad(0, 0, 10, 10, y=0, blend=10)                            # where the player starts
    g.road(ROAD, width=7)
    return g

def build():
    g = make_ground()
    env = [
        # Fishing huts by the slipway where the car waits.
        house("HutA", 18, 6, 5, 4, 3, "Wood", yaw=-90), house("HutB", 18, 20, 5, 4, 3, "Wood", yaw=-90),
        house("NetShed", -8, 4, 6, 4, 3, "Concrete", yaw=90),
        box("Slipway", [-20, 0.05, 10], [10, 0.1, 5], "Concrete", collider=False),
        absolute(box("Boat", [-30, -0.3, 14], [3, 1.4, 8], "White", collider=False)),
        # The harbour wall and gate at the first checkpoint.
        box("HarbourWallW", [-16, 1.2, 58], [14, 2.4, 0.8], "Concrete"), box("HarbourWallE", [14, 1.2, 62], [16, 2.4, 0.8], "Concrete"),
        box("GatePostW", [-6, 2, 58], [0.8, 4, 0.8], "Concrete"), box("GatePostE", [4.5, 2, 60], [0.8, 4, 0.8], "Concrete"),
        # Cliffs inland (east) of the road; the sea is the other side.
        ] + [box("Cliff%d" % i, [x, h / 2, z], [w, h, d], "Rock", rot=[0, yaw, 0]) for i, (x, z, w, d, h, yaw) in enumerate(
            CLIFFS)] + [
        # The roadblock: barriers across the road, the convoy parked behind.
        box("BarrierW", [0, 0.6, ROADBLOCK_Z - 8], [6, 1.2, 0.5], "Red"), box("BarrierE", [9, 0.6, ROADBLOCK_Z - 7], [6, 1.2, 0.5], "Red"),
        # The headland: rocks a car cannot cross, a footpath between them.
        ] + [obj("Rock%d" % i, [x, s * 0.3, z], [0, i * 53, 0], comps=rend(mesh("sphere", radius=s), "Rock") +
                 [{"class": "SphereCollider", "fields": {"radius": s}}]) for i, (x, z, s) in enumerate(
            [(-6, 254, 2.6), (8, 256, 3), (-18, 258, 2.4), (14, 266, 2.8), (-22, 270, 2.2), (2, 272, 2.5)])] + [
        ] + [cyl("Bollard%d" % i, [-24 + i * 1.6, 0.5, 248], 0.3, 1.0, "DarkMetal") for i in range(36)] + [
        cyl("Lighthouse", [LIGHTHOUSE[0], 7, LIGHTHOUSE[1] + 6], 2.2, 14, "White"),
        cyl("LighthouseBand", [LIGHTHOUSE[0], 10, LIGHTHOUSE[1] + 6], 2.3, 1.4, "Red", collider=False),
        cyl("Lamp", [LIGHTHOUSE[0], 14.6, LIGHTHOUSE[1] + 6], 1.2, 1.4, "Glow", collider=False),
        ] + [tree("Pine%d" % i, x, z, h) for i, (x, z, h) in enumerate(
            [(30, 40, 7), (44, 70, 8), (40, 150, 7), (48, 200, 8), (24, 250, 6), (34, 20, 6)])]
    # The sea: a deadly volume whose top lies just below the land's edge, and
    # along the waterline the surf, a deadly face as tall as a car, since a
    # car's wheels would carry it over the water's flat top.
    sea = absolute(place("SeaVolume", "Sea", [SHORE_X - 200, -1.6, 150]))
    surf = absolute(obj("Surf", [SHORE_X - 0.6, 0.1, 150], tag="sea", comps=[
        {"class": "BoxCollider", "fields": {"size": [1, 2.4, 380]}},
        {"class": "DestroyPlayer", "fields": {"blast": "@template:VehicleBlast"}}]))
    car = place("Car", "Car", CAR_PARK)
    door = boarding_point("CarDoor", [CAR_PARK[0] - 2.3, 0, CAR_PARK[2]], "EnterLeaveCar")
    get_car = goal("GetInCar", "Get in the car by the huts", [0.2, 0.6, 1, 1],
                   [obj("Spot", [CAR_PARK[0], 0, CAR_PARK[2]])])
    checkpoints = [goal("Checkpoint%d" % (i + 1), text, [1, 0.85, 0.1, 1], [reach_spot("Pad", [x, 0, z], (9, 3, 6))])
                   for i, (text, x, z) in enumerate([("Checkpoint 1: the harbour gate", -1, 66),
                                                     ("Checkpoint 2: the cliff bend", -10, 124),
                                                     ("Checkpoint 3: the lookout", 3, 194)])]
    convoy = goal("Convoy", "Get out and destroy the convoy's cars", [0.9, 0.2, 0.2, 1], [
        place("EnemyCar", "CarA", [-2, 0, ROADBLOCK_Z], 80), place("EnemyCar", "CarB", [6, 0, ROADBLOCK_Z + 3], 100),
        place("EnemyCar", "CarC", [13, 0, ROADBLOCK_Z - 1], 70)])
    light = goal("Lighthouse", "Walk over the rocks to the lighthouse", [0.2, 0.9, 0.3, 1], [
        reach_spot("Door", [LIGHTHOUSE[0], 0, LIGHTHOUSE[1]], (5, 3, 4))])
    mission = ("A convoy is waiting at the roadblock north of the harbour. Walk to the car by the fishing huts and drive "
               "up the shore road through the three checkpoints. Keep to the road: the sea is right beside it, and a car "
               "that goes into the water is lost. At the roadblock get out and destroy the convoy's three cars on foot, "
               "then walk over the rocks to the lighthouse. You have 3 minutes.")
    look = level_look([0.9, 0.94, 1.0, 1], 0.8, [28, 110, 0], [0.48, 0.52, 0.58, 1], [0.6, 0.68, 0.76, 1],
                      [0.7, 0.75, 0.8, 1], 50, 270)
    return level_root(4, env, [[0, 0, 0, 0], [CAR_PARK[0], CAR_PARK[1], CAR_PARK[2], 0]],
                      [get_car] + checkpoints + [convoy, light], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Car"], extra=[car, door, sea, surf], look=look, ground=g)
