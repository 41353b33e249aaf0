#!/usr/bin/env python3
"""Brimvault.exe started under Wine: its window, its tabs, closing, and the single instance."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

WS_MAXIMIZEBOX = 0x00010000
WS_MINIMIZEBOX = 0x00020000

# A few controls of each tab and the caption each must show.
TAB_CONTROLS = [
    ("IDC_btMakeSave", "Créer la sauvegarde"),
    ("IDC_btRestoreSave", "Restaurer la sauvegarde selectionné"),
    ("IDC_btCheckUpdate", "Vérifier maintenant"),
]


class SmokeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_smoke")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def test_first_start_window_tabs_and_close(self):
        app = self.session.start_app()
        win = app.window
        self.assertEqual(win.cls, "#32770")
        style = win.info()["style"]
        self.assertTrue(style & WS_MINIMIZEBOX)
        self.assertFalse(style & WS_MAXIMIZEBOX)
        self.assertTrue(app.no_message_box(wait=1.0))

        pages = app.ctl("IDC_PageControl")
        tabs = pages.tabs()
        self.assertEqual(tabs["items"], ["  Sauvegarder", "  Restaurer", "  Options"])
        self.assertEqual(tabs["current"], 2, "a first start shows the Options tab")
        self.assertEqual(app.ctl("IDC_lVersion").text, "Version 1.0.1 Build: 21 par Pellwin")
        self.assertEqual(app.ctl("IDC_eDirDestinationSave").text, e2e.windows_path(app.folder + "/") + "Sauvegardes\\")
        self.assertEqual(app.ctl("IDC_eNameForSave").text, "Sauvegarde-Brimvault")
        self.session.screenshot("first-start")

        for index, (name, caption) in enumerate(TAB_CONTROLS):
            with self.subTest(tab=index):
                self.assertEqual(pages.select_tab(index), index)
                control = app.ctl(name)
                self.assertEqual(control.text, caption)
                self.assertTrue(control.usable)
                for other, _ in TAB_CONTROLS:
                    if other != name:
                        self.assertFalse(app.ctl(other).visible, f"{other} shows on tab {index}")
                self.session.screenshot(f"tab{index}")

        self.assertEqual(app.close(), 0)
        self.assertEqual(self.session.windows("Brimvault"), [])

    def test_second_start_brings_the_running_window_back(self):
        app = self.session.start_app()
        app.window.minimize()
        e2e.wait_until(lambda: app.window.info()["iconic"], timeout=5, what="minimised window")
        second = self.session.launch(app.program.exe)
        self.assertEqual(second.wait(30), 0)
        self.assertEqual([w["hwnd"] for w in self.session.windows("Brimvault")], [app.window.hwnd])
        e2e.wait_until(lambda: not app.window.info()["iconic"], timeout=5, what="restored window")
        self.assertEqual(self.session.foreground(), app.window)
        self.assertTrue(app.no_message_box())
        self.session.screenshot("second-start")
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
