# The world seen behind the menus (scenes/MenuWorld.json, included by the
# main menu and the level selection): the hero on the village road with two
# enemy soldiers on watch and a prisoner by the houses, under the game's sky.
from gen.common import *

def build():
    g = terrain(360, seed=9, spacing=8, center=(0, 80), relief=2.5, feature=45, rim=34, rim_width=110,
                material="TerrainGrass")
    g.pad(0, 2, 18, 16, blend=12)                                 # where the figures stand
    g.pad(-13, 26, 10, 9, blend=8)
    g.pad(13, 34, 9, 8, blend=8)
    g.pad(-4, 52, 10, 9, blend=8)
    g.road([(5, -30), (4, 20), (1, 60), (-8, 140)], width=6)
    env = [house("HouseA", -13, 26, 7, 6, 3.6), house("HouseB", 13, 34, 6, 5, 3.4, "Plaster", "RoofRed", yaw=-15),
           house("Barn", -4, 52, 8, 7, 4.2, "Wood"),
           box("Sandbags", [1.5, 0.45, 9], [3.5, 0.9, 0.8], "Sandbags", rot=[0, 12, 0]),
           crate("Crate1", -4.2, 6), crate("Crate2", -3.4, 7.1, 1, 25), fence("Fence", -20, 12, -8, 14)]
    env += [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
        [(-9, 14, 6), (-22, 30, 7), (20, 22, 6), (24, 48, 7), (-28, 60, 6), (9, 70, 7), (-16, 84, 6), (30, 90, 8)])]
    figures = [place("Humanoid", "Hero", [-2.3, 0, 0.6], 155), place("Soldier", "Guard1", [2.6, 0, 10], 195),
               place("Soldier", "Guard2", [4.4, 0, 11.5], 215), place("Soldier", "Guard3", [-6, 0, 24], 160)]
    objects = [{"include": "anim/Rigs.json"},
               obj("Sun", [0, 30, 0], [38, -40, 0], comps=[{"class": "Light", "fields": {"color": [1, 0.93, 0.82, 1], "intensity": 1.05}}]),
               obj("Look", comps=[{"class": "RenderSettings", "fields": {
                   "ambientLight": [0.42, 0.45, 0.5, 1], "skyColor": [0.5, 0.68, 0.9, 1], "fogColor": [0.78, 0.8, 0.82, 1],
                   "fog": True, "fogStart": 40, "fogEnd": 300, "gradientSky": True, "clouds": 0.7}}]),
               obj("World", comps=[{"class": "CombineChildren"}], children=env),
               obj("Figures", children=figures)]
    stand(objects[3:], g)
    objects.append(obj("Ground", children=g.objects()))
    return {"objects": objects}
