"""scripts/check-layering on small trees: clean passes, each planted wrong include fails."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layering")

# Platform core and render, then the game: flow (the hub, header-only channels), audio, race.
TREE = {
    "CMakeLists.txt": "set(SPOKES_MODULES\n  src/platform/core src/platform/render\n"
                      "  src/flow src/sound src/race)  # order\n",
    "src/platform/core/CMakeLists.txt": "spokes_module(spokes_core DEPS glm::glm)\n",
    "src/platform/core/Object.h": "#pragma once\n",
    "src/platform/core/Object.cpp": '#include "platform/core/Object.h"\n#include <vector>\n',
    "src/platform/render/CMakeLists.txt": "spokes_module(spokes_render DEPS spokes_core)\n",
    "src/platform/render/Mesh.h": '#include "platform/core/Object.h"\n',
    "src/platform/render/Mesh.cpp": '#include "Mesh.h"\n',
    "src/flow/CMakeLists.txt": "spokes_module(spokes_flow DEPS spokes_core)\n",
    "src/flow/EventChannel.h": "#pragma once\n",
    "src/flow/EventManager.h": '#include "flow/EventChannel.h"\n',
    "src/flow/Level.cpp": '#include "flow/EventManager.h"\n/* old:\n#include "race/Rider.h"\n*/\n',
    "src/sound/CMakeLists.txt": "spokes_module(spokes_sound DEPS spokes_core\n  spokes_flow)\n",
    "src/sound/SoundType.h": '#include "flow/EventManager.h"\n',
    "src/sound/SoundType.cpp": '#include "sound/SoundType.h"\n// #include "race/Rider.h"\n',
    "src/race/CMakeLists.txt": "spokes_module(spokes_race DEPS spokes_render spokes_sound)\n",
    "src/race/Rider.h": '#include "sound/SoundType.h"\n#include "platform/render/Mesh.h"\n',
    "src/race/Rider.cpp": '#include "race/Rider.h"\n',
    "src/skins/Skin.h": "#pragma once\n",
    "tests/race/CMakeLists.txt": "spokes_test(test_race LIBS spokes_race)\n",
    "tests/race/test_rider.cpp": '#include "race/Rider.h"\n#include "flow/EventManager.h"\n',
    "tests/platform/render/CMakeLists.txt": "spokes_test(test_render LIBS spokes_render)\n",
    "tests/platform/render/test_mesh.cpp": '#include "platform/render/Mesh.h"\n',
}

# (what is planted, file, text appended, the line expected in the report)
PLANTS = [
    ("platform file includes the hub", "src/platform/render/Mesh.cpp", '#include "flow/EventManager.h"\n',
     'src/platform/render/Mesh.cpp:2: #include "flow/EventManager.h": platform:'),
    ("through angle brackets too", "src/platform/core/Object.cpp", "#include <sound/SoundType.h>\n",
     "src/platform/core/Object.cpp:3: #include <sound/SoundType.h>: platform:"),
    ("platform test includes a game header", "tests/platform/render/test_mesh.cpp",
     '#include "flow/EventManager.h"\n',
     'tests/platform/render/test_mesh.cpp:2: #include "flow/EventManager.h": platform:'),
    ("game includes a later module", "src/flow/Level.cpp", '#include "race/Rider.h"\n',
     'src/flow/Level.cpp:5: #include "race/Rider.h": order: src/flow may not include src/race'),
    ("header-only include without the link", "src/sound/SoundType.cpp", '#include "platform/render/Mesh.h"\n',
     'src/sound/SoundType.cpp:3: #include "platform/render/Mesh.h": deps: spokes_sound does not link spokes_render'),
    ("header of a folder outside the module list", "src/race/Rider.cpp", '#include "skins/Skin.h"\n',
     'src/race/Rider.cpp:2: #include "skins/Skin.h": unlisted: src/skins is not in SPOKES_MODULES'),
    ("DEPS names a later module", "src/flow/CMakeLists.txt", "target_link_libraries(spokes_flow PUBLIC spokes_race)\n",
     "src/flow/CMakeLists.txt:2: order: spokes_flow (src/flow) links spokes_race (src/race)"),
    ("platform links a game target", "src/platform/render/CMakeLists.txt",
     "target_link_libraries(spokes_render PRIVATE spokes_flow)\n",
     "src/platform/render/CMakeLists.txt:2: platform: spokes_render links game target spokes_flow"),
]


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)


class CheckLayering(unittest.TestCase):
    def make_tree(self, extra=None):
        root = tempfile.mkdtemp(prefix="layering-")
        self.addCleanup(shutil.rmtree, root)
        for rel, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        if extra:
            rel, text = extra
            with open(os.path.join(root, rel), "a") as f:
                f.write(text)
        return root

    def test_clean_tree_passes(self):
        result = run(self.make_tree())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("clean", result.stdout)

    def test_each_planted_include_fails_naming_file_and_rule(self):
        for what, rel, text, expected in PLANTS:
            with self.subTest(what):
                result = run(self.make_tree((rel, text)))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(expected, result.stdout)

    def test_tree_without_module_order_is_an_error_not_clean(self):
        root = self.make_tree()
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("set(MODULES src/flow)\n")
        result = run(root)
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn("no set(SPOKES_MODULES", result.stderr)


if __name__ == "__main__":
    unittest.main()
