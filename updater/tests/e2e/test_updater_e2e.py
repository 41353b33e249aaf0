#!/usr/bin/env python3
"""Brimvault_updater.exe alone under Wine: a handoff file and release notes written by hand, a
release served over HTTP from 127.0.0.1, and the window driven from outside by bvdrive.

Covers the download with its progress display, stop and new start, the MD5 check (a damaged
file is refused and deleted), the wait for the main program's mutex, the replacement of the
old program file, the restart, the reuse of a complete download, the clean-up at exit, the
English language module and the handed-over skin; and that the download lives beside the
updater, is never taken from TEMP, and cannot be changed by another program between its check
and its move."""

import glob
import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(TOP, "e2e"))
import brimvault_e2e as e2e  # noqa: E402

TITLE_FR = "Mise à jour par internet"
TITLE_EN = "Update over the internet"
UPDATER = os.environ.get("BV_UPDATER_EXE", "")
MODULE_ENG = os.environ.get("BV_UPDATER_ENG", "")
HOLDER = os.environ.get("BV_MUTEX_HOLDER", "")
SKIN = os.environ.get("BV_SKIN_FILE", os.path.join(TOP, "resources", "skins", "green-purple.skn"))
IDS = e2e.parse_ids(os.path.join(TOP, "updater", "resource.h"))
SHOTS = os.environ.get("BV_UPDATER_SHOTS", "")


