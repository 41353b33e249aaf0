// The folder and key lists of the Save tab, driven through the real window's controls.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/scratch_folder.h"
#include "engine/tests/test_registry.h"
#include "shell/list_lines.h"
#include "shell/resource.h"
#include "shell/source_lists.h"
#include "shell/tests/window_test_support.h"
#include "win/text.h"

namespace bv::test {
namespace {

using Lines = std::vector<std::string>;
using Boxes = std::vector<ShownBox>;

// Title and text are compared in full with what a box showed, so a change of wording in the
// program has to be made here too.
const ShownBox kDirMissing{"Erreur", "Ce dossier n'existe pas"};
const ShownBox kDirListed{"Erreur", "Ce dossier est déjà présent dans la liste"};
const ShownBox kKeyMissing{"Erreur", "Cette clef registre n'existe pas"};
const ShownBox kKeyListed{"Erreur", "Cette clef est déjà présent dans la liste"};
const ShownBox kPatternListed{"Erreur", "Ce motif est déjà présent dans la liste"};
// The pattern is quoted as typed and the final full stop is added here, so `why` comes without
// one. An empty pattern gives two quotes with nothing between them.
ShownBox PatternRefused(const std::string& pattern, const std::string& why) {
    return {"Erreur", "Le motif d'exclusion \"" + pattern + "\" est refusé: " + why + "."};
}
// The title is also written out in the test that looks for the real box by its caption; the two
// must stay the same.
const ShownBox kClearAll{"Confirmation", "Êtes-vous sûrs de vouloir tout effacer?"};

std::string Lower(std::string text) {
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127. In the default C locale only A to Z change, so the bytes of
    // accented UTF-8 letters stay as they are.
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// One window, one folder and two registry keys serve all the tests, since they are static and made
// once. What a test leaves in the lists and edit boxes is cleared by SetUp before the next one;
// anything else changed on the window would carry over.
class SourceLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        form_ = NewMainWindow();
        ASSERT_NE(form_, nullptr);
        // The list handlers are attached before the window is shown, in the same order as the
        // settings tests use for theirs.
        RegisterSourceLists(*form_);
        form_->ShowAtStart();
        form_->SetActivePageIndex(0);
        folders_ = new ScratchFolder("bv lists");
        // "Absent" is not among the folders made, and this is what lets Missing() stand for a
        // folder that does not exist. Creating one of that name would turn several expectations
        // round.
        for (const char* name : {"Un", "Deux", "Trois"}) CreateDirectoryW(Widen(folders_->path() + name).c_str(), nullptr);
        // Both keys are made with the same argument, but the tests count on two different paths:
        // "new key" adds the second to a list that already holds the first.
        key_ = new TestKey(" lists");
        otherKey_ = new TestKey(" lists");
    }
    // The folder and the keys must last until the final test, because the existence checks look at
    // the real disk and registry.
    static void TearDownTestSuite() {
        delete folders_;
        delete key_;
        delete otherKey_;
    }

    // Also called by hand at the top of several loops, so that each case starts from empty lists.
    // Fill only appends, and without this the lines of the previous case would still be there.
    void SetUp() override {
        for (int list : {IDC_lbDirForSave, IDC_lbKeyForSave, IDC_lbExcludeForSave}) SendMessageW(form_->Item(list), LB_RESETCONTENT, 0, 0);
        form_->SetText(IDC_eDirForAddToSaveList, "");
        form_->SetText(IDC_eKeyForAddToSaveList, "");
        form_->SetText(IDC_eExcludeForSave, "");
    }

    // The scratch path already ends with a separator, so the name is simply appended. The result
    // has no trailing backslash, which the cases for "same folder with separator" rely on.
    static std::string Folder(const char* name) { return folders_->path() + name; }
    static std::string Missing() { return folders_->path() + "Absent"; }

