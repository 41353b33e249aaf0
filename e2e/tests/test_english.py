#!/usr/bin/env python3
"""Brimvault with its English language module (Brimvault.ENG beside the program) and "English"
chosen in its Options tab: every text of the window, its tabs, its lists' menus and the message
boxes of a backup and a restore are English; without the module the same program is French.
With the module and the choice left on "automatique", the program follows the user's Windows:
French on this French one (LANG=fr_FR), English on an English one; the choice made in the
Options tab is kept in the settings file and counts from the next start.
"""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

ENGLISH_MODULE = os.environ.get("BV_E2E_APP_ENG", "")
KEY = r"HKEY_CURRENT_USER\Software\BrimvaultE2E\English"
# Letters and words that only a French text has (the program's own French texts all hold one).
FRENCH = re.compile(r"[àâçéèêëîïôûùœÀÂÇÉÈÊÔ]|\b(le|la|les|des|du|une|et|ou|Sauvegard\w*|Restaur\w*|"
                    r"dossiers?|clefs?|Annuler|Ajouter|Supprimer|Remplacer|Erreur|Attention|Vider|"
                    r"Rafra\w*|Enlever|Tout|Merci|Niveau|Divers|Apparence|Mise)\b", re.IGNORECASE)


def french_in(texts):
    return [t for t in texts if t and FRENCH.search(t)]


