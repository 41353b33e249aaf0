#!/usr/bin/env python3
"""The whole road of an update under Wine: Brimvault 1.0.1.21 fetches a signed descriptor from an
HTTP server on 127.0.0.1 (named in its settings file), asks, writes out and starts the updater it
carries, which downloads Brimvault 1.0.1.22, waits until the running Brimvault is closed, replaces
it and starts the new version.

The hand-over is trusted: Brimvault writes the updater and its files into a fresh folder of
its own below the program data folder, never into TEMP, so a planted updater held open in TEMP
is never started and nothing planted or changed there during the update has any effect; the
folder is gone once the new version has started.

Also: the answer No writes nothing, a missing or wrong signature offers nothing, an unreachable
server says nothing, an up-to-date version is told on a manual check only, and a manual check
during the start delay gets the "Attente" box. The updater's own states (damaged download, stop,
English module) are tested with the updater alone in updater/tests/e2e."""

import glob
import hashlib
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "e2e"))
import brimvault_e2e as e2e  # noqa: E402

APP = os.environ.get("BV_E2E_APP", "")
NEW_APP = os.environ.get("BV_E2E_APP_NEW", "")
UPDATER = os.environ.get("BV_E2E_UPDATER", "")
KEY = os.environ.get("BV_E2E_UPDATE_KEY", "")
ENGLISH_MODULE = os.environ.get("BV_E2E_APP_ENG", "")
UPDATER_ENGLISH_MODULE = os.environ.get("BV_E2E_UPDATER_ENG", "")
PUBLISH = os.path.join(TOP, "scripts", "publish_update.py")
IDS = e2e.parse_ids(os.environ.get("BV_E2E_APP_IDS", os.path.join(TOP, "shell", "resource.h")))
UPDATER_IDS = e2e.parse_ids(os.path.join(TOP, "updater", "resource.h"))
SHOTS = os.environ.get("BV_UPDATE_SHOTS", "")
# A small Windows program that holds files open and leaves <own path>.started at every start.
HOLDER = os.path.join(os.environ.get("BV_E2E_BUILD_DIR", ""), "updater", "updater_mutex_holder.exe")

UPDATER_TITLE = "Mise à jour par internet"
PROMPT = ("Une nouvelle version de Brimvault est disponible! ( Version: {} )\n"
          "Voulez-vous mettre à jour maintenant?")
UP_TO_DATE = "Votre version est à jour!"
NOTES = "Version 1.0.1.22\n- Sauvegarde plus rapide des gros dossiers\n- Correction de l'aide"


