#!/usr/bin/env python3
"""End-to-end harness: starts Windows programs under Wine and works their windows from outside.

A Session owns one Wine prefix, one X display (the current one, or a private Xvfb), one
long-lived bvdrive.exe (the driver, a console program in the same prefix that answers one JSON
line per request) and the programs it started. Windows are Window objects; message boxes are
MessageBox objects.

    with Session() as s:
        app = s.start_app(ids_header="shell/resource_ids.h")      # copies Brimvault.exe, waits for its window
        app.ctl("IDC_EDIT_NAME").set_text("Essai")
        app.ctl("IDC_BT_MAKE_SAVE").click()
        box = app.wait_message_box()
        assert box.caption == "Information"
        box.press("ok")
        s.screenshot("after.png")
        app.close()

Configuration comes from the environment that ctest sets (BV_E2E_DRIVER, BV_E2E_PREFIX,
BV_E2E_BUILD_DIR, BV_E2E_APP, BV_E2E_APP_IDS, BV_E2E_FIXTURE, BV_E2E_FIXTURE_IDS) or from the
constructor's arguments. Standard library only.
"""

import json
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time
import unittest
import zipfile

WINE_ENV = {
    "WINEDEBUG": "-all",
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
}

# The programs' users run a French Windows: ANSI code page 1252, French dialogs and buttons.
# Wine takes its locale from the Unix one (made by scripts/setup.sh).
FRENCH_LOCALE = "fr_FR.UTF-8"


def french_locale_available():
    """True when the Unix system has the French locale that Wine needs to act French."""
    try:
        names = subprocess.run(["locale", "-a"], capture_output=True, text=True, timeout=30).stdout.split()
    except (OSError, subprocess.SubprocessError):
        return False
    return any(n.lower().replace("-", "") == "fr_fr.utf8" for n in names)


if french_locale_available():
    WINE_ENV.update(LANG=FRENCH_LOCALE, LC_ALL=FRENCH_LOCALE)

# Message box button ids (winuser.h).
IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO = 1, 2, 3, 4, 5, 6, 7


class DriverError(Exception):
    """The driver refused a request or the program under test did not answer."""