@unittest.skipUnless(ENGLISH_MODULE, "no English module built (BV_E2E_APP_ENG)")
class EnglishBrimvaultTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = e2e.Session(name="e2e_english")
        cls.session.start()

    @classmethod
    def tearDownClass(cls):
        cls.session.wine("reg", "delete", KEY, "/f")
        cls.session.stop()

    def start(self, english, module=None, language=None):
        """A copy of the program; `english` puts the module beside it and chooses English in its
        settings; `module` and `language` (the stored index) say each on its own."""
        exe = self.session.copy_program(os.environ["BV_E2E_APP"])
        module = english if module is None else module
        language = (2 if english else None) if language is None else language
        if module:
            shutil.copy2(ENGLISH_MODULE, os.path.join(os.path.dirname(exe), "Brimvault.ENG"))
        if language is not None:
            with open(os.path.join(os.path.dirname(exe), "Brimvault.ini"), "wb") as f:
                f.write(f"[Main]\r\ncbLanguage.ItemIndex={language}\r\n".encode("ascii"))
        app = self.session.start_app(exe=exe, copy=False)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        return app

    def window_texts(self, app):
        """Every text the window shows: captions of the window and its controls, the tabs, the
        lines of the lists' popup menus."""
        texts = [app.window.text] + [c["text"] for c in app.window.children()]
        texts += app.ctl("IDC_PageControl").tabs()["items"]
        return texts

    def box(self, app, caption_expected=None):
        box = app.wait_message_box(timeout=180)
        self.assertEqual(french_in([box.caption, box.text]), [], (box.caption, box.text))
        if caption_expected:
            self.assertEqual(box.caption, caption_expected, box.text)
        return box

    def test_window_and_messages_of_a_backup_and_a_restore_are_english(self):
        work = os.path.join(self.session.work_dir, "english")
        shutil.rmtree(work, ignore_errors=True)
        source, dest = os.path.join(work, "data"), os.path.join(work, "backups")
        os.makedirs(source)
        with open(os.path.join(source, "a.txt"), "w") as f:
            f.write("a")
        self.session.wine("reg", "add", KEY, "/v", "V", "/t", "REG_SZ", "/d", "x", "/f")

        app = self.start(english=True)
        tabs = app.ctl("IDC_PageControl")
        self.assertTrue(app.ctl("IDC_eDirDestinationSave").text.endswith("\\Backups\\"))
        self.assertEqual([t.strip() for t in tabs.tabs()["items"]], ["Back up", "Restore", "Options"])
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Make the backup")
        self.assertEqual(app.ctl("IDC_eNameForSave").text, "Backup-Brimvault")
        for page in range(3):
            tabs.select_tab(page)
            app.window.settle()
            self.session.screenshot(f"english-tab{page}.png")
        self.assertEqual(french_in(self.window_texts(app)), [])
        # The popup menus, where the driver can read another process's menu (the resource test
        # of the language module compares every menu line too).
        for which in ("IDC_lbDirForSave", "IDC_lbSaveFound"):
            tabs.select_tab(0 if which == "IDC_lbDirForSave" else 1)
            menu = app.ctl(which).context_menu()
            if menu.readable:
                self.assertTrue(menu.texts())
                self.assertEqual(french_in(menu.texts()), [])
            menu.dismiss()

        # A missing folder, a backup, a restore: every box speaks English.
        tabs.select_tab(0)
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(os.path.join(work, "absent")))
        app.ctl("IDC_btAddDir").click()
        self.box(app, "Error").press("ok")
        app.ctl("IDC_eDirForAddToSaveList").set_text(e2e.windows_path(source))
        app.ctl("IDC_btAddDir").click()
        app.ctl("IDC_eKeyForAddToSaveList").set_text(KEY)
        app.ctl("IDC_btAddKey").click()
        app.ctl("IDC_eDirDestinationSave").set_text(e2e.windows_path(dest))
        app.ctl("IDC_btMakeSave").click()
        done = self.box(app, "Information")
        self.assertTrue(done.text.startswith("Backup done in "), done.text)
        done.press("ok")
        app.wait_idle()

        os.remove(os.path.join(source, "a.txt"))
        app.ctl("IDC_eDirWhereSave").set_text(e2e.windows_path(dest))
        tabs.select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 1, what="the set listed")
        found.select(0)
        app.ctl("IDC_btRestoreSave").click()
        ask = self.box(app, "Confirmation")
        self.assertTrue(ask.text.startswith("Are you sure you want to restore this backup: Backup-Brimvault "), ask.text)
        ask.press("yes")
        restored = self.box(app, "Information")
        self.assertTrue(restored.text.startswith("Restore done in "), restored.text)
        restored.press("ok")
        app.wait_idle()
        with open(os.path.join(source, "a.txt")) as f:
            self.assertEqual(f.read(), "a")
        self.session.screenshot("english-after-restore.png")
        self.assertEqual(french_in(self.window_texts(app)), [])
        self.assertEqual(app.close(), 0)

    def test_without_the_module_the_program_is_french(self):
        app = self.start(english=False)
        app.ctl("IDC_PageControl").select_tab(0)
        self.assertEqual([t.strip() for t in app.ctl("IDC_PageControl").tabs()["items"]],
                         ["Sauvegarder", "Restaurer", "Options"])
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Créer la sauvegarde")
        self.assertEqual(app.ctl("IDC_eNameForSave").text, "Sauvegarde-Brimvault")
        app.ctl("IDC_eDirForAddToSaveList").set_text("Z:\\brimvault\\absent")
        app.ctl("IDC_btAddDir").click()
        box = app.wait_message_box(timeout=30)
        self.assertEqual((box.caption, box.text), ("Erreur", "Ce dossier n'existe pas"))
        box.press("ok")
        self.assertEqual(app.close(), 0)

    def french_window(self, app):
        self.assertEqual([t.strip() for t in app.ctl("IDC_PageControl").tabs()["items"]],
                         ["Sauvegarder", "Restaurer", "Options"])
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Créer la sauvegarde")

    @unittest.skipUnless(e2e.french_locale_available(), "no fr_FR.UTF-8 locale: Wine cannot act French")
    def test_with_the_module_a_french_windows_gets_french_and_the_choice_counts_at_the_next_start(self):
        app = self.start(english=False, module=True)
        self.french_window(app)
        language = app.ctl("IDC_cbLanguage")
        self.assertEqual(language.items(), ["automatique", "Français", "English"])
        self.assertEqual(language.selected(), [0])
        app.ctl("IDC_PageControl").select_tab(2)
        app.window.settle()
        self.session.screenshot("language-choice-french.png")

        # Choosing English says when it applies; the window stays French until then.
        language.select(2)
        box = app.wait_message_box(timeout=30)
        self.assertEqual((box.caption, box.text),
                         ("Information", "Brimvault parlera la langue choisie à son prochain démarrage."))
        box.press("ok")
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Créer la sauvegarde")
        folder = app.folder
        self.assertEqual(app.close(), 0)
        with open(os.path.join(folder, "Brimvault.ini"), "rb") as f:
            self.assertIn(b"cbLanguage.ItemIndex=2\r\n", f.read())

        app = self.session.start_app(exe=os.path.join(folder, "Brimvault.exe"), copy=False)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Make the backup")
        self.assertEqual(app.ctl("IDC_cbLanguage").selected(), [2])
        app.ctl("IDC_PageControl").select_tab(2)
        app.window.settle()
        self.session.screenshot("language-choice-english.png")
        self.assertEqual(app.close(), 0)

    def test_with_the_module_an_english_windows_gets_english(self):
        exe = self.session.copy_program(os.environ["BV_E2E_APP"])
        shutil.copy2(ENGLISH_MODULE, os.path.join(os.path.dirname(exe), "Brimvault.ENG"))
        # Wine takes the user's interface language from the Unix locale of the process.
        french_env = self.session.env
        self.session.env = dict(french_env, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        try:
            app = self.session.start_app(exe=exe, copy=False)
        finally:
            self.session.env = french_env
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        self.assertEqual(app.ctl("IDC_btMakeSave").text, "Make the backup")
        self.assertEqual(app.ctl("IDC_cbLanguage").selected(), [0])
        self.assertEqual(app.close(), 0)

    def test_french_chosen_stays_french_with_the_module(self):
        app = self.start(english=False, module=True, language=1)
        self.french_window(app)
        self.assertEqual(app.ctl("IDC_cbLanguage").selected(), [1])
        self.assertEqual(app.close(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
