#!/usr/bin/env python3
"""Encrypted sets from the command line under Wine: /backup with /passwordfile, a search of
every file on the destination for known bytes of the saved files and of a saved registry value
(while the run writes and after it), 7-Zip opening the archive, and /restore and /verify with
no password, a wrong one, the right one and a damaged byte.
"""

import os
import shutil
import subprocess
import sys
import threading
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

KEY = r"HKEY_CURRENT_USER\Software\BrimvaultE2EEncryption\Réglages"
FILE_MARK = b"CONTENU-SECRET-DU-FICHIER-4711"
VALUE_MARK = "ValeurSecreteDuRegistre0815"
PASSWORD = "Phrase de passe 42!"


class EncryptionTest(e2e.CommandLineCase):
    session_name = "e2e_encryption"
    program = "crypt"

    def password_file(self, work, name, text):
        path = os.path.join(work, name)
        e2e.write_file(path, text.encode("utf-8"))
        return e2e.windows_path(path)

    def marks_in(self, folder):
        """Files below `folder` holding a known byte string of the saved data, in any of the forms it was saved."""
        found = []
        marks = [FILE_MARK, VALUE_MARK.encode("utf-16-le"), VALUE_MARK.encode("ascii")]
        for root, _, names in os.walk(folder):
            for name in names:
                try:
                    with open(os.path.join(root, name), "rb") as f:
                        data = f.read()
                except OSError:
                    continue  # gone meanwhile (a temporary file given its name)
                if any(m in data for m in marks):
                    found.append(name)
        return found

    def test_encrypted_set_from_the_command_line(self):
        work = self.work("set")
        folder = os.path.join(work, "données")
        text = FILE_MARK + b"\r\n" + b"ligne de texte qui se compresse bien\r\n" * 400000
        e2e.write_file(os.path.join(folder, "journal.txt"), text)
        e2e.write_file(os.path.join(folder, "sous", "photo.jpg"), FILE_MARK + bytes(range(256)) * 100)
        self.wine("reg", "delete", KEY, "/f")
        self.assertEqual(self.wine("reg", "add", KEY, "/v", "Jeton", "/d", VALUE_MARK, "/f").returncode, 0)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [KEY], name="Chiffre", dest=e2e.windows_path(dest))
        right = self.password_file(work, "bon.txt", "\ufeff" + PASSWORD + "\r\nligne ignorée\r\n")

        # The destination searched while the run writes, then after it.
        seen_during, done = [], threading.Event()

        def watch():
            while not done.is_set():
                if os.path.isdir(dest):
                    seen_during.extend(self.marks_in(dest))
                time.sleep(0.05)
        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings),
                                         "/passwordfile", right, "/quiet")
        finally:
            done.set()
            watcher.join()
        self.assertEqual(code, 0, out)
        self.assertEqual(seen_during, [])
        self.assertEqual(self.marks_in(dest), [])
        index = os.path.join(dest, [f for f in os.listdir(dest) if f.endswith(".ini")][0])
        with open(os.path.join(dest, os.path.basename(index)[:-4] + ".log"), "rb") as f:
            self.assertNotIn(PASSWORD.encode(), f.read())
        archive, export = index[:-4] + "0.zip", index[:-4] + "0.reg"

        # Every entry in zip's AES format; 7-Zip gives the files back byte for byte, and the
        # export too; a wrong password fails there.
        with zipfile.ZipFile(archive) as z:
            self.assertEqual({i.compress_type for i in z.infolist()}, {99})
        out7 = os.path.join(work, "7z")
        done7 = subprocess.run(["7z", "x", "-y", "-p" + PASSWORD, "-o" + out7, archive], capture_output=True)
        self.assertEqual(done7.returncode, 0, done7.stdout)
        for name in ("journal.txt", os.path.join("sous", "photo.jpg")):
            with open(os.path.join(folder, name), "rb") as a, open(os.path.join(out7, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        self.assertNotEqual(subprocess.run(["7z", "t", "-pmauvais", archive], capture_output=True).returncode, 0)
        with zipfile.ZipFile(export) as z:
            self.assertEqual([i.compress_type for i in z.infolist()], [99])
        done7 = subprocess.run(["7z", "x", "-y", "-p" + PASSWORD, "-o" + os.path.join(work, "7zreg"), export], capture_output=True)
        self.assertEqual(done7.returncode, 0, done7.stdout)
        exported = os.listdir(os.path.join(work, "7zreg"))
        with open(os.path.join(work, "7zreg", exported[0]), "rb") as f:
            self.assertIn(VALUE_MARK.encode("utf-16-le"), f.read())

        # No password, a wrong one, an empty file: exit 2 and said at once; nothing written.
        shutil.rmtree(folder)
        self.wine("reg", "delete", KEY, "/f")
        wrong = self.password_file(work, "faux.txt", "pas le bon\n")
        empty = self.password_file(work, "vide.txt", "\r\n")
        for args, says in (((), "il faut son mot de passe"), (("/passwordfile", wrong), "n'est pas celui"),
                           (("/passwordfile", empty), "première ligne est vide")):
            for command in ("/restore", "/verify"):
                code, out = self.run_program(command, e2e.windows_path(index), *args, "/quiet")
                self.assertEqual(code, 2, (command, args, out))
                self.assertIn(says, out)
            self.assertFalse(os.path.exists(folder))
        self.assertIsNone(self.session.reg_values(KEY))

        # The right password: all of it back, the key too, and no clear export left in TEMP.
        code, out = self.run_program("/verify", e2e.windows_path(index), "/passwordfile", right, "/quiet")
        self.assertEqual(code, 0, out)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/passwordfile", right, "/quiet")
        self.assertEqual(code, 0, out)
        with open(os.path.join(folder, "journal.txt"), "rb") as f:
            self.assertEqual(f.read(), text)
        self.assertEqual(self.session.reg_values(KEY), {"Jeton": VALUE_MARK})
        temp = self.session.unix_path(r"C:\users\%s\Temp" % os.environ.get("USER", "root"))
        if os.path.isdir(temp):
            self.assertEqual(self.marks_in(temp), [])

        # One byte changed in the archive's data: /verify names it, the restore leaves it out.
        e2e.flip_inside_data(archive, "journal.txt")
        code, out = self.run_program("/verify", e2e.windows_path(index), "/passwordfile", right, "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("journal.txt", out)
        shutil.rmtree(folder)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/passwordfile", right, "/quiet")
        self.assertEqual(code, 1, out)
        self.assertFalse(os.path.exists(os.path.join(folder, "journal.txt")))

    def test_picked_restore_of_an_encrypted_set_gives_its_key_back(self):
        """/restore /to copies a key's export in clear into the folder asked for; /restore /only
        imports the key from a copy in clear that does not outlive the run."""
        work = self.work("picked")
        folder = os.path.join(work, "dossier")
        e2e.write_file(os.path.join(folder, "note.txt"), FILE_MARK)
        self.wine("reg", "delete", KEY, "/f")
        self.assertEqual(self.wine("reg", "add", KEY, "/v", "Jeton", "/d", VALUE_MARK, "/f").returncode, 0)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [KEY], name="Choisi", dest=e2e.windows_path(dest))
        right = self.password_file(work, "bon.txt", PASSWORD + "\n")
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/passwordfile", right, "/quiet")
        self.assertEqual(code, 0, out)
        index = os.path.join(dest, [f for f in os.listdir(dest) if f.endswith(".ini")][0])

        elsewhere = os.path.join(work, "ailleurs")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/to", e2e.windows_path(elsewhere),
                                     "/passwordfile", right, "/quiet")
        self.assertEqual(code, 0, out)
        with open(os.path.join(elsewhere, "dossier", "note.txt"), "rb") as f:
            self.assertEqual(f.read(), FILE_MARK)
        with open(os.path.join(elsewhere, "Réglages.reg"), "rb") as f:
            copied = f.read()
        self.assertTrue(copied.startswith(b"\xff\xfe" + "Windows Registry Editor".encode("utf-16-le")), copied[:64])
        self.assertIn(VALUE_MARK.encode("utf-16-le"), copied)

        self.wine("reg", "delete", KEY, "/f")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", KEY, "/passwordfile", right, "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.session.reg_values(KEY), {"Jeton": VALUE_MARK})
        temp = self.session.unix_path(r"C:\users\%s\Temp" % os.environ.get("USER", "root"))
        if os.path.isdir(temp):
            self.assertEqual(self.marks_in(temp), [])
        self.assertEqual(self.marks_in(dest), [])

        # A byte changed inside the encrypted export: said as an export that cannot be read,
        # never as one that writes another key, and the key is left as it is.
        export = index[:-4] + "0.reg"
        e2e.flip_inside_data(export, os.path.basename(export))
        self.assertEqual(self.wine("reg", "add", KEY, "/v", "Jeton", "/d", "ancienne", "/f").returncode, 0)
        for how in (("/overwritekeys",), ("/only", KEY, "/ifexists", "replace")):
            code, out = self.run_program("/restore", e2e.windows_path(index), *how, "/passwordfile", right, "/quiet")
            self.assertEqual(code, 1, (how, out))
            self.assertIn("export du registre introuvable, illisible ou mal formé", out)
            self.assertNotIn("autre clef", out)
            self.assertEqual(self.session.reg_values(KEY), {"Jeton": "ancienne"})


if __name__ == "__main__":
    unittest.main()
