#!/usr/bin/env python3
"""The setup program under Wine, as a new user meets it: made with makensis from the built
programs (installer/brimvault.nsi), then

- a silent install puts the programs, the guide and the Start menu shortcut in place and writes
  the uninstall entry (read back with `reg query`); the program starts from the shortcut's
  target, in French on this French Windows with its English module beside it; an install over
  it keeps a changed Brimvault.ini; a silent uninstall removes the files, the shortcut and the
  entry and leaves the settings and a backup set made in between as they were;
- a folder that cannot be written: a clear refusal, nothing installed;
- a running Brimvault: the setup program asks to close it and goes on once it is closed;
- its pages are English on a Windows that is not French; cancelled, it installs nothing;
- once through the windows of the setup program and of the uninstaller, the settings removed
  by the uninstaller's check box (screenshots in the work folder).

Skipped, with a message, when makensis (Debian package nsis) is missing.
"""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "e2e"))
import brimvault_e2e as e2e  # noqa: E402

APP = os.environ.get("BV_E2E_APP", "")
ENGLISH_MODULE = os.environ.get("BV_E2E_APP_ENG", "")
MAKENSIS = shutil.which("makensis")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brimvault"
RUNNING = "Brimvault est en cours d'exécution"
# Buttons of the setup program's pages (NSIS): Next / Install / Finish, Cancel, Back.
NEXT, CANCEL = 1, 2


def build_version():
    """The version the build wrote from the top CMakeLists.txt."""
    with open(os.path.join(os.environ.get("BV_E2E_BUILD_DIR", ""), "generated", "build_config.h")) as f:
        return re.search(r'BV_VERSION_STRING "([\d.]+)"', f.read()).group(1)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def tree_digests(folder):
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            found[os.path.relpath(path, folder)] = digest(path)
    return found


