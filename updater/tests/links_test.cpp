/*
 * Checks which texts are accepted as web or mail addresses and how a mail link target is built.
 * The first two tests run tables of accepted and refused texts through IsWebAddress and
 * IsMailAddress; the last checks the prefix and the length limit of MailLinkTarget.
 */
#include "updater/logic/links.h"

#include <gtest/gtest.h>

namespace bv::updater {
namespace {

TEST(Links, WebAddresses) {
    struct Case { const char* text; bool ok; };
    // Accepted are http and https in any letter case, with a host and an optional port. Local
    // paths, other schemes, user names before the host, blanks, tabs and quotes are refused, as
    // are an empty port and one of six digits.
    for (const Case& c : {
             Case{"https://www.brimvault.org/", true},
             Case{"http://www.brimvault.org", true},
             Case{"HTTPS://Example.com:8443/path/page.html?a=1&b=2#top", true},
             Case{"http://127.0.0.1:8000/x", true},
             Case{"http://[::1]:8080/", true},
             Case{"", false},
             Case{"www.brimvault.org", false},
             Case{"C:\\Windows\\System32\\calc.exe", false},
             Case{"file:///C:/Windows/System32/calc.exe", false},
             Case{"\\\\server\\share\\setup.exe", false},
             Case{"javascript:alert(1)", false},
             Case{"ftp://example.com/", false},
             Case{"http://", false},
             Case{"http:///path", false},
             Case{"http://user:pw@example.com/", false},
             Case{"http://exa mple.com/", false},
             Case{"http://example.com/\"quoted\"", false},
             Case{"http://example.com/\tx", false},
             Case{"http://-bad.com/", false},
             Case{"http://example.com:/", false},
             Case{"http://example.com:123456/", false},
         }) {
        EXPECT_EQ(IsWebAddress(c.text), c.ok) << c.text;
    }
}

TEST(Links, MailAddresses) {
    struct Case { const char* text; bool ok; };
    // One "@" and a dotted domain are required, so "a@localhost" fails. Characters such as "?",
    // "&" and "\" are refused, which keeps mail parameters and paths out of the link.
    for (const Case& c : {
             Case{"contact@brimvault.org", true},
             Case{"first.last+tag@mail.example.co.uk", true},
             Case{"a-b_c@x-y.fr", true},
             Case{"", false},
             Case{"nobody", false},
             Case{"@brimvault.org", false},
             Case{"a@localhost", false},
             Case{"a@@b.org", false},
             Case{"a@b@c.org", false},
             Case{"a@b.org?attach=C:\\secret.txt", false},
             Case{"a@b.org&cc=x@y.org", false},
             Case{"a b@c.org", false},
             Case{"a@b..org", false},
             Case{"a@-b.org", false},
             Case{".a@b.org", false},
             Case{"a@b.org\\..\\calc.exe", false},
             Case{"C:\\Windows\\calc.exe", false},
         }) {
        EXPECT_EQ(IsMailAddress(c.text), c.ok) << c.text;
    }
}

TEST(Links, MailTargetIsCutAt109Characters) {
    EXPECT_EQ(MailLinkTarget("contact@brimvault.org"), "mailto://contact@brimvault.org");
    std::string longMail(100, 'a');
    EXPECT_EQ(MailLinkTarget(longMail).size(), 109u);
    // 9 + 103 would be 112, so the last three characters are dropped.
    EXPECT_EQ(MailLinkTarget(longMail + "bbb").size(), 109u);
}

}  // namespace
}  // namespace bv::updater
