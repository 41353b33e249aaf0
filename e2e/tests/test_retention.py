#!/usr/bin/env python3
"""Retention of sets under Wine: /backup with /keep leaves the newest sets and its log names
those that went; a failed backup removes nothing; /prune /dryrun lists and keeps; bad counts
are refused; the Options tab's choices survive a restart and drive a backup from the window.

Sets are counted through /list and the folder's files; logs are read as UTF-8.
"""

import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402


def settings_file(path, folders, name="Set", dest=None, extra=()):
    """A settings file of these tests: the recycle bin off, so a removed set is gone for good."""
    e2e.settings_file(path, folders, name=name, dest=dest, extra=["cbUseCorbeille.Checked=False", *extra])


def next_second():
    """Set numbers and index dates count seconds: start the next run in a new one."""
    start = int(time.time())
    while int(time.time()) == start:
        time.sleep(0.05)


class RetentionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_retention")
        cls.session.start()
        cls.exe = cls.session.copy_program(os.environ["BV_E2E_APP"], "cli")

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def run_program(self, *args):
        return self.session.run_program(self.exe, *args)

    def work(self, name):
        path = os.path.join(self.session.work_dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def stems(self, dest, name="Set"):
        return sorted(f[:-4] for f in os.listdir(dest) if f.endswith(".ini") and f.startswith(name + "-"))

    def read_log(self, dest, stem):
        with open(os.path.join(dest, stem + ".log"), "rb") as f:
            return f.read()[3:].decode("utf-8")

    def backup(self, settings, *args, expected=0):
        next_second()
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet", *args)
        self.assertEqual(code, expected, out)
        return out

    def source(self, work):
        folder = os.path.join(work, "données")
        e2e.write_file(os.path.join(folder, "a.txt"), "une ligne\r\n" * 500)
        return folder

    def test_keep_3_over_five_backups_leaves_three_and_the_logs_say_which_went(self):
        work = self.work("keep3")
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        settings_file(settings, [e2e.windows_path(self.source(work))], dest=e2e.windows_path(dest))
        # Neighbours that the rules must never touch: a set of another name, files of no set.
        self.backup(settings, "/name", "Autre", "/keep", "1")
        e2e.write_file(os.path.join(dest, "Set-notes.txt"), "à garder")
        e2e.write_file(os.path.join(dest, "lisezmoi.txt"), "à garder")
        outside = os.path.join(work, "victime0.zip")
        e2e.write_file(outside, "hors du dossier des sauvegardes")
        others = sorted(os.listdir(dest))

        made = []
        for run in range(5):
            out = self.backup(settings, "/keep", "3")
            stems = self.stems(dest)
            new = [s for s in stems if s not in made]
            self.assertEqual(len(new), 1, stems)
            made.append(new[0])
            if run == 0:
                # An index whose entries point out of the folder: only the set's own names go.
                index = os.path.join(dest, made[0] + ".ini")
                with open(index, "rb") as f:
                    text = f.read()
                with open(index, "wb") as f:
                    f.write(text.replace(b"[Dirs]\r\n", b"[Dirs]\r\n..\\victime0=Z:\\ailleurs\\\r\n"))
            removed = max(0, run + 1 - 3)
            self.assertIn(f"{1 if run >= 3 else 0} sauvegarde(s) supprimée(s)", out)
            self.assertEqual(stems, made[removed:], out)
            log = self.read_log(dest, made[-1])
            self.assertIn("Conservation des sauvegardes (les 3 dernières sauvegardes):", log)
            if run >= 3:
                gone = made[run - 3]
                self.assertRegex(log, re.escape("Supprimée: Set ") + r".*\(" +
                                 re.escape(e2e.windows_path(os.path.join(dest, gone + ".ini"))) +
                                 r"\), hors des règles: les 3 dernières sauvegardes")
                self.assertFalse([f for f in os.listdir(dest) if f.startswith(gone)], gone)
            else:
                self.assertIn("Aucune sauvegarde à supprimer", log)

        code, out = self.run_program("/list", e2e.windows_path(dest))
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(line.split(" ")[0] for line in out.strip("\n").split("\n")), ["Autre"] + ["Set"] * 3)
        for name in others:
            self.assertTrue(os.path.exists(os.path.join(dest, name)), name)
        self.assertTrue(os.path.exists(outside))

    def test_a_failed_backup_removes_nothing(self):
        work = self.work("failed")
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        source = self.source(work)
        settings_file(settings, [e2e.windows_path(source)], dest=e2e.windows_path(dest))
        for _ in range(3):
            self.backup(settings)
        before = sorted(os.listdir(dest))
        self.assertEqual(len(self.stems(dest)), 3)

        # Nothing to save: the only folder is gone.
        settings_file(settings, [e2e.windows_path(os.path.join(work, "absent"))], dest=e2e.windows_path(dest))
        out = self.backup(settings, "/keep", "1", expected=2)
        self.assertNotIn("supprimée", out)
        self.assertEqual(sorted(os.listdir(dest)), before)

        # A disk that fills up during the run.
        mount_point = e2e.map_small_drive(self, self.session, "petit-disque")
        settings_file(settings, [e2e.windows_path(source)], dest="Q:\\")
        self.backup(settings)
        self.backup(settings)
        before = sorted(os.listdir(mount_point))
        self.assertEqual(len(self.stems(mount_point)), 2)
        big = os.path.join(work, "gros")
        for i in range(3):
            e2e.write_file(os.path.join(big, f"hasard{i}.bin"), os.urandom(1500 * 1024))
        settings_file(settings, [e2e.windows_path(big)], dest="Q:\\")
        out = self.backup(settings, "/keep", "1", expected=2)
        self.assertIn("espace disque insuffisant", out)
        self.assertNotIn("supprimée", out)
        self.assertEqual(sorted(os.listdir(mount_point)), before)

    def test_prune_dry_run_lists_and_keeps_then_prune_removes(self):
        work = self.work("prune")
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        settings_file(settings, [e2e.windows_path(self.source(work))], dest=e2e.windows_path(dest))
        for _ in range(3):
            self.backup(settings)
        stems = self.stems(dest)
        before = sorted(os.listdir(dest))

        code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Set", "/keep", "1", "/dryrun",
                                     "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 0, out)
        for stem in stems[:2]:
            self.assertIn("À supprimer: Set ", out)
            self.assertIn(e2e.windows_path(os.path.join(dest, stem + ".ini")), out)
        self.assertNotIn(stems[2], out)
        self.assertIn("Essai, rien n'a été supprimé: 2 sauvegarde(s) à supprimer", out)
        self.assertEqual(sorted(os.listdir(dest)), before)

        code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Inconnu", "/keep", "1")
        self.assertEqual(code, 2, out)
        self.assertIn("Aucune sauvegarde nommée \"Inconnu\"", out)

        for value in ("0", "-2", "deux", "1000"):
            code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Set", "/keep", value)
            self.assertEqual(code, 4, out)
            self.assertIn(f"valeur incorrecte \"{value}\" pour \"/keep\"", out)
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/keepweekly", "0")
        self.assertEqual(code, 4, out)
        # A wrong count in the settings file: refused before anything is written or removed.
        settings_file(settings, [e2e.windows_path(self.source(work))], dest=e2e.windows_path(dest),
                      extra=["rbKeepSome.Checked=True", "seKeepLast.Value=abc"])
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 4, out)
        self.assertIn("valeur incorrecte \"abc\" pour Main\\seKeepLast.Value", out)
        self.assertEqual(sorted(os.listdir(dest)), before)

        code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Set", "/keepdaily", "2",
                                     "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 4, out)  # the run would still keep the file's wrong count of sets
        self.assertIn("valeur incorrecte \"abc\" pour Main\\seKeepLast.Value", out)
        self.assertEqual(sorted(os.listdir(dest)), before)
        # The wrong count replaced for this run by /keep: the run does not use it, so it goes on.
        code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Set", "/keep", "2", "/dryrun",
                                     "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 0, out)
        self.assertIn("Essai, rien n'a été supprimé: 1 sauvegarde(s) à supprimer", out)
        self.assertEqual(sorted(os.listdir(dest)), before)
        settings_file(settings, [e2e.windows_path(self.source(work))], dest=e2e.windows_path(dest))
        code, out = self.run_program("/prune", e2e.windows_path(dest), "/name", "Set", "/keep", "2",
                                     "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 0, out)
        self.assertIn("1 sauvegarde(s) supprimée(s)", out)
        self.assertEqual(self.stems(dest), stems[1:])

    def test_options_tab_choices_survive_a_restart_and_drive_a_backup(self):
        work = self.work("window")
        dest = os.path.join(work, "dest")
        source = self.source(work)
        app = self.session.start_app(copy="fenetre")
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertTrue(app.ctl("IDC_rbKeepAll").checked)
        self.assertFalse(app.ctl("IDC_rbKeepSome").checked)
        app.ctl("IDC_rbKeepSome").click()
        app.ctl("IDC_seKeepLast").set_text("2")
        app.ctl("IDC_cbKeepWeekly").set_check(True)
        app.ctl("IDC_seKeepWeekly").set_text("3")
        app.ctl("IDC_cbUseCorbeille").set_check(False)
        # Full sets, which the rules remove one by one (a set made on another keeps it: see
        # e2e_incremental); a first start has sets of only what changed on.
        self.assertTrue(app.ctl("IDC_cbIncremental").checked)
        app.ctl("IDC_cbIncremental").set_check(False)
        self.session.screenshot("options-tab")
        self.assertEqual(app.close(), 0)
        with open(app.settings_file, "rb") as f:
            text = f.read().decode("cp1252")
        for line in ("rbKeepSome.Checked=TRUE", "seKeepLast.Value=2", "cbKeepWeekly.Checked=TRUE", "seKeepWeekly.Value=3",
                     "cbKeepDaily.Checked=FALSE", "cbKeepMonthly.Checked=FALSE"):
            self.assertIn(line, text)

        app = self.session.start_app(copy="fenetre")
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertTrue(app.ctl("IDC_rbKeepSome").checked)
        self.assertFalse(app.ctl("IDC_rbKeepAll").checked)
        self.assertEqual(app.ctl("IDC_seKeepLast").text, "2")
        self.assertTrue(app.ctl("IDC_cbKeepWeekly").checked)
        self.assertEqual(app.ctl("IDC_seKeepWeekly").text, "3")
        self.assertFalse(app.ctl("IDC_cbKeepDaily").checked)
        self.session.screenshot("options-tab-after-restart")

        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(source))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_eNameForSave").set_text("Set")
        texts = []
        for _ in range(3):
            next_second()
            app.ctl("IDC_btMakeSave").click()
            box = app.wait_message_box(timeout=120)
            texts.append(box.text)
            self.assertEqual(box.caption, "Information", box.text)
            box.press("ok")
        self.assertRegex(texts[0], r"^Sauvegarde terminé en .*\r\n0 sauvegarde\(s\) supprimée\(s\), .* libéré\(s\)$")
        self.assertRegex(texts[2], r"\r\n1 sauvegarde\(s\) supprimée\(s\), .* libéré\(s\)$")
        # All three are from this week: the weekly rule keeps the newest, the last 2 keep two.
        self.assertEqual(len(self.stems(dest)), 2)

        # A wrong count is refused by name, and no set is made.
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_seKeepLast").set_text("0")
        app.ctl("IDC_PageControl").select_tab(0)
        before = sorted(os.listdir(dest))
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.caption, "Erreur")
        self.assertIn("valeur incorrecte \"0\" pour \"Conserver les N dernières sauvegardes\"", box.text)
        box.press("ok")
        self.assertEqual(sorted(os.listdir(dest)), before)
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