    void Fill(int list, const Lines& lines, int selected = -1) {
        for (const std::string& line : lines) SendMessageW(form_->Item(list), LB_ADDSTRING, 0, LPARAM(Widen(line).c_str()));
        // An index of -1 removes the selection. The message is sent after the lines are added,
        // since an index can only be selected once its line exists.
        SendMessageW(form_->Item(list), LB_SETCURSEL, selected, 0);
    }
    Lines LinesOf(int list) { return ListLines(form_->Item(list)); }
    // LB_GETCURSEL returns LB_ERR, which is -1, when no line is selected. That is the same -1 the
    // cases use, so both can be compared directly.
    int Selected(int list) { return int(SendMessageW(form_->Item(list), LB_GETCURSEL, 0, 0)); }

    static MainWindow* form_;
    static ScratchFolder* folders_;
    static TestKey* key_;
    static TestKey* otherKey_;
};

MainWindow* SourceLists::form_ = nullptr;
ScratchFolder* SourceLists::folders_ = nullptr;
TestKey* SourceLists::key_ = nullptr;
TestKey* SourceLists::otherKey_ = nullptr;

// One press of "Ajouter" or "Remplacer" on a list that holds `before`.
struct EditCase {
    const char* what;
    int button, edit, list;
    Lines before;
    // Serves twice: the line selected before the press and the one expected to be selected after
    // it, with -1 for none.
    int selected;
    std::string typed;
    Lines after;
    Boxes boxes;
};

TEST_F(SourceLists, AddAndReplaceFollowTheirChecks) {
    const std::string un = Folder("Un"), deux = Folder("Deux"), key = key_->path(), other = otherKey_->path();
    // Cut at the first backslash and keeping it, so another root can be put in front: from
    // "HKEY_CURRENT_USER\A" comes "\A", and "HKCU" + "\A" is a complete path with a short root.
    const std::string subKey = key.substr(key.find('\\'));
    // The rows fix the order of the checks. Replacing with nothing selected still reports a
    // missing folder, so existence is tested before the selection; an existing folder then changes
    // nothing. Adding refuses a line that differs only in case, while replacing may create a
    // duplicate. A final backslash makes a different line. The registry root must be spelled in
    // full capitals, though the rest of the key ignores case. An empty folder or key is passed
    // over quietly, but an empty pattern gets a message.
    const EditCase cases[] = {
        {"empty folder", IDC_btAddDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, "", {un}, {}},
        {"missing folder", IDC_btAddDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, Missing(), {un}, {kDirMissing}},
        {"new folder", IDC_btAddDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, deux, {un, deux}, {}},
        {"same folder other case", IDC_btAddDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, Lower(un), {un}, {kDirListed}},
        {"same folder with separator", IDC_btAddDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, un + "\\", {un, un + "\\"}, {}},
        {"empty key", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {key}, -1, "", {key}, {}},
        {"missing key", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {}, -1, key + "\\Absent", {}, {kKeyMissing}},
        {"lower-case root", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {}, -1, "hkey_current_user" + subKey, {}, {kKeyMissing}},
        {"short root", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {}, -1, "HKCU" + subKey, {}, {kKeyMissing}},
        {"new key", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {key}, -1, other, {key, other}, {}},
        {"same key other case", IDC_btAddKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {key}, -1, "HKEY_CURRENT_USER" + Lower(subKey), {key}, {kKeyListed}},
        {"replace, none selected, missing folder", IDC_btReplaceDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, Missing(), {un}, {kDirMissing}},
        {"replace, none selected, existing folder", IDC_btReplaceDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un}, -1, deux, {un}, {}},
        {"replace makes a duplicate", IDC_btReplaceDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un, deux}, 1, un, {un, un}, {}},
        {"replace with missing folder", IDC_btReplaceDir, IDC_eDirForAddToSaveList, IDC_lbDirForSave, {un, deux}, 1, Missing(), {un, deux}, {kDirMissing}},
        {"replace key", IDC_btReplaceKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {key, "x"}, 1, other, {key, other}, {}},
        {"new pattern", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {"*.tmp"}, -1, "\\build\\", {"*.tmp", "\\build\\"}, {}},
        {"pattern with spaces around", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {}, -1, " *.bak ", {"*.bak"}, {}},
        {"same pattern other case", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {"*.tmp"}, -1, "*.TMP", {"*.tmp"}, {kPatternListed}},
        {"whole folder pattern", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {"*.tmp"}, -1, "*", {"*.tmp"},
         {PatternRefused("*", "il exclurait tout le dossier sauvegardé")}},
        {"root pattern", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {}, -1, "/", {},
         {PatternRefused("/", "il exclurait tout le dossier sauvegardé")}},
        {"empty pattern", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {}, -1, "", {}, {PatternRefused("", "il est vide")}},
        {"pattern with a bar", IDC_btAddExclude, IDC_eExcludeForSave, IDC_lbExcludeForSave, {}, -1, "a|b", {},
         {PatternRefused("a|b", "les caractères < > | et \" n'y sont pas permis")}},
        {"replace with missing key", IDC_btReplaceKey, IDC_eKeyForAddToSaveList, IDC_lbKeyForSave, {key}, 0, key + "\\Absent", {key}, {kKeyMissing}},
    };
    for (const EditCase& c : cases) {
        SetUp();
        Fill(c.list, c.before, c.selected);
        form_->SetText(c.edit, c.typed);
        // Made after the fields are filled and before the press, so the boxes recorded belong to
        // this press alone.
        MessageBoxes boxes;
        Click(*form_, c.button);
        EXPECT_EQ(LinesOf(c.list), c.after) << c.what;
        EXPECT_EQ(boxes.Shown(), c.boxes) << c.what;
        // The edit box keeps what was typed, whether or not it was accepted. For " *.bak " the
        // list receives "*.bak" while the box keeps its blanks.
        EXPECT_EQ(form_->Text(c.edit), c.typed) << c.what;
        EXPECT_EQ(Selected(c.list), c.selected) << c.what << ": the selected line stays selected";
    }
}

