#include "engine/command_line.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
    const char* text;
    const char* quoted;
};

TEST(QuoteArgument, FollowsTheWindowsCommandLineRules) {
    const QuoteCase cases[] = {
        {"", R"("")"},
        {"plain", R"("plain")"},
        {"with blanks", R"("with blanks")"},
        {R"(HKEY_CURRENT_USER\Software\A B)", R"("HKEY_CURRENT_USER\Software\A B")"},
        // A closing backslash is doubled, else it would escape the closing quote.
        {R"(HKEY_CURRENT_USER\)", R"("HKEY_CURRENT_USER\\")"},
        {R"(a\\)", R"("a\\\\")"},
        // Embedded quotes are escaped, backslashes right before them doubled.
        {R"(a"b)", R"("a\"b")"},
        {R"(a\"b)", R"("a\\\"b")"},
        {R"(a\\"b)", R"("a\\\\\"b")"},
        {R"(")", R"("\"")"},
        // Backslashes elsewhere stay as they are.
        {R"(C:\dir\file.reg)", R"("C:\dir\file.reg")"},
        {R"(\\server\share\x)", R"("\\server\share\x")"},
        // An attempt to add an argument stays inside the one argument.
        {R"(X" /y "Z)", R"("X\" /y \"Z")"},
        {"Clé été", "\"Clé été\""},
    };
    for (const QuoteCase& c : cases) EXPECT_EQ(bv::QuoteArgument(c.text), c.quoted) << c.text;
}

}  // namespace
