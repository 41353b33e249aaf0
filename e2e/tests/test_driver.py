#!/usr/bin/env python3
"""The e2e driver against its own test window (bv_e2e_fixture.exe): every kind of control a
Brimvault test needs, read and worked from outside under Wine."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

TITLE = "BV Fixture"


class FixtureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_driver")
        cls.session.start()
        cls.ids = e2e.parse_ids(os.environ["BV_E2E_FIXTURE_IDS"])
        cls.exe = cls.session.copy_program(os.environ["BV_E2E_FIXTURE"])

    @classmethod
    def tearDownClass(cls):
        cls.session.stop()

    def setUp(self):
        self.program = self.session.launch(self.exe)
        self.win = self.session.wait_window(TITLE, ids=self.ids)
        self.pid = self.win.pid

    def tearDown(self):
        if self.win.exists():
            self.win.child("IDC_LOCK").set_check(False)
            self.win.close()
        self.program.wait(10)

    def output(self):
        return self.win.child("IDC_OUTPUT").text

    def test_reads_window_and_controls(self):
        info = self.win.info()
        self.assertEqual(info["class"], "#32770")
        self.assertEqual(self.win.text, TITLE)
        self.assertEqual(self.output(), "prêt")
        self.assertEqual(self.win.child("IDC_COPY").text, "&Copier")
        self.assertEqual(self.win.find_text("Copier", "Button").hwnd, self.win.child("IDC_COPY").hwnd)
        self.assertTrue(self.win.child("IDC_COPY").usable)
        disabled = self.win.child("IDC_DISABLED")
        self.assertTrue(disabled.visible)
        self.assertFalse(disabled.enabled)
        self.assertFalse(disabled.usable)
        self.assertFalse(self.win.child("IDC_PAGE_TEXT").visible)
        left, top, right, bottom = self.win.rect
        self.assertGreater(right - left, 100)
        self.assertGreater(bottom - top, 100)
        self.assertIn(self.ids["IDC_LIST"], [c["id"] for c in self.win.children()])

    def test_edit_text_and_button_click(self):
        name = self.win.child("IDC_NAME")
        self.assertTrue(name.set_text("Sauvegarde é"))
        self.assertEqual(name.text, "Sauvegarde é")
        name.type("-2")
        self.assertEqual(name.text, "Sauvegarde é-2")
        self.win.child("IDC_COPY").click()
        self.assertEqual(self.output(), "copy:Sauvegarde é-2")

    def test_disabled_button_cannot_be_clicked(self):
        with self.assertRaisesRegex(e2e.DriverError, "disabled"):
            self.win.child("IDC_DISABLED").click()
        with self.assertRaisesRegex(e2e.DriverError, "hidden"):
            self.win.child("IDC_PAGE_TEXT").click()
        self.assertEqual(self.output(), "prêt")

    def test_check_box(self):
        box = self.win.child("IDC_CHECK")
        self.assertFalse(box.checked)
        self.assertTrue(box.set_check(True))
        self.assertTrue(box.checked)
        self.assertEqual(self.output(), "check:1")
        self.assertFalse(box.set_check(False))
        self.assertEqual(self.output(), "check:0")

    def test_list_box_lines_selection_and_double_click(self):
        lst = self.win.child("IDC_LIST")
        self.assertEqual(lst.list(), {"count": 3, "items": ["un", "deux", "trois"], "selected": []})
        lst.select("deux")
        self.assertEqual(lst.selected(), [1])
        self.assertEqual(self.output(), "sel:1")
        lst.double_click(2)
        self.assertEqual(lst.selected(), [2])
        self.assertEqual(self.output(), "dbl:2")

    def test_keys_reach_the_control_and_the_accelerators(self):
        lst = self.win.child("IDC_LIST")
        lst.select(0)
        lst.key("Delete")
        self.assertEqual(self.output(), "del:0")
        self.assertEqual(lst.items(), ["deux", "trois"])
        lst.key("Ctrl+Delete")
        self.assertEqual(self.output(), "menu:clear")
        self.assertEqual(lst.items(), [])
        lst.key("F5")
        self.assertEqual(self.output(), "menu:refresh")
        self.assertEqual(lst.items(), ["un", "deux", "trois"])
        name = self.win.child("IDC_NAME")
        name.set_text("abc")
        name.key("Return")
        self.assertEqual(self.output(), "enter:abc")

    def test_posted_key_and_menu_command(self):
        lst = self.win.child("IDC_LIST")
        lst.select(1)
        lst.post_key("Delete")
        self.assertEqual(lst.items(), ["un", "trois"])
        self.win.command("IDM_REFRESH")
        self.assertEqual(self.output(), "menu:refresh")
        self.assertEqual(lst.items(), ["un", "deux", "trois"])

    def test_context_menu(self):
        lst = self.win.child("IDC_LIST")
        menu = lst.context_menu()
        if menu.readable:
            self.assertEqual(menu.texts(), ["Rafraîchir", "Tout vider"])
            self.assertEqual([i["id"] for i in menu.items], [self.ids["IDM_REFRESH"], self.ids["IDM_CLEAR"]])
        self.assertTrue(menu.dismiss())
        self.assertEqual(self.output(), "prêt")
        self.assertTrue(lst.context_menu().choose(1))
        self.assertEqual(self.output(), "menu:clear")
        self.assertEqual(lst.items(), [])
        self.assertTrue(lst.context_menu().choose(0))
        self.assertEqual(self.output(), "menu:refresh")

    def test_tabs(self):
        tabs = self.win.child("IDC_TABS")
        self.assertEqual(tabs.tabs(), {"count": 3, "current": 0, "items": ["  Premier", "  Deuxième", "  Troisième"]})
        self.assertEqual(tabs.select_tab(1), 1)
        self.assertEqual(self.output(), "tab:1")
        self.assertTrue(self.win.child("IDC_PAGE_TEXT").visible)
        self.assertEqual(tabs.select_tab("Troisième"), 2)
        self.assertEqual(self.output(), "tab:2")
        self.assertFalse(self.win.child("IDC_PAGE_TEXT").visible)
        self.assertEqual(tabs.select_tab(0), 0)
        self.assertEqual(tabs.tabs()["current"], 0)

    def test_combo_box_and_progress_bar(self):
        combo = self.win.child("IDC_COMBO")
        self.assertEqual(combo.list(), {"count": 3, "items": ["Normal", "Bleu", "Vert"], "selected": [0]})
        combo.select("Vert")
        self.assertEqual(combo.selected(), [2])
        self.assertEqual(self.output(), "combo:2")
        self.assertEqual(self.win.child("IDC_PROGRESS").progress(), {"pos": 40, "min": 0, "max": 100})

    def test_message_box_is_read_and_answered(self):
        for answer in ("no", "yes"):
            with self.subTest(answer=answer):
                self.win.child("IDC_ASK").click()
                box = self.session.wait_message_box(self.pid, exclude=[self.win])
                self.assertEqual(box.caption, "Confirmation")
                self.assertEqual(box.text.replace("\r\n", "\n"), "Voulez-vous continuer ?\nDeuxième ligne")
                self.assertEqual(sorted(box.button_ids()), [e2e.IDYES, e2e.IDNO])
                # The modal box disables its owner: the window's buttons cannot be clicked now.
                self.assertFalse(self.win.child("IDC_COPY").usable)
                with self.assertRaises(e2e.DriverError):
                    self.win.child("IDC_COPY").click()
                self.assertTrue(box.press(answer))
                self.win.settle()
                self.assertEqual(self.output(), "answer:" + answer)
                self.assertTrue(self.session.no_message_box(self.pid, exclude=[self.win]))

    def test_message_box_button_by_caption(self):
        self.win.child("IDC_ASK").click()
        box = self.session.wait_message_box(self.pid, exclude=[self.win], caption="Confirmation")
        yes_caption = next(b["text"] for b in box.buttons if b["id"] == e2e.IDYES)
        self.assertTrue(box.press(yes_caption.replace("&", "")))
        self.win.settle()
        self.assertEqual(self.output(), "answer:yes")

    def test_work_that_processes_messages(self):
        tabs = self.win.child("IDC_TABS")
        lst = self.win.child("IDC_LIST")
        self.assertTrue(self.win.child("IDC_BUSY").click()["settled"])
        self.assertFalse(tabs.enabled, "the click returns while the work runs")
        # Lines read while the work adds them come out whole: the driver reads again when the
        # list changed under its reading.
        reads = 0
        while not tabs.enabled:
            items = lst.items()
            self.assertEqual(items[:3], ["un", "deux", "trois"])
            self.assertEqual(set(items[3:]), {"ligne"} if items[3:] else set())
            reads += 1
        self.assertGreater(reads, 0)
        self.win.settle()
        self.assertEqual(self.output(), "busy:done")
        self.assertEqual(len(lst.items()), 13)
        self.assertEqual(self.win.child("IDC_PROGRESS").progress()["pos"], 100)

    def test_probe_sees_the_window_wait(self):
        # The busy work sleeps 100 ms between its message pumps: a message sent meanwhile waits.
        self.win.start_probe(0.05)
        self.assertTrue(self.win.child("IDC_BUSY").click()["settled"])
        tabs = self.win.child("IDC_TABS")
        e2e.wait_until(lambda: tabs.enabled, timeout=20, what="the end of the busy work")
        figures = self.session.stop_probe()
        self.win.settle()
        self.assertEqual(self.output(), "busy:done")
        self.assertGreaterEqual(figures["sent"], 5, figures)
        self.assertEqual(figures["no_answer"], 0, figures)
        self.assertGreaterEqual(figures["worst_ms"], 40, figures)
        self.assertGreaterEqual(figures["worst_ms"], figures["mean_ms"], figures)

    def test_folder_browser(self):
        folder = os.path.join(self.session.work_dir, "choisi")
        os.makedirs(folder, exist_ok=True)
        for answer, expected in (("cancel", "folder:none"), ("ok", "folder:" + e2e.windows_path(folder))):
            with self.subTest(answer=answer):
                self.win.child("IDC_BROWSE").click()
                browser = self.session.wait_message_box(self.pid, exclude=[self.win])
                browser.select_folder(e2e.windows_path(folder))
                self.assertTrue(browser.press(answer))
                self.win.settle()
                self.assertEqual(self.output(), expected)

    def test_close_refused_then_accepted(self):
        self.win.child("IDC_LOCK").set_check(True)
        self.assertFalse(self.win.close(timeout=1, system_menu=True))
        self.assertFalse(self.win.close(timeout=1))
        self.assertTrue(self.win.usable)
        self.win.child("IDC_LOCK").set_check(False)
        self.assertTrue(self.win.close())
        self.assertEqual(self.program.wait(10), 0)

    def test_second_instance_brings_the_first_to_front(self):
        self.win.minimize()
        e2e.wait_until(lambda: self.win.info()["iconic"], timeout=5, what="minimised window")
        second = self.session.launch(self.exe)
        self.assertEqual(second.wait(20), 0)
        self.assertEqual(len(self.session.windows(TITLE)), 1)
        e2e.wait_until(lambda: not self.win.info()["iconic"], timeout=5, what="restored window")
        self.assertEqual(self.session.foreground(), self.win)

    def test_screenshots(self):
        left, top, right, bottom = self.win.rect
        for path, size in ((self.session.screenshot("screen"), (1280, 1024)),
                           (self.win.screenshot("window"), (right - left, bottom - top))):
            with open(path, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")), size)

    def test_commands_run_in_the_same_prefix(self):
        key = "HKCU\\Software\\BrimvaultE2E"
        self.assertEqual(self.session.wine("reg", "add", key, "/v", "Essai", "/d", "oui", "/f").returncode, 0)
        done = self.session.wine("reg", "query", key, "/v", "Essai")
        self.assertIn("oui", done.stdout)
        self.assertEqual(self.session.wine("reg", "delete", key, "/f").returncode, 0)
        temp = self.session.temp_dir()
        self.assertTrue(os.path.isdir(temp), temp)
        self.assertTrue(temp.startswith(self.session.prefix), temp)

    def test_unknown_requests_are_refused(self):
        with self.assertRaisesRegex(e2e.DriverError, "unknown command"):
            self.session.call("fly")
        with self.assertRaisesRegex(e2e.DriverError, "no such window"):
            self.session.call("get-text", "12345678")
        with self.assertRaisesRegex(e2e.DriverError, "unknown key"):
            self.win.child("IDC_LIST").key("Hyper+Q")
        with self.assertRaisesRegex(e2e.DriverError, "no window titled"):
            self.session.wait_window("Pas de fenêtre", timeout=0.3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
