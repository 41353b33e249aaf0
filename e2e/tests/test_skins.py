#!/usr/bin/env python3
"""The looks of the main window picked through the real skin list.

Every item of "Skin disponible:" is picked as a user picks it (the keyboard on the focused list,
and a line selection that tells the window as a click does); each change must reach the program:
its screenshot differs from every other look, the start look is "Green purple", and no skin file
stays behind in the working folder (%TEMP% of the prefix). The pictures of every look, of the
three tabs and of the progress panel are kept in the work folder for a person to look at.
"""

import glob
import itertools
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

SKINS = ["Normal", "iTunes", "MSN", "Green purple", "Vista", "Office 2003"]
START_SKIN = SKINS.index("Green purple")
TAB_NAMES = ["sauvegarder", "restaurer", "options"]
CB_GETDROPPEDSTATE = 0x0157


SKIN_FILES = {"iTunes": "itunes.skn", "MSN": "msn.skn", "Green purple": "green-purple.skn", "Vista": "vista.skn",
              "Office 2003": "office2003.skn"}
SKIN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "skins")


def selection_colour(name):
    """The colour a skin gives the selected line ("selection = #RRGGBB" in its file)."""
    with open(os.path.join(SKIN_DIR, SKIN_FILES[name]), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.partition("=")
            if key.strip() == "selection":
                value = value.strip().lstrip("#")
                return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))
    raise ValueError(f"no selection colour in {SKIN_FILES[name]}")


def slug(name):
    return name.lower().replace(" ", "-")


