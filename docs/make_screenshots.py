#!/usr/bin/env python3
"""Makes the user guide's pictures from the built program: Brimvault runs under Wine on a
private Xvfb (through the end-to-end harness, e2e/brimvault_e2e.py), once in French and once in
English, and each picture is a screenshot of its real window.

    docs/make_screenshots.py [--build build/win64] [--out docs/images]

Needs the win64 build of Brimvault, Brimvault_eng and bvdrive
(`scripts/build.sh win64 Brimvault bvdrive`). Writes <lang>-save.png, <lang>-restore.png,
<lang>-options.png, <lang>-backup-done.png and <lang>-restore-confirm.png for fr and en. Works
in a Wine prefix of its own (in the build folder), removed again at the end.
"""

import argparse
import os
import re
import shutil
import sys
import time

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(TOP, "e2e"))
import brimvault_e2e as e2e  # noqa: E402

LANGUAGES = {"fr": 1, "en": 2}  # the Options tab's "Langue :" index
KEY = r"HKEY_CURRENT_USER\Software\Exemple\Réglages"


def crop_of(*windows):
    """The screen area that holds the windows: left, top, width, height."""
    rects = [w.rect for w in windows]
    left, top = min(r[0] for r in rects), min(r[1] for r in rects)
    right, bottom = max(r[2] for r in rects), max(r[3] for r in rects)
    return left, top, right - left, bottom - top


def sample_data(session):
    """Two folders of a user's documents in the prefix, a key, and the destination folder."""
    users = os.path.join(session.prefix, "drive_c", "users", "Public", "Documents")
    folders = []
    for name, files in (("Factures", ["2026-01.pdf", "2026-02.pdf"]), ("Photos de vacances", ["plage.jpg"])):
        folder = os.path.join(users, name)
        os.makedirs(folder, exist_ok=True)
        for f in files:
            with open(os.path.join(folder, f), "wb") as out:
                out.write(os.urandom(2048))
        folders.append("C:\\users\\Public\\Documents\\" + name)
    session.wine("reg", "add", KEY, "/v", "Couleur", "/t", "REG_SZ", "/d", "bleu", "/f")
    os.makedirs(os.path.join(session.prefix, "drive_c", "Sauvegardes"), exist_ok=True)
    return folders


