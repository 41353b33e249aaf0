#!/usr/bin/env python3
"""Restore tab through the real window: lists filled with buttons, Enter and folder pickers, a set
made and restored with each option on and off (files checked on disk, keys through Wine's
registry and reg.exe), sets deleted to the trash and for good, settings kept across starts and
read from a hand-written file, and a restore cancelled after a No and a Yes.
"""

import os
import shutil
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

TAG = f"rt{os.getpid()}"
KEY_ROOT = r"HKEY_CURRENT_USER\Software\BrimvaultE2E\Restore"
OPTION_BOXES = ("IDC_cbCleanDirBeforeRestore", "IDC_cbEraseFileOnRestore",
                "IDC_cbCleanKeyBeforeRestore", "IDC_cbEraseKeyOnRestore")
# Enough values for reg.exe to take a few seconds over the import, so a cancel can be caught there.
BIG_KEY_VALUES = int(os.environ.get("BV_E2E_BIG_KEY_VALUES", "150000"))
CONFIRM_CANCEL = ("Êtes-vous sûrs de vouloir annuler la restauration? \r\nLes dossiers déjà effacés et/ou "
                  "restaurés ne reviendront pas à leur état initial.\r\ncela est fortement déconseillé.")


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8")


def index_entries(index_path, section):
    """(identifier, value) of one section of a backup index file, in file order."""
    entries, current = [], None
    with open(index_path, "rb") as f:
        for line in f.read().decode("cp1252").splitlines():
            if line.startswith("["):
                current = line.strip("[]")
            elif "=" in line and current == section:
                name, value = line.split("=", 1)
                entries.append((name, value))
    return entries


def reg_file(key, values):
    """A .reg export (UTF-16 with BOM, as reg.exe writes them) of one key with string values."""
    lines = ["Windows Registry Editor Version 5.00", "", f"[{key}]"]
    lines += [f'"{name}"="{data}"' for name, data in values]
    return ("\ufeff" + "\r\n".join(lines) + "\r\n\r\n").encode("utf-16-le")


class RestoreTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_restore")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.wine("reg", "delete", KEY_ROOT, "/f")
        cls.session.stop()

    # --- helpers ---
    def wine(self, *args, check=True, timeout=120):
        result = self.session.wine(*args, timeout=timeout)
        if check:
            self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def key_exists(self, key):
        return self.wine("reg", "query", key, check=False).returncode == 0

    def start(self, copy=True):
        app = self.session.start_app(copy=copy)
        # A failed test must not leave its window (and the single-instance mutex) behind.
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        return app

    def pick_folder(self, app, button, folder):
        """Clicks a picker button and chooses the folder in the folder browser it opens."""
        app.ctl(button).click()
        browser = app.wait_message_box(timeout=20)
        # The box shows before the browser has filled its tree, and filling it selects the
        # desktop again: select until the browser's own (hidden) name field names the folder.
        name_field = [c for c in browser.window().children() if c["class"] == "Edit"][0]
        name_field = e2e.Window(self.session, name_field["hwnd"])

        def selected():
            browser.select_folder(e2e.windows_path(folder))
            time.sleep(0.3)
            return name_field.text == os.path.basename(folder)
        e2e.wait_until(selected, timeout=20, interval=0.2, what="the folder selected in the browser")
        self.assertTrue(browser.press("ok"))
        app.window.settle()

    def answer(self, app, caption, text, button):
        box = app.wait_message_box(timeout=60)
        self.assertEqual((box.caption, box.text), (caption, text))
        self.assertTrue(box.press(button))

    def make_set(self, app, name):
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_eNameForSave").set_text(name)
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=120)
        self.assertEqual(box.caption, "Information")
        self.assertTrue(box.text.startswith("Sauvegarde terminé en"), box.text)
        box.press("ok")
        app.wait_idle()

    def restore(self, app, line, options, emptied=()):
        """Restores a listed set with the four options; returns the (caption, text) of every box
        after the confirmation, up to the final one. `emptied`: the folders and keys the
        confirmation must list as about to be emptied."""
        app.ctl("IDC_PageControl").select_tab(1)
        for box_id, on in zip(OPTION_BOXES, options):
            app.ctl(box_id).set_check(on)
        found = app.ctl("IDC_lbSaveFound")
        found.select(line)
        text = e2e.set_line(found.items()[found.selected()[0]])
        app.ctl("IDC_btRestoreSave").click()
        question = f"Êtes-vous sûrs de vouloir restaurer cette sauvegarde: {text}?"
        if emptied:
            question += "\r\n\r\nSeront vidés avant la restauration:\r\n" + "\r\n".join(emptied)
        self.answer(app, "Confirmation", question, "yes")
        shown = []
        while True:
            box = app.wait_message_box(timeout=180)
            shown.append((box.caption, box.text))
            box.press("ok")
            if box.caption == "Information" and box.text.startswith("Restoration terminé"):
                break
        app.wait_idle()
        return shown

    # --- tests ---
    def test_lists_set_restore_options_and_deletion(self):
        work = os.path.join(self.session.work_dir, "flow")
        first = os.path.join(work, f"{TAG}-dossier")
        second = os.path.join(work, f"{TAG}-second")
        sets = os.path.join(work, "jeux")
        os.makedirs(sets)
        originals = {"a.txt": "original a", os.path.join("sous", "b.txt"): "original b", "c.txt": "original c"}
        for name, text in originals.items():
            e2e.write_file(os.path.join(first, name), text)
        e2e.write_file(os.path.join(second, "d.txt"), "original d")
        key, other_key = KEY_ROOT + "\\" + TAG, KEY_ROOT + "\\" + TAG + "-b"
        self.wine("reg", "delete", KEY_ROOT, "/f", check=False)
        self.wine("reg", "add", key, "/v", "A", "/t", "REG_SZ", "/d", "un", "/f")
        self.wine("reg", "add", key + "\\Sous", "/v", "V", "/t", "REG_SZ", "/d", "x", "/f")
        self.wine("reg", "add", other_key, "/v", "B", "/t", "REG_SZ", "/d", "b", "/f")

        app = self.start()
        app.ctl("IDC_PageControl").select_tab(0)
        # Folders: one through the picker and "Ajouter", one with Enter in the edit box.
        self.pick_folder(app, "IDC_btSelectDirForSave", first)
        self.assertEqual(app.ctl("IDC_eDirForAddToSaveList").text, e2e.windows_path(first))
        self.assertEqual(app.ctl("IDC_lbDirForSave").items(), [], "the picker fills the edit box only")
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(second))
        app.ctl("IDC_eDirForAddToSaveList").key("Return")
        self.assertEqual(app.ctl("IDC_lbDirForSave").items(), [e2e.windows_path(first), e2e.windows_path(second)])
        # Keys: one with Enter, one with "Ajouter".
        app.ctl("IDC_eKeyForAddToSaveList").set_text(key)
        app.ctl("IDC_eKeyForAddToSaveList").key("Return")
        app.ctl("IDC_eKeyForAddToSaveList").set_text(other_key)
        app.ctl("IDC_btAddKey").click()
        self.assertEqual(app.ctl("IDC_lbKeyForSave").items(), [key, other_key])
        self.pick_folder(app, "IDC_eSelectDestinationSave", sets)
        self.assertEqual(app.ctl("IDC_eDirDestinationSave").text, e2e.windows_path(sets))
        self.assertTrue(app.no_message_box())
        self.make_set(app, f"{TAG}Alpha")

        inis = [f for f in os.listdir(sets) if f.endswith(".ini")]
        self.assertEqual(len(inis), 1)
        index = os.path.join(sets, inis[0])
        archive_of = {folder: e2e.windows_path(sets) + "\\" + ident + ".zip"
                      for ident, folder in index_entries(index, "Dirs")}
        archives = [archive_of[e2e.windows_path(f) + "\\"] for f in (first, second)]

        def unpacked_nothing(archive):
            # Every file there already, none to be replaced: said, and no warning.
            return ("Information", f'"{archive}": aucun fichier restauré: tous les fichiers existent déjà')

        # The Restore tab lists the set of the folder chosen with its picker.
        app.ctl("IDC_PageControl").select_tab(1)
        self.pick_folder(app, "IDC_btSelectWhereSave", sets)
        self.assertEqual(app.ctl("IDC_eDirWhereSave").text, e2e.windows_path(sets))
        self.assertTrue(app.no_message_box())
        lines = app.ctl("IDC_lbSaveFound").items()
        self.assertEqual(len(lines), 1)
        self.assertRegex(lines[0], rf"^{TAG}Alpha \S")
        self.session.screenshot("restore-tab-one-set")

        def change_everything():
            e2e.write_file(os.path.join(first, "a.txt"), "changé a")
            e2e.write_file(os.path.join(first, "extra.txt"), "en trop")
            os.remove(os.path.join(first, "sous", "b.txt"))
            self.wine("reg", "add", key, "/v", "A", "/t", "REG_SZ", "/d", "deux", "/f")
            self.wine("reg", "add", key, "/v", "Extra", "/t", "REG_SZ", "/d", "en trop", "/f")
            self.wine("reg", "add", key + "\\Extra sous", "/f")

        # 1. Every option off: missing files come back, changed files and the existing key stay.
        change_everything()
        # The second folder's only file is there already, so that archive is reported.
        shown = self.restore(app, 0, (False, False, False, False))
        self.assertEqual(shown[:-1], [unpacked_nothing(archives[1])])
        self.assertEqual(shown[-1][0], "Information")
        self.assertRegex(shown[-1][1], r"^Restoration terminé en \d\d H \d\d Min \d\d Sec$")
        self.assertEqual(read(os.path.join(first, "a.txt")), "changé a")
        self.assertEqual(read(os.path.join(first, "sous", "b.txt")), "original b")
        self.assertTrue(os.path.exists(os.path.join(first, "extra.txt")))
        self.assertEqual(self.session.reg_values(key), {"A": "deux", "Extra": "en trop"})
        self.assertTrue(self.key_exists(key + "\\Extra sous"))

        # 2. Every option off and every file present: nothing extracted, each archive is reported.
        shown = self.restore(app, 0, (False, False, False, False))
        self.assertEqual(shown[:-1], [unpacked_nothing(a) for a in archives])
        self.assertEqual(shown[-1][0], "Information")
        self.assertEqual(read(os.path.join(first, "a.txt")), "changé a")

        # 3. Overwrite files and keys: changed files and values replaced, extra ones kept (a merge).
        shown = self.restore(app, 0, (False, True, False, True))
        self.assertEqual([s[0] for s in shown], ["Information"])
        for name, text in originals.items():
            self.assertEqual(read(os.path.join(first, name)), text, name)
        self.assertTrue(os.path.exists(os.path.join(first, "extra.txt")))
        self.assertEqual(self.session.reg_values(key), {"A": "un", "Extra": "en trop"})
        self.assertTrue(self.key_exists(key + "\\Extra sous"))
        self.assertEqual(self.session.reg_values(key + "\\Sous"), {"V": "x"})

        # 4. Clean folders and keys, overwrite off: the folder and the key become the saved ones.
        change_everything()
        shown = self.restore(app, 0, (True, False, True, False),
                             [v for _, v in index_entries(index, "Dirs")] + [v for _, v in index_entries(index, "Keys")])
        self.assertEqual([s[0] for s in shown], ["Information"])
        got = sorted(os.path.relpath(os.path.join(b, f), first) for b, _, fs in os.walk(first) for f in fs)
        self.assertEqual(got, sorted(originals))
        for name, text in originals.items():
            self.assertEqual(read(os.path.join(first, name)), text, name)
        self.assertEqual(self.session.reg_values(key), {"A": "un"})
        self.assertFalse(self.key_exists(key + "\\Extra sous"))
        self.assertEqual(self.session.reg_values(key + "\\Sous"), {"V": "x"})
        self.assertEqual(self.session.reg_values(other_key), {"B": "b"})

        # Two more sets; showing the tab lists all three without a word.
        self.make_set(app, f"{TAG}Beta")
        self.make_set(app, f"{TAG}Gamma")
        app.ctl("IDC_PageControl").select_tab(1)
        app.window.settle()
        self.assertTrue(app.no_message_box())
        found = app.ctl("IDC_lbSaveFound")
        self.assertEqual(sorted(line.split(" ")[0] for line in found.items()),
                         [f"{TAG}Alpha", f"{TAG}Beta", f"{TAG}Gamma"])
        self.session.screenshot("restore-tab-three-sets")

        def stem_of(name):
            return [f[:-4] for f in os.listdir(sets) if f.startswith(name + "-") and f.endswith(".ini")][0]

        def files_of(stem):
            return sorted(f for f in os.listdir(sets) if f.startswith(stem))

        def delete_line(name):
            line = [item for item in found.items() if item.startswith(name + " ")][0]
            found.select(line)
            found.key("Delete")
            self.answer(app, "Confirmation", "Êtes-vous sûrs de vouloir effacer la sauvegarde sélectionnée?", "yes")
            app.wait_idle()

        # With the recycle bin on (the default), the files of the set arrive in the trash (the
        # session's own: Wine's recycle bin follows its XDG data folder).
        trash = self.session.trash_files()
        beta = stem_of(f"{TAG}Beta")
        beta_files = files_of(beta)
        self.assertEqual(len(beta_files), 7)  # index, log, file list, two archives, two exports
        self.assertIn(beta + ".log", beta_files)
        delete_line(f"{TAG}Beta")
        self.assertEqual(files_of(beta), [])
        self.assertEqual(sorted(f for f in os.listdir(trash) if f.startswith(beta)), beta_files)
        self.assertEqual(len(found.items()), 2)

        # With it off, they are gone for good.
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_cbUseCorbeille").set_check(False)
        app.ctl("IDC_PageControl").select_tab(1)
        gamma = stem_of(f"{TAG}Gamma")
        delete_line(f"{TAG}Gamma")
        self.assertEqual(files_of(gamma), [])
        self.assertEqual([f for f in os.listdir(trash) if f.startswith(gamma)], [])
        self.assertEqual([line.split(" ")[0] for line in found.items()], [f"{TAG}Alpha"])

        # "Tout supprimer" (Ctrl+Del): an empty folder, an empty list, no message.
        found.key("Ctrl+Delete")
        self.answer(app, "Confirmation", "Êtes-vous sûrs de vouloir tout effacer?", "yes")
        app.wait_idle()
        self.assertTrue(app.no_message_box(wait=1.0))
        self.assertEqual(found.items(), [])
        self.assertEqual(os.listdir(sets), [])
        self.assertEqual(app.close(), 0)

    def test_settings_come_back_and_hand_written_booleans(self):
        work = os.path.join(self.session.work_dir, "settings")
        sets = os.path.join(work, "jeux")
        folder = os.path.join(work, "dossier")
        os.makedirs(folder)
        e2e.write_file(os.path.join(sets, f"{TAG}Garde-0000000001.ini"),
              "[General]\r\nName=Gardée\r\nDate=01/02/2026 10:00:00\r\n\r\n".encode("cp1252"))
        key = KEY_ROOT + "\\" + TAG + "-garde"
        self.wine("reg", "add", key, "/f")

        app = self.start(copy="persist")
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(folder))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eKeyForAddToSaveList").set_text(key)
        app.ctl("IDC_btAddKey").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(work))
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_cbUseCorbeille").set_check(False)
        app.ctl("IDC_cbCheckUpdate").set_check(False)
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(sets))
        app.ctl("IDC_PageControl").select_tab(1)
        options = (True, False, False, True)
        for box_id, on in zip(OPTION_BOXES, options):
            app.ctl(box_id).set_check(on)
        self.assertEqual(app.ctl("IDC_lbSaveFound").items(), ["Gardée 01/02/2026 10:00:00  (complète)"])
        self.assertEqual(app.close(), 0)
        with open(app.settings_file, "rb") as f:
            settings = f.read().decode("cp1252")
        for name, on in zip(OPTION_BOXES, options):
            self.assertIn(f"{name[4:]}.Checked={'TRUE' if on else 'FALSE'}", settings)

        def check_state(app, options, recycle):
            self.assertEqual(app.ctl("IDC_PageControl").tabs()["current"], 1)
            self.assertEqual(app.ctl("IDC_lbSaveFound").items(), ["Gardée 01/02/2026 10:00:00  (complète)"])
            self.assertTrue(app.no_message_box(wait=1.0), "the listing at start is silent")
            self.assertEqual(app.ctl("IDC_lbDirForSave").items(), [e2e.windows_path(folder)])
            self.assertEqual(app.ctl("IDC_lbKeyForSave").items(), [key])
            self.assertEqual(app.ctl("IDC_eDirWhereSave").text, e2e.windows_path(sets))
            self.assertEqual(app.ctl("IDC_eDirDestinationSave").text, e2e.windows_path(work))
            self.assertEqual(tuple(app.ctl(b).checked for b in OPTION_BOXES), options)
            self.assertEqual(app.ctl("IDC_cbUseCorbeille").checked, recycle)
            self.assertFalse(app.ctl("IDC_cbCheckUpdate").checked)

        app = self.start(copy="persist")
        check_state(app, options, False)
        self.session.screenshot("restore-tab-after-restart")
        self.assertEqual(app.close(), 0)

        # Booleans written by hand as YES, Y, NO and N.
        hand = {"cbCleanDirBeforeRestore": "N", "cbEraseFileOnRestore": "YES",
                "cbCleanKeyBeforeRestore": "Y", "cbEraseKeyOnRestore": "NO", "cbUseCorbeille": "Y"}
        lines = []
        for line in settings.split("\r\n"):
            name = line.split(".Checked=")[0]
            lines.append(f"{name}.Checked={hand[name]}" if ".Checked=" in line and name in hand else line)
        with open(app.settings_file, "wb") as f:
            f.write("\r\n".join(lines).encode("cp1252"))
        app = self.start(copy="persist")
        check_state(app, (False, True, True, False), True)
        self.assertEqual(app.close(), 0)
        with open(app.settings_file, "rb") as f:
            written = f.read().decode("cp1252")
        self.assertIn("cbEraseFileOnRestore.Checked=TRUE", written)
        self.assertIn("cbEraseKeyOnRestore.Checked=FALSE", written)
        for word in ("=YES", "=Y\r", "=NO", "=N\r"):
            self.assertNotIn(word, written)

    def test_cancel_no_then_yes(self):
        work = os.path.join(self.session.work_dir, "cancel")
        sets = os.path.join(work, "jeux")
        target = os.path.join(work, "cible")
        key_big, key_small = KEY_ROOT + "\\" + TAG + "-gros", KEY_ROOT + "\\" + TAG + "-petit"
        stem = f"{TAG}Long-0000000001"
        blocks = 12
        block_size = 256 * 1024 * 1024
        # A big archive of zeros: small on disk, long to unpack.
        os.makedirs(sets)
        zero = bytes(1024 * 1024)
        with zipfile.ZipFile(os.path.join(sets, stem + "1.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
            for i in range(blocks):
                with z.open(f"bloc{i:02}.bin", "w", force_zip64=True) as member:
                    for _ in range(block_size // len(zero)):
                        member.write(zero)
        # A key with many values: reg.exe takes a while to import it.
        e2e.write_file(os.path.join(sets, stem + "0.reg"),
              reg_file(key_big, [(f"v{i}", "x" * 40) for i in range(BIG_KEY_VALUES)]))
        e2e.write_file(os.path.join(sets, stem + "2.reg"), reg_file(key_small, [("P", "petit")]))
        e2e.write_file(os.path.join(sets, stem + ".ini"),
              ("[Dirs]\r\n"
               f"{stem}1={e2e.windows_path(target)}\\\r\n"
               "\r\n[Keys]\r\n"
               f"{stem}0={key_big}\r\n"
               f"{stem}2={key_small}\r\n"
               "\r\n[General]\r\nName=Longue\r\nDate=02/03/2026 11:00:00\r\n\r\n").encode("cp1252"))

        def run(app):
            for k in (key_big, key_small):
                self.wine("reg", "delete", k, "/f", check=False)
            shutil.rmtree(target, ignore_errors=True)
            found = app.ctl("IDC_lbSaveFound")
            found.select(0)
            app.ctl("IDC_btRestoreSave").click()
            self.answer(app, "Confirmation", "Êtes-vous sûrs de vouloir restaurer cette sauvegarde: "
                        "Longue 02/03/2026 11:00:00?", "yes")
            status = app.ctl("IDC_lStatus")
            e2e.wait_until(lambda: status.text.startswith("Restoration dossier: "), timeout=60,
                           what="the extraction started")
            return status

        def cancel(app, answer):
            app.ctl("IDC_btCancel").click()
            self.answer(app, "Confirmation", CONFIRM_CANCEL, answer)

        def extracted():
            return sorted(f for f in os.listdir(target) if f.startswith("bloc")) if os.path.isdir(target) else []

        app = self.start()
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(sets))
        app.ctl("IDC_PageControl").select_tab(1)
        self.assertEqual(app.ctl("IDC_lbSaveFound").items(), ["Longue 02/03/2026 11:00:00  (complète)"])
        self.assertTrue(app.no_message_box())

        # No: the restore goes on, the button stays usable; Yes during a key import: it stops there.
        app.ctl("IDC_cbEraseKeyOnRestore").set_check(True)
        status = run(app)
        self.session.screenshot("restore-in-progress")
        cancel(app, "no")
        self.assertTrue(app.ctl("IDC_btCancel").enabled)
        self.assertTrue(app.ctl("IDC_pStatus").visible)
        before = len(extracted())
        e2e.wait_until(lambda: len(extracted()) > before or status.text.startswith("Restoration clef: "),
                       timeout=120, what="the restore went on")
        e2e.wait_until(lambda: status.text == "Restoration clef: " + key_big, timeout=300,
                       what="the first key import")
        cancel(app, "yes")
        status.wait_text("Annulation en cours...", timeout=5)
        self.session.screenshot("restore-cancelling")
        app.wait_idle(timeout=300)
        self.assertTrue(app.no_message_box(wait=1.0), "no final message after a cancel")
        self.assertEqual(extracted(), [f"bloc{i:02}.bin" for i in range(blocks)])
        for i in range(blocks):
            self.assertEqual(os.path.getsize(os.path.join(target, f"bloc{i:02}.bin")), block_size)
        self.assertTrue(self.key_exists(key_big), "the import under way when cancelled has run to its end")
        self.assertFalse(self.key_exists(key_small), "the key after the cancel is not imported")

        # Yes during the extraction: the archive stops, no key is imported. Nothing is written
        # while the question is open.
        status = run(app)
        cancel(app, "yes")
        app.wait_idle(timeout=120)
        self.assertTrue(app.no_message_box(wait=1.0), "no final message after a cancel")
        self.assertLess(len(extracted()), blocks)
        self.assertFalse(self.key_exists(key_big))
        self.assertFalse(self.key_exists(key_small))
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
