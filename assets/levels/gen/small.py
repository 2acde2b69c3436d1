# Placeholder missions: one stage, one reachable objective each, on a small
# map laid out from the level's index, so no two placeholders are one map.
import random

from gen.common import *

# ---------- Levels without a module of their own ----------
SMALL = {
    5: ("Grass", "Briefcase", "Find the map case in the forest clearing."),
    6: ("Sand", "Briefcase", "Collect the code book from the dunes."),
    7: ("Concrete", "Briefcase", "Retrieve the drive left on the airfield apron."),
    8: ("Grass", "Briefcase", "Secure the case at the old farm."),
    9: ("Sand", "Briefcase", "Take the last briefcase from the coastal fort."),
}
def small(index):
    mat, tpl, text = SMALL[index]
    rng = random.Random(1000 + index)
    spots = [(rng.uniform(-40, 40), rng.uniform(5, 70)) for _ in range(14)]
    spots = [(x, z) for x, z in spots if abs(x) > 9]  # clear of the way to the pickup
    houses = [house("House%d" % i, round(x, 1), round(z, 1), rng.choice([5, 6, 7]), 5, rng.choice([3, 3.5, 4]),
                    "Concrete" if i % 2 else "Brick", yaw=rng.choice([0, 90, 180, -90])) for i, (x, z) in enumerate(spots[:4])]
    trees = [tree("Tree%d" % i, round(x, 1), round(z, 1)) for i, (x, z) in enumerate(spots[4:])]
    env = [ground(160, mat)] + houses + trees
    errand = goal("Objective", "Pick up the case ahead", [1, 0.85, 0.1, 1], [place(tpl, "Pickup", [0, 0, 30])])
    return level_root(index + 1, env, [[0, 0, 0, 0]], [errand], text + " You have 3 minutes.", 180)
