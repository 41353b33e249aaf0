/*
 * Checks release notes in a real rich edit control: the lines go in through ShowReleaseNotes, then
 * text and character formats are read back with window messages. Each test gets a fresh box that
 * PrepareNotesBox has set up.
 */
#include "updater/release_notes_view.h"

#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include "win/text.h"

namespace bv::updater {
namespace {

// Owns the control for one test and offers two ways to read it. FormatAt moves the selection, so a
// test must not count on the selection surviving it.
struct NotesBox : ::testing::Test {
    void SetUp() override {
        // Loading this DLL registers the RichEdit20W class; without it CreateWindowExW fails.
        LoadLibraryW(L"riched20.dll");
        box = CreateWindowExW(0, L"RichEdit20W", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 400, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(box, nullptr);
        PrepareNotesBox(box);
    }
    void TearDown() override { DestroyWindow(box); }

    std::string Text() {
        GETTEXTEX get{};
        // In bytes, not characters: 4096 bytes are the 2048 wchar_t of the buffer below.
        get.cb = 4096;
        get.flags = GT_USECRLF;
        // Code page 1200 is UTF-16, so the control copies its text without a conversion.
        get.codepage = 1200;
        std::wstring text(2048, L'\0');
        LRESULT n = SendMessageW(box, EM_GETTEXTEX, WPARAM(&get), LPARAM(text.data()));
        text.resize(size_t(n));
        return Narrow(text);
    }
    CHARFORMAT2W FormatAt(int position) {
        SendMessageW(box, EM_SETSEL, position, position + 1);
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(box, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
        return format;
    }
    HWND box = nullptr;
};

TEST_F(NotesBox, EachLineCarriesItsOwnAttributes) {
    ShowReleaseNotes(box, {{true, "Version 1.0.1 :"}, {false, "- l'aide corrigée"}, {true, "VERSION 1.0.0 :"}, {false, "fin"}});
    EXPECT_EQ(Text(), "Version 1.0.1 :\r\n- l'aide corrigée\r\nVERSION 1.0.0 :\r\nfin");
    EXPECT_EQ(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 4);

    CHARFORMAT2W heading = FormatAt(0);
    EXPECT_TRUE(heading.dwEffects & CFE_BOLD);
    // Heights are in twips, 20 to a point: 240 is 12 points, and the body's 200 is 10.
    EXPECT_EQ(heading.yHeight, 240);
    EXPECT_EQ(heading.crTextColor, RGB(0, 0, 255));
    EXPECT_STREQ(heading.szFaceName, L"Tahoma");

    // The control counts a line break as one position, though Text() shows two characters. The
    // first line fills 0 to 14 and its break is 15, so the second line starts at 16 and, with 17
    // characters, the third at 34.
    CHARFORMAT2W body = FormatAt(17);  // inside the second line
    EXPECT_FALSE(body.dwEffects & CFE_BOLD);
    EXPECT_EQ(body.yHeight, 200);
    EXPECT_EQ(body.crTextColor, GetSysColor(COLOR_WINDOWTEXT));

    CHARFORMAT2W secondHeading = FormatAt(34);
    EXPECT_TRUE(secondHeading.dwEffects & CFE_BOLD);
}

TEST_F(NotesBox, NewNotesReplaceTheOldOnes) {
    ShowReleaseNotes(box, {{false, "ancien"}});
    ShowReleaseNotes(box, {{false, "nouveau"}});
    EXPECT_EQ(Text(), "nouveau");
}

}  // namespace
}  // namespace bv::updater
