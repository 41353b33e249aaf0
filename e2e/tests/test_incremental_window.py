#!/usr/bin/env python3
"""Sets of only what changed through the window under Wine: the option ticked on the Options
tab, three backups with changes between, the list showing each set's kind, the second set
restored into another folder through the browse window giving exactly its state, and the
delete of the base asking, naming how many sets depend on it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402


class IncrementalWindowTest(e2e.CommandLineCase):
    session_name = "e2e_incremental_window"

    def backup(self, app):
        time.sleep(1.05 - time.time() % 1)
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=120)
        caption, text = box.caption, box.text
        box.press("ok")
        self.assertEqual(caption, "Information", text)

    def test_three_backups_the_second_restored_elsewhere_and_the_base_deleted(self):
        work = os.path.join(self.session.work_dir, "window")
        source = os.path.join(work, "Documents")
        dest = os.path.join(work, "Sauvegardes")
        target = os.path.join(work, "ailleurs")
        os.makedirs(target)
        e2e.write_file(os.path.join(source, "lettre.txt"), b"Chere Marie")
        e2e.write_file(os.path.join(source, "Projets", "plan.txt"), b"plan " * 1000)
        e2e.write_file(os.path.join(source, "Projets", "vieux.txt"), b"vieux")
        # Settings of an earlier version: no incremental keys, so full sets until the box is ticked.
        program = os.path.join(work, "program")
        e2e.settings_file(os.path.join(program, "Brimvault.ini"), [e2e.windows_path(source)], [],
                          name="Suite", dest=e2e.windows_path(dest))
        app = self.session.start_app(copy=program)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        app.ctl("IDC_PageControl").select_tab(2)
        box = app.ctl("IDC_cbIncremental")
        self.assertFalse(box.checked)
        box.click()
        self.assertTrue(box.checked)
        self.session.screenshot("options-incremental")

        states = []
        self.backup(app)
        states.append(e2e.tree_of(source))
        e2e.write_file(os.path.join(source, "lettre.txt"), b"Chere Marie, suite")
        os.remove(os.path.join(source, "Projets", "vieux.txt"))
        e2e.write_file(os.path.join(source, "nouveau.txt"), b"nouveau")
        self.backup(app)
        states.append(e2e.tree_of(source))
        e2e.write_file(os.path.join(source, "Projets", "plan.txt"), b"autre plan")
        self.backup(app)
        states.append(e2e.tree_of(source))

        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 3, what="the three sets listed")
        items = sorted(found.items())
        self.assertEqual([item.rsplit("  (", 1)[1] for item in items], ["complète)", "incrémentielle)", "incrémentielle)"])
        self.session.screenshot("restore-tab-incremental")

        # The second set, whole, into another folder through the browse window.
        second = items[1]
        found.select(second)
        app.ctl("IDC_btBrowseSave").click()
        browser = self.session.wait_window("Parcourir la sauvegarde: " + e2e.set_line(second), pid=app.pid, ids=app.ids)
        tree = browser.child("IDC_tvBrowse")
        e2e.wait_browse_read(tree)
        root = tree.tree_item(e2e.windows_path(source))
        self.assertIsNotNone(root)
        tree.tree_check(root)
        browser.child("IDC_rbBrowseOther").click()
        picker = self.session.wait_message_box(app.pid, timeout=20, exclude=[app.window, browser])
        name_field = e2e.Window(self.session, [c for c in picker.window().children() if c["class"] == "Edit"][0]["hwnd"])

        def selected():
            try:
                picker.select_folder(e2e.windows_path(target))
            except e2e.DriverError:
                return False
            time.sleep(0.3)
            return name_field.text == os.path.basename(target)
        e2e.wait_until(selected, timeout=60, interval=0.2, what="the folder selected in the picker")
        self.assertTrue(picker.press("ok"))
        self.session.screenshot("browse-incremental")
        browser.child("IDC_btBrowseRestore").click()
        ask = self.session.wait_message_box(app.pid, timeout=20, exclude=[app.window, browser])
        self.assertEqual(ask.caption, "Confirmation")
        ask.press("yes")
        done = self.session.wait_message_box(app.pid, timeout=120, exclude=[app.window, browser, ask])
        caption, message = done.caption, done.text
        done.press("ok")
        self.assertEqual(caption, "Information", message)
        self.assertEqual(e2e.tree_of(os.path.join(target, "Documents")), states[1])

        # Deleting the base asks, naming the two sets made on it; No leaves all three.
        def delete_first(answer):
            found.select(items[0])
            found.key("Delete")
            question = app.wait_message_box(timeout=20)
            text = question.text
            self.assertEqual(question.caption, "Confirmation")
            question.press(answer)
            app.wait_idle()
            return text
        text = delete_first("no")
        self.assertTrue(text.startswith("2 sauvegarde(s) plus récente(s)"), text)
        self.assertIn("les 2 qui en dépendent", text)
        self.assertEqual(len([f for f in os.listdir(dest) if f.endswith(".ini")]), 3)
        delete_first("yes")
        e2e.wait_until(lambda: not [f for f in os.listdir(dest) if f.endswith(".ini")], what="the three sets deleted")
        self.assertEqual(found.items(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
