#!/usr/bin/env python3
"""A folder of 70,000 files under Wine: refused by the default limit of 65,500 on a quiet run,
saved whole once the limit is raised (/maxfiles, or the settings file's seMaxFiles.Value),
restored identically, sound for /verify, and its archive sound for unzip -t and 7z t.

The files are empty or a few bytes, so the folder is cheap to make and to compare.
"""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

FILES = 70000


class LargeFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_large_folder")
        cls.session.start()
        cls.exe = cls.session.copy_program(os.environ["BV_E2E_APP"], "cli")

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def run_program(self, *args):
        return self.session.run_program(self.exe, *args, timeout=900)

    def test_a_folder_of_70000_files_once_the_limit_is_raised(self):
        work = os.path.join(self.session.work_dir, "large")
        shutil.rmtree(work, ignore_errors=True)
        source = os.path.join(work, "profil")
        for i in range(FILES):
            # 100 folders of 700 files; one file in ten holds its own number.
            folder = os.path.join(source, "d%02d" % (i % 100))
            if i < 100:
                os.makedirs(folder)
            with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
                if i % 10 == 0:
                    f.write(b"%d\r\n" % i)
        before = e2e.tree_of(source)
        self.assertEqual(len(before), FILES)
        dest = os.path.join(work, "dest")
        settings = os.path.join(work, "s.ini")
        e2e.settings_file(settings, [e2e.windows_path(source)], name="Profil", dest=e2e.windows_path(dest))

        # The default limit: left out on a quiet run, with a warning.
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 2, out)  # nothing else to save: no set
        self.assertIn("plus de 65500 fichiers, ignoré", out)

        # A bad limit is a bad command line.
        for value in ("65499", "10000001", "beaucoup"):
            code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/maxfiles", value, "/quiet")
            self.assertEqual(code, 4, out)
            self.assertIn('valeur incorrecte "%s" pour "/maxfiles"' % value, out)

        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/maxfiles", "70000", "/quiet")
        self.assertEqual(code, 0, out)
        archives = [f for f in os.listdir(dest) if f.endswith(".zip")]
        self.assertEqual(len(archives), 1, os.listdir(dest))
        archive = os.path.join(dest, archives[0])
        index = archive[:-len("0.zip")] + ".ini"
        for tool in (["unzip", "-tqq", archive], ["7z", "t", archive]):
            checked = subprocess.run(tool, capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        code, out = self.run_program("/verify", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 0, out)

        shutil.rmtree(source)
        os.makedirs(source)
        code, out = self.run_program("/restore", e2e.windows_path(index), "/quiet")
        self.assertEqual(code, 0, out)
        self.assertEqual(e2e.tree_of(source), before)

        # The settings file's limit serves every run, until /maxfiles replaces it (a full backup
        # from the settings' limit would only repeat the one above).
        e2e.settings_file(settings, [e2e.windows_path(source)], name="Profil", dest=e2e.windows_path(dest),
                          extra=["seMaxFiles.Value=69999"])
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("plus de 69999 fichiers, ignoré", out)
        e2e.settings_file(settings, [e2e.windows_path(source)], name="Profil", dest=e2e.windows_path(dest),
                          extra=["seMaxFiles.Value=soixante-dix mille"])
        code, out = self.run_program("/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn('valeur incorrecte "soixante-dix mille" pour Main\\seMaxFiles.Value', out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
