# Level index 7: the helicopter. Up the river valley under the ridges (the
# helicopter's height cap keeps it below their tops), through the checkpoint
# rings, onto the convoy at the ford, and down on the landing zone.
from gen.common import *
from gen.battle import *

LEVEL = "Level8"
PAD = [0, 1.15, 12]
RINGS = [(0, 12, 105, 0), (-34, 13, 205, -30), (-22, 14, 420, 25)]
CONVOY = [("Truck1", -62, 306, 70), ("Truck2", -50, 312, 70), ("Truck3", -38, 318, 70)]
LAUNCHERS = [("Launcher1", -74, 326, 120), ("Launcher2", -30, 336, 200)]
GUARDS = [("Guard1", -56, 300), ("Guard2", -44, 326)]
LZ = [16, 0, 505]

# The valley's centre line; ridges stand either side of it, all of them above
# the helicopter's height cap.
VALLEY = [(0, 0), (0, 110), (-34, 205), (-50, 310), (-22, 420), (16, 505), (20, 560)]

def ridges():
    out = []
    for i, ((x0, z0), (x1, z1)) in enumerate(zip(VALLEY, VALLEY[1:])):
        dx, dz = x1 - x0, z1 - z0
        L = math.hypot(dx, dz)
        nx, nz = dz / L, -dx / L  # to the right of the way north
        for k in range(3):
            t = (k + 0.5) / 3
            cx, cz = x0 + dx * t, z0 + dz * t
            h = 40 + 8 * ((i * 3 + k) % 3)
            out.append(rock("RidgeE%d_%d" % (i, k), cx + nx * 62, cz + nz * 62, 30, h))
            out.append(rock("RidgeW%d_%d" % (i, k), cx - nx * 62, cz - nz * 62, 30, h + 4))
    return out

def make_ground():
    # A green valley floor that stays low (the rings and the height cap are
    # measured from sea level), the river beside its centre line, the ford
    # road across it, and mountains beyond the ridges.
    g = terrain((820, 820), seed=71, spacing=8, center=(-16, 280), relief=2.0, feature=55, rim=70, rim_width=220,
                material="TerrainGrass", steep=0.4)
    g.pad(PAD[0] - 6, PAD[2] - 2, 34, 26, y=0, blend=12)          # the home pad and hangar
    g.pad(-34, 310, 40, 30, y=0, blend=14)                        # the ford: convoy, launchers, checkpoint
    g.pad(22, 168, 20, 24, yaw=15, blend=10)                      # the farm
    g.pad(LZ[0] + 10, LZ[2] + 6, 38, 30, y=0, blend=12)           # the landing zone and the mill
    g.river([(x + 14, z) for x, z in VALLEY[:3]] + [(-34, 300)], width=9, depth=1.5, name="RiverSouth")
    g.river([(-36, 330)] + [(x + 14, z) for x, z in VALLEY[4:]], width=9, depth=1.5, name="RiverNorth")
    g.road([(-84, 306), (-50, 318), (-16, 330)], width=7, name="FordRoad")
    return g

def scenery(g):
    env = [
           # The home pad, its windsock and the hangar behind it.
           box("HomePad", [PAD[0], 0.05, PAD[2]], [12, 0.1, 12], "Concrete"),
           house("Hangar", -16, 6, 10, 12, 6, "Metal", "DarkMetal", yaw=90),
           box("SockPole", [8, 2.5, 2], [0.12, 5, 0.12], "Metal"),
           box("Sock", [8.7, 4.8, 2], [1.4, 0.4, 0.4], "Orange", collider=False),
           # The ford where the convoy crosses, with its road and a checkpoint hut.
           house("Checkpoint", -20, 300, 4, 4, 3, "Concrete"),
           sandbags("FordBags", -26, 306, 5, 30),
           # A farm half way up and a mill by the landing zone.
           house("Farm", 22, 160, 8, 6, 4, "Brick", yaw=15), house("Barn", 30, 176, 10, 7, 5, "Wood", yaw=15),
           house("Mill", 36, 520, 6, 6, 7, "Brick"),
           ] + ridges() + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(14, 40, 7), (-14, 60, 6), (16, 84, 7), (-18, 140, 6), (8, 200, 7), (-60, 240, 6), (-10, 260, 7),
                (-70, 380, 6), (-4, 370, 7), (-40, 440, 6), (0, 470, 7), (30, 480, 6)])]
    return env

def build():
    g = make_ground()
    env = scenery(g)
    heli = place("Helicopter", "Helicopter", PAD)
    board = board_point("BoardHeli", [PAD[0] - 3.8, 0, PAD[2]], text="Board the helicopter on the pad")
    rings = [ring("Checkpoint%d" % (i + 1), (x, y, z), yaw) for i, (x, y, z, yaw) in enumerate(RINGS)]
    convoy = group("DestroyConvoy", TARGET,
                   [truck(n, [x, 0, z], yaw) for n, x, z, yaw in CONVOY] +
                   [carrier(n, [x, 0, z], yaw) for n, x, z, yaw in LAUNCHERS], text="Wreck the convoy at the ford")
    guards = obj("FordGuards", children=[soldier(n, [x, 0, z]) for n, x, z in GUARDS])
    land = group("LandAtMill", LANDING, [landing_zone("LZ", LZ, 9)], text="Land by the mill")
    mission = ("A supply convoy is crossing the ford up the river valley. Take the helicopter from the home pad and "
               "fly low up the valley through the checkpoint rings; the ridges are higher than the helicopter can "
               "climb. Wreck the trucks and rocket launchers at the ford with the gun and rockets, fly through the "
               "last ring and set down on the landing zone by the mill. You have 4 minutes.")
    poses = [[0, 0, 0, 0], PAD + [0]]
    # Early morning: a low sun and mist in the valley.
    look = level_look([1, 0.88, 0.74, 1], 0.9, [16, 80, 0], [0.36, 0.42, 0.48, 1], [0.62, 0.72, 0.86, 1],
                      [0.78, 0.82, 0.86, 1], 45, 320)
    return level_root(8, env, poses, [board, rings[0], rings[1], convoy, rings[2], land], mission, 240,
                      stages=["@/player/PlayerCharacter", "@./Helicopter"], extra=[heli, guards, gun_view(LEVEL)], look=look, ground=g)
