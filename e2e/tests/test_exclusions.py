#!/usr/bin/env python3
"""Exclusion patterns under Wine: the Options tab's list (defaults on a first start, kept in the
settings file, a refused pattern), what a backup leaves out (read back from the archive with
zipfile), the log's counts, a locked Office lock file that is never opened, and /exclude on the
command line."""

import glob
import os
import re
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

DEFAULTS = ["Thumbs.db", "~$*", "*.tmp", "\\$RECYCLE.BIN\\", "\\System Volume Information\\"]


def archive_names(dest):
    zips = glob.glob(os.path.join(dest, "*.zip"))
    assert len(zips) == 1, zips
    with zipfile.ZipFile(zips[0]) as z:
        assert z.testzip() is None
        return sorted(z.namelist())


def read_log(dest):
    logs = glob.glob(os.path.join(dest, "*.log"))
    assert len(logs) == 1, logs
    with open(logs[0], "rb") as f:
        return f.read()[3:].decode("utf-8")


class ExclusionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_exclusions")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    # --- helpers ---
    def work(self, name):
        path = os.path.join(self.session.work_dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def start(self, copy=True):
        app = self.session.start_app(copy=copy)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        return app

    def make_tree(self, root):
        """A saved folder with what the defaults and `\\build\\` leave out, and what they keep."""
        files = {
            "rapport.docx": b"r" * 300,
            "~$rapport.docx": b"L" * 162,                 # ~$*
            "Thumbs.db": b"t" * 1000,                     # Thumbs.db
            "Photos/été/THUMBS.DB": b"t" * 24,            # Thumbs.db, other case, deeper
            "Photos/été/plage.jpg": os.urandom(2000),
            "calcul.TMP": b"x" * 7,                       # *.tmp
            "build/sortie.bin": b"b" * 5000,              # \build\ (never entered)
            "build/sous/objet.o": b"o" * 10,
            "src/build/garde.txt": b"keep",               # \build\ is anchored: kept
            "$RECYCLE.BIN/S-1-5/$Iabc": b"i",            # \$RECYCLE.BIN\
            "sous/$RECYCLE.BIN/garde.txt": b"keep",       # anchored: kept
        }
        for name, data in files.items():
            e2e.write_file(os.path.join(root, *name.split("/")), data)
        return ["Photos/été/plage.jpg", "rapport.docx", "sous/$RECYCLE.BIN/garde.txt", "src/build/garde.txt"]

    def lock(self, path):
        """Another program holds the file without sharing it, until the test ends."""
        holder = subprocess.Popen(["wine", os.environ["BV_E2E_TEST_CHILD"], "lock", e2e.windows_path(path), "120000"],
                                  env=self.session.env)
        self.addCleanup(lambda: (holder.poll() is None and holder.kill(), holder.wait()))
        time.sleep(3)

    # --- tests ---
    def test_window_defaults_added_pattern_log_and_restart(self):
        work = self.work("window")
        saved = os.path.join(work, "Données")
        kept = self.make_tree(saved)
        self.lock(os.path.join(saved, "~$rapport.docx"))
        dest = os.path.join(work, "dest")

        app = self.start(copy="persist")
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertEqual(app.ctl("IDC_lbExcludeForSave").items(), DEFAULTS)
        # A refused pattern says why, naming it, and stays out of the list.
        app.ctl("IDC_eExcludeForSave").set_text("*")
        app.ctl("IDC_btAddExclude").click()
        box = app.wait_message_box(timeout=20)
        self.session.screenshot("refused-pattern")
        self.assertEqual(box.text, 'Le motif d\'exclusion "*" est refusé: il exclurait tout le dossier sauvegardé.')
        box.press("ok")
        app.ctl("IDC_eExcludeForSave").set_text("a|b")
        app.ctl("IDC_btAddExclude").click()
        box = app.wait_message_box(timeout=20)
        self.assertIn('"a|b" est refusé', box.text)
        box.press("ok")
        app.ctl("IDC_eExcludeForSave").set_text("\\build\\")
        app.ctl("IDC_btAddExclude").click()
        app.no_message_box()
        self.assertEqual(app.ctl("IDC_lbExcludeForSave").items(), DEFAULTS + ["\\build\\"])
        self.session.screenshot("options-tab")

        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(saved))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_btMakeSave").click()
        # No "files left out" warning for the locked lock file: the first box is the end.
        box = app.wait_message_box(timeout=120)
        self.assertEqual(box.caption, "Information", box.text)
        self.assertTrue(box.text.startswith("Sauvegarde terminé en"), box.text)
        box.press("ok")
        self.assertEqual(app.close(), 0)

        self.assertEqual(archive_names(dest), kept)
        log = read_log(dest)
        self.assertIn("Exclusions: " + "  ".join(DEFAULTS + ["\\build\\"]) + "\r\n", log)
        folder_line = log.index(f'Dossier "{e2e.windows_path(saved)}\\": 4 fichiers')
        counts = [
            '    Exclu par "Thumbs.db": 2 fichiers (1024 octets), 0 dossiers non parcourus',
            '    Exclu par "~$*": 1 fichiers (162 octets), 0 dossiers non parcourus',
            '    Exclu par "*.tmp": 1 fichiers (7 octets), 0 dossiers non parcourus',
            '    Exclu par "\\$RECYCLE.BIN\\": 0 fichiers (0 octets), 1 dossiers non parcourus',
            '    Exclu par "\\build\\": 0 fichiers (0 octets), 1 dossiers non parcourus',
        ]
        # Under the folder's line (and the archive's count line, which is for the check): one
        # line a pattern that left something out.
        below = log[folder_line:].split("\r\n")[1:]
        if below[0].startswith("[files] "):
            below = below[1:]
        block = below[:5]
        self.assertEqual(block, counts, log)
        self.assertNotIn("Exclu par \"\\System Volume Information\\\"", log)  # it left nothing out
        self.assertNotIn("Fichier non sauvegardé", log)
        self.assertIn("Code de sortie: 0", log)

        # The list, as changed, survives a restart.
        app = self.start(copy="persist")
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertEqual(app.ctl("IDC_lbExcludeForSave").items(), DEFAULTS + ["\\build\\"])
        app.ctl("IDC_lbExcludeForSave").select(0)
        app.ctl("IDC_btDelExclude").click()
        self.assertEqual(app.close(), 0)
        app = self.start(copy="persist")
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertEqual(app.ctl("IDC_lbExcludeForSave").items(), DEFAULTS[1:] + ["\\build\\"])
        self.assertEqual(app.close(), 0)

    def test_settings_without_the_list_have_no_pattern(self):
        work = self.work("nolist")
        saved = os.path.join(work, "d")
        e2e.write_file(os.path.join(saved, "Thumbs.db"), "t")
        folder = os.path.join(self.session.work_dir, "nolist-app")
        os.makedirs(folder, exist_ok=True)
        e2e.settings_file(os.path.join(folder, "Brimvault.ini"), [e2e.windows_path(saved)])
        app = self.start(copy="nolist-app")
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertEqual(app.ctl("IDC_lbExcludeForSave").items(), [])
        self.assertEqual(app.close(), 0)

    def test_refused_pattern_in_the_settings_saves_nothing(self):
        work = self.work("badsettings")
        saved = os.path.join(work, "d")
        e2e.write_file(os.path.join(saved, "a.txt"), "a")
        dest = os.path.join(work, "dest")
        folder = os.path.join(self.session.work_dir, "bad-app")
        os.makedirs(folder, exist_ok=True)
        e2e.settings_file(os.path.join(folder, "Brimvault.ini"), [e2e.windows_path(saved)], patterns=["*.tmp", "\\"],
                      dest=e2e.windows_path(dest))
        app = self.start(copy="bad-app")
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.text, 'Le motif d\'exclusion "\\" est refusé: il exclurait tout le dossier sauvegardé.')
        box.press("ok")
        app.no_message_box()
        self.assertFalse(os.path.exists(dest) and any(f.endswith(".ini") for f in os.listdir(dest)))
        self.assertEqual(glob.glob(os.path.join(dest, "*", "*")) + glob.glob(os.path.join(dest, "*.zip")), [])
        app.close()

        # The command line says the same and fails.
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], "bad-cli")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(saved)], patterns=["a<b"], dest=e2e.windows_path(dest))
        code, out = self.session.run_program(exe, "/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn('"a<b" est refusé', out)
        self.assertFalse(os.path.exists(dest) and any(f.endswith(".ini") for f in os.listdir(dest)))

    def test_exclude_on_the_command_line(self):
        work = self.work("cli")
        saved = os.path.join(work, "projet")
        for name in ("main.c", "notes.log", "sous/x.log", "build/a.o", "web/node_modules/p/index.js", "web/app.js"):
            e2e.write_file(os.path.join(saved, *name.split("/")), name)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(saved)], patterns=["*.log"], dest=e2e.windows_path(dest))
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], "cli")
        # A pattern may begin with "/"; several /exclude add up, after the settings file's.
        code, out = self.session.run_program(exe, "/backup", "/settings", e2e.windows_path(settings),
                                             "/exclude", "/build/", "-EXCLUDE", "node_modules\\", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(archive_names(dest), ["main.c", "web/app.js"])
        log = read_log(dest)
        self.assertIn("Exclusions: *.log  /build/  node_modules\\\r\n", log)
        self.assertIn('    Exclu par "*.log": 2 fichiers (19 octets), 0 dossiers non parcourus', log)
        self.assertIn('    Exclu par "node_modules\\": 0 fichiers (0 octets), 1 dossiers non parcourus', log)

        # A refused pattern is a bad command line: exit code 4, the message, nothing written.
        shutil.rmtree(dest)
        for pattern, why in (("*", "il exclurait tout le dossier sauvegardé"), ("", "il est vide"),
                             ('a"b', "les caractères < > | et \" n'y sont pas permis")):
            with self.subTest(pattern=pattern):
                code, out = self.session.run_program(exe, "/backup", "/settings", e2e.windows_path(settings),
                                                     "/exclude", pattern, "/quiet")
                self.assertEqual(code, 4, out)
                self.assertIn(f'Le motif d\'exclusion "{pattern}" est refusé: {why}.', out)
                self.assertIn("/exclude MOTIF", out)  # the usage text follows
                self.assertFalse(os.path.exists(dest))


if __name__ == "__main__":
    unittest.main(verbosity=2)
