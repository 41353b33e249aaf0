#!/usr/bin/env python3
"""Backup and restore through Brimvault's window against the engine alone, both under Wine, in
one run and taking turns round after round (bench/window_bench.sh builds and calls this).

Prints, each the median of the rounds (lowest-highest beside it):
  backup:  engine alone (engine_run.exe) and through the window (click to the final message);
  restore: engine alone and through the window (the confirmation's Yes to the final message);
  the window's answer times during the restores through the window: the driver sends it
  WM_NULL 20 times a second and keeps the worst answer;
  cancel during a restore: the Cancel click to its question, the Yes to the end of the run;
  the browse window opened on the set the window made (its button on the Restore tab): the time
  until the whole set is in its tree, and the main window's answers meanwhile (WM_NULL 20 times
  a second, as during the restores; the browse window is modal, so the same thread answers).
Every run's files are counted: a run that wrote too few is an error, not a figure.

Usage: window_bench.py <corpus folder> <bench build folder> <Wine prefix>
BV_BENCH_ROUNDS (default 3) sets the rounds. BV_BENCH_BROWSE_ONLY=1 makes one set through the
window and opens the browse window on it round after round, and nothing else.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "e2e"))
import brimvault_e2e as e2e  # noqa: E402

NAME = "Banc"
DONE_BACKUP = "Sauvegarde terminé en"
PROBE_INTERVAL = 0.05


def count_files(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


def windows_files(folder):
    """Files a restore under Wine makes: names that differ only in case land on one file."""
    names = set()
    for parent, _, files in os.walk(folder):
        rel = os.path.relpath(parent, folder)
        names.update(os.path.join(rel, f).lower() for f in files)
    return len(names)


def figure(line, key):
    for field in line.split():
        if field.startswith(key + "="):
            return field[len(key) + 1:]
    raise RuntimeError(f"no {key} in: {line}")


class Bench:
    def __init__(self, corpus, build, prefix, rounds):
        self.corpus = corpus
        self.rounds = rounds
        self.work = tempfile.mkdtemp(prefix="bv-window-bench.")
        self.source = os.path.join(self.work, "source")
        self.sets = {"engine": os.path.join(self.work, "sets-engine"), "window": os.path.join(self.work, "sets-window")}
        self.app_exe = os.path.join(build, "shell", "Brimvault.exe")
        self.engine_exe = os.path.join(build, "bench", "engine_run.exe")
        self.session = e2e.Session(prefix=prefix, driver=os.path.join(build, "e2e", "bvdrive.exe"), build_dir=build,
                                   work_dir=os.path.join(self.work, "e2e"), name="window_bench")
        self.results = {}
        self.app = None
        self.browse_only = os.environ.get("BV_BENCH_BROWSE_ONLY") == "1"

    def note(self, key, value):
        self.results.setdefault(key, []).append(value)

    def run(self):
        shutil.copytree(self.corpus, self.source)
        self.files = windows_files(self.source)
        print(f"corpus: {self.corpus}, {count_files(self.source)} files ({self.files} once case is ignored), "
              f"{sum(os.path.getsize(os.path.join(p, f)) for p, _, fs in os.walk(self.source) for f in fs)} bytes; "
              f"{os.cpu_count()} processors, {self.rounds} rounds", flush=True)
        self.session.start()
        try:
            # Wine lets the window manager place its windows by default, and then waits up to two
            # seconds on the owner's thread for every closed box to be withdrawn: a pause of the
            # X driver, not of the program. Unmanaged windows leave it out of the figures.
            self.session.wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f")
            self.app = self.session.start_app(exe=self.app_exe, ids_header=os.path.join(TOP, "shell", "resource.h"),
                                              copy="app")
            self.prepare_window()
            if self.browse_only:
                self.backup_window()
                for _ in range(self.rounds):
                    self.browse_window()
            else:
                for _ in range(self.rounds):
                    self.backup_engine()
                    self.backup_window()
                    self.browse_window()
                    self.restore_engine()
                    self.restore_window()
                self.cancel_window()
            self.app.close()
        finally:
            self.session.stop()
            shutil.rmtree(self.work, ignore_errors=True)
        self.report()

    # --- the engine alone ---
    def engine(self, *args):
        done = subprocess.run(["wine", self.engine_exe, *args], env=self.session.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=1800)
        out = done.stdout.decode("utf-8", "replace").strip()
        if done.returncode != 0:
            raise RuntimeError(f"engine_run {args[0]} ended {done.returncode}: {out} {done.stderr[-2000:]!r}")
        return out.splitlines()[-1]

    def backup_engine(self):
        shutil.rmtree(self.sets["engine"], ignore_errors=True)
        line = self.engine("backup", e2e.windows_path(self.source), e2e.windows_path(self.sets["engine"]), NAME, "1")
        self.index = self.session.unix_path(figure(line, "index"))
        self.note("backup_engine", float(figure(line, "seconds")))

    def restore_engine(self):
        shutil.rmtree(self.source)
        line = self.engine("restore", e2e.windows_path(self.index))
        self.check_restored("engine")
        self.note("restore_engine", float(figure(line, "seconds")))

    # --- through the window ---
    def prepare_window(self):
        app = self.app
        app.ctl("IDC_PageControl").select_tab(0)
        for list_id in ("IDC_lbDirForSave", "IDC_lbKeyForSave"):
            while app.ctl(list_id).items():
                app.ctl(list_id).select(0)
                app.ctl(list_id).key("Delete")
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(self.source))
        app.ctl("IDC_btAddDir").click()
        assert app.ctl("IDC_lbDirForSave").items() == [e2e.windows_path(self.source)], "the folder list"
        app.ctl("IDC_eNameForSave").set_text(NAME)
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(self.sets["window"]))
        app.ctl("IDC_PageControl").select_tab(2)
        # The engine alone reads back what it wrote: the window does too.
        assert app.ctl("IDC_cbVerifySave").checked, "read back after writing"
        app.ctl("IDC_PageControl").select_tab(1)
        for box in ("IDC_cbCleanDirBeforeRestore", "IDC_cbEraseFileOnRestore",
                    "IDC_cbCleanKeyBeforeRestore", "IDC_cbEraseKeyOnRestore"):
            app.ctl(box).set_check(False)
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(self.sets["window"]))
        app.ctl("IDC_PageControl").select_tab(0)

    def final_box(self, timeout=1800):
        box = self.app.wait_message_box(timeout=timeout)
        seen = time.monotonic()
        return box, seen

    def backup_window(self):
        app = self.app
        shutil.rmtree(self.sets["window"], ignore_errors=True)
        app.ctl("IDC_PageControl").select_tab(0)
        start = time.monotonic()
        app.ctl("IDC_btMakeSave").click()
        box, end = self.final_box()
        if box.caption != "Information" or not box.text.startswith(DONE_BACKUP):
            raise RuntimeError(f"backup through the window: {box.caption}: {box.text}")
        box.press("ok")
        app.wait_idle()
        self.note("backup_window", end - start)

    def start_restore_window(self):
        app = self.app
        shutil.rmtree(self.source)
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 1, timeout=30, what="the set listed")
        found.select(0)
        app.ctl("IDC_btRestoreSave").click()
        question = app.wait_message_box(timeout=60)
        if question.caption != "Confirmation":
            raise RuntimeError(f"restore through the window: {question.caption}: {question.text}")
        app.window.start_probe(PROBE_INTERVAL)
        start = time.monotonic()
        question.press("yes")
        return start

    def restore_window(self):
        start = self.start_restore_window()
        box, end = self.final_box()
        probe = self.session.stop_probe()
        if box.caption != "Information":
            raise RuntimeError(f"restore through the window: {box.caption}: {box.text}")
        box.press("ok")
        self.app.wait_idle()
        self.check_restored("window")
        self.note("restore_window", end - start)
        self.note("probe_worst", probe["worst_ms"])
        self.note("probe_mean", probe["mean_ms"])
        self.note("probe_over", probe["over_100ms"])
        self.note("probe_sent", probe["sent"])
        self.note("probe_worst_at", probe["worst_at_ms"] / 1000)
        print(f"restore through the window: {end - start:.2f} s, answers over 100 ms (sent at, took): {probe['slow']}",
              flush=True)
        if probe["no_answer"]:
            raise RuntimeError(f"the window did not answer during the restore: {probe}")

    def browse_window(self):
        """The browse window opened on the set just made, while the driver sends the main window
        WM_NULL 20 times a second: until the whole set is in its tree, then half a second more."""
        app = self.app
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 1, timeout=30, what="the set listed")
        found.select(0)
        caption = "Parcourir la sauvegarde: " + found.items()[0]
        app.window.start_probe(PROBE_INTERVAL)
        start = time.monotonic()
        app.ctl("IDC_btBrowseSave").click()
        browser = self.session.wait_window(caption, pid=app.pid, ids=app.ids, timeout=60)
        tree = browser.child("IDC_tvBrowse")
        e2e.wait_until(lambda: e2e.browse_tree_read(tree), timeout=600, interval=0.02, what="the set in the tree")
        end = time.monotonic()
        time.sleep(0.5)
        probe = self.session.stop_probe()
        browser.close()
        app.wait_idle()
        self.note("browse_window", end - start)
        self.note("browse_worst", probe["worst_ms"])
        self.note("browse_over", probe["over_100ms"])
        self.note("browse_sent", probe["sent"])
        print(f"browse window: whole set in the tree after {end - start:.2f} s, answers over 100 ms (sent at, took): "
              f"{probe['slow']}", flush=True)
        if probe["no_answer"]:
            raise RuntimeError(f"the window did not answer while the browse window opened: {probe}")

    def cancel_window(self):
        """A restore cancelled once a third of it is written: how soon the question comes, and
        how soon the run ends after Yes."""
        app = self.app
        self.cancel_started = self.start_restore_window()
        e2e.wait_until(lambda: count_files(self.source) > self.files // 3 if os.path.isdir(self.source) else False,
                       timeout=600, interval=0.05, what="a third of the restore written")
        clicked = time.monotonic()
        app.ctl("IDC_btCancel").click()
        question = app.wait_message_box(timeout=30)
        asked = time.monotonic()
        if question.caption != "Confirmation":
            raise RuntimeError(f"cancel: {question.caption}: {question.text}")
        written = count_files(self.source)
        time.sleep(0.5)
        held = count_files(self.source)
        yes = time.monotonic()
        question.press("yes")
        e2e.wait_until(lambda: not app.busy(), timeout=60, interval=0.02, what="the end of the cancelled run")
        ended = time.monotonic()
        probe = self.session.stop_probe()
        app.window.settle()
        print(f"cancelled restore: answers over 100 ms (sent at, took): {probe['slow']}", flush=True)
        self.cancel = {"question": asked - clicked, "end": ended - yes, "written_while_asked": held - written,
                       "files": count_files(self.source), "probe_worst": probe["worst_ms"],
                       "probe_worst_at": probe["worst_at_ms"] / 1000, "yes_at": yes - self.cancel_started}

    def check_restored(self, who):
        got = windows_files(self.source)
        if got != self.files:
            raise RuntimeError(f"restore ({who}) wrote {got} files, not {self.files}")

    # --- the figures ---
    def report(self):
        def spread(key):
            values = self.results[key]
            return statistics.median(values), min(values), max(values)

        m, lo, hi = spread("browse_window")
        print(f"browse window on the set: whole set in its tree after {m:.2f} s ({lo:.2f}-{hi:.2f}); window answers "
              f"meanwhile: worst {max(self.results['browse_worst'])} ms, {sum(self.results['browse_over'])} of "
              f"{sum(self.results['browse_sent'])} messages over 100 ms")
        if self.browse_only:
            return

        for key, label in (("backup_engine", "backup, engine alone, Wine"), ("backup_window", "backup, window, Wine"),
                           ("restore_engine", "restore, engine alone, Wine"),
                           ("restore_window", "restore, window, Wine")):
            m, lo, hi = spread(key)
            print(f"{label:30} {m:7.2f} s wall ({lo:.2f}-{hi:.2f})")
        worst = max(self.results["probe_worst"])
        at = [f"{w} ms at {a:.1f} s of {t:.1f} s" for w, a, t in
              zip(self.results["probe_worst"], self.results["probe_worst_at"], self.results["restore_window"])]
        print("worst answer of each restore through the window: " + ", ".join(at))
        print(f"window answers during the restores through the window: worst {worst} ms, "
              f"mean {statistics.median(self.results['probe_mean'])} ms, "
              f"{sum(self.results['probe_over'])} of {sum(self.results['probe_sent'])} messages over 100 ms")
        c = self.cancel
        print(f"cancel during a restore: question after {c['question'] * 1000:.0f} ms, run ended "
              f"{c['end'] * 1000:.0f} ms after Yes, {c['written_while_asked']} files written while asked "
              f"(times include the driver's 30 ms polling); worst answer {c['probe_worst']} ms at {c['probe_worst_at']:.1f} s, "
              f"Yes at {c['yes_at']:.1f} s")
        print(f"load average at the end: {os.getloadavg()[0]:.2f}")
        print(f"backup window / engine alone:  x{spread('backup_window')[0] / spread('backup_engine')[0]:.2f}")
        print(f"restore window / engine alone: x{spread('restore_window')[0] / spread('restore_engine')[0]:.2f}")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    Bench(sys.argv[1], sys.argv[2], sys.argv[3], int(os.environ.get("BV_BENCH_ROUNDS", "3"))).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