def parse_ids(header_path):
    """Returns {name: number} of every `#define NAME <number>` line of a resource ids header."""
    ids = {}
    pattern = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)\s+\(?\s*(-?(?:0[xX][0-9a-fA-F]+|\d+))\s*\)?\s*(?://.*|/\*.*)?$")
    with open(header_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                ids[m.group(1)] = int(m.group(2), 0)
    return ids


def wait_until(test, timeout=10.0, interval=0.05, what="condition"):
    """Polls test() until it returns something true; returns that value or raises TimeoutError."""
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def _escape(field):
    field = str(field)
    return field.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def _ms(seconds):
    return str(int(seconds * 1000))


def windows_path(unix_path):
    """The Windows form of an absolute Unix path as Wine shows it (drive Z: is the Unix root)."""
    path = os.path.abspath(unix_path).replace("/", "\\")
    if unix_path.endswith("/"):
        path += "\\"
    return "Z:" + path


def write_file(path, data):
    """Writes bytes, or text as UTF-8, making the folders on the way."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def flip_inside_data(archive, entry=0):
    """Flips one byte in the middle of an entry's compressed data (the entry by its index or its
    name); the archive's directory stays whole."""
    with zipfile.ZipFile(archive) as z:
        info = z.infolist()[entry] if isinstance(entry, int) else z.getinfo(entry)
    with open(archive, "r+b") as f:
        f.seek(info.header_offset + 26)
        header = f.read(4)
        at = (info.header_offset + 30 + int.from_bytes(header[:2], "little") + int.from_bytes(header[2:], "little")
              + info.compress_size // 2)
        f.seek(at)
        byte = f.read(1)
        f.seek(at)
        f.write(bytes([byte[0] ^ 0x55]))


def settings_file(path, folders, keys=None, name=None, dest=None, patterns=None, extra=()):
    """A settings file as the window writes it (ANSI code page, CR LF): the folder list, the key
    list unless `keys` is None, the exclusion list unless `patterns` is None, then the name, the
    destination and the `extra` lines of [Main]."""
    lines = ["[Main\\lbDirForSave.Items]", f"Count={len(folders)}"]
    lines += [f"Item{i}={f}" for i, f in enumerate(folders)]
    for section, items in (("lbKeyForSave", keys), ("lbExcludeForSave", patterns)):
        if items is not None:
            lines += ["", f"[Main\\{section}.Items]", f"Count={len(items)}"]
            lines += [f"Item{i}={item}" for i, item in enumerate(items)]
    lines += ["", "[Main]"]
    if name is not None:
        lines.append(f"eNameForSave.Text={name}")
    if dest is not None:
        lines.append(f"eDirDestinationSave.Text={dest}")
    lines += list(extra)
    lines.append("")
    write_file(path, ("\r\n".join(lines) + "\r\n").encode("cp1252"))


def tree_of(folder):
    """Every file below `folder`: relative path -> bytes."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def set_line(item):
    """A line of the Restore tab's list of sets without the kind it ends with: "<name> <date>"."""
    return re.sub(r"  \([^()]*\)$", "", item)


BROWSE_READING = ("Lecture…", "Reading…")


def browse_tree_read(tree):
    """Whether the browse window's tree holds the whole set: its "Lecture…" line has gone."""
    items = tree.tree()
    return bool(items) and not any(item["text"] in BROWSE_READING for item in items)


def wait_browse_read(tree, timeout=120.0):
    """Waits until the browse window has read the whole set (it reads on a worker)."""
    wait_until(lambda: browse_tree_read(tree), timeout=timeout, what="the set read by the browse window")


def map_small_drive(test, session, name, size="3m", letter="q"):
    """Mounts a tmpfs of `size` in the session's work folder and maps it as a drive of the
    session's prefix (Q: by default), both undone by the test's cleanups. Mounting needs root:
    the test is skipped with a message where it is not allowed. Returns the mount point."""
    mount_point = os.path.join(session.work_dir, name)
    os.makedirs(mount_point, exist_ok=True)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", mount_point], capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("mounting a small tmpfs is not allowed here: " + mounted.stderr.decode(errors="replace"))
    test.addCleanup(lambda: subprocess.run(["umount", "-l", mount_point]))
    drive = os.path.join(session.prefix, "dosdevices", letter + ":")
    if os.path.lexists(drive):
        os.remove(drive)
    os.symlink(mount_point, drive)
    test.addCleanup(lambda: os.path.lexists(drive) and os.remove(drive))
    return mount_point


def make_data_home(folder):
    """Makes a fresh XDG data folder for Wine at `folder`, with the desktop trash that Wine's
    recycle bin fills (Trash/files, Trash/info): Wine deletes for good when they cannot be made.
    Returns the folder."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    for part in ("files", "info"):
        os.makedirs(os.path.join(folder, "Trash", part))
    return folder


def make_prefix(prefix, fresh=False):
    """Creates the Wine prefix (removing an old one first when fresh) and waits until it is ready."""
    # Wine gets a data folder of its own beside the prefix, never the user's.
    data = prefix.rstrip("/") + "-data"
    if fresh or not os.path.isdir(os.path.join(data, "Trash", "files")):
        make_data_home(data)
    env = dict(os.environ, WINEPREFIX=prefix, XDG_DATA_HOME=data, **WINE_ENV)
    if fresh and os.path.exists(prefix):
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix)
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        os.makedirs(prefix, exist_ok=True)
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Windows left to the window manager make every closed box wait up to two seconds on its
        # owner's thread for the X server; unmanaged ones close at once, as on Windows.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Xvfb:
    """A private X server for when no DISPLAY is set."""

    def __init__(self, geometry="1280x1024x24"):
        self.process = None
        for number in range(90 + os.getpid() % 300, 1000):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.display = f":{number}"
            self.process = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", geometry, "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or self.process.poll() is not None,
                           timeout=10, what="Xvfb")
            except TimeoutError:
                pass
            if self.process.poll() is None:
                return
        raise RuntimeError("could not start Xvfb")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Program:
    """A Windows program started under Wine (the Unix process is the Windows process)."""

    def __init__(self, session, exe, args, cwd, log_path):
        self.session = session
        self.exe = exe
        self.log_path = log_path
        self._log = open(log_path, "ab")
        self.process = subprocess.Popen(["wine", exe, *args], cwd=cwd, env=session.env,
                                        stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=10.0):
        """Waits for the program to end; returns its exit code (raises TimeoutError)."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{os.path.basename(self.exe)} still runs after {timeout} s") from None

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(10)
        self._log.close()


class Window:
    """One window of the program under test, by handle. Reads go to the driver every time."""

    def __init__(self, session, hwnd, ids=None):
        self.session = session
        self.hwnd = str(hwnd)
        self.ids = ids or {}

    def __repr__(self):
        return f"Window({self.hwnd})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.hwnd == self.hwnd

    def __hash__(self):
        return hash(self.hwnd)

    def _call(self, *args, timeout=None):
        return self.session.call(args[0], self.hwnd, *args[1:], timeout=timeout)

    # --- reading ---
    def info(self):
        """{hwnd, class, text, id, visible, enabled, usable, iconic, pid, tid, style, parent, owner, rect[, checked]}."""
        return self._call("info")

    @property
    def text(self):
        return self._call("get-text")

    @property
    def cls(self):
        return self.info()["class"]

    @property
    def visible(self):
        """Shown on screen: the window and every parent visible."""
        return self.info()["visible"]

    @property
    def enabled(self):
        """The window's own enabled state."""
        return self.info()["enabled"]

    @property
    def usable(self):
        """Visible and enabled, with every parent: what a user can click."""
        return self.info()["usable"]

    @property
    def checked(self):
        return bool(self.info().get("checked"))

    @property
    def rect(self):
        return tuple(self.info()["rect"])

    @property
    def pid(self):
        return self.info()["pid"]

    def wait(self, test, timeout=10.0, what=None):
        """Polls test(self) until it is true (e.g. lambda w: w.usable); returns its value."""
        return wait_until(lambda: test(self), timeout=timeout, what=what or f"a state of window {self.hwnd}")

    def wait_text(self, expected, timeout=10.0):
        """Waits until the window's text equals `expected` (or matches it, when it is a compiled regex)."""
        def matches():
            text = self.text
            return text == expected if isinstance(expected, str) else expected.search(text)
        try:
            wait_until(matches, timeout=timeout, what=f"text {expected!r}")
        except TimeoutError:
            raise TimeoutError(f"window {self.hwnd} shows {self.text!r}, not {expected!r}") from None
        return self.text

    def screenshot(self, name):
        """Saves the screen area of this window as PNG in the work folder; returns the path."""
        left, top, right, bottom = self.rect
        return self.session.screenshot(name, crop=(left, top, right - left, bottom - top))

    def exists(self):
        try:
            self.info()
            return True
        except DriverError:
            return False

    # --- finding children ---
    def child(self, which):
        """A descendant control by its dialog id (number) or by its IDC_ name from the ids header."""
        if isinstance(which, str):
            if which not in self.ids:
                raise KeyError(f"{which} is not in the ids header")
            which = self.ids[which]
        return Window(self.session, self._call("find", which)["hwnd"], self.ids)

    def find_text(self, text, cls="*"):
        """A descendant control by its text (mnemonic '&' ignored) and optionally its class."""
        return Window(self.session, self._call("find-text", cls, text)["hwnd"], self.ids)

    def children(self):
        """Every descendant as an info dict."""
        return self._call("children")

    # --- acting ---
    def click(self, force=False):
        """Clicks a button (BM_CLICK) or the middle of another control; refuses disabled or hidden
        windows unless forced. Returns once the click was handled or a modal box opened."""
        return self._call("click", *(["force"] if force else []))

    def set_text(self, text):
        """Replaces the text (WM_SETTEXT; an edit box tells its parent EN_CHANGE)."""
        return self._call("set-text", text)

    def type(self, text):
        """Types characters at the end of the control's text (WM_CHAR each)."""
        return self._call("type", text)

    def set_check(self, checked=True):
        """Clicks a check box if its state differs; returns the state afterwards."""
        return self._call("set-check", 1 if checked else 0)

    def key(self, chord):
        """Presses a key on the control through the system input queue: "Delete", "Ctrl+Delete",
        "F5", "Return", "Shift+Tab", "a". The control's window comes to the front and gets the focus."""
        return self._call("key", chord)

    def post_key(self, chord):
        """Posts WM_KEYDOWN/WM_KEYUP to the control (no focus change, no modifier state)."""
        return self._call("post-key", chord)

    def focus(self):
        return self._call("focus")

    def command(self, command_id, code=0):
        """Posts WM_COMMAND to this window, as a menu line or accelerator would."""
        if isinstance(command_id, str):
            command_id = self.ids[command_id]
        return self._call("command", command_id, code)

    def post(self, msg, wparam=0, lparam=0):
        return self._call("post", msg, wparam, lparam)

    def send(self, msg, wparam=0, lparam=0):
        return self._call("send", msg, wparam, lparam)

    def start_probe(self, interval=0.05):
        """Sends the window WM_NULL every `interval` seconds from a thread of the driver and
        keeps the answer times, until Session.stop_probe()."""
        return self._call("probe-start", _ms(interval))

    def settle(self, timeout=5.0):
        """Waits until the window's thread is back in a message loop; False if it stays busy."""
        return self._call("settle", _ms(timeout), timeout=timeout * 2 + 10)["settled"]

    # --- lists and combo boxes ---
    def list(self):
        """{count, items: [texts], selected: [indices]} of a list box or combo box."""
        return self._call("list")

    def items(self):
        return self.list()["items"]

    def selected(self):
        """Selected indices (one at most in a single-selection list)."""
        return self.list()["selected"]

    def _line(self, which):
        if isinstance(which, int):
            return which
        items = self.items()
        if which in items:
            return items.index(which)
        # A set of the Restore tab's list by its name and date, without the kind the list adds.
        lines = [set_line(item) for item in items]
        if which not in lines:
            raise DriverError(f"no line {which!r} in {items}")
        return lines.index(which)

    def select(self, which):
        """Selects a line by index or text and notifies the parent as a click would."""
        return self._call("list-select", self._line(which))

    def double_click(self, which):
        """Selects a line and notifies the parent of a double click."""
        return self._call("list-dblclick", self._line(which))

    # --- tree views ---
    def tree(self):
        """Every item a tree view holds now, depth first: [{item, parent, level, text, checked, expanded}]."""
        return self._call("tree")

    def tree_item(self, *path):
        """The item reached by a path of labels from the top (each matched by its start, so a
        file is found by its name without the size and date that follow); None when absent."""
        parent = 0
        found = None
        for label in path:
            label = label.rstrip("\\")  # a saved folder may be shown with its trailing separator
            found = next((i for i in self.tree() if i["parent"] == parent and
                          (i["text"].rstrip("\\") == label or i["text"].startswith(label + " "))), None)
            if found is None:
                return None
            parent = found["item"]
        return found

    def tree_expand(self, item):
        """Opens an item (a dict of tree() or its handle) as a click on its button would."""
        return self._call("tree-expand", item["item"] if isinstance(item, dict) else item)

    def tree_check(self, item):
        """Clicks an item's check box with the mouse."""
        return self._call("tree-check", item["item"] if isinstance(item, dict) else item)

    # --- tabs, progress bars ---
    def tabs(self):
        """{count, current, items: [captions]} of a tab control."""
        return self._call("tabs")

    def select_tab(self, which):
        """Selects a tab by index or caption (spaces around it ignored); returns the current index."""
        if not isinstance(which, int):
            captions = [c.strip() for c in self.tabs()["items"]]
            which = captions.index(which.strip())
        return self._call("tab-select", which)

    def progress(self):
        """{pos, min, max} of a progress bar."""
        return self._call("progress")

    # --- popup menus ---
    def context_menu(self, timeout=3.0):
        """Asks the control for its context menu (WM_CONTEXTMENU, as a right click) and returns
        the popup menu once it shows."""
        return PopupMenu(self.session, self._call("context-menu", _ms(timeout), timeout=timeout + 15), self)

    # --- top-level windows ---
    def close(self, timeout=3.0, system_menu=False):
        """Asks the window to close (WM_CLOSE, or the system menu's Close); True when it is gone."""
        args = ["close", _ms(timeout)] + (["sys"] if system_menu else [])
        return self._call(*args, timeout=timeout + 10)["gone"]

    def wait_gone(self, timeout=5.0):
        return self._call("wait-gone", _ms(timeout), timeout=timeout + 10)["gone"]

    def minimize(self):
        return self._call("show", "minimize")

    def restore(self):
        return self._call("show", "restore")


class Dialog:
    """A dialog box (#32770) of the program under test, as read when it appeared: a message box,
    a folder browser..."""

    def __init__(self, session, data):
        self.session = session
        self.data = data
        self.hwnd = data["hwnd"]
        self.caption = data["caption"]
        self.text = data["text"]
        self.buttons = data["buttons"]

    def __repr__(self):
        return f"MessageBox({self.caption!r}, {self.text!r}, {self.button_texts()})"

    def button_texts(self):
        return [b["text"].replace("&", "") for b in self.buttons]

    def button_ids(self):
        return [b["id"] for b in self.buttons]

    def press(self, which, timeout=5.0):
        """Presses a button by id (IDYES...), common name ("yes", "no", "ok", "cancel") or caption.
        Returns True once the box is gone."""
        return self.session.call("press", self.hwnd, which, _ms(timeout), timeout=timeout + 10)["gone"]

    def window(self):
        """The box as a Window, to reach its controls by id."""
        return Window(self.session, self.hwnd)

    def select_folder(self, path):
        """In a folder browser: selects the folder (a Windows path) as if clicked in its tree."""
        return self.session.call("browse-select", self.hwnd, path)


MessageBox = Dialog


class PopupMenu:
    """An open popup menu ("#32768") of the program under test."""

    def __init__(self, session, data, owner=None):
        self.session = session
        self.hwnd = data["hwnd"]
        self.readable = data["readable"]
        self.items = data["items"]
        self.owner = owner

    def texts(self):
        """Line captions without their shortcut part ("\tF5") and without '&'."""
        return [item["text"].split("\t")[0].replace("&", "") for item in self.items]

    def choose(self, which):
        """Chooses a line by index or caption with the keyboard (arrows, Return); returns once
        the menu is gone and its command was handled."""
        if not isinstance(which, int):
            which = self.texts().index(which)
        gone = self.session.call("menu-choose", self.hwnd, which)["gone"]
        if self.owner is not None:
            self.owner.settle()
        return gone

    def dismiss(self):
        return self.session.call("menu-choose", self.hwnd, -1)["gone"]


class Session:
    """One Wine prefix, one display, one driver, and the programs started in them."""

    def __init__(self, prefix=None, driver=None, build_dir=None, work_dir=None, name=None, own_prefix=True):
        env = os.environ
        self.build_dir = build_dir or env.get("BV_E2E_BUILD_DIR") or os.getcwd()
        self.prefix = prefix or env.get("BV_E2E_PREFIX") or os.path.join(self.build_dir, "e2e", "wineprefix")
        self.driver_exe = driver or env.get("BV_E2E_DRIVER") or os.path.join(self.build_dir, "e2e", "bvdrive.exe")
        self.name = name or os.path.splitext(os.path.basename(sys.argv[0]))[0] or "e2e"
        self.work_dir = work_dir or os.path.join(self.build_dir, "e2e", "work", self.name)
        # Stopping the Wine server at the end is only right when the prefix is ours alone.
        self.own_prefix = own_prefix
        self.programs = []
        self.xvfb = None
        self.driver = None
        self._answers = queue.Queue()
        self.env = None
        self.data_home = None

    # --- life ---
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if os.path.exists(self.work_dir):
            shutil.rmtree(self.work_dir)
        os.makedirs(self.work_dir)
        make_prefix(self.prefix)
        # The programs' recycle bin and every other XDG data of Wine go into the test's own folder.
        self.data_home = make_data_home(os.path.join(self.work_dir, "xdg-data"))
        self.env = dict(os.environ, WINEPREFIX=self.prefix, XDG_DATA_HOME=self.data_home, **WINE_ENV)
        if not self.env.get("DISPLAY"):
            self.xvfb = Xvfb()
            self.env["DISPLAY"] = self.xvfb.display
        log = open(os.path.join(self.work_dir, "bvdrive.log"), "ab")
        self.driver = subprocess.Popen(["wine", self.driver_exe], env=self.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=log, cwd=self.work_dir)
        log.close()
        threading.Thread(target=self._read_answers, daemon=True).start()
        self.call("ping", timeout=60)

    def stop(self):
        if self.driver and self.driver.poll() is None:
            try:
                self.driver.stdin.write(b"quit\n")
                self.driver.stdin.flush()
                self.driver.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                self.driver.kill()
        for program in self.programs:
            program.kill()
        if self.own_prefix and self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.stop()
            self.xvfb = None

    def _read_answers(self):
        for line in self.driver.stdout:
            self._answers.put(line)
        self._answers.put(None)

    # --- driver ---
    def call(self, command, *args, timeout=None):
        """Sends one request to the driver and returns its value; raises DriverError on refusal."""
        line = "\t".join(_escape(f) for f in (command, *args)) + "\n"
        self.driver.stdin.write(line.encode("utf-8"))
        self.driver.stdin.flush()
        try:
            raw = self._answers.get(timeout=timeout or 60)
        except queue.Empty:
            raise DriverError(f"driver gave no answer to {command}") from None
        if raw is None:
            raise DriverError("driver ended")
        answer = json.loads(raw.decode("utf-8"))
        if not answer.get("ok"):
            raise DriverError(f"{command} {' '.join(map(str, args))}: {answer.get('error')}")
        return answer.get("value")

    def stop_probe(self):
        """Ends Window.start_probe: {sent, worst_ms, worst_at_ms (from the start), mean_ms, over_100ms,
        no_answer, slow: [[sent at, answer], ...] in ms}."""
        return self.call("probe-stop", timeout=30)

    # --- programs and windows ---
    def launch(self, exe, *args, cwd=None):
        """Starts a Windows program under Wine in the background."""
        index = len(self.programs)
        log_path = os.path.join(self.work_dir, f"{os.path.basename(exe)}.{index}.log")
        program = Program(self, exe, args, cwd or os.path.dirname(exe), log_path)
        self.programs.append(program)
        return program

    def copy_program(self, exe, subdir=None):
        """Copies a program into a folder of the work folder (a new one unless named), so its
        settings file, written beside it, starts absent."""
        if subdir is None:
            n = 1
            while os.path.exists(os.path.join(self.work_dir, f"app{n}")):
                n += 1
            subdir = f"app{n}"
        folder = os.path.join(self.work_dir, subdir)
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, os.path.basename(exe))
        shutil.copy2(exe, target)
        return target

    def wait_window(self, title, cls="", pid=0, timeout=20.0, ids=None):
        """Waits for a visible top-level window with this exact title."""
        info = self.call("wait-window", title, cls, pid, _ms(timeout), timeout=timeout + 10)
        return Window(self, info["hwnd"], ids)

    def windows(self, title="", cls="", pid=0, include_hidden=False):
        """Top-level windows (info dicts) of other processes matching the title/class/pid."""
        return self.call("windows", title, cls, pid, "all" if include_hidden else "")

    def foreground(self):
        info = self.call("foreground")
        return Window(self, info["hwnd"]) if info else None

    def popup_menu(self, pid, timeout=3.0):
        """The open popup menu of the process."""
        return PopupMenu(self, self.call("popup-menu", pid, _ms(timeout), timeout=timeout + 10))

    def message_boxes(self, pid=0, exclude=(), caption=""):
        excluded = ",".join(w.hwnd if isinstance(w, Window) else str(w) for w in exclude)
        return [MessageBox(self, d) for d in self.call("dialogs", pid, excluded, caption)]

    def wait_message_box(self, pid, timeout=10.0, exclude=(), caption=""):
        """Waits for a visible top-level dialog box (#32770) of the process, other than `exclude`."""
        excluded = ",".join(w.hwnd if isinstance(w, Window) else str(w) for w in exclude)
        return MessageBox(self, self.call("wait-dialog", pid, _ms(timeout), excluded, caption, timeout=timeout + 10))

    def no_message_box(self, pid, exclude=(), wait=0.5):
        """True when no dialog box of the process shows up within `wait` seconds."""
        try:
            self.wait_message_box(pid, timeout=wait, exclude=exclude)
            return False
        except DriverError:
            return True

    def screenshot(self, name, crop=None):
        """Saves the X screen (or the crop area: left, top, width, height) as PNG in the work
        folder, or at an absolute path; returns the path."""
        path = name if os.path.isabs(name) else os.path.join(self.work_dir, name)
        if not path.endswith(".png"):
            path += ".png"
        command = ["import", "-window", "root"]
        if crop:
            left, top, width, height = crop
            command += ["-crop", f"{max(width, 1)}x{max(height, 1)}+{max(left, 0)}+{max(top, 0)}", "+repage"]
        subprocess.run(command + [path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return path

    # --- the prefix ---
    def wine(self, *args, timeout=60, input=None):
        """Runs a Windows command in the prefix (e.g. "reg", "query", key) and waits for it;
        returns the CompletedProcess with text output."""
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, timeout=timeout,
                              input=input, text=True, encoding="utf-8", errors="replace")

    def reg_values(self, key, *options):
        """{value name: data} of a key as `reg query` lists it (options such as "/reg:64" go
        along); None when the key does not exist."""
        out = self.wine("reg", "query", key, *options)
        if out.returncode != 0:
            return None
        values = {}
        for line in out.stdout.replace("\r", "").split("\n"):
            if line.startswith("    ") and "    REG_" in line:
                name, rest = line.strip().split("    ", 1)
                values[name] = rest.split("    ", 1)[1] if "    " in rest else ""
        return values

    def run_program(self, exe, *args, timeout=300):
        """Runs a program of the prefix with arguments, as a script would; (exit code, output with
        LF line ends). Output goes to a file, not a pipe: a Wine service started on the way would
        keep a pipe open. A failed run that printed nothing gives what Wine wrote to its error
        stream instead, so that a test's failure says why."""
        output = os.path.join(self.work_dir, "output.txt")
        errors = os.path.join(self.work_dir, "errors.txt")
        with open(output, "wb") as f, open(errors, "wb") as e:
            result = subprocess.run(["wine", exe, *args], env=self.env, stdin=subprocess.DEVNULL, stdout=f,
                                    stderr=e, timeout=timeout, cwd=os.path.dirname(exe))
        with open(output, "rb") as f:
            text = f.read().decode("utf-8", errors="replace").replace("\r\n", "\n")
        if not text and result.returncode != 0:
            # Nothing from the program itself: what Wine said instead, for the failure's message.
            with open(errors, "rb") as e:
                text = e.read().decode("utf-8", errors="replace")
        return result.returncode, text

    def unix_path(self, windows_path):
        """The Unix path of a Windows path of the prefix. A drive path is followed through the
        prefix's dosdevices link, a name at a time without regard to case, as Wine does; other
        forms go through winepath, read as bytes (it has been seen to print stray bytes while
        the wineserver restarts)."""
        drive = re.fullmatch(r"([A-Za-z]):[\\/]?(.*)", windows_path.strip())
        if drive:
            path = os.path.realpath(os.path.join(self.prefix, "dosdevices", drive.group(1).lower() + ":"))
            for name in filter(None, re.split(r"[\\/]+", drive.group(2))):
                found = name
                if not os.path.exists(os.path.join(path, name)) and os.path.isdir(path):
                    found = next((n for n in os.listdir(path) if n.casefold() == name.casefold()), name)
                path = os.path.join(path, found)
            return path
        for _ in range(3):
            done = subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True, timeout=60)
            try:
                return done.stdout.decode("utf-8").strip()
            except UnicodeDecodeError:
                time.sleep(1)
        return done.stdout.decode("utf-8", errors="surrogateescape").strip()

    def trash_files(self):
        """The Unix folder where the session's recycle bin puts deleted files (its own XDG trash)."""
        return os.path.join(self.data_home, "Trash", "files")

    def temp_dir(self):
        """The Unix path of the prefix's %TEMP% folder (where the program writes its working files)."""
        return self.unix_path(self.wine("cmd", "/c", "echo %TEMP%").stdout.strip())

    def start_app(self, exe=None, ids_header=None, title="Brimvault", timeout=30.0, copy=True):
        """Starts Brimvault and waits for its main window. With copy=True the program is first
        copied into a new folder of the work folder (a first start); copy may also name that
        folder (the same folder again: a start with the settings of the last run); copy=False
        starts `exe` where it is."""
        exe = exe or os.environ.get("BV_E2E_APP")
        if not exe:
            raise RuntimeError("no program to start (BV_E2E_APP)")
        ids_header = ids_header or os.environ.get("BV_E2E_APP_IDS")
        ids = parse_ids(ids_header) if ids_header and os.path.exists(ids_header) else {}
        if copy:
            exe = self.copy_program(exe, None if copy is True else copy)
        program = self.launch(exe)
        window = self.wait_window(title, timeout=timeout, ids=ids)
        app = App(self, program, window, ids)
        # The window applies its skin and settings in a short busy state after it appears; on a
        # loaded machine a test could reach it in the middle. A start that stays busy (a box the
        # test expects) is left to the test.
        try:
            wait_until(lambda: not app.busy(), timeout=10.0, what="the end of the start's busy state")
        except Exception:
            pass
        return app