def settings_text(folders, language):
    lines = ["[Main\\lbDirForSave.Items]", f"Count={len(folders)}"]
    lines += [f"Item{i}={f}" for i, f in enumerate(folders)]
    # The patterns a first start offers, and keeping the last ten sets.
    patterns = ["Thumbs.db", "~$*", "*.tmp", "\\$RECYCLE.BIN\\", "\\System Volume Information\\"]
    lines += ["", "[Main\\lbExcludeForSave.Items]", f"Count={len(patterns)}"]
    lines += [f"Item{i}={p}" for i, p in enumerate(patterns)]
    lines += ["", "[Main\\lbKeyForSave.Items]", "Count=1", f"Item0={KEY}", "", "[Main]",
              "rbKeepSome.Checked=TRUE", "seKeepLast.Value=10",
              "eDirDestinationSave.Text=C:\\Sauvegardes\\", "eDirWhereSave.Text=C:\\Sauvegardes\\",
              "eNameForSave.Text=Documents", "cbCheckUpdate.Checked=FALSE", "PageControl.TabIndex=0",
              f"cbLanguage.ItemIndex={language}", ""]
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def shoot_language(session, build, out, lang, folders):
    folder = os.path.join(session.work_dir, "app-" + lang)
    os.makedirs(folder)
    exe = os.path.join(folder, "Brimvault.exe")
    shutil.copy2(os.path.join(build, "shell", "Brimvault.exe"), exe)
    shutil.copy2(os.path.join(build, "shell", "Brimvault.ENG"), os.path.join(folder, "Brimvault.ENG"))
    with open(os.path.join(folder, "Brimvault.ini"), "wb") as f:
        f.write(settings_text(folders, LANGUAGES[lang]))

    ids = os.path.join(TOP, "shell", "resource.h")
    # The pointer of the X server stays in the middle of the screen: the window is put to its
    # right, so that no tooltip shows up on the pictures. A first start writes its place.
    app = session.start_app(exe=exe, copy=False, ids_header=ids)
    app.close()
    settings = os.path.join(folder, "Brimvault.ini")
    with open(settings, "rb") as f:
        text = f.read()
    text = re.sub(rb"(?m)^Left=-?\d+", b"Left=1140", re.sub(rb"(?m)^Top=-?\d+", b"Top=40", text))
    with open(settings, "wb") as f:
        f.write(text)
    app = session.start_app(exe=exe, copy=False, ids_header=ids)
    tabs = app.ctl("IDC_PageControl")

    def shot(name, *more):
        # The skinned controls of a page just shown paint after the window has answered: a
        # picture taken at once misses some of them.
        app.window.settle()
        time.sleep(1.5)
        app.window.settle()
        path = os.path.join(out, f"{lang}-{name}.png")
        session.screenshot(path, crop=crop_of(app.window, *more))
        print(path)

    tabs.select_tab(0)
    shot("save")
    app.ctl("IDC_btMakeSave").click()
    box = app.wait_message_box(timeout=180)
    shot("backup-done", box.window())
    box.press("ok")
    app.wait_idle()

    tabs.select_tab(1)
    found = app.ctl("IDC_lbSaveFound")
    e2e.wait_until(lambda: len(found.items()) >= 1, timeout=30, what="the set listed")
    found.select(0)
    app.ctl("IDC_cbEraseFileOnRestore").set_check(True)
    shot("restore")
    app.ctl("IDC_btRestoreSave").click()
    box = app.wait_message_box(timeout=60)
    shot("restore-confirm", box.window())
    box.press("no")
    app.wait_idle()

    # The browse window of the set: the first saved folder opened, one file ticked.
    caption = {"fr": "Parcourir la sauvegarde: ", "en": "Browse the backup: "}[lang] + e2e.set_line(found.items()[0])
    app.ctl("IDC_btBrowseSave").click()
    browser = session.wait_window(caption, pid=app.pid, ids=app.ids)
    tree = browser.child("IDC_tvBrowse")
    e2e.wait_browse_read(tree)
    first = next(i for i in tree.tree() if i["parent"] == 0)
    tree.tree_expand(first)
    leaf = next(i for i in tree.tree() if i["parent"] == first["item"])
    tree.tree_check(leaf)
    shot("browse", browser)
    browser.close()
    app.wait_idle()

    # A backup every night at 2 o'clock, registered in the Task Scheduler.
    tabs.select_tab(2)
    app.ctl("IDC_cbSchedule").click()
    app.ctl("IDC_rbScheduleDaily").click()
    app.ctl("IDC_eScheduleDailyTime").set_text("02:00")
    app.ctl("IDC_btScheduleApply").click()
    app.wait_idle()
    shot("options")
    app.close()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build", "win64"), help="the win64 build folder")
    parser.add_argument("--out", default=os.path.join(TOP, "docs", "images"), help="where the pictures go")
    args = parser.parse_args(argv[1:])
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    work = os.path.join(build, "docs-screenshots")
    prefix = os.path.join(work, "wineprefix")
    shutil.rmtree(prefix, ignore_errors=True)
    session = e2e.Session(prefix=prefix, driver=os.path.join(build, "e2e", "bvdrive.exe"), build_dir=build,
                          work_dir=os.path.join(work, "run"), name="docs_screenshots")
    # The pictures must not depend on the display of whoever runs this. The screen is wide
    # enough for the whole window to the right of the pointer.
    screen = e2e.Xvfb("2240x1024x24")
    os.environ["DISPLAY"] = screen.display
    session.start()
    try:
        folders = sample_data(session)
        for lang in LANGUAGES:
            shoot_language(session, build, out, lang, folders)
    finally:
        session.stop()
        screen.stop()
        shutil.rmtree(prefix, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
