#!/usr/bin/env python3
"""Brimvault.exe run from a command line under Wine: backups from a settings file, the list of
sets, the exit codes, a run beside the open window, a killed run and a full disk.

Archives are checked by Info-ZIP's unzip, the logs byte by byte, the sets through /list.
"""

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

KEY_ROOT = r"HKEY_CURRENT_USER\Software\BrimvaultE2ECommandLine"
KEY = KEY_ROOT + r"\Réglages"
TEMPORARY = re.compile(r".*\.(part|tmp)$")


class CommandLineTest(e2e.CommandLineCase):
    session_name = "e2e_command_line"
    program = "cli"

    # --- helpers ---

    def index_files(self, dest):
        return sorted(f for f in os.listdir(dest) if f.endswith(".ini")) if os.path.isdir(dest) else []

    def read_log(self, dest, stem):
        with open(os.path.join(dest, stem + ".log"), "rb") as f:
            raw = f.read()
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"), "the log starts with a byte-order mark")
        self.assertNotRegex(raw, re.compile(rb"[^\r]\n"), "every line ends with CR LF")
        return raw[3:].decode("utf-8")

    def reg_value(self, key, name):
        """(type, data) of a value as `reg query` prints them, or None when the key or value is not there."""
        result = subprocess.run(["wine", "reg", "query", key, "/v", name], env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if result.returncode != 0:
            return None
        for line in result.stdout.decode("utf-8", errors="replace").splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == name:
                return parts[1], parts[2].strip()
        return None

    def make_set(self, work, key):
        """A set of one folder (two files) and one key, made by /backup; (folder, dest, index path)."""
        folder = os.path.join(work, "données")
        e2e.write_file(os.path.join(folder, "a.txt"), "première ligne\r\n" * 300)
        e2e.write_file(os.path.join(folder, "sous", "b.bin"), bytes(range(256)) * 40)
        self.wine("reg", "delete", key, "/f")
        self.assertEqual(self.wine("reg", "add", key, "/v", "Valeur", "/d", "texte", "/f").returncode, 0)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [key], name="Set", dest=e2e.windows_path(dest))
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        return folder, dest, os.path.join(dest, self.index_files(dest)[0])

    # --- tests ---
    def test_restore_with_each_option(self):
        work = self.work("restore")
        key = KEY_ROOT + r"\Restauration"
        folder, dest, index = self.make_set(work, key)
        a, b = os.path.join(folder, "a.txt"), os.path.join(folder, "sous", "b.bin")
        with open(a, "rb") as f:
            a_bytes = f.read()
        with open(b, "rb") as f:
            b_bytes = f.read()

        def contents(path):
            with open(path, "rb") as f:
                return f.read()

        # Nothing there any more: everything comes back, with the progress window shown.
        shutil.rmtree(folder)
        self.wine("reg", "delete", key, "/f")
        code, out = self.run_program("/restore", e2e.windows_path(index))
        self.assertEqual(code, 0, out)
        self.assertIn("Restauration terminée en ", out)
        self.assertEqual((contents(a), contents(b)), (a_bytes, b_bytes))
        self.assertEqual(self.reg_value(key, "Valeur"), ("REG_SZ", "texte"))

        # Without options, what is there stays and what is missing comes back; each option
        # changes just its own part.
        os.remove(b)
        e2e.write_file(a, "changé")
        e2e.write_file(os.path.join(folder, "en plus.txt"), "x")
        self.assertEqual(self.wine("reg", "add", key, "/v", "Valeur", "/d", "autre", "/f").returncode, 0)
        self.assertEqual(self.wine("reg", "add", key, "/v", "EnPlus", "/d", "x", "/f").returncode, 0)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(contents(a), "changé".encode())
        self.assertEqual(contents(b), b_bytes)
        self.assertEqual(self.reg_value(key, "Valeur"), ("REG_SZ", "autre"))

        code, out = self.run_program("/restore", e2e.windows_path(index), "/overwritefiles", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(contents(a), a_bytes)
        self.assertTrue(os.path.exists(os.path.join(folder, "en plus.txt")))

        code, out = self.run_program("/restore", e2e.windows_path(index), "/cleandirs", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(os.listdir(folder)), ["a.txt", "sous"])

        # Every file there already, no option: nothing failed, it is said, and in the log.
        code, out = self.run_program("/restore", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 0, out)
        archive = e2e.windows_path(index[:-4] + "0.zip")
        self.assertIn(archive + ": aucun fichier restauré: tous les fichiers existent déjà\n", out)
        self.assertNotIn("erreur", out)
        self.assertIn("Restauration terminée en ", out)
        self.assertEqual(sorted(os.listdir(folder)), ["a.txt", "sous"])

        # (Files are overwritten too: an archive that yields no file at all is reported.)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/overwritekeys", "/overwritefiles", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.reg_value(key, "Valeur"), ("REG_SZ", "texte"))
        self.assertEqual(self.reg_value(key, "EnPlus"), ("REG_SZ", "x"))

        code, out = self.run_program("/restore", e2e.windows_path(index), "/cleankeys", "/overwritefiles", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.reg_value(key, "Valeur"), ("REG_SZ", "texte"))
        self.assertIsNone(self.reg_value(key, "EnPlus"))

        # Every restore appended its section to the set's log.
        log = self.read_log(dest, os.path.basename(index)[:-4])
        self.assertEqual(log.count("Restauration du "), 7, log)
        self.assertIn(archive + ": aucun fichier restauré: tous les fichiers existent déjà\r\n", log)
        self.assertIn("Options: /overwritefiles /cleankeys", log)
        self.assertTrue(log.endswith("Code de sortie: 0\r\n"), log)

    def test_restore_of_a_damaged_set(self):
        work = self.work("restore-damaged")
        key = KEY_ROOT + r"\Abîmé"
        folder, dest, index = self.make_set(work, key)
        archive = index[:-4] + "0.zip"
        e2e.flip_inside_data(archive)
        shutil.rmtree(folder)
        self.wine("reg", "delete", key, "/f")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 1, out)
        self.assertIn(e2e.windows_path(archive) + ": ", out)
        self.assertIn("est endommagé", out)
        self.assertIn("avertissements", out)
        # The archive is refused before anything is written; the key comes back.
        self.assertFalse(os.path.exists(folder))
        self.assertEqual(self.reg_value(key, "Valeur"), ("REG_SZ", "texte"))

        os.remove(index)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn(e2e.windows_path(index), out)

    def test_backup_from_a_settings_file_then_list(self):
        work = self.work("complete")
        first, second = os.path.join(work, "Dossier un"), os.path.join(work, "deux")
        e2e.write_file(os.path.join(first, "a.txt"), "du texte " * 500)
        e2e.write_file(os.path.join(first, "sous", "b.bin"), os.urandom(5000))
        e2e.write_file(os.path.join(second, "c.txt"), "c" * 100)
        self.wine("reg", "delete", KEY_ROOT, "/f")
        self.assertEqual(self.wine("reg", "add", KEY, "/v", "Valeur", "/d", "texte", "/f").returncode, 0)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "réglages.ini")
        e2e.settings_file(settings, [e2e.windows_path(first), e2e.windows_path(second) + "\\"], [KEY], name="Nuit",
                      dest=e2e.windows_path(dest))

        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        inis = self.index_files(dest)
        self.assertEqual(len(inis), 1, os.listdir(dest))
        stem = inis[0][:-4]
        self.assertRegex(stem, r"^Nuit-\d{10}$")
        self.assertEqual(sorted(os.listdir(dest)),
                         sorted([stem + ".ini", stem + ".log", stem + ".lst", stem + "0.zip", stem + "1.zip", stem + "0.reg"]))
        self.assertIn("Sauvegarde terminée en ", out)
        self.assertIn(e2e.windows_path(os.path.join(dest, stem + ".ini")), out)
        for archive in (stem + "0.zip", stem + "1.zip"):
            test = subprocess.run(["unzip", "-t", os.path.join(dest, archive)], capture_output=True)
            self.assertEqual(test.returncode, 0, test.stdout)

        log = self.read_log(dest, stem)
        for line in (f'Dossier "{e2e.windows_path(first)}\\": 2 fichiers, 9500 octets avant compression',
                     f'Dossier "{e2e.windows_path(second)}\\": 1 fichiers, 100 octets avant compression',
                     f'Clef "{KEY}": ', "Version du programme: 1.0.1.21",
                     f"Réglages: {e2e.windows_path(settings)}", "Total: 3 éléments sauvegardés sur 3, 3 fichiers"):
            self.assertIn(line, log)
        self.assertTrue(log.endswith("Code de sortie: 0\r\n"), log)

        code, out = self.run_program("/list", e2e.windows_path(dest))
        self.assertEqual(code, 0, out)
        lines = out.strip("\n").split("\n")
        self.assertEqual(len(lines), 1, out)
        self.assertRegex(lines[0], r"^Nuit \S.*\t" + re.escape(e2e.windows_path(os.path.join(dest, stem + ".ini"))) + "$")
        # Switches replace what the settings file says.
        other = os.path.join(work, "autre")
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/dest",
                                     e2e.windows_path(other), "/name", "Matin", "/level", "0", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(len(glob.glob(os.path.join(other, "Matin-*.ini"))), 1)

    def test_missing_folder_and_unreadable_file_end_with_warnings(self):
        work = self.work("warnings")
        folder = os.path.join(work, "données")
        e2e.write_file(os.path.join(folder, "lisible.txt"), "ok")
        locked = os.path.join(folder, "verrouillé.txt")
        e2e.write_file(locked, "occupé")
        missing = os.path.join(work, "absent")
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(missing), e2e.windows_path(folder)], [],
                      dest=e2e.windows_path(dest))
        # Another program holds the file without sharing: it cannot be read.
        holder = subprocess.Popen(["wine", os.environ["BV_E2E_TEST_CHILD"], "lock", e2e.windows_path(locked), "60000"],
                                  env=self.session.env)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        time.sleep(3)
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        holder.kill()
        holder.wait()
        self.assertEqual(code, 1, out)
        self.assertIn("avertissements", out)
        stem = self.index_files(dest)[0][:-4]
        log = self.read_log(dest, stem)
        self.assertIn(f'Dossier "{e2e.windows_path(missing)}\\": non sauvegardé (dossier introuvable)', log)
        self.assertIn(f"Fichier non sauvegardé: {e2e.windows_path(locked)} (lecture impossible)", log)
        self.assertTrue(log.endswith("Code de sortie: 1\r\n"), log)

    def test_destination_that_cannot_be_created_fails_without_index(self):
        work = self.work("nodest")
        folder = os.path.join(work, "f")
        e2e.write_file(os.path.join(folder, "a.txt"), "a")
        e2e.write_file(os.path.join(work, "fichier"), "je suis un fichier")
        dest = os.path.join(work, "fichier", "dessous")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [])
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/dest", e2e.windows_path(dest),
                                     "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("Échec de la sauvegarde", out)
        # Nothing but the run's record and its note, beside the settings file.
        self.assertEqual(sorted(os.listdir(work)), ["f", "fichier", "s.ini", "s.lastrun", "s.lastrun.log"])
        with open(os.path.join(work, "s.lastrun.log"), "rb") as f:
            self.assertIn(e2e.windows_path(dest), f.read().decode("utf-8"))
        # A settings file that is not there fails too, and nothing is made.
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(os.path.join(work, "absent.ini")),
                                     "/quiet")
        self.assertEqual(code, 2, out)

    def test_bad_switches_print_the_usage(self):
        for args in (["/bogus"], ["/backup", "/level", "12"], ["/backup", "/cleandirs"], ["/list"],
                     ["/restore", "a.ini", "b.ini"], ["/backup", "/quiet", "/quiet"], ["fichier.ini"],
                     ["/restore"], ["/restore", "a.ini", "/level", "3"], ["/restore", "a.ini", "/cleanfolders"]):
            with self.subTest(args=args):
                code, out = self.run_program(*args)
                self.assertEqual(code, 4, out)
                self.assertTrue(out.startswith("Ligne de commande incorrecte: "), out)
                self.assertIn("Utilisation:\n  Brimvault.exe /backup", out)
        code, out = self.run_program("/?")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Utilisation:"), out)
        code, out = self.run_program("/list", e2e.windows_path(os.path.join(self.session.work_dir, "nulle part")))
        self.assertEqual(code, 2, out)

    def test_device_name_is_refused_at_once(self):
        work = self.work("device")
        folder = os.path.join(work, "f")
        e2e.write_file(os.path.join(folder, "a.txt"), "a")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [])
        dest = os.path.join(work, "dest")
        for name in ("NUL.x", "CON", "com1", "LPT9.txt", "Aux.", "prn.tar.gz"):
            with self.subTest(name=name):
                code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/name", name,
                                             "/dest", e2e.windows_path(dest), "/quiet")
                self.assertEqual(code, 4, out)
                self.assertTrue(out.startswith(f'Ligne de commande incorrecte: "{name}" est un nom de périphérique '
                                               "de Windows"), out)
                self.assertIn("Utilisation:\n  Brimvault.exe /backup", out)
                self.assertFalse(os.path.exists(dest))

    def test_command_line_backup_while_the_window_is_open(self):
        work = self.work("beside")
        folder = os.path.join(work, "f")
        e2e.write_file(os.path.join(folder, "a.txt"), "a" * 1000)
        settings = os.path.join(work, "s.ini")
        dest_cli, dest_window = os.path.join(work, "cli"), os.path.join(work, "fenetre")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [], dest=e2e.windows_path(dest_cli))
        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(folder))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest_window))

        # Without /quiet: the small progress window, not a second main window.
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings))
        self.assertEqual(code, 0, out)
        self.assertEqual(len(self.index_files(dest_cli)), 1)
        self.assertTrue(app.window.exists())
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(app.ctl("IDC_eDirDestinationSave").text, e2e.windows_path(dest_window))

        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=120)
        self.assertEqual(box.caption, "Information")
        self.assertRegex(box.text, r"^Sauvegarde terminé en ")
        box.press("ok")
        self.assertEqual(len(self.index_files(dest_window)), 1)
        self.assertEqual(app.close(), 0)

    def test_cancel_in_the_progress_window_ends_with_code_3(self):
        work = self.work("annule")
        big = os.path.join(work, "gros")
        for i in range(12):
            e2e.write_file(os.path.join(big, f"bloc{i}.txt"), os.urandom(8 * 1024 * 1024).hex())
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(big)], [], dest=e2e.windows_path(dest))
        program = self.session.launch(self.exe, "/backup", "/settings", e2e.windows_path(settings))
        self.addCleanup(lambda: program.running() and program.kill())
        window = self.session.wait_window("Sauvegarde Brimvault", timeout=60)
        archiving = "Sauvegarde dossier: " + e2e.windows_path(big) + "\\"

        def shows_archiving():
            try:
                return window.find_text(archiving).visible
            except e2e.DriverError:
                return False
        e2e.wait_until(shows_archiving, timeout=60, what="the folder is being archived")
        # The main window still opens while a command-line run works.
        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        self.session.screenshot("progress-window")
        window.find_text("Annuler", "Button").click()
        self.assertEqual(program.wait(120), 3)
        self.assertEqual(os.listdir(dest), [])
        self.assertTrue(app.window.exists())
        self.assertEqual(app.close(), 0)

    def test_killed_run_leaves_no_index_and_the_next_run_cleans_up(self):
        work = self.work("killed")
        big = os.path.join(work, "gros")
        # Text that deflates slowly enough at level 9 for the run to be caught in the middle.
        for i in range(12):
            e2e.write_file(os.path.join(big, f"bloc{i}.txt"), os.urandom(8 * 1024 * 1024).hex())
        small = os.path.join(work, "petit")
        e2e.write_file(os.path.join(small, "x.txt"), "x")
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(small), e2e.windows_path(big)], [], dest=e2e.windows_path(dest))
        program = self.session.launch(self.exe, "/backup", "/settings", e2e.windows_path(settings), "/quiet")
        e2e.wait_until(lambda: os.path.isdir(dest) and any(f.endswith("1.zip.part") for f in os.listdir(dest)),
                       timeout=120, what="second archive started")
        program.process.kill()  # by its process id, as a crash or a power cut would end it
        program.process.wait(30)
        time.sleep(2)
        left = sorted(os.listdir(dest))
        self.assertTrue(left, "the killed run had written something")
        self.assertEqual(self.index_files(dest), [])
        for name in left:
            self.assertRegex(name, TEMPORARY, f"only temporary names after a killed run: {left}")

        # Files of the user that only look like what a run writes.
        users = ["rapport-20240315101500.tmp", "notes-1234567890.part", "Photos-20240101120000.zip.part"]
        for name in users:
            e2e.write_file(os.path.join(dest, name), "à moi")
        e2e.settings_file(settings, [e2e.windows_path(small)], [], dest=e2e.windows_path(dest))
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        after = sorted(os.listdir(dest))
        self.assertEqual(len(after), 7, after)
        stem = self.index_files(dest)[0][:-4]
        self.assertEqual(after, sorted([stem + ".ini", stem + ".log", stem + ".lst", stem + "0.zip"] + users))
        for name in users:
            with open(os.path.join(dest, name), encoding="utf-8") as f:
                self.assertEqual(f.read(), "à moi", name)

    def test_two_runs_with_the_same_name_started_together(self):
        work = self.work("together")
        folder = os.path.join(work, "données")
        for i in range(20):
            e2e.write_file(os.path.join(folder, f"f{i}.txt"), f"ligne {i}\r\n" * 2000)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [])
        args = ["/backup", "/settings", e2e.windows_path(settings), "/name", "Ensemble",
                "/dest", e2e.windows_path(dest), "/quiet"]
        for attempt in range(4):
            before = set(self.index_files(dest))
            programs = [self.session.launch(self.exe, *args) for _ in range(2)]
            codes = [p.wait(300) for p in programs]
            for p in programs:
                p.kill()
            self.assertEqual(codes, [0, 0], f"attempt {attempt}")
            made = sorted(set(self.index_files(dest)) - before)
            self.assertEqual(len(made), 2, f"attempt {attempt}: {made}")
            for index in made:
                stem = index[:-4]
                with zipfile.ZipFile(os.path.join(dest, stem + "0.zip")) as z:
                    self.assertIsNone(z.testzip())
                    self.assertEqual(len(z.namelist()), 20)
                code, out = self.run_program("/verify", e2e.windows_path(os.path.join(dest, index)), "/quiet")
                self.assertEqual(code, 0, out)
            self.assertEqual([f for f in os.listdir(dest) if TEMPORARY.match(f)], [])

    def test_full_disk_stops_with_a_message_and_keeps_earlier_sets(self):
        mount_point = e2e.map_small_drive(self, self.session, "petit-disque")

        work = self.work("full")
        small = os.path.join(work, "petit")
        e2e.write_file(os.path.join(small, "x.txt"), "x" * 1000)
        big = os.path.join(work, "gros")
        for i in range(3):
            e2e.write_file(os.path.join(big, f"hasard{i}.bin"), os.urandom(1500 * 1024))
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(small)], [], dest="Q:\\")
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/name", "Avant", "/quiet")
        self.assertEqual(code, 0, out)
        before = sorted(os.listdir(mount_point))
        self.assertEqual(len(before), 4, before)  # index, log, file list, archive

        e2e.settings_file(settings, [e2e.windows_path(small), e2e.windows_path(big)], [], dest="Q:\\")
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/name", "Trop", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("espace disque insuffisant", out)
        self.assertIn("Échec de la sauvegarde", out)
        self.assertEqual(sorted(os.listdir(mount_point)), before)
        # The earlier set is still whole.
        code, out = self.run_program("/list", "Q:\\")
        self.assertEqual(code, 0, out)
        self.assertEqual(len(out.strip("\n").split("\n")), 1, out)
        self.assertTrue(out.startswith("Avant "), out)

        # The same from the window: the message says why, and the drive is as it was.
        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(0)
        for folder in (small, big):
            app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(folder))
            app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirDestinationSave").set_text("Q:\\")
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=120)
        self.session.screenshot("window-disk-full")
        self.assertEqual(box.caption, "Erreur")
        self.assertEqual(box.text, "La sauvegarde a été arrêtée: il n'y a plus assez de place dans \"Q:\\\".\r\n"
                                   "Les fichiers déjà écrits de cette sauvegarde ont été effacés.")
        box.press("ok")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(sorted(os.listdir(mount_point)), before)
        # Both lines were reached, the one that did not fit too.
        self.assertEqual(app.ctl("IDC_lbDirForSave").items(),
                         [e2e.windows_path(small) + "\\", e2e.windows_path(big) + "\\"])
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