def shortcut_target(lnk_path):
    """The local path a shell link points at (MS-SHLLINK: the LinkInfo's local base path)."""
    with open(lnk_path, "rb") as f:
        data = f.read()
    if len(data) < 76 or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError(f"{lnk_path} is not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 76
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if not flags & 0x2:  # HasLinkInfo
        raise ValueError(f"{lnk_path} has no link information")
    header_size = struct.unpack_from("<I", data, offset + 4)[0]
    if header_size >= 0x24:
        unicode_offset = struct.unpack_from("<I", data, offset + 28)[0]
        if unicode_offset:
            start = offset + unicode_offset
            end = data.index(b"\0\0", start)
            end += (end - start) % 2
            return data[start:end].decode("utf-16-le")
    start = offset + struct.unpack_from("<I", data, offset + 16)[0]
    return data[start:data.index(b"\0", start)].decode("cp1252")


def uninstaller_copy_runs(where):
    """True while the uninstaller's working copy (started from TEMP with _?=<folder>) runs."""
    where = ("_?=" + where).lower().encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().lower()
        except OSError:
            continue
        if where in command:
            return True
    return False


def wait_for_uninstaller_copy(session, folder):
    """`folder` as the uninstaller names it (C:\\users\\... for a folder of the prefix)."""
    where = subprocess.run(["winepath", "-w", folder], env=session.env, capture_output=True, text=True,
                           timeout=60).stdout.strip()
    e2e.wait_until(lambda: not uninstaller_copy_runs(where), timeout=180, what="the uninstaller's end")


def child_of_class(window, cls):
    """The first visible descendant of that class, or None."""
    for info in window.children():
        if info.get("class") == cls and info.get("visible", True):
            return e2e.Window(window.session, info["hwnd"])
    return None


@unittest.skipUnless(MAKENSIS, "makensis is missing (Debian package nsis, installed by scripts/setup.sh)")
@unittest.skipUnless(APP and ENGLISH_MODULE, "no program or English module built (BV_E2E_APP, BV_E2E_APP_ENG)")
class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_installer")
        cls.session.start()
        cls.version = build_version()
        cls.setup = cls.make_setup(cls.session.work_dir, cls.version)
        s = cls.session
        cls.local_appdata = s.unix_path(s.wine("cmd", "/c", "echo %LOCALAPPDATA%").stdout.strip())
        cls.appdata = s.unix_path(s.wine("cmd", "/c", "echo %APPDATA%").stdout.strip())
        cls.default_folder = os.path.join(cls.local_appdata, "Programs", "Brimvault")
        cls.start_menu_link = os.path.join(cls.appdata, "Microsoft", "Windows", "Start Menu", "Programs",
                                           "Brimvault.lnk")
        cls.desktop_link = os.path.join(s.unix_path(s.wine("cmd", "/c", "echo %USERPROFILE%").stdout.strip()),
                                        "Desktop", "Brimvault.lnk")

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    @staticmethod
    def make_setup(work, version):
        """The setup program, made from the built programs and a small guide."""
        files = os.path.join(work, "setup-files")
        os.makedirs(os.path.join(files, "guide"))
        shutil.copy2(APP, os.path.join(files, "Brimvault.exe"))
        shutil.copy2(ENGLISH_MODULE, os.path.join(files, "Brimvault.ENG"))
        for name in ("guide-fr.html", "guide-en.html"):
            with open(os.path.join(files, "guide", name), "w") as f:
                f.write("<!DOCTYPE html><title>Brimvault</title>\n")
        setup = os.path.join(work, f"Brimvault-{version}-setup.exe")
        subprocess.run([MAKENSIS, "-V2", f"-DVERSION={version}", f"-DFILES={files}", f"-DOUTFILE={setup}",
                        f"-DICON={os.path.join(TOP, 'resources', 'brimvault.ico')}",
                        os.path.join(TOP, "installer", "brimvault.nsi")], check=True, stdout=subprocess.DEVNULL)
        return setup

    def setUp(self):
        self.addCleanup(self.forget_install)

    def forget_install(self):
        """Whatever a test left: the default folder, the shortcuts and the entry."""
        for path in (self.default_folder,):
            shutil.rmtree(path, ignore_errors=True)
        for link in (self.start_menu_link, self.desktop_link):
            if os.path.exists(link):
                os.remove(link)
        self.session.wine("reg", "delete", UNINSTALL_KEY, "/f")

    def run_setup(self, *args):
        code, _ = self.session.run_program(self.setup, *args, timeout=300)
        return code

    def run_uninstaller(self, folder, *args):
        """Runs the uninstaller and waits for the copy of itself that does the work (it starts
        it from TEMP, naming the folder, so that its own file can go)."""
        code, _ = self.session.run_program(os.path.join(folder, "uninstall.exe"), *args, timeout=300)
        wait_for_uninstaller_copy(self.session, folder)
        return code

    def assert_installed(self, folder):
        self.assertEqual(digest(os.path.join(folder, "Brimvault.exe")), digest(APP))
        self.assertEqual(digest(os.path.join(folder, "Brimvault.ENG")), digest(ENGLISH_MODULE))
        for name in ("uninstall.exe", os.path.join("guide", "guide-fr.html"), os.path.join("guide", "guide-en.html")):
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
        self.assertTrue(os.path.isfile(self.start_menu_link))
        target = self.session.unix_path(shortcut_target(self.start_menu_link))
        self.assertEqual(os.path.realpath(target), os.path.realpath(os.path.join(folder, "Brimvault.exe")))

    def assert_uninstall_entry(self, folder):
        values = self.session.reg_values(UNINSTALL_KEY)
        self.assertIsNotNone(values, "no uninstall entry")

        def same_file(windows_path, name):
            self.assertEqual(os.path.realpath(self.session.unix_path(windows_path)),
                             os.path.realpath(os.path.join(folder, name)), windows_path)

        self.assertEqual(values["DisplayName"], "Brimvault")
        self.assertEqual(values["DisplayVersion"], self.version)
        self.assertEqual(values["Publisher"], "Pellwin")
        icon, index = values["DisplayIcon"].rsplit(",", 1)
        same_file(icon, "Brimvault.exe")
        self.assertEqual(index, "0")
        same_file(re.fullmatch(r'"(.+)"', values["UninstallString"]).group(1), "uninstall.exe")
        same_file(re.fullmatch(r'"(.+)" /S', values["QuietUninstallString"]).group(1), "uninstall.exe")
        size_kib = int(values["EstimatedSize"], 0)
        files = sum(os.path.getsize(os.path.join(r, n)) for r, _, ns in os.walk(folder) for n in ns)
        self.assertTrue(files // 1024 - 64 <= size_kib <= files // 1024 + 64, (size_kib, files))

    def make_backup_set(self, exe, folder):
        """A set made by the installed program into its default destination (in its folder)."""
        data = os.path.join(self.session.work_dir, "data")
        os.makedirs(data, exist_ok=True)
        with open(os.path.join(data, "lettre.txt"), "w") as f:
            f.write("à garder")
        settings = os.path.join(self.session.work_dir, "backup.ini")
        with open(settings, "wb") as f:
            f.write(f"[Main\\lbDirForSave.Items]\r\nCount=1\r\nItem0={e2e.windows_path(data)}\r\n".encode("cp1252"))
        code, out = self.session.run_program(exe, "/backup", "/settings", e2e.windows_path(settings), "/quiet")
        self.assertEqual(code, 0, out)
        sets = os.path.join(folder, "Sauvegardes")
        self.assertTrue(any(n.endswith(".zip") for n in os.listdir(sets)), os.listdir(sets))
        return sets

    # --- tests ---
    def test_silent_install_start_reinstall_and_uninstall(self):
        folder = self.default_folder
        self.assertEqual(self.run_setup("/S"), 0)
        self.assert_installed(folder)
        self.assert_uninstall_entry(folder)
        self.assertFalse(os.path.exists(os.path.join(folder, "Brimvault.ini")), "no settings file is shipped")
        self.assertFalse(os.path.exists(self.desktop_link), "no desktop shortcut by default")

        # The program starts from the shortcut's target: French here, its English module beside it.
        exe = self.session.unix_path(shortcut_target(self.start_menu_link))
        app = self.session.start_app(exe=exe, copy=False)
        self.assertEqual([t.strip() for t in app.ctl("IDC_PageControl").tabs()["items"]],
                         ["Sauvegarder", "Restaurer", "Options"])
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Créer la sauvegarde")
        self.session.screenshot("installed-program.png")
        self.assertEqual(app.close(), 0)
        settings = os.path.join(folder, "Brimvault.ini")
        self.assertTrue(os.path.isfile(settings))
        with open(settings, "ab") as f:
            f.write(b"[General]\r\nUpdateServer=http://127.0.0.1:9/\r\n")
        settings_before = digest(settings)

        sets = self.make_backup_set(exe, folder)
        sets_before = tree_digests(sets)

        # Over the earlier install: the settings stay as they were.
        self.assertEqual(self.run_setup("/S"), 0)
        self.assert_installed(folder)
        self.assertEqual(digest(settings), settings_before)
        self.assertEqual(tree_digests(sets), sets_before)

        # Silent uninstall: programs, shortcut and entry gone; settings and backup set stay.
        self.assertEqual(self.run_uninstaller(folder, "/S"), 0)
        for name in ("Brimvault.exe", "Brimvault.ENG", "uninstall.exe", "guide"):
            self.assertFalse(os.path.exists(os.path.join(folder, name)), name)
        self.assertFalse(os.path.exists(self.start_menu_link))
        self.assertIsNone(self.session.reg_values(UNINSTALL_KEY))
        self.assertEqual(digest(settings), settings_before)
        self.assertEqual(tree_digests(sets), sets_before)
        self.assertEqual(sorted(os.listdir(folder)), ["Brimvault.ini", "Sauvegardes"])

    def test_a_folder_that_cannot_be_written_installs_nothing(self):
        # A file where the folder's parent should be: no folder can be made there.
        blocker = os.path.join(self.session.work_dir, "blocker")
        with open(blocker, "w") as f:
            f.write("a file, not a folder")
        target = os.path.join(blocker, "Brimvault")
        code = self.run_setup("/S", "/D=" + e2e.windows_path(target))
        self.assertEqual(code, 2)
        self.assertTrue(os.path.isfile(blocker))
        self.assertIsNone(self.session.reg_values(UNINSTALL_KEY))
        self.assertFalse(os.path.exists(self.start_menu_link))
        self.assertFalse(os.path.exists(self.default_folder))

    def test_pages_are_english_on_a_windows_that_is_not_french_and_cancel_installs_nothing(self):
        s = self.session
        # Wine takes the user's interface language from the Unix locale of the process.
        french_env = s.env
        s.env = dict(french_env, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        try:
            program = s.launch(self.setup)
        finally:
            s.env = french_env
        page = s.wait_window("Brimvault Setup", timeout=60)
        e2e.wait_until(lambda: page.child(NEXT).usable, timeout=10, what="the welcome page")
        self.assertEqual(page.child(NEXT).text.replace("&", ""), "Next >")
        s.screenshot("setup-english.png")
        page.child(CANCEL).click()
        box = s.wait_message_box(page.pid, timeout=30, exclude=[page])
        box.press("yes")
        self.assertNotEqual(program.wait(60), 0)
        self.assertIsNone(self.session.reg_values(UNINSTALL_KEY))
        self.assertFalse(os.path.exists(self.default_folder))

    def test_through_the_windows_with_brimvault_running(self):
        # (A silent install's /D= takes no quotes, so no blank in this folder.)
        folder = os.path.join(self.session.work_dir, "Programmes", "Brimvault")
        # An installed Brimvault that runs while the new setup program is worked through.
        self.assertEqual(self.run_setup("/S", "/D=" + e2e.windows_path(folder)), 0)
        running = self.session.start_app(exe=os.path.join(folder, "Brimvault.exe"), copy=False)
        self.addCleanup(lambda: running.program.running() and running.program.kill())
        s = self.session
        program = s.launch(self.setup)
        title = "Installation de Brimvault"
        page = s.wait_window(title, timeout=60)
        steps = ["welcome", "components", "directory"]
        for step in steps:
            e2e.wait_until(lambda: page.child(NEXT).usable, timeout=10, what=f"the {step} page")
            s.screenshot(f"setup-{step}.png")
            if step == "components":
                # The tree's second line is the desktop shortcut: ticked with the space bar.
                tree = child_of_class(page, "SysTreeView32")
                tree.focus()
                tree.key("Down")
                tree.key("Space")
                s.screenshot("setup-components-desktop.png")
            if step == "directory":
                edit = child_of_class(page, "Edit")
                self.assertEqual(edit.text.rstrip("\\").lower(), e2e.windows_path(folder).lower(),
                                 "the folder page offers the earlier install's folder")
            page.child(NEXT).click()

        # The install stops for the running program.
        box = s.wait_message_box(page.pid, timeout=60, exclude=[page])
        self.assertIn(RUNNING, box.text)
        s.screenshot("setup-running.png")
        self.assertEqual(running.close(), 0)
        box.press(e2e.IDRETRY)
        # The install goes on; the setup program then shows its last page.
        button = lambda: page.child(NEXT).text.replace("&", "")  # noqa: E731
        e2e.wait_until(lambda: page.child(NEXT).usable and button() in ("Suivant >", "Fermer"), timeout=120,
                       what="the end of the install")
        if button() == "Suivant >":
            s.screenshot("setup-done.png")
            page.child(NEXT).click()
        e2e.wait_until(lambda: button() == "Fermer", timeout=10, what="the finish page")
        s.screenshot("setup-finish.png")
        page.child(NEXT).click()
        self.assertEqual(program.wait(60), 0)

        self.assert_installed(folder)
        self.assert_uninstall_entry(folder)
        self.assertTrue(os.path.isfile(self.desktop_link))
        self.assertTrue(os.path.isfile(os.path.join(folder, "Brimvault.ini")), "the settings of the first run stay")

        # The uninstaller's window, with "Supprimer aussi les réglages" ticked.
        uninstaller = s.launch(os.path.join(folder, "uninstall.exe"))
        # (NSIS's French caption of the uninstaller ends with a blank.)
        page = s.wait_window("Désinstallation de Brimvault ", timeout=60)
        e2e.wait_until(lambda: page.child(NEXT).usable, timeout=10, what="the confirmation page")
        s.screenshot("uninstall-confirm.png")
        page.child(NEXT).click()
        tree = e2e.wait_until(lambda: child_of_class(page, "SysTreeView32"), timeout=10, what="the components page")
        tree.focus()
        tree.key("Down")
        tree.key("Space")
        s.screenshot("uninstall-components.png")
        page.child(NEXT).click()
        e2e.wait_until(lambda: page.child(NEXT).usable and page.child(NEXT).text.replace("&", "") == "Fermer",
                       timeout=120, what="the end of the uninstall")
        s.screenshot("uninstall-done.png")
        page.child(NEXT).click()
        uninstaller.wait(60)
        wait_for_uninstaller_copy(self.session, folder)
        self.assertFalse(os.path.exists(folder), "settings ticked for removal: nothing is left")
        self.assertFalse(os.path.exists(self.start_menu_link))
        self.assertFalse(os.path.exists(self.desktop_link))
        self.assertIsNone(self.session.reg_values(UNINSTALL_KEY))


if __name__ == "__main__":
    unittest.main(verbosity=2)
