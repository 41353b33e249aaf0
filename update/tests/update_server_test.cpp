/*
 * Checks the small decisions around an update: which addresses to ask, which server the settings
 * may choose, whether an offered version is newer, and how the updater and settings files are
 * named. Each test runs a table or short list of inputs against the exact result expected.
 */
#include "update/update_server.h"

#include <gtest/gtest.h>

#include "base/ini_document.h"

namespace bv {
namespace {

TEST(UpdateServerTest, AddressesOfDescriptorAndSignature) {
  // Slashes at the end of the base are dropped, however many, and a path in it is kept. The
  // signature's address is the descriptor's with .sig added, so the two must stay side by side on
  // a server.
  const struct {
    const char* base;
    const char* descriptor;
  } cases[] = {
      {"https://www.brimvault.org", "https://www.brimvault.org/update/Brimvault.ini"},
      {"https://www.brimvault.org/", "https://www.brimvault.org/update/Brimvault.ini"},
      {"http://127.0.0.1:8431//", "http://127.0.0.1:8431/update/Brimvault.ini"},
      {"http://mirror.example/brimvault", "http://mirror.example/brimvault/update/Brimvault.ini"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescriptorUrl(c.base), c.descriptor) << c.base;
    EXPECT_EQ(SignatureUrl(c.base), std::string(c.descriptor) + ".sig") << c.base;
  }
}

TEST(UpdateServerTest, SettingsMayNameAnotherHttpServer) {
  const char* builtIn = "https://www.brimvault.org";
  // A setting counts only in the General section and only as http or https with a host and no
  // blank inside; anything else falls back to the built-in server. Section, key and scheme match
  // in any case. The value loses its outer blanks but keeps its own case and closing slash.
  const struct {
    const char* settings;
    const char* server;
  } cases[] = {
      {"", builtIn},
      {"[General]\r\nUpdateServer=\r\n", builtIn},
      {"[General]\r\nUpdateServer=http://127.0.0.1:8080\r\n", "http://127.0.0.1:8080"},
      {"[general]\r\nupdateserver = HTTPS://Mirror.example/ \r\n", "HTTPS://Mirror.example/"},
      {"[General]\r\nUpdateServer=ftp://mirror.example\r\n", builtIn},
      {"[General]\r\nUpdateServer=file:///C:/update\r\n", builtIn},
      {"[General]\r\nUpdateServer=http://\r\n", builtIn},
      {"[General]\r\nUpdateServer=http:///update\r\n", builtIn},
      {"[General]\r\nUpdateServer=http://a b\r\n", builtIn},
      {"[Other]\r\nUpdateServer=http://127.0.0.1:8080\r\n", builtIn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateServerFrom(IniDocument::FromText(c.settings), builtIn), c.server) << c.settings;
  }
}

TEST(UpdateServerTest, OnlyAGreaterVersionIsNewer) {
  const struct {
    const char* offered;
    const char* running;
    bool newer;
  } cases[] = {
      {"1.0.1.22", "1.0.1.21", true},
      {"1.10.0.0", "1.9.0.0", true},   // numbers, not text
      {"2.0.0.0", "1.99.99.99", true},
      {"1.0.2.0", "1.0.1.21", true},
      {"1.0.1.21", "1.0.1.21", false},
      {"1.0.1.20", "1.0.1.21", false},
      {"0.9.9.99", "1.0.1.21", false},
      {"1.0.1.32768", "1.0.1.21", false},  // the build reads as -32768
      {"1.0.1.21.5", "1.0.1.21", false},   // parts after the fourth do not count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNewerVersion(*ParseVersion(c.offered), *ParseVersion(c.running)), c.newer)
        << c.offered << " against " << c.running;
  }
}

TEST(UpdateServerTest, UpdaterAndSettingsFilesFollowTheProgramName) {
  EXPECT_EQ(UpdaterPathFor("C:\\Temp\\", "C:\\Program Files\\Brimvault\\Brimvault.exe"),
            "C:\\Temp\\Brimvault_updater.exe");
  // Only the last extension is cut, in any case, so sauve.v2.EXE keeps its .v2.
  EXPECT_EQ(UpdaterPathFor("C:\\Temp\\", "D:\\outils\\sauve.v2.EXE"), "C:\\Temp\\sauve.v2_updater.exe");
  // The dot in outils.d belongs to a folder and must not be taken for the start of an extension.
  EXPECT_EQ(UpdaterPathFor("C:\\Temp\\", "D:\\outils.d\\sauve"), "C:\\Temp\\sauve_updater.exe");
  // The settings file stays in the program's own folder, unlike the updater, which goes to the
  // folder it is given.
  EXPECT_EQ(SettingsPathFor("C:\\Brim vault\\Brimvault.exe"), "C:\\Brim vault\\Brimvault.ini");
  EXPECT_EQ(SettingsPathFor("C:\\a.b\\Brimvault"), "C:\\a.b\\Brimvault.ini");
}

}  // namespace
}  // namespace bv
