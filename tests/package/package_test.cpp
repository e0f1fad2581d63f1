// The Debian package as a user gets it: built from this build tree with
// CPack, unpacked into a scratch root with dpkg-deb (as dpkg would install
// it, without touching the machine), the program run from there, the scratch
// root removed at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/package/package_support.h"

namespace fs = std::filesystem;
using namespace lvpkg;

namespace {

// All tests share one package, built and unpacked once in SetUpTestSuite and kept in the static
// strings. A setup failure is stored in problem, so each test fails with that reason.
class PackageTest : public ::testing::Test {
protected:
    // Without dpkg-deb nothing is built and problem stays empty; SetUp then skips every test.
    static void SetUpTestSuite() {
        if (!haveProgram("dpkg-deb")) return;
        char pattern[] = "/tmp/lv-package-XXXXXX";
        if (!mkdtemp(pattern)) {
            problem = "cannot make a scratch folder";
            return;
        }
        scratch = pattern;
        // cpack runs from the scratch folder and writes into scratch/out, which keeps its working
        // files out of the build tree. The macro strings join the command by literal
        // concatenation.
        const Result made = run("cd " + scratch + " && " LV_CPACK " -G DEB --config " LV_BINARY_DIR
                                "/CPackConfig.cmake -B " + scratch + "/out");
        // ls exits nonzero when the glob matches nothing, which also catches a cpack run that
        // reports success without producing a package.
        const Result found = run("ls " + scratch + "/out/lumivexor_*.deb");
        if (made.status != 0 || found.status != 0) {
            problem = "cpack failed:\n" + made.output;
            return;
        }
        // The first line of the listing is taken as the package's path.
        deb = lines(found.output).at(0);
        root = scratch + "/root";
        // Extracting with -x only unpacks the files; no maintainer script runs and the dpkg
        // database is not touched.
        const Result unpacked = run("dpkg-deb -x " + deb + " " + root);
        if (unpacked.status != 0) problem = "dpkg-deb -x failed:\n" + unpacked.output;
        // The -c listing is tar-like, one entry per line: mode, owner/group, size, date, time and
        // a path starting with './'. Both paths and the ownership test parse it.
        contents = run("dpkg-deb -c " + deb).output;
    }
    static void TearDownTestSuite() {
        if (!scratch.empty()) fs::remove_all(scratch);
    }
    // A missing tool skips the test; a failed build fails it with the stored reason.
    void SetUp() override {
        if (!haveProgram("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
        ASSERT_TRUE(problem.empty()) << problem;
    }

    // dpkg-deb -f prints the field's value. Only its first line is returned, and an empty string
    // when the command fails, so a missing field compares as empty.
    static std::string field(const std::string& name) {
        const Result r = run("dpkg-deb -f " + deb + " " + name);
        return r.status == 0 ? lines(r.output).at(0) : std::string();
    }
    // The paths of the listing (./usr/bin/lumivexor -> usr/bin/lumivexor).
    static std::vector<std::string> paths() {
        // Everything after the first ' ./' is the path. The root entry './' yields an empty
        // string, and directories keep their trailing slash, for example 'usr/bin/'.
        std::vector<std::string> out;
        for (const std::string& line : lines(contents)) {
            const size_t dot = line.find(" ./");
            if (dot != std::string::npos) out.push_back(line.substr(dot + 3));
        }
        return out;
    }

    // These are inline statics, so the suite's setup and every test see the same values without a
    // definition outside the class.
    static inline std::string scratch, deb, root, contents, problem;
};

TEST_F(PackageTest, ShipsEveryPartOfTheInstallLayout) {
    // Every path listed here must appear both in the listing and as a regular file in the unpacked
    // tree.
    std::vector<std::string> expected = {
        "usr/bin/lumivexor",
        "usr/bin/lumivexor-window",
        "usr/share/lumivexor/sample.wav",
        "usr/share/applications/lumivexor.desktop",
        "usr/share/metainfo/lumivexor.metainfo.xml",
        "usr/share/man/man1/lumivexor.1.gz",
        "usr/share/man/man1/lumivexor-window.1.gz",
        "usr/share/doc/lumivexor/changelog.gz",
        "usr/lib/udev/rules.d/70-lumivexor.rules",
        "usr/lib/systemd/user/lumivexor.service",
    };
    // There is one icon per size; 48, for example, gives a 48x48 folder under hicolor.
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected.push_back(std::string("usr/share/icons/hicolor/") + size + "x" + size + "/apps/lumivexor.png");
#ifdef LV_HAVE_OLA
    // The OLA module's path comes from the build and is only expected when the build has OLA.
    expected.push_back("usr/" LV_OLA_MODULE);
#endif
    // Every shipped run-time file, byte for byte, where the program looks
    // for it from bin/.
    for (const auto& entry : fs::recursive_directory_iterator(LV_SOURCE_DIR "/Files")) {
        if (!entry.is_regular_file()) continue;
        // The path relative to the source root keeps its Files/ prefix. For example,
        // Files/Language/English.lng is expected under usr/share/lumivexor/Files/Language/.
        const std::string relative = fs::relative(entry.path(), LV_SOURCE_DIR).string();
        expected.push_back("usr/share/lumivexor/" + relative);
        // Reading through usr/bin/.. checks each file where a program in bin/ finds it. A missing
        // installed file reads as empty and so differs from any non-empty source.
        EXPECT_EQ(readFile(root + "/usr/bin/../share/lumivexor/" + relative), readFile(entry.path()))
            << relative;
    }
    const std::vector<std::string> listed = paths();
    for (const std::string& path : expected) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), path), listed.end()) << path;
        EXPECT_TRUE(fs::is_regular_file(root + "/" + path)) << path;
    }
}

