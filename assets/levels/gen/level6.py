# Level index 6: the tank. From the depot through the canyon pass into the
# enemy's basin: its gun pits and armour fire at the tank, which wrecks them
# with its missiles and drives on to the bridge.
from gen.common import *
from gen.battle import *

LEVEL = "Level7"
TANK = "@/Levels/%s/Tank" % LEVEL
TANK_PARK = [8, 0.4, 14]
PASS = [8, 0, 122]
PITS = [(-18, 192, 160), (24, 202, 200), (4, 228, 180)]
ARMOUR_AT = [("EnemyTank1", -24, 268, 150), ("EnemyTank2", 28, 278, 210)]
CARRIERS = [("Carrier1", -4, 292, 170), ("Carrier2", 14, 304, 190)]
BRIDGE = [6, 0, 352]

def make_ground():
    # Desert: the depot on a levelled apron, dunes up to the canyon, the
    # enemy's basin a flat pan, a dry river bed under the bridge and buttes
    # and mesas on the skyline. Rock shows on the steeper slopes.
    g = terrain((760, 720), seed=61, spacing=6, center=(6, 220), relief=4.0, feature=60, rim=50, rim_width=200,
                material="TerrainDesert", steep=0.3)
    g.pad(6, 8, 50, 44, y=0, blend=16)                            # the depot
    g.pad(8, 100, 40, 80, blend=16)                               # the canyon floor
    g.pad(6, 236, 112, 150, y=0, blend=16)                        # the basin: pits, armour and walls
    g.pad(BRIDGE[0], BRIDGE[2] - 6, 14, 10, y=0, blend=8)         # the bridge's ends
    g.pad(BRIDGE[0], BRIDGE[2] + 22, 14, 8, y=0, blend=8)
    g.road([(6, -12), (6, 40), (8, 100), (8, 150), (6, 200), (BRIDGE[0], BRIDGE[2] - 14)], width=8,
           markings=None, shoulder=1.5)
    g.river([(-200, 372), (-60, 364), (BRIDGE[0], BRIDGE[2] + 8), (80, 356), (200, 364)], width=4, depth=3.2,
            bank=6, name="DryRiver", water=False)
    return g

def scenery(g):
    env = [
           # The depot: tents, sandbags and a fuel dump behind the start.
           tent("TentA", -12, -4, 90), tent("TentB", -12, 4, 90), tent("TentC", 20, -2, -90),
           house("Workshop", 22, 18, 8, 10, 4.5, "Metal", "DarkMetal", yaw=-90),
           sandbags("DepotBagsA", -6, 30, 6), sandbags("DepotBagsB", 18, 30, 6),
           barrel("Fuel1", -16, 14), barrel("Fuel2", -16.8, 15, "Yellow"), barrel("Fuel3", -15.4, 15.6),
           box("Flagpole", [-4, 4, 0], [0.15, 8, 0.15], "Metal"), box("Flag", [-3.3, 7.4, 0], [1.4, 0.9, 0.05], "Blue", collider=False),
           # The canyon walls either side of the pass.
           ] + [rock("CanyonW%d" % i, x, z, r, h) for i, (x, z, r, h) in enumerate(
               [(-30, 70, 16, 26), (-28, 100, 18, 34), (-30, 130, 16, 30), (-44, 86, 20, 40), (-46, 120, 22, 44)])] + [
           rock("CanyonE%d" % i, x, z, r, h) for i, (x, z, r, h) in enumerate(
               [(42, 72, 16, 28), (40, 102, 17, 32), (42, 134, 16, 26), (58, 90, 22, 42), (60, 125, 22, 38)])] + [
           # The basin: the enemy's wall, a watchtower and dumps by the road.
           wall("BasinWallW", -44, 240, 90, 3.5, yaw=0), wall("BasinWallE", 56, 250, 90, 3.5, yaw=0),
           box("Watchtower", [44, 4, 214], [0.5, 8, 0.5], "Wood"), box("TowerDeck", [44, 8, 214], [3, 0.3, 3], "Wood", collider=False),
           barrel("Dump1", -30, 230), barrel("Dump2", -31, 231), barrel("Dump3", -29.5, 232.2, "Yellow"),
           crate("CrateA", 36, 250), crate("CrateB", 37.2, 251, 1, 20),
           # The bridge over the dry river at the far end.
           absolute(box("BridgeDeck", [BRIDGE[0], 0.6, BRIDGE[2] + 8], [9, 0.4, 20], "Concrete")),
           absolute(box("RailW", [BRIDGE[0] - 4.4, 1.3, BRIDGE[2] + 8], [0.3, 1, 20], "Metal", collider=False)),
           absolute(box("RailE", [BRIDGE[0] + 4.4, 1.3, BRIDGE[2] + 8], [0.3, 1, 20], "Metal", collider=False)),
           ] + [rock("Butte%d" % i, x, z, r, h) for i, (x, z, r, h) in enumerate(
               [(-90, 300, 30, 50), (100, 330, 34, 56), (-70, 420, 40, 60), (80, 440, 30, 48), (0, 470, 40, 52)])]
    return env

def build():
    g = make_ground()
    env = scenery(g)
    tank = place("Tank", "Tank", TANK_PARK)
    board = board_point("BoardTank", [TANK_PARK[0] - 3.8, 0, TANK_PARK[2]], text="Get into the tank at the depot")
    reach = group("ReachPass", CHECKPOINT, [reach_spot("Pass", PASS, (12, 4, 10))], text="Drive up through the canyon pass")
    pits = group("DestroyGunPits", TARGET, [gun_pit("GunPit%d" % (i + 1), [x, 0, z], TANK, yaw)
                                             for i, (x, z, yaw) in enumerate(PITS)], text="Wreck the three gun pits")
    armour = group("DestroyArmour", TARGET,
                   [enemy_tank(n, [x, 0, z], TANK, yaw) for n, x, z, yaw in ARMOUR_AT] +
                   [carrier(n, [x, 0, z], yaw) for n, x, z, yaw in CARRIERS], text="Wreck the armour behind them")
    bridge = group("ReachBridge", CHECKPOINT, [reach_spot("Bridge", BRIDGE, (10, 4, 8))], text="Drive to the bridge")
    mission = ("The enemy holds the basin beyond the canyon pass. Get into the tank at the depot, drive up "
               "through the pass, then wreck the three gun pits and the armour behind them with the tank's "
               "missiles: two hits for each tank, one for the rest. Their guns fire back. Finish at the bridge "
               "at the far end. You have 4 minutes.")
    poses = [[0, 0, 0, 0], TANK_PARK + [0]]
    # Late afternoon in the desert, the sun low behind the basin.
    look = level_look([1, 0.78, 0.52, 1], 1.1, [24, 200, 0], [0.46, 0.38, 0.32, 1], [0.55, 0.6, 0.8, 1],
                      [0.9, 0.72, 0.55, 1], 90, 420)
    return level_root(7, env, poses, [board, reach, pits, armour, bridge], mission, 240,
                      stages=["@/player/PlayerCharacter", "@./Tank"], extra=[tank], look=look, ground=g)
