#!/usr/bin/env python3
"""A backup made through the real window: two folders, two keys, checked from outside.

The archives are read back by Info-ZIP's unzip and Python's zipfile, the exports are imported
back through Wine's reg.exe and compared through the registry, the index file byte by byte.
"""

import os
import re
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

KEY_ROOT = r"HKEY_CURRENT_USER\Software\BrimvaultE2E"
KEY_BLANKS = KEY_ROOT + r"\Clef avec des blancs"
KEY_PLAIN = KEY_ROOT + r"\Simple"
STORED = zipfile.ZIP_STORED
DEFLATED = zipfile.ZIP_DEFLATED


class BackupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_backup")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    # --- helpers ---
    def wine(self, *args, check=True):
        result = subprocess.run(["wine", *args], env=self.session.env, capture_output=True, timeout=120)
        if check:
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result

    def reg_query(self, key):
        out = self.wine("reg", "query", key, "/s", check=False)
        return out.returncode, out.stdout.decode("utf-8", errors="replace").replace("\r", "")

    def make_keys(self):
        self.wine("reg", "delete", KEY_ROOT, "/f", check=False)
        self.wine("reg", "add", KEY_BLANKS, "/v", "Texte", "/t", "REG_SZ", "/d", "bonjour été", "/f")
        self.wine("reg", "add", KEY_BLANKS + r"\Sous clef", "/v", "Nombre", "/t", "REG_DWORD", "/d", "42", "/f")
        self.wine("reg", "add", KEY_PLAIN, "/v", "Chemin", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x", "/f")

    def make_folders(self, root):
        first = os.path.join(root, "Dossier été")
        e2e.write_file(os.path.join(first, "lisez-moi.txt"), "du texte qui se comprime bien " * 200)
        e2e.write_file(os.path.join(first, "caché.txt"), "fichier caché")
        e2e.write_file(os.path.join(first, "lecture seule.txt"), "fichier en lecture seule")
        e2e.write_file(os.path.join(first, "Документ.txt"), "nom hors de la page de code")
        e2e.write_file(os.path.join(first, "photo.jpg"), os.urandom(20000))
        e2e.write_file(os.path.join(first, "sous", "dossier", "profond.bin"), bytes(range(256)) * 64)
        os.makedirs(os.path.join(first, "vide"))
        os.chmod(os.path.join(first, "lecture seule.txt"), 0o444)
        self.wine("cmd", "/c", "attrib", "+h", e2e.windows_path(os.path.join(first, "caché.txt")))
        second = os.path.join(root, "Second")
        e2e.write_file(os.path.join(second, "a.txt"), "a" * 1000)
        e2e.write_file(os.path.join(second, "archive.zip"), os.urandom(3000))
        return first, second

    def add_line(self, app, edit, button, text):
        app.ctl(edit).set_text(text)
        app.ctl(button).click()

    def start(self):
        app = self.session.start_app()
        # A failed test must not leave its window (and the single-instance mutex) behind.
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        return app

    def run_backup(self, app):
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_btMakeSave").click()

    def index_files(self, dest):
        return sorted(f for f in os.listdir(dest) if f.endswith(".ini")) if os.path.isdir(dest) else []

    # --- tests ---
    def test_backup_of_two_folders_and_two_keys(self):
        work = os.path.join(self.session.work_dir, "round")
        first, second = self.make_folders(work)
        self.make_keys()
        before_blanks, before_plain = self.reg_query(KEY_BLANKS), self.reg_query(KEY_PLAIN)
        dest = os.path.join(work, "destination", "sous")

        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        # A folder that is gone by the time of the backup: listed while it existed.
        absent = os.path.join(work, "absent")
        os.makedirs(absent)
        missing = e2e.windows_path(absent)
        for folder in (missing, e2e.windows_path(first), e2e.windows_path(second) + "\\"):
            self.add_line(app, "IDC_eDirForAddToSaveList", "IDC_btAddDir", folder)
        os.rmdir(absent)
        for key in (KEY_BLANKS, KEY_PLAIN):
            self.add_line(app, "IDC_eKeyForAddToSaveList", "IDC_btAddKey", key)
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_eNameForSave").set_text("Essai")
        self.run_backup(app)

        box = app.wait_message_box(timeout=120)
        self.session.screenshot("backup-done")
        self.assertEqual(box.caption, "Information")
        self.assertRegex(box.text, r"^Sauvegarde terminé en \d\d H \d\d Min \d\d Sec$")
        box.press("ok")
        # The folder lines now end with a separator; the missing one stays as typed plus "\".
        self.assertEqual(app.ctl("IDC_lbDirForSave").items(),
                         [missing + "\\", e2e.windows_path(first) + "\\", e2e.windows_path(second) + "\\"])

        inis = self.index_files(dest)
        self.assertEqual(len(inis), 1)
        stem = inis[0][:-4]
        self.assertRegex(stem, r"^Essai-\d{10}$")
        self.assertEqual(sorted(os.listdir(dest)),
                         sorted([stem + ".ini", stem + ".log", stem + ".lst", stem + "1.zip", stem + "2.zip",
                                 stem + "0.reg", stem + "1.reg"]))

        # Index file: exact layout, ANSI code page (these paths hold no character outside it).
        with open(os.path.join(dest, stem + ".ini"), "rb") as f:
            raw = f.read()
        date = re.search(rb"Date=([^\r\n]+)\r\n", raw).group(1)
        expected = ("[Dirs]\r\n"
                    f"{stem}1={e2e.windows_path(first)}\\\r\n"
                    f"{stem}2={e2e.windows_path(second)}\\\r\n"
                    "\r\n[Keys]\r\n"
                    f"{stem}0={KEY_BLANKS}\r\n"
                    f"{stem}1={KEY_PLAIN}\r\n"
                    "\r\n[General]\r\nName=Essai\r\nDate=").encode("cp1252") + date + b"\r\nFileList=1\r\n\r\n"
        self.assertEqual(raw, expected)

        # Archives: Info-ZIP and Python agree, names and methods are right.
        for number, folder in (("1", first), ("2", second)):
            path = os.path.join(dest, stem + number + ".zip")
            test = subprocess.run(["unzip", "-t", path], capture_output=True)
            self.assertEqual(test.returncode, 0, test.stdout.decode(errors="replace"))
            with zipfile.ZipFile(path) as z:
                self.assertIsNone(z.testzip())
                methods = {i.filename: i.compress_type for i in z.infolist()}
                expected_names = set()
                for base, dirs, files in os.walk(folder):
                    for name in files:
                        expected_names.add(os.path.relpath(os.path.join(base, name), folder).replace(os.sep, "/"))
                self.assertEqual(set(methods), expected_names)
                for name in methods:
                    with open(os.path.join(folder, name), "rb") as f:
                        self.assertEqual(z.read(name), f.read(), name)
                self.assertEqual(z.comment.decode("utf-8", errors="replace").strip("\0"), "Créé avec Brimvault")
        with zipfile.ZipFile(os.path.join(dest, stem + "1.zip")) as z:
            methods = {i.filename: i.compress_type for i in z.infolist()}
            self.assertEqual(methods["photo.jpg"], STORED)
            self.assertEqual(methods["lisez-moi.txt"], DEFLATED)
            self.assertIn("Документ.txt", methods)
            self.assertIn("caché.txt", methods)
            self.assertIn("sous/dossier/profond.bin", methods)
            self.assertFalse(any(n.startswith("vide") for n in methods), "no folder entries")
        with zipfile.ZipFile(os.path.join(dest, stem + "2.zip")) as z:
            self.assertEqual(z.getinfo("archive.zip").compress_type, STORED)

        # Exports: removed keys come back from the .reg files through reg.exe.
        self.wine("reg", "delete", KEY_ROOT, "/f")
        self.assertNotEqual(self.reg_query(KEY_BLANKS)[0], 0)
        for number in ("0", "1"):
            self.wine("reg", "import", e2e.windows_path(os.path.join(dest, stem + number + ".reg")))
        self.assertEqual(self.reg_query(KEY_BLANKS), before_blanks)
        self.assertEqual(self.reg_query(KEY_PLAIN), before_plain)
        self.assertEqual(app.close(), 0)

    def test_missing_key_is_reported_and_the_next_exported(self):
        self.make_keys()
        dest = os.path.join(self.session.work_dir, "keys")
        missing = KEY_ROOT + r"\Absente"
        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        # A key that is gone by the time of the backup: listed while it existed.
        self.wine("reg", "add", missing, "/f")
        for key in (missing, KEY_PLAIN):
            self.add_line(app, "IDC_eKeyForAddToSaveList", "IDC_btAddKey", key)
        self.wine("reg", "delete", missing, "/f")
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        self.run_backup(app)
        box = app.wait_message_box(timeout=60)
        self.assertEqual((box.caption, box.text), ("Erreur", f'Impossible de sauvegarder la caf de registre "{missing}"'))
        box.press("ok")
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.caption, "Information")
        box.press("ok")
        inis = self.index_files(dest)
        self.assertEqual(len(inis), 1)
        stem = inis[0][:-4]
        self.assertTrue(os.path.exists(os.path.join(dest, stem + "1.reg")))
        self.assertFalse(os.path.exists(os.path.join(dest, stem + "0.reg")))
        self.assertEqual(app.close(), 0)

    def test_device_name_is_refused_before_anything_is_written(self):
        folder = os.path.join(self.session.work_dir, "device-source")
        e2e.write_file(os.path.join(folder, "a.txt"), "a")
        dest = os.path.join(self.session.work_dir, "device-dest")
        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        self.add_line(app, "IDC_eDirForAddToSaveList", "IDC_btAddDir", e2e.windows_path(folder))
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        for name in ("NUL.x", "con", "COM1.txt", "Lpt9 . zip"):
            with self.subTest(name=name):
                app.ctl("IDC_eNameForSave").set_text(name)
                self.run_backup(app)
                box = app.wait_message_box(timeout=60)
                self.assertEqual((box.caption, box.text),
                                 ("Erreur", "Le nom de la sauvegarde ne peut pas être un nom de périphérique de Windows "
                                            "(CON, PRN, AUX, NUL, COM1 à COM9, LPT1 à LPT9), avec ou sans extension."))
                box.press("ok")
                app.wait_idle()
                self.assertFalse(os.path.exists(dest))
        self.session.screenshot("device-name")
        self.assertEqual(app.close(), 0)

    def test_cancel_during_the_second_folder_leaves_nothing(self):
        work = os.path.join(self.session.work_dir, "cancel")
        small = os.path.join(work, "petit")
        e2e.write_file(os.path.join(small, "x.txt"), "x" * 10000)
        big = os.path.join(work, "gros")
        # Text that deflates slowly enough at level 9 for the run to be caught in the middle.
        for i in range(12):
            e2e.write_file(os.path.join(big, f"bloc{i}.txt"), os.urandom(8 * 1024 * 1024).hex())
        dest = os.path.join(work, "dest")
        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        for folder in (small, big):
            self.add_line(app, "IDC_eDirForAddToSaveList", "IDC_btAddDir", e2e.windows_path(folder))
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        self.run_backup(app)
        status = app.ctl("IDC_lStatus")
        e2e.wait_until(lambda: status.text.startswith("Sauvegarde dossier: ") and "gros" in status.text,
                       timeout=60, what="second folder started")
        self.session.screenshot("backup-progress")
        app.ctl("IDC_btCancel").click()
        e2e.wait_until(lambda: not app.ctl("IDC_pStatus").visible, timeout=60, what="run ended")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(app.close(), 0)

    def test_abort_in_the_file_limit_dialog_leaves_nothing(self):
        work = os.path.join(self.session.work_dir, "limit")
        small = os.path.join(work, "petit")
        e2e.write_file(os.path.join(small, "x.txt"), "x")
        big = os.path.join(work, "gros")
        os.makedirs(big)
        for i in range(65501):
            open(os.path.join(big, str(i)), "wb").close()
        dest = os.path.join(work, "dest")
        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        for folder in (small, big):
            self.add_line(app, "IDC_eDirForAddToSaveList", "IDC_btAddDir", e2e.windows_path(folder))
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        self.run_backup(app)
        box = app.wait_message_box(timeout=180)
        self.session.screenshot("file-limit")
        self.assertEqual(box.caption, "Attention")
        self.assertIn("(actuellement: 65501 fichiers)", box.text)
        box.press(e2e.IDABORT)
        e2e.wait_until(lambda: not app.ctl("IDC_pStatus").visible, timeout=60, what="run ended")
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
