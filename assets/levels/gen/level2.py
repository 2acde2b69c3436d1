# Level index 2: the farm valley at dusk. The player starts unarmed (the hub
# keeps the weapon controls off on this level) between two patrols, reaches
# the barn along the west hedges, takes the rifle there, and only then fights:
# the camp guards, the supply trucks, and out by the far gate.
from gen.common import *

BARN = (-42, 90)
CAMP = (22, 128)

HEDGES = [(-14, 18, 22, 0), (-26, 38, 20, 25), (-34, 56, 18, 10), (-50, 60, 16, 0), (-22, 100, 24, 90)]

def make_ground():
    # A valley of meadows between wooded hills: the fields the patrols walk
    # lie level, the farm track and lanes follow the swells, a brook runs down
    # the east side past the farmhouse.
    g = terrain((460, 440), seed=37, center=(0, 80), relief=2.6, feature=48, rim=30, rim_width=120,
                material="TerrainMeadow", steep=0.5)
    g.pad(12, 66, 40, 82, y=0, blend=18)                          # the track's fields, where the patrols walk
    g.pad(-30, 60, 44, 100, y=0, blend=14)                        # the west fields behind the hedges
    g.pad(BARN[0] - 4, BARN[1] + 2, 34, 22, y=0, blend=10, paint=True)   # barn, lean-to and silo
    g.pad(32, 22, 12, 12, y=0, blend=10, paint=True)              # farmhouse
    g.pad(36, 60, 7, 6, y=0, blend=8)                             # shed
    g.pad(CAMP[0], CAMP[1], 40, 40, y=0, blend=12, paint=True)    # the camp
    g.pad(-4, 172, 14, 8, blend=8)                                # the north gate
    g.pad(0, 0, 12, 12, y=0, blend=10)                            # where the player starts
    g.road([(6, -20), (6, 20), (6, 70), (6, 120), (4, 150), (-4, 172), (-8, 210)], width=5, mat="Dirt", markings=None,
           name="FarmTrack")
    g.road([(4, 74), (-18, 74), (-40, 74)], width=4, mat="Dirt", markings=None, name="LaneWest")
    g.road([(6, 20), (20, 20), (28, 22)], width=4, mat="Dirt", markings=None, name="FarmhouseLane")
    g.river([(70, -60), (62, 10), (56, 60), (64, 120), (58, 180), (66, 260)], width=7, depth=1.4, name="Brook")
    return g

