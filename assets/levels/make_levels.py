#!/usr/bin/env python3
# Writes the "GamePlay" scene, its ten level files, the mission templates and
# the world behind the menus (assets/scenes/GamePlay.json,
# assets/levels/LevelN.json, assets/templates/Targets.json,
# assets/scenes/MenuWorld.json) from the layouts in gen/ (one module per level,
# gen/common.py for the shared building blocks), so positions, props and
# briefings are edited in one place. Run: python3 assets/levels/make_levels.py
import importlib, json, os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get('GEN_ROOT', os.path.dirname(HERE))
sys.path.insert(0, HERE)

# Long lists of numbers (terrain heights, ribbon points) go on one line each,
# so a level file stays readable and small.
LONG_NUMBERS = re.compile(r"\[\n\s*(-?[\d.e+-]+,\n\s*){12,}-?[\d.e+-]+\n\s*\]")

def dump(path, data):
    text = json.dumps(data, indent=1)
    text = LONG_NUMBERS.sub(lambda m: "[" + ", ".join(v.strip() for v in m.group(0)[1:-1].split(",")) + "]", text)
    with open(os.path.join(ROOT, path), "w") as f:
        f.write(text + "\n")

def level_module(index):
    # A level without a module of its own is still a placeholder errand.
    if os.path.exists(os.path.join(HERE, "gen", "level%d.py" % index)):
        return importlib.import_module("gen.level%d" % index).build()
    return importlib.import_module("gen.small").small(index)

os.makedirs(os.path.join(ROOT, "levels"), exist_ok=True)
for i in range(10):
    dump("levels/Level%d.json" % (i + 1), level_module(i))
dump("templates/Targets.json", importlib.import_module("gen.mission_templates").build())
dump("scenes/GamePlay.json", importlib.import_module("gen.gameplay").build())
dump("scenes/MenuWorld.json", importlib.import_module("gen.menu").build())