TEST_F(SourceLists, EnterInAnEditBoxAddsAsTheButtonDoes) {
    const std::string un = Folder("Un");
    form_->SetText(IDC_eDirForAddToSaveList, un);
    form_->SetText(IDC_eKeyForAddToSaveList, key_->path());
    {
        MessageBoxes boxes;
        PressKey(*form_, IDC_eDirForAddToSaveList, VK_RETURN);
        PressKey(*form_, IDC_eKeyForAddToSaveList, VK_RETURN);
        EXPECT_EQ(boxes.Shown(), Boxes{});
    }
    EXPECT_EQ(LinesOf(IDC_lbDirForSave), Lines{un});
    EXPECT_EQ(LinesOf(IDC_lbKeyForSave), Lines{key_->path()});
    EXPECT_EQ(form_->Text(IDC_eDirForAddToSaveList), un) << "the Enter key types nothing";
    {
        MessageBoxes boxes;
        // The same text is entered a second time to show that Enter goes through the duplicate
        // check like the button. The new recorder starts empty, so it holds just the two refusals,
        // in the order of the key presses.
        PressKey(*form_, IDC_eDirForAddToSaveList, VK_RETURN);
        PressKey(*form_, IDC_eKeyForAddToSaveList, VK_RETURN);
        EXPECT_EQ(boxes.Shown(), (Boxes{kDirListed, kKeyListed}));
    }
    EXPECT_EQ(LinesOf(IDC_lbDirForSave), Lines{un});
}

TEST_F(SourceLists, DeleteRemovesTheSelectedLineOnly) {
    for (auto [button, list] : {std::pair{IDC_btDelDir, IDC_lbDirForSave}, std::pair{IDC_btDelKey, IDC_lbKeyForSave}}) {
        // The lines are no real folders or keys, and deleting works all the same: it goes by the
        // selection and does not ask whether the line exists.
        Fill(list, {"a", "b", "c"}, 1);
        Click(*form_, button);
        EXPECT_EQ(LinesOf(list), (Lines{"a", "c"}));
        // The selection is cleared explicitly, so the second press tests "nothing selected"
        // whatever the first deletion left selected.
        SendMessageW(form_->Item(list), LB_SETCURSEL, WPARAM(-1), 0);
        Click(*form_, button);
        EXPECT_EQ(LinesOf(list), (Lines{"a", "c"}));
    }
}