def pixels(path):
    """(width, height, RGB bytes) of a PNG, decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = map(int, size.stdout.split())
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return width, height, data


def difference(a, b):
    """Share of the pixels that differ between two pictures of the same size."""
    (wa, ha, da), (wb, hb, db) = a, b
    if (wa, ha) != (wb, hb):
        return 1.0
    changed = sum(1 for i in range(0, len(da), 3) if da[i:i + 3] != db[i:i + 3])
    return changed / (wa * ha)


class SkinsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_skins")
        cls.session.start()
        cls.temp = cls.session.temp_dir()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    # --- helpers ---
    def start(self, copy=True):
        for path in self.leftover_skin_files():
            os.remove(path)
        # The window is shown before the start look is applied. The check for updates, started
        # last, first removes what a finished update left in the program data folder: a folder
        # left there on purpose tells, when it goes, that the start is through.
        leftover = os.path.join(self.session.prefix, "drive_c", "ProgramData", "Brimvault", "update-" + "0" * 32)
        os.makedirs(leftover, exist_ok=True)
        with open(os.path.join(leftover, "Brimvault_updater.exe"), "wb") as f:
            f.write(b"left by an earlier update")
        app = self.session.start_app(copy=copy)
        # A failed test must not leave its window (and the single-instance mutex) behind.
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        e2e.wait_until(lambda: not os.path.exists(leftover), timeout=30, what="the end of the start")
        app.wait_idle()
        return app

    def leftover_skin_files(self, app=None):
        found = []
        for folder in (self.temp, app.folder) if app else (self.temp,):
            found += [f for f in glob.glob(os.path.join(folder, "*")) if
                      os.path.basename(f).lower().startswith("skin") and f.lower().endswith(".skn")]
        return found

    def remove_updater_skin_file(self, app):
        """Any skin file left in the working folder or beside the program (the check for updates
        writes none: the updater's copy of the look goes into the update's own folder) is
        removed, so that each pick is judged on its own."""
        for path in self.leftover_skin_files(app):
            os.remove(path)

    def shot(self, app, name):
        """A picture of the main window once its painting has come to rest (two equal in a row)."""
        app.window.settle()
        path = app.window.screenshot(name)
        last = pixels(path)
        for _ in range(10):
            path = app.window.screenshot(name)
            now = pixels(path)
            if now == last:
                return path, now
            last = now
        self.fail(f"the window keeps changing: {name}")

    def combo_field_colour(self, app):
        """Colour of the skin list's text field between its text and its arrow button."""
        combo = app.ctl("IDC_cbSkinSelected")
        left, top, right, bottom = combo.rect
        x, y = right - 17 - 10, (top + bottom) // 2
        path = self.session.screenshot("field-probe", crop=(x, y, 1, 1))
        return tuple(pixels(path)[2][:3])

    def pick(self, app, index, by_key):
        combo = app.ctl("IDC_cbSkinSelected")
        before = combo.selected()[0]
        self.remove_updater_skin_file(app)
        if by_key:
            # Arrow keys on a drop-down list move its selection and tell the window at once.
            combo.key("Down" if index > before else "Up")
        else:
            combo.select(index)
        e2e.wait_until(lambda: combo.selected() == [index], timeout=10, what=f"skin {SKINS[index]} selected")
        app.wait_idle()
        self.assertTrue(app.no_message_box(wait=0.3), f"a box after picking {SKINS[index]}")
        self.assertEqual(self.leftover_skin_files(app), [], f"skin file left after picking {SKINS[index]}")

    def picture_open_list(self, app, name):
        """Opens the skin list (F4), pictures it, and closes it with Escape: nothing changes."""
        combo = app.ctl("IDC_cbSkinSelected")
        before = combo.selected()
        combo.key("F4")
        e2e.wait_until(lambda: int(combo.send(CB_GETDROPPEDSTATE)), timeout=5, what="the list open")
        left, top, right, _ = app.window.rect
        self.session.screenshot(name, crop=(left, top, right - left, 250))
        combo.key("Escape")
        e2e.wait_until(lambda: not int(combo.send(CB_GETDROPPEDSTATE)), timeout=5, what="the list closed")
        app.wait_idle()
        self.assertEqual(combo.selected(), before)

    # --- tests ---
    def test_each_look_is_applied_distinct_and_leaves_no_file(self):
        app = self.start()
        pages = app.ctl("IDC_PageControl")
        self.assertEqual(pages.tabs()["current"], 2, "a first start shows the Options tab")
        combo = app.ctl("IDC_cbSkinSelected")
        self.assertEqual(combo.items(), SKINS)
        self.assertEqual(combo.selected(), [START_SKIN])
        self.assertTrue(combo.usable)
        # No skin file is left: the one the window loaded is gone, and nothing is written for an
        # updater until an update starts (then into the update's own folder, not TEMP).
        self.assertEqual(self.leftover_skin_files(app), [])
        _, at_start = self.shot(app, "start")

        looks = {}
        for index, name in enumerate(SKINS):
            with self.subTest(skin=name):
                # "Normal" through the line selection, each next look with the Down key.
                self.pick(app, index, by_key=index > 0)
                _, looks[name] = self.shot(app, f"skin{index}-{slug(name)}")
                if index > 0:
                    # The focused list wears the skin's selection colour, also when the skin
                    # went on in the middle of the list's own key press (from "Normal").
                    expected = selection_colour(name)
                    try:
                        e2e.wait_until(lambda: self.combo_field_colour(app) == expected, timeout=5)
                    except TimeoutError:
                        self.fail(f"the focused skin list shows {self.combo_field_colour(app)}, not {expected}")
                self.picture_open_list(app, f"skin{index}-{slug(name)}-list")
                for tab, tab_name in enumerate(TAB_NAMES):
                    pages.select_tab(tab)
                    self.shot(app, f"skin{index}-{slug(name)}-{tab_name}")
                pages.select_tab(2)

        for a, b in itertools.combinations(looks, 2):
            with self.subTest(pair=(a, b)):
                self.assertGreater(difference(looks[a], looks[b]), 0.02, f"{a} and {b} look the same")

        # The first start wore "Green purple": its picture is nearest to that look's.
        self.assertEqual(list(looks), SKINS)
        nearest = min(SKINS, key=lambda name: difference(at_start, looks[name]))
        self.assertEqual(nearest, "Green purple")

        # Back by line selection from the last look to another, then by the Up key.
        self.pick(app, 1, by_key=False)
        self.pick(app, 0, by_key=True)
        _, again = self.shot(app, "normal-again")
        self.assertLess(difference(again, looks["Normal"]), 0.02, "Normal looks different the second time")
        self.assertEqual(app.close(), 0)
        self.assertEqual(self.leftover_skin_files(app), [])

    def test_progress_panel_in_a_skin(self):
        work = os.path.join(self.session.work_dir, "progress")
        big = os.path.join(work, "gros")
        # Text that deflates slowly enough at level 9 for the panel to be caught.
        for i in range(6):
            path = os.path.join(big, f"bloc{i}.txt")
            os.makedirs(big, exist_ok=True)
            with open(path, "w") as f:
                f.write(os.urandom(8 * 1024 * 1024).hex())
        app = self.start()
        self.pick(app, SKINS.index("Vista"), by_key=False)
        pages = app.ctl("IDC_PageControl")
        pages.select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(big))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(os.path.join(work, "dest")))
        app.ctl("IDC_btMakeSave").click()
        status = app.ctl("IDC_lStatus")
        e2e.wait_until(lambda: status.text.startswith("Sauvegarde dossier: "), timeout=60, what="backup started")
        self.assertTrue(app.ctl("IDC_pStatus").visible)
        self.assertTrue(app.ctl("IDC_btCancel").usable)
        app.window.screenshot("progress-vista")
        app.ctl("IDC_btCancel").click()
        e2e.wait_until(lambda: not app.ctl("IDC_pStatus").visible, timeout=60, what="run ended")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(app.close(), 0)

    def test_next_start_shows_green_purple_whatever_was_picked(self):
        for picked in ("Vista", "Normal"):
            with self.subTest(picked=picked):
                app = self.start(copy="again")
                self.assertEqual(app.ctl("IDC_cbSkinSelected").selected(), [START_SKIN])
                _, first = self.shot(app, f"again-start-before-{slug(picked)}")
                self.pick(app, SKINS.index(picked), by_key=False)
                _, chosen = self.shot(app, f"again-{slug(picked)}")
                self.assertGreater(difference(first, chosen), 0.02)
                self.assertEqual(app.close(), 0)

                app = self.start(copy="again")
                self.assertTrue(os.path.exists(app.settings_file), "the first run wrote its settings")
                self.assertEqual(app.ctl("IDC_cbSkinSelected").selected(), [START_SKIN])
                _, second = self.shot(app, f"again-restart-after-{slug(picked)}")
                self.assertLess(difference(first, second), 0.02, "the restart does not wear Green purple")
                self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
