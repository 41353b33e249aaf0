#!/usr/bin/env python3
"""Restoring picked files of a set under Wine: from the command line (/restore with /only, /to
and /ifexists; /contents) and through the browse window of the Restore tab. Restored files are
compared byte by byte with the originals and keep their saved modified times; the set's log says
what each file that stood there got; a hostile or damaged entry in the selection is refused and
named."""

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

KEY = r"HKEY_CURRENT_USER\Software\BrimvaultE2EPicked\Réglages"
# Even seconds: what a zip entry's DOS time can hold exactly.
SAVED_TIME = 1_700_000_000
KEPT_BOTH = re.compile(r"^rapport \(restauré \d{4}-\d\d-\d\d \d{4}\)\.txt$")

FILES = {
    "rapport.txt": "version sauvegardée\r\n" * 200,
    "autre.txt": "autre\r\n",
    "image.bin": bytes(range(256)) * 64,
    "a/b/c/profond.txt": "trois niveaux plus bas\r\n" * 50,
    "a/b/voisin.txt": "voisin, non choisi\r\n",
    "Projets/plan.txt": "plan\r\n",
    "Projets/sous/détail.txt": "détail\r\n" * 10,
}


def as_bytes(data):
    return data if isinstance(data, bytes) else data.encode("utf-8")


def tree_of(root):
    """{relative path with '/': bytes} of every file below root."""
    found = {}
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root).replace(os.sep, "/")] = e2e.read_file(path)
    return found


class PickedRestoreTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_restore_picked")
        cls.session.start()
        cls.exe = cls.session.copy_program(os.environ["BV_E2E_APP"], "program")

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def run_program(self, *args):
        return self.session.run_program(self.exe, *args)

    def wine(self, *args):
        return subprocess.run(["wine", *args], env=self.session.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def make_set(self, name):
        """A set of one folder (FILES, saved at SAVED_TIME) and one key; (folder, backup folder, index)."""
        work = os.path.join(self.session.work_dir, name)
        shutil.rmtree(work, ignore_errors=True)
        folder = os.path.join(work, "Documents")
        for relative, data in FILES.items():
            path = os.path.join(folder, relative)
            e2e.write_file(path, data)
            os.utime(path, (SAVED_TIME, SAVED_TIME))
        self.wine("reg", "delete", KEY, "/f")
        self.assertEqual(self.wine("reg", "add", KEY, "/v", "Valeur", "/d", "texte", "/f").returncode, 0)
        dest = os.path.join(work, "sauvegardes")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [KEY], "Choix", e2e.windows_path(dest))
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        index = [f for f in os.listdir(dest) if f.endswith(".ini")][0]
        return folder, dest, os.path.join(dest, index)

    def log_of(self, index):
        return e2e.read_file(index[:-4] + ".log")[3:].decode("utf-8")

    def assert_restored(self, folder, relative):
        path = os.path.join(folder, relative)
        self.assertEqual(e2e.read_file(path), as_bytes(FILES[relative]), relative)
        self.assertEqual(int(os.stat(path).st_mtime), SAVED_TIME, relative)

    def assert_picks_restored_into(self, target):
        """The deep file and the Projets folder, and nothing else, below `target`\Documents."""
        self.assertEqual(sorted(tree_of(target)), ["Documents/Projets/plan.txt", "Documents/Projets/sous/détail.txt",
                                                   "Documents/a/b/c/profond.txt"])
        restored = os.path.join(target, "Documents")
        for relative in ("a/b/c/profond.txt", "Projets/plan.txt", "Projets/sous/détail.txt"):
            self.assert_restored(restored, relative)

    # --- the command line ---
    def test_contents_lists_every_saved_file_and_key(self):
        folder, _, index = self.make_set("contents")
        saved = e2e.windows_path(folder)
        code, out = self.run_program("/contents", e2e.windows_path(index))
        self.assertEqual(code, 0, out)
        lines = [line.split("\t") for line in out.splitlines() if line]
        by_path = {fields[0]: fields for fields in lines}
        for relative, data in FILES.items():
            fields = by_path[saved + "\\" + relative.replace("/", "\\")]
            self.assertEqual(len(fields), 3, fields)
            self.assertEqual(fields[1], str(len(as_bytes(data))))
            self.assertRegex(fields[2], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertIn(KEY, by_path)
        self.assertEqual(len(lines), len(FILES) + 1)

        # A pattern in the last level, and a selection that matches nothing.
        code, out = self.run_program("/contents", e2e.windows_path(index), "/only", saved + "\\*.TXT")
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(line.split("\t")[0] for line in out.splitlines() if line),
                         [saved + "\\autre.txt", saved + "\\rapport.txt"])
        code, out = self.run_program("/contents", e2e.windows_path(index), "/only", saved + "\\absent.txt")
        self.assertEqual(code, 2, out)
        self.assertIn("Rien dans la sauvegarde ne correspond à: " + saved + "\\absent.txt", out)

    def test_picks_in_another_case_of_accented_letters(self):
        work = os.path.join(self.session.work_dir, "casse")
        shutil.rmtree(work, ignore_errors=True)
        folder = os.path.join(work, "élodie")
        e2e.write_file(os.path.join(folder, "Projets", "Été.txt"), "l'été\r\n")
        dest = os.path.join(work, "sauvegardes")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(folder)], [], "Casse", e2e.windows_path(dest))
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        index = os.path.join(dest, [f for f in os.listdir(dest) if f.endswith(".ini")][0])
        saved = e2e.windows_path(folder)
        upper = saved[:-len("élodie")] + "ÉLODIE\\PROJETS\\ÉTÉ.TXT"
        code, out = self.run_program("/contents", e2e.windows_path(index), "/only", upper)
        self.assertEqual(code, 0, out)
        self.assertEqual([line.split("\t")[0] for line in out.splitlines() if line], [saved + "\\Projets\\Été.txt"])
        os.remove(os.path.join(folder, "Projets", "Été.txt"))
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", upper, "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(e2e.read_file(os.path.join(folder, "Projets", "Été.txt")), b"l'\xc3\xa9t\xc3\xa9\r\n")

    def test_an_index_naming_a_file_outside_its_folder_is_refused(self):
        folder, dest, index = self.make_set("dehors")
        saved = e2e.windows_path(folder)
        # A second set's archive beside the backup folder, named by a crafted identifier.
        other = os.path.join(os.path.dirname(dest), "other")
        os.makedirs(other, exist_ok=True)
        shutil.copy(index[:-4] + "0.zip", os.path.join(other, "x0.zip"))
        text = e2e.read_file(index).decode("latin-1")
        stem = os.path.basename(index)[:-4]
        e2e.write_file(index, text.replace(stem + "0=", "..\\other\\x0=").encode("latin-1"))
        os.remove(os.path.join(folder, "rapport.txt"))
        for args in (("/contents", e2e.windows_path(index)),
                     ("/contents", e2e.windows_path(index), "/only", saved + "\\rapport.txt"),
                     ("/restore", e2e.windows_path(index), "/only", saved + "\\rapport.txt", "/quiet"),
                     ("/restore", e2e.windows_path(index), "/quiet"),
                     ("/verify", e2e.windows_path(index), "/quiet")):
            code, out = self.run_program(*args)
            self.assertEqual(code, 2, (args, out))
            self.assertIn("nomme un fichier hors du dossier de la sauvegarde", out, args)
            self.assertFalse(os.path.exists(os.path.join(folder, "rapport.txt")), args)

    def test_into_another_folder_and_in_place_with_each_answer(self):
        folder, dest, index = self.make_set("cli")
        saved = e2e.windows_path(folder)
        target = os.path.join(self.session.work_dir, "cli", "ailleurs")

        # One file three levels deep and one subfolder, into another folder.
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\a\\b\\c\\profond.txt",
                                     "/only", saved + "\\Projets\\", "/to", e2e.windows_path(target), "/quiet")
        self.assertEqual(code, 0, out)
        self.assert_picks_restored_into(target)

        # In place, keep both: the current file untouched, the saved one beside it.
        rapport = os.path.join(folder, "rapport.txt")
        e2e.write_file(rapport, "travail de la semaine")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\rapport.txt", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(e2e.read_file(rapport), b"travail de la semaine")
        beside = [name for name in os.listdir(folder) if KEPT_BOTH.match(name)]
        self.assertEqual(len(beside), 1, os.listdir(folder))
        self.assertEqual(e2e.read_file(os.path.join(folder, beside[0])), as_bytes(FILES["rapport.txt"]))
        self.assertEqual(int(os.stat(os.path.join(folder, beside[0])).st_mtime), SAVED_TIME)
        log = self.log_of(index)
        self.assertIn(saved + "\\rapport.txt: existant, laissé tel quel, la copie restaurée est " + beside[0], log)
        self.assertIn("Fichier existant: garder les deux", log)
        os.remove(os.path.join(folder, beside[0]))

        # Do not replace, then replace.
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\rapport.txt",
                                     "/ifexists", "skip", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(e2e.read_file(rapport), b"travail de la semaine")
        self.assertEqual(sorted(os.listdir(folder)), sorted(["rapport.txt", "autre.txt", "image.bin", "a", "Projets"]))
        self.assertIn(saved + "\\rapport.txt: existant, laissé tel quel", self.log_of(index))
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\rapport.txt",
                                     "/ifexists", "replace", "/quiet")
        self.assertEqual(code, 0, out)
        self.assert_restored(folder, "rapport.txt")
        self.assertIn(saved + "\\rapport.txt: remplacé", self.log_of(index))

        # A pattern in the last level; a selection that matches nothing.
        other = os.path.join(self.session.work_dir, "cli", "motif")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\*.txt",
                                     "/to", e2e.windows_path(other), "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(tree_of(other)), ["Documents/autre.txt", "Documents/rapport.txt"])
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\*.doc", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("aucun fichier ni clef de la sauvegarde ne correspond au choix", out)

        # A target inside the set's own folder is refused; nothing is written there.
        before = sorted(os.listdir(dest))
        code, out = self.run_program("/restore", e2e.windows_path(index), "/to", e2e.windows_path(dest) + "\\x", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("dossier dans celui de la sauvegarde", out)
        self.assertEqual(sorted(os.listdir(dest)), before)

        # A picked key into another folder: its export is copied there, nothing imported.
        keys = os.path.join(self.session.work_dir, "cli", "clefs")
        self.wine("reg", "delete", KEY, "/f")
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", KEY, "/to", e2e.windows_path(keys),
                                     "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(os.listdir(keys), ["Réglages.reg"])
        self.assertIsNone(self.session.reg_values(KEY))
        # In place it is imported.
        code, out = self.run_program("/restore", e2e.windows_path(index), "/only", KEY, "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.session.reg_values(KEY), {"Valeur": "texte"})

    # --- the browse window ---
    def open_browser(self, app, line_text):
        app.ctl("IDC_lbSaveFound").select(0)
        app.ctl("IDC_btBrowseSave").click()
        browser = self.session.wait_window("Parcourir la sauvegarde: " + line_text, pid=app.pid, ids=app.ids)
        tree = browser.child("IDC_tvBrowse")
        e2e.wait_browse_read(tree)
        return browser, tree

    def tick(self, tree, *path):
        """Opens the folders of the path one after the other and ticks its last item."""
        for depth in range(1, len(path)):
            item = tree.tree_item(*path[:depth])
            self.assertIsNotNone(item, path[:depth])
            tree.tree_expand(item)
        item = tree.tree_item(*path)
        self.assertIsNotNone(item, path)
        tree.tree_check(item)
        self.assertTrue(tree.tree_item(*path)["checked"], path)

    def restore_through(self, app, browser, where, answer):
        browser.child("IDC_btBrowseRestore").click()
        box = self.session.wait_message_box(app.pid, timeout=20, exclude=[app.window, browser])
        self.assertEqual(box.caption, "Confirmation")
        self.assertIn("Vers: " + where, box.text)
        self.assertIn("Si un fichier existe déjà: " + answer, box.text)
        self.assertIn("Rien ne sera vidé", box.text)
        text = box.text
        box.press("yes")
        done = self.session.wait_message_box(app.pid, timeout=120, exclude=[app.window, browser, box])
        caption, message = done.caption, done.text
        done.press("ok")
        self.assertEqual(caption, "Information", message)
        self.assertTrue(message.startswith("Restauration terminée en "), message)
        return text

    def test_through_the_window(self):
        folder, dest, index = self.make_set("window")
        saved = e2e.windows_path(folder)
        target = os.path.join(self.session.work_dir, "window", "ailleurs")
        os.makedirs(target)
        app = self.session.start_app()
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_PageControl").select_tab(1)
        line_text = e2e.set_line(app.ctl("IDC_lbSaveFound").items()[0])
        self.session.screenshot("restore-tab")

        # The tree: the saved folder, folders first, then files, by name as Explorer sorts them;
        # the key under its own heading.
        browser, tree = self.open_browser(app, line_text)
        root = tree.tree_item(saved)
        tree.tree_expand(root)
        top = [i["text"] for i in tree.tree() if i["parent"] == root["item"]]
        self.assertEqual([t.split("    ")[0] for t in top], ["a", "Projets", "autre.txt", "image.bin", "rapport.txt"])
        self.assertRegex(top[4], r"^rapport\.txt    \(.+, \d{4}-\d\d-\d\d \d\d:\d\d\)$")
        self.assertIsNotNone(tree.tree_item("Clefs de registre", KEY))

        # The filter narrows the tree to the names holding its text, and the folders above them.
        browser.child("IDC_eBrowseFilter").set_text("PROFOND")
        e2e.wait_until(lambda: len(tree.tree()) == 5, timeout=10, interval=0.2, what="the filtered tree")
        self.assertEqual([i["text"].split("    ")[0] for i in tree.tree()], [saved + "\\", "a", "b", "c", "profond.txt"])
        browser.child("IDC_eBrowseFilter").set_text("")
        # Back to the closed tree: the saved folder, the keys' heading and its key.
        e2e.wait_until(lambda: [i["text"] for i in tree.tree()] == [saved + "\\", "Clefs de registre", KEY],
                       timeout=10, interval=0.2, what="the whole tree again, closed")

        # One file three levels deep and one subfolder, into another folder (the folder picker).
        self.tick(tree, saved, "a", "b", "c", "profond.txt")
        self.tick(tree, saved, "Projets")
        browser.child("IDC_rbBrowseOther").click()
        picker = self.session.wait_message_box(app.pid, timeout=20, exclude=[app.window, browser])
        # The picker shows before it has filled its tree, and filling it selects the desktop
        # again: select until its name field names the folder.
        name_field = e2e.Window(self.session, [c for c in picker.window().children() if c["class"] == "Edit"][0]["hwnd"])

        def selected():
            try:
                picker.select_folder(e2e.windows_path(target))
            except e2e.DriverError:  # still filling its tree: asked again
                return False
            time.sleep(0.3)
            return name_field.text == os.path.basename(target)
        e2e.wait_until(selected, timeout=60, interval=0.2, what="the folder selected in the picker")
        self.assertTrue(picker.press("ok"))
        self.assertEqual(browser.child("IDC_eBrowseTarget").text, e2e.windows_path(target))
        self.session.screenshot("browse-window")
        question = self.restore_through(app, browser, e2e.windows_path(target), "garder les deux")
        self.assertIn(saved + "\\a\\b\\c\\profond.txt", question)
        self.assertIn(saved + "\\Projets\\", question)
        self.assert_picks_restored_into(target)

        # The same file in place, each answer once.
        rapport = os.path.join(folder, "rapport.txt")
        e2e.write_file(rapport, "travail de la semaine")
        for button, answer in (("IDC_rbBrowseKeepBoth", "garder les deux"), ("IDC_rbBrowseSkip", "ne pas remplacer"),
                               ("IDC_rbBrowseReplace", "remplacer")):
            browser, tree = self.open_browser(app, line_text)
            self.tick(tree, saved, "rapport.txt")
            browser.child(button).click()
            self.restore_through(app, browser, "l'emplacement d'origine", answer)
            beside = [name for name in os.listdir(folder) if KEPT_BOTH.match(name)]
            if answer == "garder les deux":
                self.assertEqual(e2e.read_file(rapport), b"travail de la semaine")
                self.assertEqual(len(beside), 1, os.listdir(folder))
                self.assertEqual(e2e.read_file(os.path.join(folder, beside[0])), as_bytes(FILES["rapport.txt"]))
                os.remove(os.path.join(folder, beside[0]))
            elif answer == "ne pas remplacer":
                self.assertEqual(e2e.read_file(rapport), b"travail de la semaine")
                self.assertEqual(beside, [])
            else:
                self.assert_restored(folder, "rapport.txt")
                self.assertEqual(beside, [])
        self.assertEqual(app.close(), 0)

    def test_hostile_and_damaged_entries_in_the_selection_are_refused_and_named(self):
        folder, _, index = self.make_set("hostile")
        saved = e2e.windows_path(folder)
        archive = index[:-4] + "0.zip"
        # The set's archive made again with an entry that climbs out and one whose data is damaged.
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("Projets/../../évadé.txt", "dehors")
            z.writestr("Projets/plan.txt", "plan endommagé " * 100)
            z.writestr("Projets/bon.txt", "bon")
        e2e.flip_inside_data(archive, "Projets/plan.txt")
        plan = os.path.join(folder, "Projets", "plan.txt")
        for answer in ("replace", "keep"):
            code, out = self.run_program("/restore", e2e.windows_path(index), "/only", saved + "\\Projets\\",
                                         "/ifexists", answer, "/quiet")
            self.assertEqual(code, 1, out)
            self.assertIn(saved + "\\Projets\\..\\..\\évadé.txt: sortirait du dossier de destination", out)
            self.assertIn(saved + "\\Projets\\plan.txt: endommagé dans l'archive", out)
            self.assertEqual(e2e.read_file(plan), as_bytes(FILES["Projets/plan.txt"]))
            self.assertEqual(sorted(os.listdir(os.path.dirname(plan))), ["bon.txt", "plan.txt", "sous"])
            self.assertFalse(os.path.exists(os.path.join(os.path.dirname(folder), "évadé.txt")))
            self.assertFalse(os.path.exists(os.path.join(folder, "évadé.txt")))
            os.remove(os.path.join(folder, "Projets", "bon.txt"))


if __name__ == "__main__":
    unittest.main()