TEST_F(SourceLists, RemovingMissingLinesAsksNothingAndLeavesTheWaitState) {
    const std::string un = Folder("Un"), deux = Folder("Deux"), key = key_->path();
    // The third case has two missing lines in a row. A loop that moved on after each removal would
    // take out index 0, let the second line slide into its place and skip it. In the key case
    // "HKCU\Software" and the lower-case root count as missing, while the full spelling of the
    // same key stays.
    struct Case {
        int button, list;
        Lines before, after;
    } cases[] = {
        {IDC_btDelDirDoesntExist, IDC_lbDirForSave, {un, Missing(), deux, Missing() + "2"}, {un, deux}},
        {IDC_btDelDirDoesntExist, IDC_lbDirForSave, {un, deux}, {un, deux}},
        {IDC_btDelDirDoesntExist, IDC_lbDirForSave, {Missing(), Missing() + "2"}, {}},
        {IDC_btDelKeyDoesntExist, IDC_lbKeyForSave,
         {key, key + "\\Absent", "HKCU\\Software", "hkey_current_user\\Software", "HKEY_CURRENT_USER\\Software"},
         {key, "HKEY_CURRENT_USER\\Software"}},
    };
    for (const Case& c : cases) {
        SetUp();
        Fill(c.list, c.before);
        MessageBoxes boxes;
        Click(*form_, c.button);
        EXPECT_EQ(LinesOf(c.list), c.after);
        EXPECT_EQ(boxes.Shown(), Boxes{});
        // Checked once the click has returned: the window must be free again and the wait panel
        // hidden even when there was nothing to remove.
        EXPECT_FALSE(form_->Busy());
        EXPECT_FALSE(IsWindowVisible(form_->Item(IDC_pWait)));
    }
}

TEST_F(SourceLists, DoubleClickCopiesTheSelectedLineIntoTheEditBox) {
    for (auto [list, edit] : {std::pair{IDC_lbDirForSave, IDC_eDirForAddToSaveList}, std::pair{IDC_lbKeyForSave, IDC_eKeyForAddToSaveList}}) {
        Fill(list, {"premier", "second"}, 1);
        form_->SetText(edit, "avant");
        // The notification is sent directly and carries no line number, so the text has to come
        // from the current selection. With none, the box must keep "avant" instead of being
        // emptied.
        Notify(*form_, list, LBN_DBLCLK);
        EXPECT_EQ(form_->Text(edit), "second");
        SendMessageW(form_->Item(list), LB_SETCURSEL, WPARAM(-1), 0);
        form_->SetText(edit, "avant");
        Notify(*form_, list, LBN_DBLCLK);
        EXPECT_EQ(form_->Text(edit), "avant");
        EXPECT_EQ(LinesOf(list), (Lines{"premier", "second"}));
    }
}