class App:
    """A started program with its main window."""

    def __init__(self, session, program, window, ids):
        self.session = session
        self.program = program
        self.window = window
        self.ids = ids
        self.pid = window.pid
        self.folder = os.path.dirname(program.exe)

    @property
    def settings_file(self):
        """The program's settings file: its own name with ".ini", beside it."""
        return os.path.splitext(self.program.exe)[0] + ".ini"

    def ctl(self, which):
        """A control of the main window by IDC_ name or number."""
        return self.window.child(which)

    def busy(self):
        """True while the window shows a busy state: disabled tabs or a visible overlay panel."""
        for name in ("IDC_pWait", "IDC_pStatus"):
            if name in self.ids and self.ctl(name).visible:
                return True
        return "IDC_PageControl" in self.ids and not self.ctl("IDC_PageControl").enabled

    def wait_idle(self, timeout=60.0):
        """Waits until the window has left its busy state and handled what was queued. Work that
        lets the window process messages answers the driver's settling in the middle of it, so
        after an action that starts such work, wait for this before reading its results."""
        wait_until(lambda: not self.busy(), timeout=timeout, what="the end of the busy state")
        self.window.settle()

    def wait_message_box(self, timeout=10.0, caption=""):
        """The next dialog box of the program other than its main window."""
        return self.session.wait_message_box(self.pid, timeout=timeout, exclude=[self.window], caption=caption)

    def message_boxes(self):
        return self.session.message_boxes(self.pid, exclude=[self.window])

    def no_message_box(self, wait=0.5):
        return self.session.no_message_box(self.pid, exclude=[self.window], wait=wait)

    def close(self, timeout=10.0):
        """Closes the main window and waits for the process to end; returns its exit code."""
        if not self.window.close(timeout):
            raise DriverError("the main window did not close")
        return self.program.wait(timeout)