def windows_path(unix_path):
    """The path as Wine shows it: drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class ReleaseServer:
    """Serves one file (anything else as 404), optionally slowly; counts the requests. Each test
    uses a name of its own: WinInet's cache must not hand one test the file of another."""

    def __init__(self, body, bytes_per_second=0, name="new.exe"):
        self.body = body
        self.rate = bytes_per_second
        self.requests = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests += 1
                if self.path != "/" + name:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(server.body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                step = 4096
                try:
                    for i in range(0, len(server.body), step):
                        self.wfile.write(server.body[i:i + step])
                        if server.rate:
                            time.sleep(step / server.rate)
                except (BrokenPipeError, ConnectionResetError):
                    pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/{name}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def write_handoff(folder, **values):
    keys = ["ActualVer", "NewVer", "FileToDown", "FileSize", "FileMD5", "Author", "Mail", "WebPage",
            "OldFilePath", "Language", "Skin", "UpdateAtRun"]
    lines = ["[Main]"] + [f"{k}={values[k]}" for k in keys if k in values] + [""]
    with open(os.path.join(folder, "Brimvault_updater.ini"), "wb") as f:
        f.write("\r\n".join(lines).encode("cp1252") + b"\r\n")


def write_notes(folder):
    notes = ("Version 1.0.1 :\r\n- Correction de l\\'aide en ligne\r\n- Sauvegarde plus rapide des gros dossiers\r\n"
             "  version indentée\r\nVERSION 1.0.0 :\r\n- Première version publique\r\n")
    with open(os.path.join(folder, "Brimvault_updater.diz"), "wb") as f:
        f.write(notes.encode("cp1252"))


class UpdaterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="updater_e2e")
        cls.session.start()
        users = glob.glob(os.path.join(cls.session.prefix, "drive_c", "users", "*"))
        temps = [os.path.join(u, d) for u in users if not u.endswith("Public")
                 for d in ("Temp", os.path.join("AppData", "Local", "Temp"))]
        cls.temp_dirs = [t for t in temps if os.path.isdir(t)]
        with open(HOLDER, "rb") as f:
            cls.release = f.read()  # a real program, so the restart can be seen
        cls.release_md5 = hashlib.md5(cls.release).hexdigest()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.__class__.count += 1
        self.folder = os.path.join(self.session.work_dir, f"run{self.count}")
        os.makedirs(os.path.join(self.folder, "target"))
        self.exe = os.path.join(self.folder, "Brimvault_updater.exe")
        shutil.copy2(UPDATER, self.exe)
        self.target = os.path.join(self.folder, "target", "Brimvault.exe")
        with open(self.target, "wb") as f:
            f.write(b"old program")
        for path in self.downloads():
            os.remove(path)
        self.servers = []
        self.holder = None

    def tearDown(self):
        for server in self.servers:
            server.stop()
        if self.holder:
            if self.holder.poll() is None:
                self.holder.kill()
                self.holder.wait(10)
            self.holder.stdin.close()
            self.holder.stdout.close()

    # --- helpers ---
    def downloads(self):
        """Downloads beside the updater, where they belong, and any in TEMP, where none may go."""
        return [p for t in [self.folder] + self.temp_dirs for p in glob.glob(os.path.join(t, "Brimvault_updater_tmp.exe"))
                if os.path.isfile(p)]

    def download_path(self):
        return os.path.join(self.folder, "Brimvault_updater_tmp.exe")

    def serve(self, body, rate=0):
        server = ReleaseServer(body, rate, f"release{self.count}-{len(self.servers)}.exe")
        self.servers.append(server)
        return server

    def handoff(self, **overrides):
        values = dict(ActualVer="1.0.0.12", NewVer="1.0.1.3", FileToDown="http://127.0.0.1:9/none",
                      FileSize=len(self.release), FileMD5=self.release_md5.lower(), Author="Jean Dupont",
                      Mail="contact@brimvault.org", WebPage="https://www.brimvault.org/",
                      OldFilePath=windows_path(self.target), Language="", Skin="", UpdateAtRun=1)
        values.update(overrides)
        write_handoff(self.folder, **values)
        write_notes(self.folder)

    def start(self, title=TITLE_FR):
        self.program = self.session.launch(self.exe)
        self.win = self.session.wait_window(title, ids=IDS, timeout=30)
        self.pid = self.win.pid
        return self.win

    def text(self, name):
        return self.win.child(name).text

    def wait_state(self, test, timeout=30.0, what="state"):
        return e2e.wait_until(lambda: test(self.text("IDC_LSTATE")), timeout=timeout, interval=0.1, what=what)

    def notes_selection_empty(self):
        selection = int(self.win.child("IDC_REINFOVERSION").send(0x00B0))  # EM_GETSEL: end << 16 | start
        return selection & 0xFFFF == (selection >> 16) & 0xFFFF

    def shot(self, name):
        path = self.session.screenshot(name)
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            shutil.copy2(path, os.path.join(SHOTS, os.path.basename(path)))
        return path

    def quit(self):
        self.win.child("IDC_BTQUIT").click()
        self.program.wait(15)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Brimvault_updater.ini")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Brimvault_updater.diz")))
        self.assertTrue(os.path.exists(self.exe), "the updater never deletes itself")
        self.assertEqual(self.downloads(), [], "the update's folder goes with the updater, download included")

    def hold_mutex(self):
        self.holder = subprocess.Popen(["wine", HOLDER, "hold"], env=self.session.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=self.session.work_dir)
        self.assertEqual(self.holder.stdout.readline().strip(), b"held")

    def tamper(self, path):
        """Another Windows program tries to change `path`; its answer per way tried."""
        done = subprocess.run(["wine", HOLDER, "tamper", windows_path(path)], env=self.session.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=self.session.work_dir, timeout=60)
        return dict(line.split() for line in done.stdout.decode().splitlines() if line.strip())

    def release_mutex(self):
        self.holder.stdin.write(b"go\n")
        self.holder.stdin.flush()
        self.assertEqual(self.holder.stdout.readline().strip(), b"released")
        self.holder.wait(10)

    # --- tests ---
    def test_damaged_download_is_refused_and_deleted(self):
        server = self.serve(self.release)
        self.handoff(FileToDown=server.url, FileMD5="0123456789ABCDEF0123456789ABCDEF")
        self.start()
        self.assertEqual(self.text("IDC_LACTUALVER"), "Version actuel: 1.0.0 Build: 12")
        self.assertEqual(self.text("IDC_LNEWVER"), "Nouvelle version: 1.0.1 Build: 3")
        self.assertEqual(self.text("IDC_LSIZEDOWN"), f"Taille: {len(self.release) // 1024} Ko")
        self.assertEqual(self.text("IDC_LAUTHOR"), "Auteur: Jean Dupont")
        self.wait_state(lambda s: s == "ERREUR: Le fichier est abimé", what="damaged file")
        self.assertEqual(server.requests, 1)
        self.assertEqual(self.downloads(), [], "a damaged download is deleted")
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Mettre à jour")
        self.assertTrue(self.win.child("IDC_BTSTARTSTOP").enabled)
        self.assertTrue(self.win.child("IDC_BTQUIT").enabled)
        self.assertEqual(self.text("IDC_LPOURCENT"), "0 %")
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), b"old program")
        self.shot("updater_damaged.png")
        self.quit()

    def test_unreachable_server_ends_in_a_refused_file(self):
        self.handoff(FileToDown="http://127.0.0.1:9/release.exe")  # nothing listens on port 9
        self.start()
        self.wait_state(lambda s: s == "ERREUR: Le fichier est abimé", what="refused file")
        self.assertEqual(self.downloads(), [])
        self.quit()

    def test_download_that_cannot_be_written_reports_the_error(self):
        blocker = self.download_path()
        os.makedirs(blocker)  # a folder where the download should go
        try:
            server = self.serve(self.release)
            self.handoff(FileToDown=server.url)
            self.start()
            box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Erreur")
            self.assertTrue(box.text.startswith("FileCreateError erreur, avec le message: "), box.text)
            self.assertEqual(self.text("IDC_LSTATE"), "Erreur inconnu")
            box.press("ok")
            self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Mettre à jour")
            self.assertTrue(self.win.child("IDC_BTQUIT").enabled)
            self.quit()
        finally:
            os.rmdir(blocker)

    def test_download_waits_for_main_program_then_replaces_and_restarts(self):
        server = self.serve(self.release, rate=max(len(self.release) // 3, 4096))  # about 3 s
        self.handoff(FileToDown=server.url)
        self.hold_mutex()
        self.start()
        self.wait_state(lambda s: s.startswith("Téléchargement @ ") and s.endswith(" Ko/sec..."), what="speed")
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Arrêter")
        self.assertFalse(self.win.child("IDC_BTQUIT").enabled)
        self.win.close(timeout=1)  # refused while the update runs
        self.assertTrue(self.win.exists())
        self.assertRegex(self.text("IDC_LPOURCENT"), r"^\d+ %$")
        self.assertRegex(self.text("IDC_LTIMELEFT"), r"^Temps restant: \d\d:\d\d:\d\d$")
        self.shot("updater_downloading.png")

        box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Mise à jour")
        self.assertIn("Brimvault est actuellement en cours d'exécution", box.text)
        self.assertEqual(self.text("IDC_LSTATE"), "ERREUR: Application en cours d'execution...")
        self.shot("updater_main_program_running.png")
        box.press("ok")  # still running: asked again
        box = self.session.wait_message_box(self.pid, timeout=15, exclude=[self.win], caption="Mise à jour")
        self.release_mutex()
        box.press("ok")

        box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Information")
        self.assertEqual(box.text.replace("\r\n", "\n"), "Mise à jour réussi!\nvous pouvez redémarrer le programme")
        self.shot("updater_done_box.png")
        box.press("ok")
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), self.release, "the old program file is replaced")
        self.assertEqual(self.downloads(), [])
        self.assertEqual(self.text("IDC_LSTATE"), "Mise à jour réussi.")
        self.assertEqual(self.text("IDC_LPOURCENT"), "100%")
        self.assertEqual(self.text("IDC_LACTUALVER"), "Version actuel: 1.0.1.3")
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Redémarrer le programme")
        self.assertTrue(self.notes_selection_empty())
        self.shot("updater_done.png")

        self.win.child("IDC_BTSTARTSTOP").click()
        self.program.wait(15)
        e2e.wait_until(lambda: os.path.exists(self.target + ".started"), timeout=20, what="restarted program")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Brimvault_updater.ini")))

    def test_stop_deletes_the_partial_file_and_a_new_press_starts_again(self):
        body = self.release * 4
        server = self.serve(body, rate=len(body) // 6)  # about 6 s
        self.handoff(FileToDown=server.url, FileSize=len(body), FileMD5=hashlib.md5(body).hexdigest())
        self.start()
        self.wait_state(lambda s: s.startswith("Téléchargement"), what="download")
        time.sleep(1.5)
        self.win.child("IDC_BTSTARTSTOP").click()
        self.wait_state(lambda s: s == "Téléchargement annulé", what="stop")
        self.assertEqual(self.downloads(), [])
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Mettre à jour")
        self.assertEqual(self.text("IDC_LTIMELEFT"), "Temps restant: 00:00:00")
        self.assertTrue(self.win.child("IDC_BTQUIT").enabled)
        self.shot("updater_stopped.png")

        server.rate = 0
        self.win.child("IDC_BTSTARTSTOP").click()
        try:
            box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Information")
        except e2e.DriverError:
            self.fail(f"no end: state {self.text('IDC_LSTATE')!r}, requests {server.requests}")
        box.press("ok")
        self.assertEqual(server.requests, 2)
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), body)
        self.quit()

    def test_complete_download_is_installed_without_fetching_again(self):
        server = self.serve(b"not the release")
        self.handoff(FileToDown=server.url)
        with open(self.download_path(), "wb") as f:
            f.write(self.release)
        self.start()
        box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Information")
        box.press("ok")
        self.assertEqual(server.requests, 0)
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), self.release)
        self.quit()

    def test_a_download_in_temp_is_never_used(self):
        server = self.serve(self.release)
        self.handoff(FileToDown=server.url)
        self.assertTrue(self.temp_dirs)
        planted = os.path.join(self.temp_dirs[0], "Brimvault_updater_tmp.exe")
        with open(planted, "wb") as f:
            f.write(self.release)  # even the right bytes: the updater reads nothing from TEMP
        try:
            self.start()
            box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Information")
            box.press("ok")
            self.assertEqual(server.requests, 1, "downloaded into its own folder, not taken from TEMP")
            with open(self.target, "rb") as f:
                self.assertEqual(f.read(), self.release)
            with open(planted, "rb") as f:
                self.assertEqual(f.read(), self.release, "TEMP is left alone")
        finally:
            if os.path.exists(planted):
                os.remove(planted)
        self.quit()

    def test_the_checked_download_cannot_be_changed_until_it_is_in_place(self):
        server = self.serve(self.release)
        self.handoff(FileToDown=server.url)
        self.hold_mutex()
        self.start()
        # Checked and held: the updater now waits for the main program to close.
        box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Mise à jour")
        self.assertEqual(self.text("IDC_LSTATE"), "ERREUR: Application en cours d'execution...")
        answers = self.tamper(self.download_path())
        self.assertEqual(answers, {way: "refused" for way in ("write", "truncate", "rename", "replace", "delete")})
        with open(self.download_path(), "rb") as f:
            self.assertEqual(f.read(), self.release)
        self.release_mutex()
        box.press("ok")
        box = self.session.wait_message_box(self.pid, timeout=30, exclude=[self.win], caption="Information")
        box.press("ok")
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), self.release, "the file checked is the file installed")
        self.assertEqual(self.downloads(), [])
        self.quit()

    def test_english_module_skin_and_up_to_date(self):
        module = os.path.join(self.folder, "Brimvault_updater.ENG")
        shutil.copy2(MODULE_ENG, module)
        skin = os.path.join(self.folder, "skin3.skn")
        shutil.copy2(SKIN, skin)
        self.handoff(ActualVer="1.0.1.3", NewVer="1.0.1.3", Language="ENGLISH", Skin=windows_path(skin))
        self.start(TITLE_EN)
        self.assertEqual(self.text("IDC_LSTATE"), "Already up to date.")
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Already up to date.")
        self.assertFalse(self.win.child("IDC_BTSTARTSTOP").enabled)
        self.assertEqual(self.text("IDC_BTQUIT"), "Quit")
        self.assertEqual(self.text("IDC_LPROGRESS"), "Update state:")
        self.assertEqual(self.text("IDC_LACTUALVER"), "Current version: 1.0.1 Build: 3")
        self.assertEqual(self.text("IDC_LPOURCENT"), "100%")
        self.assertFalse(os.path.exists(skin), "the handed-over skin file is deleted once loaded")
        time.sleep(1)
        self.assertTrue(self.notes_selection_empty())
        self.shot("updater_english_skinned.png")
        self.assertTrue(self.session.no_message_box(self.pid, exclude=[self.win]))
        self.quit()
        self.assertFalse(os.path.exists(module), "the language module is deleted at exit")

    def test_links_from_the_server_never_start_a_program(self):
        page = os.path.join(self.folder, "page.exe")
        shutil.copy2(HOLDER, page)
        self.handoff(WebPage=windows_path(page), Mail=windows_path(page), UpdateAtRun=0)
        self.start()
        self.win.child("IDC_LWEBPAGE").click()
        self.win.child("IDC_LMAIL").click()
        time.sleep(3)
        self.assertFalse(os.path.exists(page + ".started"), "a program path in the links is not opened")
        self.assertTrue(self.session.no_message_box(self.pid, exclude=[self.win]))
        self.quit()

    def test_missing_language_module_keeps_french(self):
        self.handoff(Language="deu", UpdateAtRun=0)
        self.program = self.session.launch(self.exe)
        box = self.session.wait_message_box(0, timeout=30, caption="Erreur")
        self.assertTrue(box.text.startswith("erreur no file found: "))
        self.assertTrue(box.text.endswith("Brimvault_updater.DEU"))
        box.press("ok")
        self.win = self.session.wait_window(TITLE_FR, ids=IDS, timeout=30)
        self.assertEqual(self.text("IDC_BTSTARTSTOP"), "Mettre à jour")
        self.assertEqual(self.text("IDC_LSTATE"), "En attente...")
        self.shot("updater_ready.png")

        # Maximised: each control follows the edges it is anchored to.
        self.win.post(0x0112, 0xF030, 0)  # WM_SYSCOMMAND, SC_MAXIMIZE
        bar = self.win.child("IDC_PROGRESSBAR")
        e2e.wait_until(lambda: bar.rect[2] - bar.rect[0] > 900, timeout=10, what="maximised window")
        self.win.settle()
        percent, notes, quit_button = (self.win.child(n).rect for n in ("IDC_LPOURCENT", "IDC_REINFOVERSION", "IDC_BTQUIT"))
        self.assertEqual(percent[0] - bar.rect[2], 548 - 536)       # both follow the right edge
        self.assertEqual(quit_button[1] - notes[3], 203 - 137)      # both follow the bottom edge
        self.quit()


if __name__ == "__main__":
    unittest.main(verbosity=2)