class Site:
    """The project's web site on 127.0.0.1: files under a folder, the program file served slowly
    enough to see the progress. Remembers the paths asked for."""

    def __init__(self, root, exe_seconds=3.0):
        self.root = root
        self.exe_seconds = exe_seconds
        self.asked = []
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.asked.append(self.path)
                path = os.path.join(site.root, self.path.lstrip("/"))
                if not os.path.isfile(path):
                    self.send_error(404)
                    return
                with open(path, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                slow = self.path.endswith(".exe") and site.exe_seconds > 0
                step = 16384
                try:
                    for i in range(0, len(body), step):
                        self.wfile.write(body[i:i + step])
                        if slow:
                            time.sleep(site.exe_seconds * step / len(body))
                except (BrokenPipeError, ConnectionResetError):
                    pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def count(self, suffix):
        return sum(1 for p in self.asked if p.endswith(suffix))

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_ini(path):
    values = {}
    with open(path, "rb") as f:
        for line in f.read().decode("cp1252").split("\r\n"):
            if "=" in line:
                key, value = line.split("=", 1)
                values[key] = value
    return values


class UpdateTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_update")
        cls.session.start()
        users = glob.glob(os.path.join(cls.session.prefix, "drive_c", "users", "*"))
        cls.temp_dirs = [os.path.join(u, d) for u in users if not u.endswith("Public")
                         for d in ("Temp", os.path.join("AppData", "Local", "Temp"))
                         if os.path.isdir(os.path.join(u, d))]
        cls.site_dir = os.path.join(cls.session.work_dir, "site")
        os.makedirs(os.path.join(cls.site_dir, "files"))
        shutil.copy2(NEW_APP, os.path.join(cls.site_dir, "files", "Brimvault.exe"))
        with open(NEW_APP, "rb") as f:
            cls.new_bytes = f.read()
        cls.site = Site(cls.site_dir)
        cls.count = 0
        cls.update_root = os.path.join(cls.session.prefix, "drive_c", "ProgramData", "Brimvault")

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()
        cls.session.stop()

    def setUp(self):
        self.__class__.count += 1
        for name in ("Brimvault_updater.exe", "Brimvault_updater.ini", "Brimvault_updater.diz",
                     "Brimvault_updater_tmp.exe", "Brimvault_updater.exe.started"):
            for path in self.temp_files(name):
                os.remove(path)
        for folder in self.update_folders():
            shutil.rmtree(folder)
        # The program makes the root of its update folders itself, as the Administrators' own. One
        # found already there is used only when Administrators or SYSTEM own it, and Wine keeps no
        # owner (every folder reads back as the user's): each test starts without it.
        shutil.rmtree(self.update_root, ignore_errors=True)
        self.publish("1.0.1.22")
        self.apps = []
        self.holders = []

    def tearDown(self):
        for app in self.apps:
            if app.window.exists():
                app.window.close(timeout=5)
        for win in self.session.windows(title=UPDATER_TITLE):
            e2e.Window(self.session, win["hwnd"]).close(timeout=5)
        # A program still ending could clear TEMP while the next test plants files there.
        for app in self.apps:
            try:
                app.program.wait(10)
            except TimeoutError:
                app.program.kill()
        for holder in self.holders:
            if holder.poll() is None:
                holder.stdin.write(b"go\n")
                holder.stdin.flush()
                holder.wait(10)
            holder.stdin.close()
            holder.stdout.close()

    # --- helpers ---
    def update_folders(self):
        return sorted(glob.glob(os.path.join(self.update_root, "update-*")))

    def update_file(self, name):
        """A file in the one update folder, or None."""
        found = [p for f in self.update_folders() for p in glob.glob(os.path.join(f, name))]
        return found[0] if found else None

    def hold_open(self, path):
        """Holds `path` open from a Windows program, without delete sharing, until tearDown."""
        holder = subprocess.Popen(["wine", HOLDER, "hold-file", e2e.windows_path(path)], env=self.session.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  cwd=self.session.work_dir)
        self.holders.append(holder)
        self.assertEqual(holder.stdout.readline().strip(), b"held")

    def plant_in_temp(self, victim):
        """What another program of the user leaves in TEMP before an update: an updater of its
        own held open so it cannot be deleted, and handoff and notes files aimed elsewhere."""
        temp = self.temp_dirs[0]
        planted = {}
        exe = os.path.join(temp, "Brimvault_updater.exe")
        shutil.copy2(HOLDER, exe)
        for name, body in (("Brimvault_updater.ini",
                            "[Main]\r\nActualVer=1.0.1.21\r\nNewVer=9.9.9.9\r\n"
                            f"FileToDown={self.site.url}/files/planted.exe\r\nFileSize=7\r\n"
                            "FileMD5=D41D8CD98F00B204E9800998ECF8427E\r\n"
                            f"OldFilePath={e2e.windows_path(victim)}\r\nSkin={e2e.windows_path(victim)}\r\n"
                            "UpdateAtRun=1\r\n\r\n"),
                           ("Brimvault_updater.diz", "Version 9.9.9.9\r\n")):
            path = os.path.join(temp, name)
            with open(path, "wb") as f:
                f.write(body.encode("cp1252"))
            planted[path] = body.encode("cp1252")
        self.hold_open(exe)
        with open(exe, "rb") as f:
            planted[exe] = f.read()
        return planted

    def temp_files(self, name):
        return [p for t in self.temp_dirs for p in glob.glob(os.path.join(t, name))]

    def temp_file(self, name):
        found = self.temp_files(name)
        return found[0] if found else None

    def publish(self, version, notes=NOTES):
        notes_path = os.path.join(self.session.work_dir, "notes.txt")
        with open(notes_path, "w", encoding="utf-8") as f:
            f.write(notes)
        subprocess.run([sys.executable, PUBLISH, "--program", NEW_APP, "--version", version,
                        "--notes", notes_path, "--url", self.site.url + "/files/Brimvault.exe",
                        "--key", KEY, "--out", self.site_dir], check=True, stdout=subprocess.DEVNULL)
        self.descriptor = os.path.join(self.site_dir, "update", "Brimvault.ini")
        self.signature = self.descriptor + ".sig"

    def start_app(self, server=None, english=False):
        """Brimvault 1.0.1.21 in a folder of its own, its settings file naming the server; with
        `english`, its English language module beside it and chosen in its settings."""
        folder = os.path.join(self.session.work_dir, f"app{self.count}-{len(self.apps)}")
        os.makedirs(folder)
        exe = os.path.join(folder, "Brimvault.exe")
        shutil.copy2(APP, exe)
        settings = f"[General]\r\nUpdateServer={server or self.site.url}\r\n"
        if english:
            # On this French Windows the module speaks only when the Options tab says English.
            shutil.copy2(ENGLISH_MODULE, os.path.join(folder, "Brimvault.ENG"))
            settings += "[Main]\r\ncbLanguage.ItemIndex=2\r\n"
        with open(os.path.join(folder, "Brimvault.ini"), "wb") as f:
            f.write(settings.encode("ascii"))
        app = self.session.start_app(exe=exe, copy=False)
        self.apps.append(app)
        return app

    def check_now(self, app):
        app.ctl("IDC_btCheckUpdate").click()

    def wait_checked(self, before, suffix=".ini.sig"):
        e2e.wait_until(lambda: self.site.count(suffix) > before, timeout=15, what=f"a request for {suffix}")

    def shot(self, name):
        path = self.session.screenshot(name)
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            shutil.copy2(path, os.path.join(SHOTS, os.path.basename(path)))
        return path

    def assert_prompt(self, box, version="1.0.1.22"):
        self.assertEqual(box.caption, "Information")
        self.assertEqual(box.text.replace("\r\n", "\n"), PROMPT.format(version))
        self.assertEqual(sorted(box.button_ids()), [e2e.IDYES, e2e.IDNO])

    # --- tests ---
    def test_update_from_prompt_to_restart_of_the_new_version(self):
        victim = os.path.join(self.session.work_dir, f"victim{self.count}.txt")
        with open(victim, "wb") as f:
            f.write(b"not to be touched")
        planted = self.plant_in_temp(victim)
        marker = os.path.join(self.temp_dirs[0], "Brimvault_updater.exe.started")

        app = self.start_app()
        self.assertEqual(app.ctl("IDC_lVersion").text, "Version 1.0.1 Build: 21 par Pellwin")
        box = app.wait_message_box(timeout=30)
        self.assert_prompt(box)
        self.shot("update_prompt.png")
        box.press("yes")

        updater = self.session.wait_window(UPDATER_TITLE, ids=UPDATER_IDS, timeout=30)
        # What Brimvault wrote beside the updater, in a fresh folder of its own.
        self.assertEqual(len(self.update_folders()), 1)
        self.assertRegex(os.path.basename(self.update_folders()[0]), r"^update-[0-9a-f]{32}$")
        updater_exe = self.update_file("Brimvault_updater.exe")
        self.assertIsNotNone(updater_exe)
        with open(updater_exe, "rb") as f, open(UPDATER, "rb") as g:
            self.assertEqual(f.read(), g.read(), "the carried updater is written byte for byte")
        handoff = read_ini(self.update_file("Brimvault_updater.ini"))
        self.assertEqual(handoff["ActualVer"], "1.0.1.21")
        self.assertEqual(handoff["NewVer"], "1.0.1.22")
        self.assertEqual(handoff["FileToDown"], self.site.url + "/files/Brimvault.exe")
        self.assertEqual(handoff["FileSize"], str(len(self.new_bytes)))
        self.assertEqual(handoff["FileMD5"], hashlib.md5(self.new_bytes).hexdigest().upper())
        self.assertEqual(handoff["OldFilePath"].lower(), e2e.windows_path(app.program.exe).lower())
        self.assertEqual(handoff["Language"], "")
        self.assertEqual(handoff["UpdateAtRun"], "1")
        if handoff["Skin"]:
            self.assertRegex(handoff["Skin"], r"\\ProgramData\\Brimvault\\update-[0-9a-f]{32}\\skin[1-5]\.skn$")
        with open(self.update_file("Brimvault_updater.diz"), "rb") as f:
            self.assertEqual(f.read(), NOTES.replace("\n", "\r\n").encode("cp1252") + b"\r\n")

        # The updater starts by itself and shows its progress.
        state = lambda: updater.child("IDC_LSTATE").text  # noqa: E731
        e2e.wait_until(lambda: state().startswith("Téléchargement"), timeout=20, what="download")
        self.assertEqual(updater.child("IDC_LNEWVER").text, "Nouvelle version: 1.0.1 Build: 22")
        e2e.wait_until(lambda: updater.child("IDC_PROGRESSBAR").progress()["pos"] > 0, timeout=10,
                       what="progress")
        self.shot("update_downloading.png")
        # Changing TEMP during the update changes nothing: the download goes beside the updater.
        with open(os.path.join(self.temp_dirs[0], "Brimvault_updater_tmp.exe"), "wb") as f:
            f.write(b"planted download")
        planted[os.path.join(self.temp_dirs[0], "Brimvault_updater_tmp.exe")] = b"planted download"

        # Brimvault still runs: the updater asks to close it.
        updater_pid = updater.pid
        box = self.session.wait_message_box(updater_pid, timeout=60, exclude=[updater], caption="Mise à jour")
        self.assertIn("Brimvault est actuellement en cours d'exécution", box.text)
        self.assertEqual(state(), "ERREUR: Application en cours d'execution...")
        self.shot("update_close_brimvault.png")
        self.assertEqual(app.close(), 0)
        box.press("ok")

        box = self.session.wait_message_box(updater_pid, timeout=30, exclude=[updater], caption="Information")
        self.assertEqual(box.text.replace("\r\n", "\n"), "Mise à jour réussi!\nvous pouvez redémarrer le programme")
        box.press("ok")
        with open(app.program.exe, "rb") as f:
            self.assertEqual(f.read(), self.new_bytes, "the program file is the new release")
        self.assertEqual(state(), "Mise à jour réussi.")
        checks_before_restart = self.site.count(".ini.sig")
        restart = updater.child("IDC_BTSTARTSTOP")
        self.assertEqual(restart.text, "Redémarrer le programme")
        self.shot("update_done.png")

        restart.click()
        self.assertTrue(updater.wait_gone(15))
        new = self.session.wait_window("Brimvault", ids=IDS, timeout=30)
        self.assertEqual(new.child("IDC_lVersion").text, "Version 1.0.1 Build: 22 par Pellwin")
        self.shot("update_new_version.png")
        self.assertIsNone(self.update_file("Brimvault_updater.ini"), "the updater deletes its handoff file")
        self.assertIsNone(self.update_file("Brimvault_updater.diz"), "the updater deletes its notes file")
        self.assertIsNone(self.update_file("Brimvault_updater_tmp.exe"))
        # Its own check at start finds nothing newer.
        e2e.wait_until(lambda: self.site.count(".ini.sig") > checks_before_restart, timeout=20,
                       what="the check at start of the new version")
        self.assertTrue(self.session.no_message_box(new.pid, exclude=[new], wait=2.0))

        # The updater's program file cannot go while it runs; the restarted version's check at
        # start, 1.5 s after it shows, removes what is left of the update's folder.
        e2e.wait_until(lambda: self.update_folders() == [], timeout=20, what="the update's folder removed")
        self.assertTrue(new.close(10))

        # Nothing planted in TEMP was started, read into the update or changed.
        self.assertFalse(os.path.exists(marker), "the planted updater in TEMP was started")
        for path, body in planted.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), body, path)
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"not to be touched")
        self.assertEqual(self.site.count("/files/planted.exe"), 0)

    def test_no_writes_nothing_and_a_manual_check_asks_again(self):
        app = self.start_app()
        box = app.wait_message_box(timeout=30)
        self.assert_prompt(box)
        box.press("no")
        time.sleep(1.0)
        for name in ("Brimvault_updater.exe", "Brimvault_updater.ini", "Brimvault_updater.diz"):
            self.assertIsNone(self.temp_file(name), name)
        self.assertEqual(self.update_folders(), [])
        self.assertEqual(self.session.windows(title=UPDATER_TITLE), [])

        self.check_now(app)
        box = app.wait_message_box(timeout=15)
        self.assert_prompt(box)
        box.press("no")
        self.assertEqual(app.close(), 0)

    def test_only_a_descriptor_with_a_good_signature_is_used(self):
        app = self.start_app()
        box = app.wait_message_box(timeout=30)
        self.assert_prompt(box)
        box.press("no")
        with open(self.descriptor, "rb") as f:
            body = f.read()
        with open(self.signature, "rb") as f:
            signature = f.read()

        def damaged(data, index):
            return data[:index] + bytes([data[index] ^ 1]) + data[index + 1:]

        cases = [
            ("missing signature", body, None),
            ("empty signature", body, b""),
            ("signature with one bit changed", body, damaged(signature, 100)),
            ("download address changed after signing",
             body.replace(b"/files/Brimvault.exe", b"/files/Brimvault.exf"), signature),
            ("version changed after signing", body.replace(b"1.0.1.22", b"1.0.1.23"), signature),
        ]
        for what, descriptor, sig in cases:
            with self.subTest(what):
                with open(self.descriptor, "wb") as f:
                    f.write(descriptor)
                if sig is None:
                    os.remove(self.signature)
                else:
                    with open(self.signature, "wb") as f:
                        f.write(sig)
                before = self.site.count(".ini.sig")
                self.check_now(app)
                self.wait_checked(before)
                self.assertTrue(app.no_message_box(wait=2.0), f"{what}: nothing may be offered")

        # The same server with good signatures: the check works, so the silence above was the refusal.
        for version in ("1.0.1.21", "1.0.1.20"):
            self.publish(version)
            self.check_now(app)
            box = app.wait_message_box(timeout=15)
            self.assertEqual((box.caption, box.text), ("Information", UP_TO_DATE))
            self.assertEqual(box.button_ids(), [e2e.IDOK])
            self.shot(f"update_up_to_date_{version}.png")
            box.press("ok")
        self.assertEqual(app.close(), 0)

    @unittest.skipUnless(ENGLISH_MODULE, "no English module built (BV_E2E_APP_ENG)")
    def test_update_check_speaks_english_with_the_english_module(self):
        app = self.start_app(english=True)
        offer = app.wait_message_box(timeout=30)
        self.assertEqual(offer.caption, "Information")
        self.assertEqual(offer.text.replace("\r\n", "\n"),
                         "A new version of Brimvault is available! ( Version: 1.0.1.22 )\nDo you want to update now?")
        self.assertEqual(sorted(offer.button_ids()), [e2e.IDYES, e2e.IDNO])
        offer.press("no")
        self.assertEqual(self.update_folders(), [])

        self.publish("1.0.1.21")
        before = self.site.count(".ini.sig")
        self.check_now(app)
        self.wait_checked(before)
        box = app.wait_message_box(timeout=15)
        self.assertEqual((box.caption, box.text), ("Information", "Your version is up to date!"))
        self.shot("update_up_to_date_english.png")
        box.press("ok")
        self.assertEqual(app.close(), 0)

    @unittest.skipUnless(ENGLISH_MODULE and UPDATER_ENGLISH_MODULE, "no English modules built")
    def test_the_english_program_starts_the_updater_in_english(self):
        app = self.start_app(english=True)
        offer = app.wait_message_box(timeout=30)
        self.assertTrue(offer.text.startswith("A new version of Brimvault is available!"), offer.text)
        offer.press("yes")

        updater = self.session.wait_window("Update over the internet", ids=UPDATER_IDS, timeout=30)
        handoff = read_ini(self.update_file("Brimvault_updater.ini"))
        self.assertEqual(handoff["Language"], "eng")
        with open(self.update_file("Brimvault_updater.ENG"), "rb") as f, open(UPDATER_ENGLISH_MODULE, "rb") as g:
            self.assertEqual(f.read(), g.read(), "the updater's module is written beside it byte for byte")
        self.shot("update_english_updater.png")

        box = self.session.wait_message_box(updater.pid, timeout=60, exclude=[updater], caption="Update")
        self.assertFalse(re.search(r"[àâçéèêô]", box.text), box.text)
        self.assertEqual(app.close(), 0)
        box.press("ok")
        box = self.session.wait_message_box(updater.pid, timeout=30, exclude=[updater], caption="Information")
        self.assertEqual(box.text.replace("\r\n", "\n"), "Update done!\nyou can restart the program")
        box.press("ok")
        updater.child("IDC_BTSTARTSTOP").click()
        self.assertTrue(updater.wait_gone(15))
        self.assertIsNone(self.update_file("Brimvault_updater.ENG"), "the updater deletes its module at exit")

        # The new version, with the same module and settings beside it, speaks English too.
        new = self.session.wait_window("Brimvault", ids=IDS, timeout=30)
        self.assertEqual(new.child("IDC_btMakeSave").text, "Make the backup")
        e2e.wait_until(lambda: self.update_folders() == [], timeout=20, what="the update's folder removed")
        self.assertTrue(new.close(10))

    def test_up_to_date_is_not_told_at_start(self):
        self.publish("1.0.1.21")
        app = self.start_app()
        e2e.wait_until(lambda: self.site.count(".ini.sig") > 0, timeout=20, what="the check at start")
        self.assertTrue(app.no_message_box(wait=2.0))
        self.assertEqual(app.close(), 0)

    def test_unreachable_server_says_nothing(self):
        app = self.start_app(server=f"http://127.0.0.1:{free_port()}")
        time.sleep(2.5)  # the check at start has run
        self.check_now(app)
        self.assertTrue(app.no_message_box(wait=3.0))
        # A check still running would answer a second press with "Attente": it ended, silently.
        self.check_now(app)
        self.assertTrue(app.no_message_box(wait=3.0))
        self.assertEqual(app.close(), 0)

    def test_manual_check_during_the_start_delay_is_told_to_wait(self):
        app = self.start_app()
        shown = time.monotonic()
        # The window shows before the end of its show steps; the check at start is the last one.
        time.sleep(0.5)
        self.assertLess(time.monotonic() - shown, 1.5, "the press comes within the start delay")
        self.check_now(app)
        box = app.wait_message_box(timeout=10)
        self.assertEqual((box.caption, box.text), ("Attente", "Une vérification est déjà en cours, merci de patienter."))
        self.assertEqual(box.button_ids(), [e2e.IDOK])
        self.shot("update_wait.png")
        box.press("ok")
        # The check at start goes on and offers the new version.
        box = app.wait_message_box(timeout=30)
        self.assert_prompt(box)
        box.press("no")
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
