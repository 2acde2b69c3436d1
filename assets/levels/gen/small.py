# Placeholder missions: one stage, one reachable objective each.
from gen.common import *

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