def build():
    g = make_ground()
    env = [
           house("Barn", BARN[0], BARN[1], 12, 9, 6, "Wood", "Red"),
           box("LeanTo", [BARN[0] + 9, 2.6, BARN[1] - 4], [4, 0.2, 4], "Wood", collider=False),
           box("LeanToPost", [BARN[0] + 10.8, 1.3, BARN[1] - 5.8], [0.2, 2.6, 0.2], "Wood"),
           house("Farmhouse", 32, 22, 8, 7, 4.5, "Brick", "DarkMetal", yaw=-90),
           house("Silo", -58, 96, 5, 5, 9, "Metal", "DarkMetal"),
           house("Shed", 36, 60, 5, 4, 3, "Wood"),
           # Hedges along the west fields: cover from the patrols on the track.
           ] + [box("Hedge%d" % i, [x, 0.9, z], [1.4, 1.8, L], "Foliage", rot=[0, yaw, 0]) for i, (x, z, L, yaw) in enumerate(HEDGES)] + [
           fence("FenceA", -60, 66, -60, 110), fence("FenceB", -60, 110, -20, 110),
           fence("CampW", 4, 112, 4, 146, "Military"), fence("CampN", 4, 146, 40, 146, "Military"),
           tent("TentA", 16, 134, 90), tent("TentB", 28, 138, 90), tent("TentC", 34, 122, 0),
           crate("CrateA", 12, 120), crate("CrateB", 13.3, 121, 1.0, 20), crate("CrateC", 30, 130, 1.3, 40),
           box("HayA", [-30, 0.6, 70], [1.2, 1.2, 1.2], "Sand"), box("HayB", [-31.4, 0.6, 70.4], [1.2, 1.2, 1.2], "Sand"),
           box("GatePostL", [-8, 1.5, 172], [0.5, 3, 0.5], "Wood"), box("GatePostR", [0, 1.5, 172], [0.5, 3, 0.5], "Wood"),
           box("GateBeam", [-4, 3.1, 172], [8.6, 0.3, 0.3], "Wood", collider=False),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-30, 8, 6), (-44, 30, 7), (-64, 48, 6), (-70, 84, 7), (-36, 118, 6), (48, 40, 6), (52, 90, 7), (-10, 150, 6),
                (46, 150, 6), (20, -12, 5), (-8, -16, 6), (60, 120, 7)])]
    props = obj("Props", children=[
        obj("Windpump", [-58, 0, 40], children=[
            cyl("Mast", [0, 4, 0], 0.25, 8, "Metal"),
            obj("Rotor", [0, 8, -0.4], comps=[{"class": "spin"}], children=[
                box("VaneA", [0, 0, 0], [0.3, 4, 0.05], "White", collider=False),
                box("VaneB", [0, 0, 0], [4, 0.3, 0.05], "White", collider=False)])])])
    # Two patrols walk the open ground between the start and the barn; the
    # west hedges keep out of their reach (25 m).
    patrols = obj("Patrols", children=[
        patrol("TrackPatrol", [[6, 0, 30], [6, 0, 64], [26, 0, 64], [26, 0, 30]],
               [soldier("Sentry1", [0, 0, 0])], speed=1.5, pause=3),
        patrol("FieldPatrol", [[-2, 0, 96], [30, 0, 96], [30, 0, 104], [-2, 0, 104]],
               [soldier("Sentry2", [0, 0, 0]), soldier("Sentry3", [1.5, 0, -1.2])], speed=1.4, pause=2)])
    barn_door = goal("ReachBarn", "Reach the barn by the west hedges", [1, 0.85, 0.1, 1], [
        reach_spot("BarnDoor", [BARN[0], 0, BARN[1] - 9], (6, 3, 4))])
    rifle = goal("TakeRifle", "Take the rifle in the barn", [1, 0.85, 0.1, 1], [
        place("WeaponPickup", "Rifle", [BARN[0] + 9, 0, BARN[1] - 6])])
    guards = goal("CampGuards", "Shoot the three camp guards", [0.9, 0.2, 0.2, 1], [
        soldier("GuardA", [CAMP[0] - 6, 0, CAMP[1]], 200), soldier("GuardB", [CAMP[0] + 4, 0, CAMP[1] + 4], 200),
        soldier("GuardC", [CAMP[0] + 10, 0, CAMP[1] - 6], 200)])
    trucks = goal("SupplyTrucks", "Destroy the two supply trucks", [0.9, 0.2, 0.2, 1], [
        place("EnemyCar", "TruckA", [CAMP[0] - 2, 0, CAMP[1] + 12], 90), place("EnemyCar", "TruckB", [CAMP[0] + 10, 0, CAMP[1] + 12], 90)])
    gate = goal("FarGate", "Get out through the north gate", [0.2, 0.9, 0.3, 1], [
        reach_spot("Gate", [-4, 0, 174], (8, 3, 5))])
    mission = ("You were dropped without a weapon. Two patrols walk the fields between you and the barn, and they "
               "shoot at anyone within 25 metres: keep behind the hedges on the west side. Your weapon controls "
               "come on when you take the rifle in the barn. Then shoot the three guards at the camp to the north-east, "
               "destroy their two supply trucks and leave through the north gate. You have 3 minutes 30.")
    look = level_look([1, 0.72, 0.46, 1], 0.95, [14, 250, 0], [0.38, 0.33, 0.38, 1], [0.42, 0.48, 0.7, 1],
                      [0.86, 0.62, 0.46, 1], 60, 300)
    return level_root(3, env, [[0, 0, 0, 0]], [barn_door, rifle, guards, trucks, gate], mission, 210,
                      extra=[props, patrols], look=look, ground=g)
