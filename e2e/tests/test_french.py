#!/usr/bin/env python3
"""Brimvault as a French user sees it: Wine with the French locale (code page 1252, French
buttons), the window's captions and the message boxes' buttons; folder, file and set names with
"é", "ç" and "œ" (in code page 1252, not in 850) through a backup and a restore, in the archive,
in the index and on disk; and a key of HKEY_LOCAL_MACHINE\\SOFTWARE saved and restored in the
64-bit registry view, never in its 32-bit twin under WOW6432Node.
"""

import os
import shutil
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\BrimvaultE2E\Français œuvre"
FILES = {"été.txt": "Un été à Noël", os.path.join("ça", "cœur.txt"): "Cœur de français", "œ.bin": "\x00\x01"}
TABS = ["Sauvegarder", "Restaurer", "Options"]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def index_entries(index_path, section):
    entries, current = [], None
    with open(index_path, "rb") as f:
        for line in f.read().decode("cp1252").splitlines():
            if line.startswith("["):
                current = line.strip("[]")
            elif "=" in line and current == section:
                entries.append(tuple(line.split("=", 1)))
    return entries


@unittest.skipUnless(e2e.french_locale_available(),
                     "no fr_FR.UTF-8 locale (scripts/setup.sh makes it as root)")
class FrenchWindowsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_french")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.wine("reg", "delete", r"HKEY_LOCAL_MACHINE\SOFTWARE\BrimvaultE2E", "/f", "/reg:64")
        cls.session.stop()

    def reg(self, *args):
        return self.session.wine("reg", *args)

    def key_in_view(self, view):
        """{value name: data} of the key in one registry view ("64" or "32"), None when absent."""
        return self.session.reg_values(KEY, "/reg:" + view)

    def answer(self, app, caption, buttons, button):
        box = app.wait_message_box(timeout=180)
        self.assertEqual(box.caption, caption, box.text)
        self.assertEqual(sorted(box.button_texts()), sorted(buttons), box.text)
        text = box.text
        self.assertTrue(box.press(button))
        return text

    def test_french_captions_and_accented_names_through_backup_and_restore(self):
        work = os.path.join(self.session.work_dir, "français")
        shutil.rmtree(work, ignore_errors=True)
        source = os.path.join(work, "Données œuvre ç")
        dest = os.path.join(work, "Sauvegardes françaises")
        for name, text in FILES.items():
            write(os.path.join(source, name), text)
        self.reg("delete", KEY, "/f", "/reg:64")
        self.assertEqual(self.reg("add", KEY, "/v", "Nom", "/t", "REG_SZ", "/d", "valeur", "/f",
                                  "/reg:64").returncode, 0)
        self.assertIsNone(self.key_in_view("32"))

        app = self.session.start_app()
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        tabs = app.ctl("IDC_PageControl")
        self.assertEqual([t.strip() for t in tabs.tabs()["items"]], TABS)
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Créer la sauvegarde")
        self.assertEqual(app.ctl("IDC_btCancel").text, "Annuler")

        # The folder browser of a French Windows.
        tabs.select_tab(1)
        app.ctl("IDC_btSelectWhereSave").click()
        browser = app.wait_message_box(timeout=20)
        self.assertIn("Annuler", browser.button_texts())
        self.assertTrue(browser.press("cancel"))
        app.window.settle()

        tabs.select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(source))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eKeyForAddToSaveList").set_text(KEY)
        app.ctl("IDC_btAddKey").click()
        self.assertEqual(app.ctl("IDC_lbKeyForSave").items(), [KEY])
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_eNameForSave").set_text("Été œuvre")
        app.ctl("IDC_btMakeSave").click()
        done = self.answer(app, "Information", ["OK"], "ok")
        self.assertTrue(done.startswith("Sauvegarde terminé en"), done)
        app.wait_idle()

        inis = [f for f in os.listdir(dest) if f.endswith(".ini")]
        self.assertEqual(len(inis), 1)
        stem = inis[0][:-4]
        self.assertTrue(stem.startswith("Été œuvre-"), stem)
        index = os.path.join(dest, inis[0])
        self.assertEqual(index_entries(index, "Dirs"), [(stem + "0", e2e.windows_path(source) + "\\")])
        self.assertEqual(index_entries(index, "Keys"), [(stem + "0", KEY)])
        self.assertIn(("Name", "Été œuvre"), index_entries(index, "General"))
        with zipfile.ZipFile(os.path.join(dest, stem + "0.zip")) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(sorted(z.namelist()), sorted(n.replace(os.sep, "/") for n in FILES))
            for name, text in FILES.items():
                self.assertEqual(z.read(name.replace(os.sep, "/")).decode("utf-8"), text)

        # Everything goes; the restore brings back the names and the 64-bit key.
        shutil.rmtree(source)
        self.assertEqual(self.reg("delete", KEY, "/f", "/reg:64").returncode, 0)
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(dest))
        tabs.select_tab(1)  # showing the tab lists the sets of that folder
        for box_id in ("IDC_cbCleanDirBeforeRestore", "IDC_cbEraseFileOnRestore",
                       "IDC_cbCleanKeyBeforeRestore", "IDC_cbEraseKeyOnRestore"):
            app.ctl(box_id).set_check(False)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 1, what="the set listed")
        self.assertTrue(found.items()[0].startswith("Été œuvre "), found.items())
        found.select(0)
        app.ctl("IDC_btRestoreSave").click()
        question = self.answer(app, "Confirmation", ["Oui", "Non"], "yes")
        self.assertTrue(question.startswith("Êtes-vous sûrs de vouloir restaurer cette sauvegarde: Été œuvre "),
                        question)
        self.session.screenshot("restore-asked")
        finished = self.answer(app, "Information", ["OK"], "ok")
        self.assertTrue(finished.startswith("Restoration terminé en"), finished)
        app.wait_idle()

        for name, text in FILES.items():
            self.assertEqual(read(os.path.join(source, name)), text, name)
        self.assertEqual(self.key_in_view("64"), {"Nom": "valeur"})
        self.assertIsNone(self.key_in_view("32"))
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
