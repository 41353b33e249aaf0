#!/usr/bin/env python3
"""Sets of only what changed, from the command line under Wine: an unchanged second run is
tiny, the newest set restored with /cleandirs gives back exactly the source, /verify names a
removed base, /keep 2 over five incremental runs leaves every remaining set sound and
restorable, and every archive stays a zip that any tool opens."""

import glob
import os
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402


def next_second():
    """Sets are numbered by the second: one run per second keeps their order plain to read."""
    time.sleep(1.05 - time.time() % 1)


class IncrementalTest(e2e.CommandLineCase):
    session_name = "e2e_incremental"
    program = "incremental"

    def backup(self, settings, *args):
        next_second()
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet", *args)
        self.assertEqual(code, 0, out)

    def sets_in(self, dest):
        return sorted(glob.glob(os.path.join(dest, "*.ini")))

    def set_files(self, index):
        """The files of a set but its log: its index, file list, archives and exports."""
        folder, stem = os.path.dirname(index), os.path.splitext(os.path.basename(index))[0]
        files = []
        for name in os.listdir(folder):
            base, extension = os.path.splitext(name)
            rest = base[len(stem):]
            if base.startswith(stem) and extension in (".ini", ".lst", ".zip", ".reg") and (rest == "" or rest.isdigit()):
                files.append(os.path.join(folder, name))
        return files

    def make_source(self, work):
        folder = os.path.join(work, "données")
        for i in range(40):
            e2e.write_file(os.path.join(folder, f"dossier{i % 5}", f"fichier{i}.txt"), (f"texte {i} " * 3000).encode())
        e2e.write_file(os.path.join(folder, "photo.jpg"), os.urandom(200000))
        return folder

    def test_unchanged_runs_are_tiny_and_the_newest_restores_exactly(self):
        work = self.work("chain")
        source = self.make_source(work)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(source)], name="Suite", dest=e2e.windows_path(dest))
        self.backup(settings, "/incremental")
        self.backup(settings, "/incremental")
        self.backup(settings, "/incremental")
        first, second, third = self.sets_in(dest)
        size = lambda index: sum(os.path.getsize(p) for p in self.set_files(index))  # noqa: E731
        self.assertLessEqual(size(second), size(first) // 100, "an unchanged run writes its list and index only")
        self.assertLessEqual(size(third), size(first) // 100)
        # The form a reader of whole sets only lists as nothing: no General name or date.
        with open(second, "rb") as f:
            text = f.read().decode("cp1252")
        self.assertNotIn("[General]", text)
        self.assertIn("[Incremental]", text)

        # Changes: one file changed, one deleted, one added, one renamed.
        e2e.write_file(os.path.join(source, "dossier1", "fichier1.txt"), b"autre contenu")
        os.remove(os.path.join(source, "dossier2", "fichier2.txt"))
        e2e.write_file(os.path.join(source, "nouveau.txt"), b"nouveau")
        os.rename(os.path.join(source, "dossier3", "fichier3.txt"), os.path.join(source, "dossier3", "renomme.txt"))
        self.backup(settings, "/incremental")
        newest = self.sets_in(dest)[-1]
        with open(os.path.splitext(newest)[0] + ".log", "rb") as f:
            self.assertIn("incrémentielle", f.read()[3:].decode("utf-8"))
        for archive in glob.glob(os.path.join(dest, "*.zip")):
            with zipfile.ZipFile(archive) as z:
                self.assertIsNone(z.testzip(), archive)
        expected = e2e.tree_of(source)
        # A file that is not in the newest set goes when the folders are emptied first.
        e2e.write_file(os.path.join(source, "intrus.txt"), b"x")
        os.remove(os.path.join(source, "photo.jpg"))
        code, out = self.run_program("/restore", e2e.windows_path(newest), "/cleandirs", "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(e2e.tree_of(source), expected)
        code, out = self.run_program("/verify", e2e.windows_path(newest))
        self.assertEqual(code, 0, out)

        # The base removed: /verify names it, and the restore touches nothing.
        os.remove(first)
        code, out = self.run_program("/verify", e2e.windows_path(newest))
        self.assertEqual(code, 2, out)
        self.assertIn(os.path.splitext(os.path.basename(first))[0], out)
        e2e.write_file(os.path.join(source, "intrus.txt"), b"x")
        code, out = self.run_program("/restore", e2e.windows_path(newest), "/cleandirs", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertTrue(os.path.exists(os.path.join(source, "intrus.txt")))
        # The next run does not build on the broken chain: a full set, and its log says why.
        self.backup(settings, "/incremental")
        with open(os.path.splitext(self.sets_in(dest)[-1])[0] + ".log", "rb") as f:
            self.assertIn("complète", f.read()[3:].decode("utf-8"))

    def test_keep_2_over_five_incremental_runs_leaves_every_remaining_set_restorable(self):
        work = self.work("keep")
        source = self.make_source(work)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(source)], name="Garde", dest=e2e.windows_path(dest))
        states = []
        for i in range(5):
            e2e.write_file(os.path.join(source, f"ajout{i}.txt"), f"ajout {i}".encode())
            self.backup(settings, "/incremental", "/keep", "2")
            states.append(e2e.tree_of(source))
        sets = self.sets_in(dest)
        self.assertEqual(len(sets), 5, "every set the two kept ones are made on stays")
        with open(os.path.splitext(sets[-1])[0] + ".log", "rb") as f:
            self.assertIn("gardée : une sauvegarde conservée en dépend", f.read()[3:].decode("utf-8"))
        for index, state in zip(sets, states):
            code, out = self.run_program("/verify", e2e.windows_path(index))
            self.assertEqual(code, 0, out)
            target = self.work("état" + os.path.basename(index))
            code, out = self.run_program("/restore", e2e.windows_path(index), "/to", e2e.windows_path(target), "/quiet")
            self.assertEqual(code, 0, out)
            self.assertEqual(e2e.tree_of(os.path.join(target, "données")), state)
        # A full set then one made on it: the old chain may go.
        self.backup(settings, "/full")
        self.backup(settings, "/incremental", "/keep", "2")
        self.assertEqual(len(self.sets_in(dest)), 2)
        code, out = self.run_program("/verify", e2e.windows_path(self.sets_in(dest)[-1]))
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