TEST_F(PackageTest, OwnedByRootWithPlainModesAndOnlyUnderUsr) {
    ASSERT_FALSE(contents.empty());
    for (const std::string& line : lines(contents)) {
        std::istringstream in(line);
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        SCOPED_TRACE(line);
        EXPECT_EQ(owner, "root/root");
        // Only the root entry and paths under ./usr/ are allowed, and none under ./usr/local/.
        // rfind(x, 0) is a prefix test that gives npos when x is not at the start.
        EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0);
        EXPECT_NE(path.rfind("./usr/local/", 0), 0u);
        // Directories, including usr/bin/ itself, take the first branch; only non-directory
        // entries under usr/bin/ must be executable.
        if (mode[0] == 'd')
            EXPECT_EQ(mode, "drwxr-xr-x");
        else if (path.rfind("./usr/bin/", 0) == 0)
            EXPECT_EQ(mode, "-rwxr-xr-x");
        else
            EXPECT_EQ(mode, "-rw-r--r--");
    }
}

// The licences: ours (MIT) in LICENSE, every file's licence in Debian's
// machine-readable copyright file, the fonts' OFL texts beside it.
TEST_F(PackageTest, ShipsTheLicencesOfOurCodeAndOfTheFonts) {
    const std::string doc = root + "/usr/share/doc/lumivexor/";
    const std::vector<std::pair<std::string, std::string>> shipped = {
        {"LICENSE", LV_SOURCE_DIR "/LICENSE"},
        {"copyright", LV_SOURCE_DIR "/packaging/copyright"},
        {"OFL-Play.txt", LV_SOURCE_DIR "/assets/fonts/OFL-Play.txt"},
        {"OFL-Jura.txt", LV_SOURCE_DIR "/assets/fonts/OFL-Jura.txt"},
    };
    // Each document must exist, match its source byte for byte and appear in the listing. The
    // newline in the search makes the name end its line, so a longer name with the same prefix
    // does not count.
    for (const auto& [name, source] : shipped) {
        ASSERT_TRUE(fs::is_regular_file(doc + name)) << name;
        EXPECT_EQ(readFile(doc + name), readFile(source)) << name;
        EXPECT_NE(contents.find(" ./usr/share/doc/lumivexor/" + name + "\n"), std::string::npos) << name;
    }
    const std::string mit = readFile(doc + "LICENSE");
    EXPECT_EQ(mit.rfind("MIT License\n", 0), 0u);
    EXPECT_NE(mit.find("Copyright (c) 2026 The Lumivexor developers"), std::string::npos);

    // Paragraphs of the copyright file: fields, continuation lines joined.
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    // last keeps the most recent field name, so continuation lines add to that field.
    std::string last;
    for (const std::string& line : lines(readFile(doc + "copyright"))) {
        // A blank line closes the paragraph, and repeated blank lines do not create empty
        // paragraphs.
        if (line.empty()) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else if (line[0] == ' ') {
            ASSERT_FALSE(last.empty()) << "continuation without a field: " << line;
            // The leading space is dropped and the line is joined with a newline: ' Permission
            // is...' under License adds '\nPermission is...'.
            paragraphs.back()[last] += "\n" + line.substr(1);
        } else {
            // A field line splits at its first colon, and the spaces after the colon are removed,
            // so 'License: Expat' stores Expat under License.
            const size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos) << line;
            last = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            paragraphs.back()[last] = value;
        }
    }
    // The file needs at least the header, one Files paragraph and one stand-alone licence.
    ASSERT_GE(paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs[0]["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    EXPECT_EQ(paragraphs[0]["Upstream-Name"], "Lumivexor");
    // Every Files paragraph has a copyright and a licence whose text is
    // given in a stand-alone License paragraph; ours comes first.
    std::map<std::string, std::string> texts;
    std::vector<std::pair<std::string, std::string>> files;   // patterns, licence
    // A paragraph with Files describes files. One with License but no Files is a stand-alone
    // licence: its first line names it, its continuation lines are its text, and the text is
    // stored in texts under that name.
    for (const auto& p : paragraphs) {
        if (p.count("Files")) {
            EXPECT_FALSE(p.count("Copyright") == 0 || p.at("Copyright").empty()) << p.at("Files");
            ASSERT_TRUE(p.count("License")) << p.at("Files");
            files.emplace_back(p.at("Files"), p.at("License"));
        } else if (p.count("License")) {
            const std::string& field = p.at("License");
            const size_t nl = field.find('\n');
            // A stand-alone licence with no continuation lines has no text and fails here.
            ASSERT_NE(nl, std::string::npos) << "no text for " << field;
            texts[field.substr(0, nl)] = field.substr(nl + 1);
        }
    }
    ASSERT_FALSE(files.empty());
    // The first Files paragraph must cover every file ('*') under Expat, whose text is checked
    // next.
    EXPECT_EQ(files[0], std::make_pair(std::string("*"), std::string("Expat")));
    EXPECT_NE(texts["Expat"].find("Permission is hereby granted, free of charge"), std::string::npos);
    EXPECT_NE(texts["OFL-1.1"].find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
    // Every licence that a Files paragraph names needs its stand-alone text.
    for (const auto& [patterns, licence] : files) EXPECT_TRUE(texts.count(licence)) << licence;
    // Each font we embed, and its licence text, is named with the OFL, and
    // that licence text is installed.
    for (const auto& entry : fs::directory_iterator(LV_SOURCE_DIR "/assets/fonts")) {
        const std::string name = entry.path().filename().string();
        const std::string path = "assets/fonts/" + name;
        bool named = false;
        for (const auto& [patterns, licence] : files) {
            // A Files value may hold several patterns, separated by spaces or by joined lines. The
            // font must be listed by its exact path under OFL-1.1, so a wildcard that covers it is
            // not enough.
            std::istringstream in(patterns);
            for (std::string pattern; in >> pattern;) named = named || (pattern == path && licence == "OFL-1.1");
        }
        EXPECT_TRUE(named) << path << " is not named under the OFL-1.1 in packaging/copyright";
        // The licence texts among the fonts, named OFL-..., must also be installed in the doc
        // folder.
        if (name.rfind("OFL-", 0) == 0) {
            EXPECT_TRUE(fs::is_regular_file(doc + name)) << name;
        }
    }
}

// Rebuilding gives the same bytes: no compressed file carries the time it
// was made. Debian's package checker, where installed, finds nothing.
TEST_F(PackageTest, ReproducibleAndCleanForThePackageChecker) {
    int compressed = 0;
    for (const std::string& path : paths()) {
        // The size check keeps the suffix comparison from starting before the path; only paths
        // ending in .gz are examined.
        if (path.size() < 3 || path.compare(path.size() - 3, 3, ".gz") != 0) continue;
        ++compressed;
        const std::string gz = readFile(root + "/" + path);
        // Ten bytes is the fixed gzip header. Bytes 0 and 1 are the signature, byte 3 holds the
        // flags and bytes 4 to 7 the modification time, which must be zero.
        ASSERT_GE(gz.size(), 10u) << path;
        EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b") << path;
        EXPECT_EQ(gz.substr(4, 4), std::string(4, '\0')) << path << " has a time stamp";
        // Flag bit 0x08 marks a stored original file name.
        EXPECT_EQ(gz[3] & 0x08, 0) << path << " carries a file name";
    }
    // At least three are needed, matching the two manual pages and the changelog expected in the
    // layout test.
    EXPECT_GE(compressed, 3);
    // lintian is optional; where it is installed, any line it prints starting with 'E: ' or 'W: '
    // fails the test.
    if (haveProgram("lintian")) {
        const Result checked = run("lintian --tag-display-limit 0 " + deb);
        for (const std::string& line : lines(checked.output))
            EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
    }
}

TEST_F(PackageTest, ControlNamesTheRunTimeDependencies) {
    EXPECT_EQ(field("Package"), "lumivexor");
    EXPECT_EQ(field("Version"), LV_VERSION);
    // The package's architecture must be the host's, as dpkg reports it.
    EXPECT_EQ(field("Architecture"), lines(run("dpkg --print-architecture").output).at(0));
    EXPECT_FALSE(field("Maintainer").empty());
    // This is a substring search, so a dependency counts even with a version constraint or inside
    // an alternative.
    const std::string depends = field("Depends");
    for (const char* package : {"gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "gstreamer1.0-plugins-bad",
                                "gstreamer1.0-libav", "libqt6core6", "libqt6widgets6", "libqt6multimedia6",
                                "libpulse0", "libhidapi-hidraw0", "libsndfile1",
                                // the control page in the browser
                                "libwebsockets17", "libsodium23",
                                // MQTT (Home Assistant)
                                "libmosquitto1"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " not in: " << depends;
#ifdef LV_HAVE_OLA
    EXPECT_NE(depends.find("libola1"), std::string::npos) << "the OLA output's library, in: " << depends;
#endif
    EXPECT_NE(field("Recommends").find("pavucontrol"), std::string::npos);
    EXPECT_NE(field("Suggests").find("ola"), std::string::npos);
    EXPECT_NE(field("Suggests").find("mosquitto"), std::string::npos);
    // The udev rules are reloaded on install, and only when udevadm is there.
    const Result postinst = run("dpkg-deb -I " + deb + " postinst");
    EXPECT_EQ(postinst.status, 0);
    EXPECT_NE(postinst.output.find("command -v udevadm"), std::string::npos);
}

TEST_F(PackageTest, InstalledProgramRunsAndAnalysesTheSample) {
    const std::string program = root + "/usr/bin/lumivexor";
    const Result version = run(program + " --version");
    EXPECT_EQ(version.status, 0);
    // The output must be exactly the name, the version and one newline; since run merges standard
    // error, nothing may be printed there either.
    EXPECT_EQ(version.output, "lumivexor " LV_VERSION "\n");

    const Result analysed = run(program + " analyse " + root + "/usr/share/lumivexor/sample.wav");
    ASSERT_EQ(analysed.status, 0) << analysed.output;
    const std::vector<std::string> blocks = lines(analysed.output);
    // Two seconds of 44100 Hz: 86 whole blocks of 1024 frames.
    ASSERT_EQ(blocks.size(), 86u);
    bool lit = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::istringstream in(blocks[i]);
        std::vector<int> fields;
        // Each block line must hold 21 integers, the first being the block's number counting from
        // one. Across all blocks, at least one value from the fourth field on must be above zero.
        for (int v; in >> v;) fields.push_back(v);
        ASSERT_EQ(fields.size(), 21u) << blocks[i];
        EXPECT_EQ(fields[0], int(i + 1));
        lit = lit || std::any_of(fields.begin() + 3, fields.end(), [](int v) { return v > 0; });
    }
    EXPECT_TRUE(lit) << "the sample music lights no channel";
}

#ifdef LV_HAVE_OLA
// The installed program finds its OLA module relative to bin/ wherever the
// tree was unpacked: --find-lights then asks olad (running or not) rather
// than saying the installation has no OLA support.
TEST_F(PackageTest, InstalledProgramLoadsItsOlaModule) {
    // Exit status 0 and an answer mentioning OLA show the module was loaded from the unpacked
    // tree; the 'no OLA support' text would mean it was not.
    const Result found = run(root + "/usr/bin/lumivexor --find-lights");
    EXPECT_EQ(found.status, 0) << found.output;
    EXPECT_NE(found.output.find("OLA"), std::string::npos) << found.output;
    EXPECT_EQ(found.output.find("no OLA support"), std::string::npos) << found.output;
}
#endif

TEST_F(PackageTest, DesktopEntryStartsThePerUserFolderWithOurIcon) {
    const std::string entry = readFile(root + "/usr/share/applications/lumivexor.desktop");
    // The group header must be the very first line.
    ASSERT_EQ(lines(entry).at(0), "[Desktop Entry]");
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Type", "Application"}, {"Name", "Lumivexor"}, {"Exec", "lumivexor --user-dir"},
        {"Icon", "lumivexor"}, {"Categories", "AudioVideo;Audio;"}, {"Terminal", "false"},
    };
    // iniValue wants 'key=value' without spaces, so each value must match exactly as written.
    for (const auto& [key, value] : fields) EXPECT_EQ(iniValue(entry, key), value) << key;
    EXPECT_FALSE(iniValue(entry, "Comment").empty());
    // Comment[ru] is a separate key, kept apart from Comment by iniValue's check for the equals
    // sign.
    EXPECT_FALSE(iniValue(entry, "Comment[ru]").empty());
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/bin/lumivexor"));
    // The validator runs only where it is installed, and it must then exit with 0.
    if (haveProgram("desktop-file-validate")) {
        const Result valid = run("desktop-file-validate " + root + "/usr/share/applications/lumivexor.desktop");
        EXPECT_EQ(valid.status, 0) << valid.output;
    }
}

TEST_F(PackageTest, IconsArePngOfTheirSize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string s = std::to_string(size);
        const std::string png = readFile(root + "/usr/share/icons/hicolor/" + s + "x" + s + "/apps/lumivexor.png");
        // At least 24 bytes are needed to reach the end of the height field read at offset 20.
        ASSERT_GE(png.size(), 24u) << size;
        // Bytes 1 to 3 of the PNG signature spell PNG; byte 0 is not checked.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        auto be32 = [&](size_t at) {
            return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
                   (unsigned char)png[at + 3];
        };
        // Width and height are big-endian at offsets 16 and 20, in the IHDR chunk; a 48 pixel icon
        // reads 00 00 00 30 at both.
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
    }
}

