#!/usr/bin/env python3
"""Scheduled backups under Wine: the Options tab's group "Planification" and /schedule add and
remove Brimvault's task in the Task Scheduler (its file under system32\\tasks\\Brimvault), the
choice survives a restart, the task's command line run as such makes a set, and a quiet run
that fails leaves its record: the window's next start shows its line, whose link opens the log,
and the notification area shows a balloon.

Wine 8 never starts a task and keeps neither the triggers nor the command of a registered
definition: the command line checked here is the one /schedule prints, built by the same code
as the definition; the definition itself is read back natively (base/tests).
"""

import glob
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

STN_CLICKED = 0
WM_APP = 0x8000
NIN_BALLOONUSERCLICK = 0x405


class ScheduleTest(e2e.CommandLineCase):
    session_name = "e2e_schedule"

    # --- helpers ---
    @property
    def tasks(self):
        return os.path.join(self.session.prefix, "drive_c", "windows", "system32", "tasks", "Brimvault")

    def task_file(self, name):
        return os.path.join(self.tasks, name)

    def task_text(self, name):
        with open(self.task_file(name), "rb") as f:
            raw = f.read()
        return raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8", "replace")

    def settings_text(self, path):
        with open(path, "rb") as f:
            return f.read().decode("cp1252")

    def source(self, work):
        folder = os.path.join(work, "données")
        e2e.write_file(os.path.join(folder, "a.txt"), "ligne\r\n" * 100)
        return folder

    def app_folder(self, name):
        """A copy of the program in a folder of its own, with a settings file saving `work`'s source."""
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], name)
        return exe, os.path.splitext(exe)[0] + ".ini"

    def log_windows(self, name):
        """Visible windows whose title names the log file (Notepad's)."""
        return [w for w in self.session.windows() if name in w["text"]]

    def wait_gone(self, path, timeout=20):
        e2e.wait_until(lambda: not os.path.exists(path), timeout=timeout, what=f"{path} removed")

    # --- tests ---
    def test_schedule_command_adds_refuses_and_removes_the_task(self):
        work = self.work("commande")
        dest = os.path.join(work, "dest")
        exe, settings = self.app_folder("commande")
        e2e.settings_file(settings, [e2e.windows_path(self.source(work))], name="Quotidienne",
                          dest=e2e.windows_path(dest))

        # Bad times and days are refused by name; nothing is registered.
        for args, words in ((["daily", "25:00"], '"25:00"'), (["daily", "7h"], '"7h"'),
                            (["weekly", "02:00"], "aucun jour"), (["weekly", "lun,xyz", "02:00"], '"lun,xyz"')):
            code, out = self.session.run_program(exe, "/schedule", *args)
            self.assertEqual(code, 4, out)
            self.assertIn(words, out)
        self.assertFalse(os.path.exists(self.task_file("Quotidienne")))

        code, out = self.session.run_program(exe, "/schedule", "weekly", "lun,mer,ven", "21:30")
        self.assertEqual(code, 0, out)
        self.assertIn("Sauvegarde automatique « Quotidienne » planifiée chaque semaine, le(s) lun, mer, ven à 21:30.", out)
        self.assertIn("Prochaine exécution: ", out)
        self.assertIn("<Source>Brimvault</Source>", self.task_text("Quotidienne"))
        self.assertIn("Schedule=weekly mon,wed,fri 21:30", self.settings_text(settings))
        self.assertIn("cbSchedule.Checked=TRUE", self.settings_text(settings))

        code, out = self.session.run_program(exe, "/schedule", "daily", "02:00", "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 0, out)
        self.assertIn("planifiée chaque jour à 02:00", out)
        self.assertIn("Schedule=daily 02:00", self.settings_text(settings))
        command = re.search(r"^Commande de la tâche: (.*)$", out, re.M).group(1)
        self.assertEqual(command, f'"{e2e.windows_path(exe)}" /backup /quiet /settings "{e2e.windows_path(settings)}"')

        # The task's command line, run as such from a batch file, makes a set.
        batch = os.path.join(work, "tache.bat")
        e2e.write_file(batch, ("@" + command + "\r\n@exit /b %ERRORLEVEL%\r\n").encode("cp1252"))
        done = subprocess.run(["wine", "cmd", "/c", e2e.windows_path(batch)], env=self.session.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=300)
        self.assertEqual(done.returncode, 0)
        e2e.wait_until(lambda: glob.glob(os.path.join(dest, "Quotidienne-*.ini")), timeout=60, what="the set's index")

        code, out = self.session.run_program(exe, "/schedule", "off")
        self.assertEqual(code, 0, out)
        self.assertIn("Sauvegarde automatique « Quotidienne » supprimée.", out)
        self.assertFalse(os.path.exists(self.task_file("Quotidienne")))
        self.assertIn("cbSchedule.Checked=FALSE", self.settings_text(settings))
        code, out = self.session.run_program(exe, "/schedule", "off")
        self.assertEqual(code, 0, out)
        self.assertIn("Aucune sauvegarde automatique « Quotidienne » n'était planifiée.", out)

    def test_a_task_brimvault_did_not_make_is_replaced_only_with_replace(self):
        work = self.work("etrangere")
        exe, settings = self.app_folder("etrangere")
        e2e.settings_file(settings, [e2e.windows_path(self.source(work))], name="Autre",
                          dest=e2e.windows_path(os.path.join(work, "dest")))
        other = os.path.join(work, "autre.xml")
        e2e.write_file(other, (
            '<?xml version="1.0"?>\r\n<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">'
            "<RegistrationInfo><Author>quelqu'un</Author></RegistrationInfo>"
            "<Settings><Enabled>true</Enabled></Settings>"
            "<Actions><Exec><Command>notepad.exe</Command></Exec></Actions></Task>\r\n").encode("utf-8"))
        made = self.session.wine("schtasks", "/create", "/xml", e2e.windows_path(other), "/tn", "\\Brimvault\\Autre")
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        before = self.task_text("Autre")
        self.assertNotIn("<Source>Brimvault</Source>", before)

        code, out = self.session.run_program(exe, "/schedule", "daily", "02:00")
        self.assertEqual(code, 4, out)
        self.assertIn("/replace", out)
        self.assertEqual(self.task_text("Autre"), before)
        code, out = self.session.run_program(exe, "/schedule", "off")
        self.assertEqual(code, 4, out)
        self.assertTrue(os.path.exists(self.task_file("Autre")))

        code, out = self.session.run_program(exe, "/schedule", "daily", "02:00", "/replace")
        self.assertEqual(code, 0, out)
        self.assertIn("<Source>Brimvault</Source>", self.task_text("Autre"))
        code, out = self.session.run_program(exe, "/schedule", "off")
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(self.task_file("Autre")))

    def test_options_group_sets_a_daily_schedule_that_survives_a_restart_and_removes_it(self):
        work = self.work("fenetre")
        exe, settings = self.app_folder("fenetre")
        e2e.settings_file(settings, [e2e.windows_path(self.source(work))], name="Fenetre",
                          dest=e2e.windows_path(os.path.join(work, "dest")))
        app = self.session.start_app(exe=exe, copy=False)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertFalse(app.ctl("IDC_cbSchedule").checked)
        self.assertFalse(app.ctl("IDC_btScheduleApply").enabled)
        self.assertTrue(app.ctl("IDC_cbScheduleCatchUp").checked, "catch-up is on by default")
        self.assertEqual(app.ctl("IDC_lScheduleNext").text, "Aucune sauvegarde automatique planifiée.")

        app.ctl("IDC_cbSchedule").click()
        self.assertTrue(app.ctl("IDC_btScheduleApply").enabled)
        app.ctl("IDC_rbScheduleDaily").click()
        app.ctl("IDC_eScheduleDailyTime").set_text("25:00")
        app.ctl("IDC_btScheduleApply").click()
        box = app.wait_message_box()
        self.assertEqual(box.caption, "Erreur")
        self.assertIn('Heure incorrecte "25:00"', box.text)
        box.press("ok")
        self.assertFalse(os.path.exists(self.task_file("Fenetre")))

        app.ctl("IDC_rbScheduleWeekly").click()
        app.ctl("IDC_eScheduleWeeklyTime").set_text("03:30")
        app.ctl("IDC_btScheduleApply").click()
        box = app.wait_message_box()
        self.assertIn("Cochez au moins un jour", box.text)
        box.press("ok")
        self.assertFalse(os.path.exists(self.task_file("Fenetre")))

        app.ctl("IDC_rbScheduleDaily").click()
        app.ctl("IDC_eScheduleDailyTime").set_text("03:30")
        app.ctl("IDC_btScheduleApply").click()
        app.wait_idle()
        self.assertTrue(app.no_message_box())
        self.assertTrue(os.path.exists(self.task_file("Fenetre")))
        self.assertIn("<Source>Brimvault</Source>", self.task_text("Fenetre"))
        self.assertTrue(app.ctl("IDC_lScheduleNext").text.startswith("Prochaine exécution: "))
        # Applying wrote the settings file the task reads.
        self.assertIn("Schedule=daily 03:30", self.settings_text(settings))
        self.session.screenshot("options-planification")
        self.assertEqual(app.close(), 0)

        app = self.session.start_app(exe=exe, copy=False)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertTrue(app.ctl("IDC_cbSchedule").checked)
        self.assertTrue(app.ctl("IDC_rbScheduleDaily").checked)
        self.assertEqual(app.ctl("IDC_eScheduleDailyTime").text, "03:30")
        self.assertTrue(app.ctl("IDC_lScheduleNext").text.startswith("Prochaine exécution: "))
        self.session.screenshot("options-planification-after-restart")

        app.ctl("IDC_cbSchedule").click()
        app.wait_idle()
        self.assertFalse(os.path.exists(self.task_file("Fenetre")))
        self.assertEqual(app.ctl("IDC_lScheduleNext").text, "Aucune sauvegarde automatique planifiée.")
        self.assertEqual(app.close(), 0)
        self.assertIn("cbSchedule.Checked=FALSE", self.settings_text(settings))

    def test_a_quiet_run_that_fails_shows_its_line_and_a_notification_at_the_next_start(self):
        work = self.work("echec")
        exe, settings = self.app_folder("echec")
        # A drive that is not there: an unplugged disk.
        e2e.settings_file(settings, [e2e.windows_path(self.source(work))], name="Nuit", dest="K:\\Sauvegardes\\")
        # Windows opens a .log with Notepad; the fresh prefix knows no such kind.
        self.session.wine("reg", "add", r"HKCR\.log", "/ve", "/d", "txtfile", "/f")
        code, out = self.session.run_program(exe, "/backup", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("dossier de destination introuvable: K:\\Sauvegardes\\", out)
        record = os.path.splitext(exe)[0] + ".lastrun"
        with open(record, "rb") as f:
            text = f.read().decode("cp1252")
        self.assertIn("Outcome=2", text)
        self.assertIn("Quiet=TRUE", text)
        self.assertTrue(os.path.exists(record + ".log"))

        # The notification: a balloon of the notification area.
        def balloon():
            return [w for w in self.session.windows() if "dossier de destination introuvable" in w["text"]]
        try:
            e2e.wait_until(balloon, timeout=20, what="the notification balloon")
            shown = True
        except Exception:
            shown = False
        self.session.screenshot("notification")
        self.assertTrue(shown, "a balloon tells of the failed run")
        # A click on the balloon (as the notification area tells its owner) opens the log.
        notice = self.session.windows(cls="BrimvaultRunNotice", include_hidden=True)
        self.assertEqual(len(notice), 1, notice)
        e2e.Window(self.session, notice[0]["hwnd"]).post(WM_APP + 1, 1, NIN_BALLOONUSERCLICK)
        e2e.wait_until(lambda: self.log_windows("Brimvault.lastrun.log"), timeout=30, what="the log opened")
        e2e.wait_until(lambda: not self.session.windows(cls="BrimvaultRunNotice", include_hidden=True), timeout=30,
                       what="the notification gone after its click")
        for window in self.log_windows("Brimvault.lastrun.log"):
            e2e.Window(self.session, window["hwnd"]).close()
        e2e.wait_until(lambda: not self.log_windows("Brimvault.lastrun.log"), timeout=30, what="the log closed")

        # A missing settings file fails too, and names why.
        code, out = self.session.run_program(exe, "/backup", "/quiet", "/settings", e2e.windows_path(os.path.join(work, "absent.ini")))
        self.assertEqual(code, 2, out)
        with open(os.path.join(work, "absent.lastrun"), "rb") as f:
            self.assertIn("fichier de réglages introuvable", f.read().decode("cp1252"))

        app = self.session.start_app(exe=exe, copy=False)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        line = app.ctl("IDC_lLastRun")
        self.assertTrue(line.visible)
        self.assertRegex(line.text, r"^Dernière sauvegarde automatique : \d.* — "
                                    r"échec : dossier de destination introuvable: K:\\Sauvegardes\\$")
        self.assertEqual(app.ctl("IDC_PageControl").tabs()["current"], 0, "the Save tab, where the line is, is shown")
        self.session.screenshot("last-run-line")
        app.window.command(app.ids["IDC_lLastRunLog"], STN_CLICKED)
        e2e.wait_until(lambda: self.log_windows("Brimvault.lastrun.log"), timeout=30, what="the log opened")
        self.session.screenshot("last-run-log")
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
