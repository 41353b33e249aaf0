#!/usr/bin/env python3
"""Encryption through the window under Wine: the Options tab's groups (a screenshot), a backup
with the password typed twice, then one asked for (twice), a restore that asks for the password (a wrong one refused and
asked again, the right one restoring), a check and a browse cancelled at the question, then the password
remembered: sealed in the settings file (never in clear), used by /backup without
/passwordfile and by /verify and /restore, said when it is not a set's, and a seal that does not
open said with exit 2.
"""

import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import brimvault_e2e as e2e  # noqa: E402

FILE_MARK = b"FICHIER-DE-LA-FENETRE-CHIFFRE-9131"
PASSWORD = "Fenêtre chiffrée 77"
WRONG_LINE = "Mot de passe incorrect."
IDC_ePasswordAsk = 2323
IDC_ePasswordAskAgain = 2325
IDC_lPasswordWrong = 2326


def encrypted_only(archive):
    with zipfile.ZipFile(archive) as z:
        return {i.compress_type for i in z.infolist()} == {99}


def files_holding(folder, marks):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                data = f.read()
            if any(m in data for m in marks):
                found.append(os.path.join(root, name))
    return found


class EncryptionWindowTest(e2e.CommandLineCase):
    session_name = "e2e_encryption_window"

    def start(self, folder):
        app = self.session.start_app(copy=folder)
        self.addCleanup(lambda: app.program.running() and app.program.kill())
        return app

    def password_question(self, app):
        box = app.wait_message_box(timeout=30)
        self.assertEqual(box.caption, "Mot de passe")
        return box

    def answer_password(self, box, password):
        dialog = box.window()
        dialog.child(IDC_ePasswordAsk).set_text(password)
        return box.press("ok")

    def test_window_backup_restore_and_remembered_password(self):
        work = self.work("window")
        source = os.path.join(work, "source")
        text = FILE_MARK + b"\r\n" + b"une ligne de texte\r\n" * 2000
        e2e.write_file(os.path.join(source, "lettre.txt"), text)
        dest = os.path.join(work, "dest")
        exe = self.session.copy_program(os.environ["BV_E2E_APP"], "cryptwin")
        settings = os.path.splitext(exe)[0] + ".ini"
        e2e.settings_file(settings, [e2e.windows_path(source)], [], name="Fenetre", dest=e2e.windows_path(dest),
                          extra=[f"eDirWhereSave.Text={e2e.windows_path(dest)}"])

        # The Options tab with both new groups; encryption on, the password twice.
        app = self.start("cryptwin")
        app.ctl("IDC_PageControl").select_tab(2)
        self.assertFalse(app.ctl("IDC_ePassword").enabled)
        app.ctl("IDC_cbEncrypt").set_check(True)
        self.assertTrue(app.ctl("IDC_ePassword").enabled)
        app.ctl("IDC_ePassword").set_text(PASSWORD)
        app.ctl("IDC_ePasswordAgain").set_text(PASSWORD)
        app.window.settle()
        self.session.screenshot("options-encryption")

        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_btMakeSave").click()
        box = app.wait_message_box(timeout=120)
        self.assertEqual(box.caption, "Information", box.text)
        box.press("ok")
        app.wait_idle()
        sets = sorted(f for f in os.listdir(dest) if f.endswith(".ini"))
        self.assertEqual(len(sets), 1)
        index = os.path.join(dest, sets[0])
        self.assertTrue(encrypted_only(index[:-4] + "0.zip"))
        self.assertEqual(files_holding(dest, [FILE_MARK, PASSWORD.encode("utf-8"), PASSWORD.encode("utf-16-le")]), [])

        # The boxes emptied: the restore asks; a wrong password is said and asked again.
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_ePassword").set_text("")
        app.ctl("IDC_ePasswordAgain").set_text("")
        shutil.rmtree(source)
        app.ctl("IDC_PageControl").select_tab(1)
        found = app.ctl("IDC_lbSaveFound")
        e2e.wait_until(lambda: len(found.items()) == 1, what="the set listed")
        found.select(0)

        # Cancel at the question of a check: nothing runs.
        app.ctl("IDC_btVerifySave").click()
        self.assertTrue(self.password_question(app).press("cancel"))
        self.assertTrue(app.no_message_box(wait=1.0))

        app.ctl("IDC_btRestoreSave").click()
        question = self.password_question(app)
        self.assertIn("est chiffrée : tapez son mot de passe.", question.text)
        self.assertFalse(self.answer_password(question, "pas le bon", ))
        dialog = question.window()
        e2e.wait_until(lambda: dialog.child(IDC_lPasswordWrong).text == WRONG_LINE, what="the wrong password said")
        self.session.screenshot("password-wrong")
        self.assertEqual(dialog.child(IDC_ePasswordAsk).text, "")
        self.assertFalse(os.path.exists(source))
        self.assertTrue(self.answer_password(question, PASSWORD))
        confirm = app.wait_message_box(timeout=30)
        self.assertEqual(confirm.caption, "Confirmation", confirm.text)
        confirm.press("yes")
        done = app.wait_message_box(timeout=120)
        self.assertTrue(done.text.startswith("Restoration terminé"), done.text)
        done.press("ok")
        app.wait_idle()
        with open(os.path.join(source, "lettre.txt"), "rb") as f:
            self.assertEqual(f.read(), text)

        # Browse asks too; Cancel opens nothing.
        app.ctl("IDC_btBrowseSave").click()
        self.assertTrue(self.password_question(app).press("cancel"))
        self.assertTrue(app.no_message_box(wait=1.0))

        # A backup with nothing typed and nothing remembered asks for the password twice; two
        # different ones are said and asked again.
        app.ctl("IDC_PageControl").select_tab(0)
        app.ctl("IDC_btMakeSave").click()
        question = self.password_question(app)
        self.assertIn("tapez deux fois le mot de passe", question.text)
        dialog = question.window()
        dialog.child(IDC_ePasswordAsk).set_text(PASSWORD)
        dialog.child(IDC_ePasswordAskAgain).set_text(PASSWORD + "x")
        self.assertFalse(question.press("ok"))
        e2e.wait_until(lambda: dialog.child(IDC_lPasswordWrong).text == "Les deux mots de passe ne sont pas les mêmes.",
                       what="the two passwords said to differ")
        dialog.child(IDC_ePasswordAsk).set_text(PASSWORD)
        dialog.child(IDC_ePasswordAskAgain).set_text(PASSWORD)
        self.assertTrue(question.press("ok"))
        box = app.wait_message_box(timeout=120)
        self.assertEqual(box.caption, "Information", box.text)
        box.press("ok")
        app.wait_idle()
        sets = sorted(f for f in os.listdir(dest) if f.endswith(".ini"))
        self.assertEqual(len(sets), 2)
        tested = subprocess.run(["7z", "t", "-p" + PASSWORD, os.path.join(dest, sets[-1][:-4] + "0.zip")],
                                capture_output=True)
        self.assertEqual(tested.returncode, 0, tested.stdout)

        # Remembered: sealed by Windows in the settings file, never in clear.
        app.ctl("IDC_PageControl").select_tab(2)
        app.ctl("IDC_ePassword").set_text(PASSWORD)
        app.ctl("IDC_ePasswordAgain").set_text(PASSWORD)
        app.ctl("IDC_cbRememberPassword").set_check(True)
        self.assertEqual(app.close(), 0)
        with open(settings, "rb") as f:
            stored = f.read()
        for form in ("utf-8", "cp1252", "utf-16-le"):
            self.assertNotIn(PASSWORD.encode(form), stored)
        self.assertIn(b"cbEncrypt.Checked=TRUE", stored)
        self.assertIn(b"cbRememberPassword.Checked=TRUE", stored)
        sealed = stored.split(b"ProtectedPassword=")[1].split(b"\r\n")[0].decode()
        self.assertGreater(len(sealed), 100)

        # /backup without /passwordfile takes it; the set opens with it in 7-Zip; /verify takes it too.
        code, out = self.session.run_program(exe, "/backup", "/quiet")
        self.assertEqual(code, 0, out)
        sets = sorted(f for f in os.listdir(dest) if f.startswith("Fenetre-") and f.endswith(".ini"))
        self.assertEqual(len(sets), 3)
        newest = os.path.join(dest, sets[-1])
        self.assertTrue(encrypted_only(newest[:-4] + "0.zip"))
        self.assertEqual(files_holding(dest, [FILE_MARK, PASSWORD.encode("utf-8")]), [])
        tested = subprocess.run(["7z", "t", "-p" + PASSWORD, newest[:-4] + "0.zip"], capture_output=True)
        self.assertEqual(tested.returncode, 0, tested.stdout)
        code, out = self.session.run_program(exe, "/verify", e2e.windows_path(newest), "/quiet")
        self.assertEqual(code, 0, out)
        shutil.rmtree(source)
        code, out = self.session.run_program(exe, "/restore", e2e.windows_path(newest), "/quiet")
        self.assertEqual(code, 0, out)
        with open(os.path.join(source, "lettre.txt"), "rb") as f:
            self.assertEqual(f.read(), text)

        # A set of another password: the remembered one does not fit, and that is said.
        other = os.path.join(work, "autre.txt")
        e2e.write_file(other, b"un autre mot de passe\r\n")
        code, out = self.session.run_program(exe, "/backup", "/name", "Autre", "/passwordfile", e2e.windows_path(other),
                                             "/quiet")
        self.assertEqual(code, 0, out)
        another = [f for f in os.listdir(dest) if f.startswith("Autre-") and f.endswith(".ini")][0]
        code, out = self.session.run_program(exe, "/verify", e2e.windows_path(os.path.join(dest, another)), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("Le mot de passe mémorisé n'est pas celui de cette sauvegarde", out)

        # A seal that does not open (another user, another machine; here a changed byte of its
        # data): said, exit 2, nothing made or read.
        damaged = sealed[:-50] + ("1" if sealed[-50] == "0" else "0") + sealed[-49:]
        e2e.write_file(settings, stored.replace(sealed.encode(), damaged.encode()))
        code, out = self.session.run_program(exe, "/backup", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("ne peut pas être lu : il a été mémorisé par un autre utilisateur ou sur un autre ordinateur", out)
        self.assertEqual(len([f for f in os.listdir(dest) if f.endswith(".ini")]), 4)
        code, out = self.session.run_program(exe, "/verify", e2e.windows_path(newest), "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("ne peut pas être lu", out)

        # Encryption on, nothing remembered and no /passwordfile: a password is needed.
        e2e.write_file(settings, stored.replace(b"cbRememberPassword.Checked=TRUE", b"cbRememberPassword.Checked=FALSE"))
        code, out = self.session.run_program(exe, "/backup", "/quiet")
        self.assertEqual(code, 2, out)
        self.assertIn("il faut un mot de passe", out)


if __name__ == "__main__":
    unittest.main()
