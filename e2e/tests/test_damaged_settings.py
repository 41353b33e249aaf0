#!/usr/bin/env python3
"""Brimvault.exe started beside a damaged settings file: lists that claim two thousand million
lines, a file of random bytes. The window comes up at once with what the file really holds,
and the next close writes the lists as they are.
"""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

# Counts far beyond the lines present; one line numbered beyond the count.
HUGE_COUNTS = (
    "[Main]\r\n"
    "eNameForSave.Text=Nom gardé\r\n"
    "PageControl.TabIndex=0\r\n"
    "cbCheckUpdate.Checked=FALSE\r\n"
    "\r\n"
    "[Main\\lbDirForSave.Items]\r\n"
    "Count=2000000000\r\n"
    "Item0=C:\\Un\\\r\n"
    "Item1=C:\\Deux\\\r\n"
    "\r\n"
    "[Main\\lbKeyForSave.Items]\r\n"
    "Count=2147483647\r\n"
    "Item2147483646=HKEY_CURRENT_USER\\Software\\Loin\r\n"
    "Item99999999999=HKEY_CURRENT_USER\\Software\\Hors\r\n"
    "\r\n"
)

# The window must come up this soon; a reader that walks to the count would take hours.
START_TIMEOUT = 20.0


class DamagedSettingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_damaged_settings")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def start_with(self, settings_bytes, folder):
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], folder)
        with open(os.path.splitext(exe)[0] + ".ini", "wb") as f:
            f.write(settings_bytes)
        program = self.session.launch(exe)
        try:
            window = self.session.wait_window("Brimvault", timeout=START_TIMEOUT,
                                              ids=e2e.parse_ids(os.environ["BV_E2E_APP_IDS"]))
        except e2e.DriverError:
            program.kill()  # a program stuck in its start would hold the single-instance mutex
            raise
        return e2e.App(self.session, program, window, window.ids)

    def test_huge_list_counts_read_the_lines_present(self):
        app = self.start_with(HUGE_COUNTS.encode("cp1252"), "huge_counts")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(app.ctl("IDC_lbDirForSave").items(), ["C:\\Un\\", "C:\\Deux\\"])
        self.assertEqual(app.ctl("IDC_lbKeyForSave").items(), ["HKEY_CURRENT_USER\\Software\\Loin"])
        self.assertEqual(app.ctl("IDC_eNameForSave").text, "Nom gardé")
        self.assertEqual(app.ctl("IDC_PageControl").tabs()["current"], 0)
        self.session.screenshot("huge-counts")
        self.assertEqual(app.close(), 0)

        with open(app.settings_file, "rb") as f:
            written = f.read().decode("cp1252")
        self.assertIn("[Main\\lbDirForSave.Items]\r\nCount=2\r\nItem0=C:\\Un\\\r\nItem1=C:\\Deux\\\r\n", written)
        self.assertIn("[Main\\lbKeyForSave.Items]\r\nCount=1\r\nItem0=HKEY_CURRENT_USER\\Software\\Loin\r\n", written)
        self.assertNotIn("2000000000", written)

    def test_random_bytes_start_from_the_defaults(self):
        noise = random.Random(20261217).randbytes(256 * 1024)
        app = self.start_with(noise, "random_bytes")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(app.ctl("IDC_eNameForSave").text, "Sauvegarde-Brimvault")
        self.assertEqual(app.ctl("IDC_PageControl").tabs()["current"], 2)
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
