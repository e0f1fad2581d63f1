// The check for the plugins that decode the About video, against made-up
// plugin folders, and the folders it searches as GStreamer would.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/video_decoders.h"

namespace {

// The seven plugin files that together make a folder playable; each case below takes one away or
// swaps it for an alternative, so a single gap shows which plugin the check needs.
const QStringList fullSet = {
    "libgstcoreelements.so", "libgstplayback.so", "libgsttypefindfunctions.so",
    "libgstvideoconvertscale.so", "libgstmpegpsdemux.so", "libgstvideoparsersbad.so",
    "libgstlibav.so"};

// Writes an empty file per name into `folder`.
void touch(const QString& folder, const QStringList& names) {
    // Empty files are enough, since the check is expected to go by file names alone; a failed
    // ASSERT here returns from touch only, and the case then goes on with fewer files.
    for (const QString& name : names) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
}

// `what` names the case in the failure message, and `playable` is the answer the check must give
// for `files`.
struct PluginCase {
    const char* what;
    QStringList files;
    bool playable;
};

// removeAll drops every entry equal to `name`; a name not in the set leaves all seven.
QStringList without(const QString& name) {
    QStringList s = fullSet;
    s.removeAll(name);
    return s;
}

// For example, replacing("libgstlibav.so", {"libgstmpeg2dec.so"}) gives six plugins plus mpeg2dec,
// which the table expects to play.
QStringList replacing(const QString& name, const QStringList& by) {
    return without(name) + by;
}

TEST(AboutDecoders, NeedsEveryPluginOfTheMpegPipelineWithItsAlternatives) {
    const PluginCase cases[] = {
        {"all of them", fullSet, true},
        {"nothing", {}, false},
        {"core only", {"libgstcoreelements.so"}, false},
        {"no playback", without("libgstplayback.so"), false},
        {"no type finding", without("libgsttypefindfunctions.so"), false},
        {"no video conversion", without("libgstvideoconvertscale.so"), false},
        {"no demuxer", without("libgstmpegpsdemux.so"), false},
        {"no parser", without("libgstvideoparsersbad.so"), false},
        {"no decoder", without("libgstlibav.so"), false},
        {"mpeg2dec decodes", replacing("libgstlibav.so", {"libgstmpeg2dec.so"}), true},
        {"separate convert and scale",
         replacing("libgstvideoconvertscale.so", {"libgstvideoconvert.so", "libgstvideoscale.so"}), true},
        {"convert without scale", replacing("libgstvideoconvertscale.so", {"libgstvideoconvert.so"}), false},
    };
    // Each case gets a fresh temporary folder, removed at the end of the iteration, so no file
    // carries over to the next case.
    for (const PluginCase& c : cases) {
        QTemporaryDir folder;
        touch(folder.path(), c.files);
        EXPECT_EQ(lv::mpegDecodersIn({folder.path()}), c.playable) << c.what;
    }
}

// mid(0, 3) puts the first three plugins in `a` and mid(3) the other four in `b`; only both
// folders together hold the whole set.
TEST(AboutDecoders, PluginsMayLieInSeveralFoldersButAFolderIsNoPlugin) {
    QTemporaryDir a, b;
    touch(a.path(), fullSet.mid(0, 3));
    touch(b.path(), fullSet.mid(3));
    EXPECT_TRUE(lv::mpegDecodersIn({a.path(), b.path()}));
    EXPECT_FALSE(lv::mpegDecodersIn({a.path()}));
    EXPECT_FALSE(lv::mpegDecodersIn({"/nonexistent/folder"}));
    // A folder named like a plugin is not one.
    QTemporaryDir c;
    // Directories carrying all seven plugin names must still give false.
    for (const QString& name : fullSet) ASSERT_TRUE(QDir(c.path()).mkdir(name));
    EXPECT_FALSE(lv::mpegDecodersIn({c.path()}));
}

// Sets GStreamer's search variables for one case and restores them after.
class AboutPluginPath : public ::testing::Test {
protected:
    static constexpr const char* names[4] = {"GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH",
                                             "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH"};
    // Whether a variable is set is kept apart from its value, because a set but empty system path
    // means no system plugins, unlike an unset one.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            set_[i] = qEnvironmentVariableIsSet(names[i]);
            saved_[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
    }
    void TearDown() override {
        // Restores each variable as it was before, then clears the remembered decoder answer so
        // the next case checks afresh.
        for (int i = 0; i < 4; ++i) set_[i] ? void(qputenv(names[i], saved_[i])) : void(qunsetenv(names[i]));
        lv::forgetMpegDecoderCheck();
    }
    bool set_[4] = {};
    QByteArray saved_[4];
};

TEST_F(AboutPluginPath, SystemPathVariableReplacesTheSystemFoldersAndPluginPathComesFirst) {
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", "/a:/b");
    qputenv("GST_PLUGIN_PATH_1_0", "/p");
    // The user path comes first, then the system folders in the order the variable lists them.
    EXPECT_EQ(lv::gstreamerPluginFolders(), (QStringList{"/p", "/a", "/b"}));
    // The versioned names win over the plain ones.
    qputenv("GST_PLUGIN_SYSTEM_PATH", "/old");
    qputenv("GST_PLUGIN_PATH", "/oldp");
    EXPECT_EQ(lv::gstreamerPluginFolders(), (QStringList{"/p", "/a", "/b"}));
    qunsetenv("GST_PLUGIN_SYSTEM_PATH_1_0");
    qunsetenv("GST_PLUGIN_PATH_1_0");
    // With the versioned names gone, the plain ones apply, again the user path before the system
    // one.
    EXPECT_EQ(lv::gstreamerPluginFolders(), (QStringList{"/oldp", "/old"}));
}

TEST_F(AboutPluginPath, EmptySystemPathMeansNoSystemPlugins) {
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", "");
    EXPECT_TRUE(lv::gstreamerPluginFolders().isEmpty());
}

TEST_F(AboutPluginPath, WithoutVariablesTheUsersAndTheSystemsFoldersAreSearched) {
    const QStringList folders = lv::gstreamerPluginFolders();
    EXPECT_TRUE(folders.contains(QDir::homePath() + "/.local/share/gstreamer-1.0/plugins"));
    EXPECT_TRUE(folders.contains("/usr/lib/gstreamer-1.0"));
    // This machine's plugin folder, where the packages put the plugins.
    const QString debian = "/usr/lib/x86_64-linux-gnu/gstreamer-1.0";
    if (QDir(debian).exists()) {
        EXPECT_TRUE(folders.contains(debian)) << folders.join(' ').toStdString();
    }
}

// The first call looks in the folder and keeps its answer, so emptying the system path changes
// nothing until the check is forgotten.
TEST_F(AboutPluginPath, TheAnswerIsRememberedUntilForgotten) {
    QTemporaryDir folder;
    touch(folder.path(), fullSet);
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", folder.path().toUtf8());
    lv::forgetMpegDecoderCheck();
    EXPECT_TRUE(lv::mpegDecodersPresent());
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", "");
    EXPECT_TRUE(lv::mpegDecodersPresent());
    lv::forgetMpegDecoderCheck();
    EXPECT_FALSE(lv::mpegDecodersPresent());
}

}  // namespace