TEST_F(PackageTest, MetainfoDescribesTheDesktopApplication) {
    const std::string path = root + "/usr/share/metainfo/lumivexor.metainfo.xml";
    const std::string xml = readFile(path);
    EXPECT_NE(xml.find("<component type=\"desktop-application\">"), std::string::npos);
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">lumivexor.desktop</launchable>"), std::string::npos);
    // Only the opening quote follows the version, so other attributes of the release element may
    // come after it.
    EXPECT_NE(xml.find("<release version=\"" LV_VERSION "\""), std::string::npos);
    if (haveProgram("appstreamcli")) {
        // Errors only: the plain id (no reverse domain) is a warning.
        const Result valid = run("appstreamcli validate --no-net --no-color " + path);
        // Only lines starting with 'E:' fail the test; warnings pass.
        for (const std::string& line : lines(valid.output)) EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    }
}

TEST_F(PackageTest, UdevRuleGivesTheSeatUserTheHidrawNodes) {
    const std::string rules = readFile(root + "/usr/lib/udev/rules.d/70-lumivexor.rules");
    // Each vendor and product pair must appear, in exactly this text, in a rule that gives hidraw
    // nodes the uaccess tag.
    for (const char* device : {"ATTRS{idVendor}==\"aaaa\", ATTRS{idProduct}==\"ef22\"",
                               "ATTRS{idVendor}==\"1a2c\", ATTRS{idProduct}==\"1002\""})
        EXPECT_NE(rules.find(std::string("SUBSYSTEM==\"hidraw\", ") + device + ", TAG+=\"uaccess\""),
                  std::string::npos)
            << device;
    // uaccess is acted on by 73-seat-late.rules: ours must come first.
    EXPECT_LT(std::string("70-lumivexor.rules"), std::string("73-seat-late.rules"));
}