TEST_F(SourceLists, MenuLinesAndTheirShortcuts) {
    struct Side {
        int list, removeLine, clearLines;
    };
    for (Side side : {Side{IDC_lbDirForSave, IDM_pmmiDelDir, IDM_pmmiDelAllDir},
                      Side{IDC_lbKeyForSave, IDM_pmmiDelKey, IDM_pmmiDelAllKey}}) {
        SetUp();
        Fill(side.list, {"a", "b", "c", "d"}, 0);
        {
            // Answers No to any question. Removing a single line must ask nothing, which the final
            // check of this block proves: the only two questions recorded are those of the clear
            // commands.
            MessageBoxes no(IDNO);
            SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(side.removeLine, 0), 0);
            EXPECT_EQ(LinesOf(side.list), (Lines{"b", "c", "d"}));
            SendMessageW(form_->Item(side.list), LB_SETCURSEL, 1, 0);
            // After the menu removed "a", the list is b, c, d, and index 1 is "c"; Delete leaves b
            // and d.
            PressKey(*form_, side.list, VK_DELETE);
            EXPECT_EQ(LinesOf(side.list), (Lines{"b", "d"}));
            SendMessageW(form_->Item(side.list), LB_SETCURSEL, WPARAM(-1), 0);
            PressKey(*form_, side.list, VK_DELETE);
            EXPECT_EQ(LinesOf(side.list), (Lines{"b", "d"})) << "no line selected: nothing removed";

            SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(side.clearLines, 0), 0);
            // The last argument turns the plain Delete into the shortcut that clears the whole
            // list. It must ask the same question as the menu line above, hence two equal boxes in
            // the record.
            PressKey(*form_, side.list, VK_DELETE, true);
            EXPECT_EQ(LinesOf(side.list), (Lines{"b", "d"})) << "No keeps the list";
            EXPECT_EQ(no.Shown(), (Boxes{kClearAll, kClearAll}));
        }
        {
            // The recorder answering No has ended with its block, so only one is active at a time
            // and this one's record holds a single question.
            MessageBoxes yes(IDYES);
            PressKey(*form_, side.list, VK_DELETE, true);
            EXPECT_EQ(yes.Shown(), Boxes{kClearAll});
        }
        EXPECT_EQ(LinesOf(side.list), Lines{});
        EXPECT_FALSE(form_->Busy());
    }
}

TEST_F(SourceLists, ClearAllAsksWithNoAsTheDefault) {
    Fill(IDC_lbDirForSave, {"a"});
    std::atomic<int> defaultButton{0};
    // This test lets the real box appear. The message sent below does not return until the box is
    // answered, so the thread that answers it has to be running first.
    std::thread watcher([&] {
        // The box's default is the button drawn as such. A box found while it is still being
        // made may not have its default yet: it is looked at again before it is answered.
        int looks = 0;
        // At most 500 looks 10 ms apart, about five seconds, so the thread ends even if no box
        // turns up.
        for (int i = 0; i < 500; ++i) {
            if (HWND box = FindWindowW(L"#32770", L"Confirmation")) {
                // The button type is a number in the low bits of the style, not a single flag, so
                // it is masked out before the comparison.
                for (int button : {IDYES, IDNO})
                    if ((GetWindowLongW(GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) defaultButton = button;
                // After 50 looks without a default, about half a second, the box is answered
                // anyway. The value is then still 0 and the test fails on its check instead of
                // waiting forever for the box to close.
                if (defaultButton || ++looks >= 50) {
                    // The answer is always No, whatever the default is, so the list must still
                    // hold "a" at the end. It is posted, not sent, so the watcher does not wait
                    // for the box's own thread.
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
                    return;
                }
            }
            Sleep(10);
        }
    });
    SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(IDM_pmmiDelAllDir, 0), 0);
    // The thread uses local variables by reference and writes the result, so it must be finished
    // before the value is read and the function ends.
    watcher.join();
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_EQ(LinesOf(IDC_lbDirForSave), Lines{"a"});
}

TEST_F(SourceLists, CheckFolderExistsSaysSoOnlyForAMissingFolder) {
    // An empty path gives false without a message, so a false result does not by itself mean that
    // the user was told. A final backslash makes no difference here, unlike in the duplicate check
    // of the lists.
    struct Case {
        std::string path;
        bool exists;
        Boxes boxes;
    } cases[] = {{"", false, {}}, {Folder("Un"), true, {}}, {Folder("Un") + "\\", true, {}}, {Missing(), false, {kDirMissing}}};
    for (const Case& c : cases) {
        MessageBoxes boxes;
        EXPECT_EQ(CheckFolderExists(c.path), c.exists) << c.path;
        EXPECT_EQ(boxes.Shown(), c.boxes) << c.path;
    }
}

}  // namespace
}  // namespace bv::test
