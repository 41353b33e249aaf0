// Reads through a window give exactly the file's bytes wherever they fall: inside the window,
// across its edge, at the end of the file, larger than the window; nothing past the end.
#include "read_window.h"
#include "test_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bv::zip {
namespace {

using namespace test;

TEST(ReadWindow, GivesTheFileBytesWhereverTheReadFalls) {
    ScratchFolder scratch;
    const std::string path = scratch.utf8() + "/data.bin";
    std::string content(10000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    {
        File out = CreateNewForWriting(path);
        ASSERT_TRUE(out.isOpen());
        ASSERT_TRUE(out.writeAt(0, content.data(), content.size()));
        ASSERT_TRUE(out.close());
    }
    File file = OpenForReading(path);
    ASSERT_TRUE(file.isOpen());
    ReadWindow window(file, content.size(), 1024);
    struct Read {
        std::uint64_t offset;
        std::size_t size;
        bool readable;
    };
    // In this order: each row may be served by the window the rows before it left.
    const Read reads[] = {
        {0, 30, true},        // fills the window
        {30, 200, true},      // inside it
        {1000, 100, true},    // across its edge
        {1050, 10, true},     // inside the new one
        {500, 10, true},      // behind it
        {3000, 600, true},    // half a window or more: straight from the file
        {9990, 10, true},     // up to the end, in a window cut short by the end
        {9999, 1, true},
        {10000, 0, true},
        {9995, 10, false},    // past the end
        {10001, 0, false},
        {~std::uint64_t(0) - 5, 10, false},  // an offset that wraps
        {0, 10000, true},     // the whole file
    };
    for (const Read& r : reads) {
        std::vector<char> got(r.size + 1, '\x55');
        SCOPED_TRACE("offset " + std::to_string(r.offset) + ", size " + std::to_string(r.size));
        ASSERT_EQ(window.readAt(r.offset, got.data(), r.size), r.readable);
        if (r.readable) {
            EXPECT_EQ(std::string(got.data(), r.size), content.substr(r.offset, r.size));
        }
        EXPECT_EQ(got[r.size], '\x55') << "written past the size asked";
    }
}

TEST(ReadWindow, AFileCutShortAfterItsSizeWasTakenFailsItsReads) {
    ScratchFolder scratch;
    const std::string path = scratch.utf8() + "/short.bin";
    {
        File out = CreateNewForWriting(path);
        ASSERT_TRUE(out.isOpen());
        ASSERT_TRUE(out.writeAt(0, "0123456789", 10));
        ASSERT_TRUE(out.close());
    }
    File file = OpenForReading(path);
    ReadWindow window(file, 4000, 1024);  // the size the directory promised, not the file's
    char buffer[16] = {};
    EXPECT_FALSE(window.readAt(0, buffer, 4));
    EXPECT_FALSE(window.readAt(2, buffer, 4));
}

}  // namespace
}  // namespace bv::zip