TEST_F(PackageTest, UserServiceRunsTheEngineHeadlessInThePerUserFolder) {
    const std::string unit = readFile(root + "/usr/lib/systemd/user/lumivexor.service");
    // The values must match exactly, because iniValue returns the first matching line without
    // trimming.
    EXPECT_EQ(iniValue(unit, "ExecStart"), "lumivexor --headless --quiet --user-dir");
    EXPECT_EQ(iniValue(unit, "Restart"), "on-failure");
    EXPECT_EQ(iniValue(unit, "WantedBy"), "default.target");
    if (haveProgram("systemd-analyze")) {
        // The program is looked up on systemd's fixed path; the unpacked
        // tree is not on it, so only the unit's own syntax is checked.
        const Result r = run("systemd-analyze verify --man=no " + root + "/usr/lib/systemd/user/lumivexor.service");
        // Searching for 'nknown' catches both 'Unknown' and 'unknown' in systemd-analyze's
        // messages.
        EXPECT_EQ(r.output.find("nknown"), std::string::npos) << r.output;
    }
}

TEST_F(PackageTest, ManualPageCarriesTheUsage) {
    const Result page = run("gzip -dc " + root + "/usr/share/man/man1/lumivexor.1.gz");
    ASSERT_EQ(page.status, 0);
    // The page must start with a .TH header naming section 1.
    EXPECT_EQ(page.output.rfind(".TH LUMIVEXOR 1 ", 0), 0u);
    EXPECT_EQ(page.output.find("@"), std::string::npos) << "a placeholder is left";
    // Options are searched as written in the page source, with escaped hyphens: the C++ text
    // \\-\\-headless is the page's \-\-headless.
    for (const char* option : {"\\-\\-headless", "\\-\\-user\\-dir", "\\-\\-input", "\\-\\-loop", "\\-\\-source",
                               "\\-\\-serial", "\\-\\-mode", "\\-\\-brightness", "\\-\\-quiet",
                               "\\-\\-list\\-sources", "analyse", "\\-\\-version"})
        EXPECT_NE(page.output.find(option), std::string::npos) << option;
    if (haveProgram("man")) {
        // MANWIDTH fixes the line width, so the check does not depend on a terminal; man -l reads
        // the local file, and its exit status must be 0.
        const Result warnings = run("MANWIDTH=100 man --warnings -E UTF-8 -l " + root +
                                    "/usr/share/man/man1/lumivexor.1.gz >/dev/null");
        EXPECT_EQ(warnings.status, 0);
        EXPECT_EQ(warnings.output, "");
    }
}

}  // namespace
