# Level index 0: the harbour village.
import math

from gen.common import *

def make_ground():
    # Rolling grass running down to the harbour in the north, hills behind the
    # village; level ground under the houses, the camp, the yard and the quay.
    g = terrain((440, 420), seed=3, spacing=6, center=(0, 40), relief=2.2, feature=38, rim=22, rim_width=90,
                material="TerrainGrass", shore=0.5)
    g.coast(0, 114, 0, 1, depth=5, beach=9)
    g.pad(0, 109, 66, 8, y=0.0, margin=1, blend=3)              # quay
    g.pad(0, 58, 36, 30, blend=14)                               # sandbags and the soldiers' camp
    g.pad(-24, 82, 20, 24, blend=10)                             # fenced yard
    g.pad(2, 0, 12, 12, blend=10)                                # where the player starts
    for x, z, w, d in [(-12, 18, 6, 5), (14, 10, 7, 6), (18, 62, 6, 10), (-16, 48, 5, 4), (22, 30, 3, 3)]:
        g.pad(x, z, w + 3, d + 3, blend=8)                       # houses, barracks, shed, watchtower
    g.pad(-40, 40, 4, 4, blend=6)                                # windmill
    g.road([(0, -14), (0, 20), (-1, 50), (0, 80), (0, 106)], width=6)
    return g

def build():
    g = make_ground()
    env = [box("Quay", [0, 0.4, 112], [60, 0.8, 6], "Concrete"),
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
           absolute(box("Boat", [-12, -0.1, 122], [4, 1.6, 10], "White", collider=False)),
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
    # Wide enough that the water meets the haze on every side of the harbour.
    sea = absolute(place("SeaVolume", "Sea", [0, -1.3, 300], scale=[4, 1, 3]))
    briefcase = goal("GetBriefcase", "Pick up the briefcase by the old house", [1, 0.85, 0.1, 1], [
        place("Briefcase", "Briefcase", [-9, 0, 27])])
    kill = goal("KillSoldiers", "Shoot the three soldiers by the sandbags", [0.9, 0.2, 0.2, 1], [
        soldier("Soldier1", [-5, 0, 62]), soldier("Soldier2", [0, 0, 66]), soldier("Soldier3", [6, 0, 61])])
    allies = goal("RescueAllies", "Free the two prisoners in the yard", [0.2, 0.6, 1, 1], [
        place("Ally", "Ally1", [-27, 0, 80]), place("Ally", "Ally2", [-21, 0, 79])])
    mission = ("A courier left the harbour plans in a briefcase near the old house on the left of the road. "
               "Pick it up, clear the three soldiers camped north of the sandbags, then free the two prisoners "
               "held in the fenced yard to the west. You have 4 minutes.")
    return level_root(1, env, [[0, 0, 0, 0]], [briefcase, kill, allies], mission, 240,
                      extra=[props, sea], ground=g)

