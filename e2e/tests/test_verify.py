#!/usr/bin/env python3
"""Checking a backup set under Wine: /verify on the command line and "Vérifier la sauvegarde" on
the Restore tab (button and popup line) name each damaged or missing file; the Options tab's
check box that reads every set back after its creation is on by default and kept.

Sets are made by Brimvault.exe /backup; damage is done from outside (one byte flipped inside
an archive's compressed data, an archive cut short, an export removed, an export edited).
"""

import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

KEY_ROOT = r"HKEY_CURRENT_USER\Software\BrimvaultE2EVerify"
SOUND = "Sauvegarde vérifiée: aucune erreur"


def truncate(archive):
    data = e2e.read_file(archive)
    e2e.write_file(archive, data[: len(data) * 2 // 3])


def edit_export(export):
    """Breaks one value line of a UTF-16 export: its data loses its quotes."""
    text = e2e.read_file(export).decode("utf-16")
    assert '"Valeur"="deux"' in text, text
    e2e.write_file(export, text.replace('"Valeur"="deux"', '"Valeur"=deux').encode("utf-16"))


def varied_text(size):
    words, seed = [], 7
    while sum(len(w) + 1 for w in words) < size:
        seed = (seed * 1103515245 + 12345) % 2**31
        words.append(f"mot{seed % 5000}")
    return " ".join(words)


class VerifyTest(e2e.CommandLineCase):
    session_name = "e2e_verify"
    program = "cli"

    def make_set(self, name):
        """A set of two folders and two keys; (backup folder, stem)."""
        work = os.path.join(self.session.work_dir, "jeu-" + name)
        shutil.rmtree(work, ignore_errors=True)
        one, two = os.path.join(work, "un"), os.path.join(work, "deux")
        e2e.write_file(os.path.join(one, "long.txt"), varied_text(80000))
        e2e.write_file(os.path.join(two, "b.txt"), varied_text(40000))
        e2e.write_file(os.path.join(two, "c.txt"), "c")
        keys = [KEY_ROOT + "\\" + name + "-un", KEY_ROOT + "\\" + name + "-deux"]
        for key, value in zip(keys, ("un", "deux")):
            self.wine("reg", "delete", key, "/f")
            self.assertEqual(self.wine("reg", "add", key, "/v", "Valeur", "/d", value, "/f").returncode, 0)
        dest = os.path.join(work, "jeux")
        settings = os.path.join(work, "s.ini")
        lines = ["[Main\\lbDirForSave.Items]", "Count=2", f"Item0={e2e.windows_path(one)}",
                 f"Item1={e2e.windows_path(two)}", "", "[Main\\lbKeyForSave.Items]", "Count=2",
                 f"Item0={keys[0]}", f"Item1={keys[1]}", "", "[Main]", "eNameForSave.Text=Jeu",
                 f"eDirDestinationSave.Text={e2e.windows_path(dest)}", ""]
        e2e.write_file(settings, "\r\n".join(lines).encode("cp1252"))
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        stem = [f for f in os.listdir(dest) if f.endswith(".ini")][0][:-4]
        return dest, stem

    def test_command_line_names_each_damaged_or_missing_file(self):
        dest, stem = self.make_set("cli")
        index = e2e.windows_path(os.path.join(dest, stem + ".ini"))
        code, out = self.run_program("/verify", index, "/quiet")
        self.assertEqual((code, out), (0, SOUND + "\n"))
        # The log of the backup says how long reading it back took.
        log = e2e.read_file(os.path.join(dest, stem + ".log")).decode("utf-8-sig")
        self.assertIn("\r\nVérification après création: 00 H 00 Min ", log)

        cases = [
            (stem + "0.zip", e2e.flip_inside_data, 'le fichier "long.txt" est endommagé'),
            (stem + "1.zip", truncate, "archive illisible ou tronquée"),
            (stem + "0.reg", os.remove, "export introuvable"),
            (stem + "1.reg", edit_export, 'ligne mal formée: "Valeur"=deux'),
        ]
        for name, damage, why in cases:
            with self.subTest(damaged=name):
                path = os.path.join(dest, name)
                kept = e2e.read_file(path)
                damage(path)
                code, out = self.run_program("/verify", index, "/quiet")
                e2e.write_file(path, kept)
                self.assertEqual(code, 2, out)
                self.assertEqual(out, f"{e2e.windows_path(path)}: {why}\nSauvegarde endommagée: {index}\n")
        # All four at once, each named; the progress window (no /quiet) changes nothing.
        for name, damage, _ in cases:
            damage(os.path.join(dest, name))
        code, out = self.run_program("/verify", index)
        self.assertEqual(code, 2, out)
        self.assertEqual([line.split(": ")[0] for line in out.strip("\n").split("\n")[:-1]],
                         [e2e.windows_path(os.path.join(dest, name)) for name, _, _ in cases])
        code, out = self.run_program("/verify", e2e.windows_path(os.path.join(dest, "absent.ini")), "/quiet")
        self.assertEqual(code, 2, out)

    def verify(self, index, exe=None):
        return self.session.run_program(exe or self.exe, "/verify", index, "/quiet")

    def test_an_export_filed_under_the_parent_of_its_key_is_refused(self):
        dest, stem = self.make_set("faux")
        index_path = os.path.join(dest, stem + ".ini")
        index = e2e.windows_path(index_path)
        kept_index = e2e.read_file(index_path)
        # An index whose key is the parent of the exported key: the export holds only the child.
        key_un = KEY_ROOT + "\\faux-un"
        e2e.write_file(index_path, kept_index.replace(("=" + key_un + "\r\n").encode("cp1252"),
                                             ("=" + KEY_ROOT + "\r\n").encode("cp1252")))
        export = e2e.windows_path(os.path.join(dest, stem + "0.reg"))
        code, out = self.verify(index)
        self.assertEqual(code, 2, out)
        self.assertEqual(out, f"{export}: l'export contient une autre clef: {key_un}\nSauvegarde endommagée: {index}\n")
        # A cleaning restore leaves the parent, and a key beside the saved ones, alone.
        sibling = KEY_ROOT + "\\faux-voisine"
        self.assertEqual(self.wine("reg", "add", sibling, "/v", "Garde", "/d", "oui", "/f").returncode, 0)
        code, out = self.run_program("/restore", index, "/cleankeys", "/overwritekeys", "/quiet")
        self.assertEqual(code, 1, out)
        self.assertIn(export, out)
        self.assertEqual(self.session.reg_values(sibling), {"Garde": "oui"})
        e2e.write_file(index_path, kept_index)

    def test_an_entry_renamed_in_the_directory_is_found(self):
        dest, stem = self.make_set("nom")
        index = e2e.windows_path(os.path.join(dest, stem + ".ini"))
        # One byte of a name changed in the central directory: "c.txt" becomes a second "b.txt".
        archive_path = os.path.join(dest, stem + "1.zip")
        kept_archive = e2e.read_file(archive_path)
        directory = kept_archive.rindex(b"PK\x01\x02")
        at = kept_archive.index(b"c.txt", min(directory, kept_archive.index(b"PK\x01\x02")))
        e2e.write_file(archive_path, kept_archive[:at] + b"b.txt" + kept_archive[at + 5:])
        with zipfile.ZipFile(archive_path) as z:
            self.assertEqual(sorted(i.filename for i in z.infolist()), ["b.txt", "b.txt"])
        code, out = self.verify(index)
        self.assertEqual(code, 2, out)
        self.assertEqual(out.split("\n")[0], f"{e2e.windows_path(archive_path)}: archive illisible ou tronquée")

    def test_a_removed_entry_is_found_in_either_language(self):
        dest, stem = self.make_set("compte")
        index = e2e.windows_path(os.path.join(dest, stem + ".ini"))
        archive_path = os.path.join(dest, stem + "1.zip")
        # An entry removed with zip -d: the log says how many files the archive held, read the
        # same way whatever the language of the program that checks it.
        subprocess.run(["zip", "-q", "-d", archive_path, "c.txt"], check=True)
        english = self.session.copy_program(os.environ["BV_E2E_APP"], "cli-eng")
        shutil.copy2(os.environ["BV_E2E_APP_ENG"], os.path.join(os.path.dirname(english), "Brimvault.ENG"))
        # On this French Windows the module speaks only when the settings choose English.
        e2e.write_file(os.path.join(os.path.dirname(english), "Brimvault.ini"), b"[Main]\r\ncbLanguage.ItemIndex=2\r\n")
        for exe, why in ((self.exe, "1 fichiers dans l'archive au lieu de 2"),
                         (english, "1 files in the archive instead of 2")):
            with self.subTest(program=exe):
                code, out = self.verify(index, exe)
                self.assertEqual(code, 2, out)
                self.assertEqual(out.split("\n")[0], f"{e2e.windows_path(archive_path)}: {why}")
        # A log written before the count had a form of its own: its folder lines, in either language.
        log_path = os.path.join(dest, stem + ".log")
        kept_log = e2e.read_file(log_path)
        source = e2e.windows_path(os.path.join(self.session.work_dir, "jeu-compte", "deux")) + "\\"
        for line in (f'Dossier "{source}": 2 fichiers, 40000 octets avant compression, 9000 octets après, 00 H 00 Min 00 Sec',
                     f'Folder "{source}": 2 files, 40000 bytes before compression, 9000 bytes after, 00 H 00 Min 00 Sec'):
            for exe in (self.exe, english):
                with self.subTest(old_log=line[:6], program=exe):
                    e2e.write_file(log_path, ("\ufeff" + line + "\r\n").encode("utf-8"))
                    code, out = self.verify(index, exe)
                    self.assertEqual(code, 2, out)
                    self.assertTrue(out.startswith(e2e.windows_path(archive_path) + ": 1 "), out)
        e2e.write_file(log_path, kept_log)

    def test_an_index_that_names_no_set_or_files_elsewhere_is_refused(self):
        dest, stem = self.make_set("index")
        key_un = KEY_ROOT + "\\index-un"
        # Indexes that name no set, or files outside their folder: not sound, named, exit 2.
        other = os.path.join(self.session.work_dir, "jeu-index", "autre")
        os.makedirs(other, exist_ok=True)
        outside = f"..\\jeux\\{stem}1"
        cases = [
            ("vide.ini", b"", "fichier index sans dossier ni clef"),
            ("general.ini", b"[General]\r\nName=Jeu\r\nDate=01/01/2026\r\n\r\n", "fichier index sans dossier ni clef"),
            ("dehors.ini", (f"[Dirs]\r\n{outside}=C:\\nulle part\\\r\n\r\n"
                            "[General]\r\nName=Jeu\r\nDate=01/01/2026\r\n\r\n").encode("cp1252"),
             f"l'entrée \"{outside}\" nomme un fichier hors du dossier de la sauvegarde"),
            ("lecteur.ini", (f"[Keys]\r\nC:{stem}0={key_un}\r\n\r\n"
                             "[General]\r\nName=Jeu\r\nDate=01/01/2026\r\n\r\n").encode("cp1252"),
             f"l'entrée \"C:{stem}0\" nomme un fichier hors du dossier de la sauvegarde"),
        ]
        for name, data, why in cases:
            with self.subTest(index=name):
                path = os.path.join(other, name)
                e2e.write_file(path, data)
                named = e2e.windows_path(path)
                code, out = self.run_program("/verify", named, "/quiet")
                self.assertEqual((code, out), (2, f"{named}: {why}\nSauvegarde endommagée: {named}\n"))
                code, out = self.run_program("/restore", named, "/quiet")
                self.assertEqual(code, 2, out)
                self.assertEqual(out.split("\n")[0], f"{named}: {why}")
        self.assertFalse(os.path.exists(self.session.unix_path("C:\\nulle part")))

    def test_restore_tab_button_and_popup_line(self):
        dest, stem = self.make_set("fenetre")
        app = self.session.start_app(copy="fenetre-programme")
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        # The Options tab's check box is on at first.
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertTrue(app.ctl("IDC_cbVerifySave").checked)
        self.session.screenshot("options-tab")
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        self.assertEqual(len(found.items()), 1, found.items())
        found.select(0)
        self.session.screenshot("restore-tab")

        app.ctl("IDC_btVerifySave").click()
        box = app.wait_message_box(timeout=120)
        self.assertEqual((box.caption, box.text), ("Information", SOUND))
        box.press("ok")

        e2e.flip_inside_data(os.path.join(dest, stem + "0.zip"))
        os.remove(os.path.join(dest, stem + "0.reg"))
        # The popup line's command (the line itself is checked in the window's own tests: the
        # driver cannot read another program's menu lines here, nor rely on where the pointer is).
        app.window.command(app.ids["IDM_pmmiVerifySave"])
        box = app.wait_message_box(timeout=120)
        self.session.screenshot("verify-warning")
        self.assertEqual(box.caption, "Attention")
        self.assertEqual(box.text, "La sauvegarde est endommagée:\r\n"
                         f'{e2e.windows_path(os.path.join(dest, stem + "0.zip"))}: le fichier "long.txt" est endommagé\r\n'
                         f'{e2e.windows_path(os.path.join(dest, stem + "0.reg"))}: export introuvable')
        box.press("ok")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertTrue(app.ctl("IDC_btVerifySave").enabled)

        # Unchecked, the box is kept in the settings file.
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_cbVerifySave").set_check(False)
        self.assertEqual(app.close(), 0)
        app = self.session.start_app(copy="fenetre-programme")
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        self.assertFalse(app.ctl("IDC_cbVerifySave").checked)
        self.assertEqual(app.close(), 0)

    def test_cancel_stops_the_check(self):
        work = os.path.join(self.session.work_dir, "jeu-long")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        stem = "Long-0000000001"
        # A big archive of zeros: small on disk, long to read back.
        zero = bytes(1024 * 1024)
        with zipfile.ZipFile(os.path.join(work, stem + "0.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
            for i in range(16):
                with z.open(f"bloc{i:02}.bin", "w", force_zip64=True) as member:
                    for _ in range(256):
                        member.write(zero)
        e2e.write_file(os.path.join(work, stem + ".ini"),
              (f"[Dirs]\r\n{stem}0=C:\\nulle part\\\r\n\r\n"
               "[General]\r\nName=Longue\r\nDate=02/03/2026 11:00:00\r\n\r\n").encode("cp1252"))
        archive = e2e.windows_path(os.path.join(work, stem + "0.zip"))

        def shows(window, text):
            try:
                return window.find_text(text).visible
            except e2e.DriverError:
                return False

        # The command line's progress window: Cancel ends with code 3.
        program = self.session.launch(self.exe, "/verify", e2e.windows_path(os.path.join(work, stem + ".ini")))
        self.addCleanup(lambda: program.running() and program.kill())
        window = self.session.wait_window("Sauvegarde Brimvault", timeout=60)
        e2e.wait_until(lambda: shows(window, "Vérification de l'archive: " + archive), timeout=60,
                       what="the archive is being read")
        window.find_text("Annuler", "Button").click()
        self.assertEqual(program.wait(120), 3)

        # The window: Cancel stops at once (nothing to confirm: a check writes nothing) and
        # nothing is said.
        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(work))
        app.ctl("IDC_PageControl").select_tab(1)
        app.ctl("IDC_lbSaveFound").select(0)
        app.ctl("IDC_btVerifySave").click()
        status = app.ctl("IDC_lStatus")
        e2e.wait_until(lambda: status.text.startswith("Vérification de l'archive: "), timeout=60,
                       what="the archive is being read")
        self.assertFalse(app.ctl("IDC_btVerifySave").usable)
        app.ctl("IDC_btCancel").click()
        e2e.wait_until(lambda: app.ctl("IDC_btVerifySave").usable, timeout=60, what="the check has ended")
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
