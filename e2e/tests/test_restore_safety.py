#!/usr/bin/env python3
"""A restore through the real window never destroys what it cannot put back: with the backups
kept inside the very folder they save (D:\\Docs\\ saved into D:\\Docs\\Sauvegardes\\), a restore
with every clean option on leaves every set in place, says why the folder was not emptied,
restores the folder over what is there and brings the key back. A folder whose archive would
not fit on its drive (a small tmpfs mapped as Q:) is neither emptied nor written, and the
message says how much room it needed. From the command line, an index file named relative to
the current folder (its bare name, .\\ or ..\\ from inside the set's folder) is the same file: a
restore that empties folders leaves the folder holding the set alone.
"""

import os
import re
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import brimvault_e2e as e2e  # noqa: E402
from test_restore import OPTION_BOXES, read, reg_file  # noqa: E402

TAG = f"rs{os.getpid()}"
KEY = r"HKEY_CURRENT_USER\Software\BrimvaultE2E\Safety" + "\\" + TAG


def files_below(folder):
    """{relative path: bytes} of every file below a folder."""
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class RestoreSafetyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_restore_safety")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.wine("reg", "delete", KEY, "/f")
        cls.session.stop()

    def test_backups_kept_inside_the_saved_folder(self):
        docs = os.path.join(self.session.work_dir, "Docs")
        backups = os.path.join(docs, "Sauvegardes")
        stem = f"{TAG}Docs-0000000001"
        saved = {"a.txt": "original a", os.path.join("sous", "b.txt"): "original b"}
        for name, text in saved.items():
            e2e.write_file(os.path.join(docs, name), text)
        # The set: the folder's archive (without its own backups), the key's export, the index.
        os.makedirs(backups)
        with zipfile.ZipFile(os.path.join(backups, stem + "0.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            for name, text in saved.items():
                z.writestr(name.replace(os.sep, "/"), text)
        e2e.write_file(os.path.join(backups, stem + "0.reg"), reg_file(KEY, [("A", "un")]))
        e2e.write_file(os.path.join(backups, stem + ".ini"),
              ("[Dirs]\r\n"
               f"{stem}0={e2e.windows_path(docs)}\\\r\n"
               "\r\n[Keys]\r\n"
               f"{stem}0={KEY}\r\n"
               "\r\n[General]\r\nName=Documents\r\nDate=03/03/2026 10:00:00\r\n\r\n").encode("cp1252"))
        # Another set stored beside it.
        e2e.write_file(os.path.join(backups, "Autre-0000000002.ini"),
              "[Dirs]\r\n\r\n[General]\r\nName=Autre\r\nDate=03/03/2026 11:00:00\r\n\r\n")
        e2e.write_file(os.path.join(backups, "Autre-00000000020.zip"), b"PK\x05\x06" + bytes(18))
        # Since the backup: a file changed, one added; the key changed.
        e2e.write_file(os.path.join(docs, "a.txt"), "changé a")
        e2e.write_file(os.path.join(docs, "nouveau.txt"), "nouveau")
        self.session.wine("reg", "delete", KEY, "/f")
        self.assertEqual(self.session.wine("reg", "add", KEY, "/v", "A", "/t", "REG_SZ", "/d", "deux", "/f").returncode, 0)
        self.assertEqual(self.session.wine("reg", "add", KEY, "/v", "Extra", "/t", "REG_SZ", "/d", "x", "/f").returncode, 0)
        sets_before = files_below(backups)

        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(backups))
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        self.assertEqual(sorted(map(e2e.set_line, found.items())), ["Autre 03/03/2026 11:00:00", "Documents 03/03/2026 10:00:00"])
        for box_id, on in zip(OPTION_BOXES, (True, True, True, True)):
            app.ctl(box_id).set_check(on)
        found.select("Documents 03/03/2026 10:00:00")
        app.ctl("IDC_btRestoreSave").click()

        # The folder holding the backups is not among what will be emptied; the key is.
        box = app.wait_message_box(timeout=60)
        self.assertEqual((box.caption, box.text),
                         ("Confirmation", "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: Documents 03/03/2026 "
                          f"10:00:00?\r\n\r\nSeront vidés avant la restauration:\r\n{KEY}"))
        self.session.screenshot("confirmation")
        self.assertTrue(box.press("yes"))

        box = app.wait_message_box(timeout=180)
        self.assertEqual((box.caption, box.text),
                         ("Attention", "La restauration n'a pas tout remis en place:\r\n"
                          f'Dossier "{e2e.windows_path(docs)}\\": contient le dossier des sauvegardes, '
                          "restauré sans être vidé"))
        self.session.screenshot("warning")
        self.assertTrue(box.press("ok"))
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.caption, "Information")
        self.assertRegex(box.text, r"^Restoration terminé en \d\d H \d\d Min \d\d Sec$")
        self.assertTrue(box.press("ok"))
        app.wait_idle()

        # Every set intact; the folder restored over what was there, not emptied; the key back.
        self.assertEqual(files_below(backups), sets_before)
        for name, text in saved.items():
            self.assertEqual(read(os.path.join(docs, name)), text, name)
        self.assertEqual(read(os.path.join(docs, "nouveau.txt")), "nouveau")
        self.assertEqual(self.session.reg_values(KEY), {"A": "un"})
        self.assertEqual(app.close(), 0)

    def test_index_named_from_the_current_folder_on_the_command_line(self):
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], "cli")
        work = os.path.join(self.session.work_dir, "Travail")
        backups = os.path.join(work, "Backups")
        stem = f"{TAG}W-0000000005"
        saved = {"a.txt": "original a", os.path.join("sous", "b.txt"): "original b"}
        os.makedirs(backups)
        with zipfile.ZipFile(os.path.join(backups, stem + "0.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            for name, text in saved.items():
                z.writestr(name.replace(os.sep, "/"), text)
        e2e.write_file(os.path.join(backups, stem + ".ini"),
              ("[Dirs]\r\n"
               f"{stem}0={e2e.windows_path(work)}\\\r\n"
               "\r\n[Keys]\r\n"
               "\r\n[General]\r\nName=W\r\nDate=05/03/2026 10:00:00\r\n\r\n").encode("cp1252"))
        def set_files():  # the set's own files; its log gets each restore's section
            return {name: data for name, data in files_below(backups).items() if not name.endswith(".log")}

        sets_before = set_files()
        output = os.path.join(self.session.work_dir, "cli-output.txt")
        for spelling in (stem + ".ini", ".\\" + stem + ".ini", "..\\Backups\\" + stem + ".ini"):
            with self.subTest(index=spelling):
                # Since the backup: a file changed, one added, one gone.
                e2e.write_file(os.path.join(work, "a.txt"), "changé a")
                e2e.write_file(os.path.join(work, "nouveau.txt"), "nouveau")
                if os.path.exists(os.path.join(work, "sous", "b.txt")):
                    os.remove(os.path.join(work, "sous", "b.txt"))
                with open(output, "wb") as f:
                    code = subprocess.run(["wine", exe, "/restore", spelling, "/cleandirs", "/quiet"],
                                          env=self.session.env, cwd=backups, stdin=subprocess.DEVNULL, stdout=f,
                                          stderr=subprocess.DEVNULL, timeout=300).returncode
                with open(output, "rb") as f:
                    out = f.read().decode("utf-8", errors="replace").replace("\r\n", "\n")
                # The folder holding the set is restored into, not emptied; the set stays whole.
                self.assertEqual(code, 1, out)
                self.assertIn(f"{e2e.windows_path(work)}\\: contient le dossier des sauvegardes, "
                              "restauré sans être vidé", out)
                self.assertEqual(set_files(), sets_before)
                self.assertEqual(read(os.path.join(work, "a.txt")), "changé a")
                self.assertEqual(read(os.path.join(work, "nouveau.txt")), "nouveau")
                self.assertEqual(read(os.path.join(work, "sous", "b.txt")), "original b")
                self.assertEqual(os.listdir(self.session.trash_files()), [])

    def test_restore_that_cannot_fit_leaves_the_drive_as_it_was(self):
        drive = e2e.map_small_drive(self, self.session, "petit-disque", size="3m")
        e2e.write_file(os.path.join(drive, "déjà là.txt"), "déjà là")
        e2e.write_file(os.path.join(drive, "Grand", "ancien.txt"), "ancien")
        backups = os.path.join(self.session.work_dir, "Sauvegardes-Q")
        stem = f"{TAG}Q-0000000003"
        os.makedirs(backups)
        big = bytes(4 * 1024 * 1024)  # a few kilobytes once deflated, 4 MiB once unpacked
        with zipfile.ZipFile(os.path.join(backups, stem + "0.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("zéros.bin", big)
            z.writestr("petit.txt", "petit")
        with zipfile.ZipFile(os.path.join(backups, stem + "1.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("petit.txt", "tient")
        e2e.write_file(os.path.join(backups, stem + ".ini"),
              ("[Dirs]\r\n"
               f"{stem}0=Q:\\Grand\\\r\n"
               f"{stem}1=Q:\\Petit\\\r\n"
               "\r\n[Keys]\r\n"
               "\r\n[General]\r\nName=Disque\r\nDate=04/03/2026 10:00:00\r\n\r\n").encode("cp1252"))
        before = files_below(drive)

        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(backups))
        app.ctl("IDC_PageControl").select_tab(1)
        # Clean folders on: a folder that cannot be restored must not be emptied either.
        for box_id, on in zip(OPTION_BOXES, (True, False, False, False)):
            app.ctl(box_id).set_check(on)
        app.ctl("IDC_lbSaveFound").select("Disque 04/03/2026 10:00:00")
        app.ctl("IDC_btRestoreSave").click()
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.caption, "Confirmation")
        self.assertTrue(box.press("yes"))

        box = app.wait_message_box(timeout=180)
        self.session.screenshot("no-room")
        self.assertEqual(box.caption, "Attention")
        self.assertRegex(box.text, "^" + re.escape("La restauration n'a pas tout remis en place:\r\n"
                                                   'Dossier "Q:\\Grand\\": espace disque insuffisant, non restauré ('
                                                   f"{len(big) + 5} octets nécessaires, ") + r"\d+ octets libres\)$")
        free = int(re.search(r"(\d+) octets libres", box.text).group(1))
        self.assertLess(free, len(big))
        self.assertTrue(box.press("ok"))
        box = app.wait_message_box(timeout=60)
        self.assertEqual(box.caption, "Information")
        self.assertTrue(box.press("ok"))
        app.wait_idle()

        # The folder that did not fit is as it was; the one that fits is restored.
        after = files_below(drive)
        self.assertEqual(after.pop(os.path.join("Petit", "petit.txt")), b"tient")
        self.assertEqual(after, before)
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