class CommandLineCase(unittest.TestCase):
    """A test class with one session for all its tests and, when `program` names a folder, its
    own copy of Brimvault.exe there; helpers to run it as a script would, to run Wine's own
    tools, and to get an empty work folder."""
    session_name = "e2e"
    program = None  # the copy's subfolder; None: no copy of the program

    @classmethod
    def setUpClass(cls):
        cls.session = Session(name=cls.session_name)
        cls.session.start()
        if cls.program:
            cls.exe = cls.session.copy_program(os.environ["BV_E2E_APP"], cls.program)

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def run_program(self, *args, timeout=300):
        """Runs the program's copy with arguments, as a script would; (exit code, output)."""
        return self.session.run_program(self.exe, *args, timeout=timeout)

    def wine(self, *args):
        """A Windows tool of the prefix (reg, schtasks...), waited for up to two minutes."""
        return self.session.wine(*args, timeout=120)

    def work(self, name):
        """An empty folder of that name in the session's work folder."""
        path = os.path.join(self.session.work_dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path


def main(argv):
    if len(argv) >= 2 and argv[1] == "fresh-prefix":
        prefix = os.environ.get("BV_E2E_PREFIX") or (argv[2] if len(argv) > 2 else None)
        if not prefix:
            print("usage: brimvault_e2e.py fresh-prefix [prefix]  (or BV_E2E_PREFIX)", file=sys.stderr)
            return 2
        make_prefix(prefix, fresh=True)
        ok = os.path.exists(os.path.join(prefix, "system.reg"))
        print(f"prefix {prefix}: {'ready' if ok else 'FAILED'}")
        return 0 if ok else 1
    if len(argv) >= 2 and argv[1] == "shell":
        # For a developer: Brimvault (or the program given) started, and a Python prompt with
        # `s` (the Session), `app` and `e2e` to try driver commands by hand.
        import code
        exe = argv[2] if len(argv) > 2 else None
        with Session(name="shell") as s:
            app = s.start_app(exe=exe)
            print(f"work folder {s.work_dir}; display {s.env['DISPLAY']}; try app.ctl('IDC_btMakeSave').text")
            code.interact(local={"s": s, "app": app, "e2e": sys.modules[__name__]})
        return 0
    print("usage: brimvault_e2e.py fresh-prefix [prefix] | shell [program.exe]", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
