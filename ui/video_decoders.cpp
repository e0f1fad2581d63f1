#include "ui/video_decoders.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <initializer_list>
#include <optional>

namespace lv {

namespace {

// One need, met by any of its plugin files.
using Need = std::initializer_list<const char*>;

const std::array<Need, 8> mpegNeeds = {{
    {"libgstcoreelements.so"},
    {"libgstplayback.so"},          // decodebin: without it loading crashes
    {"libgsttypefindfunctions.so"},
    {"libgstvideoconvertscale.so", "libgstvideoconvert.so"},   // 1.22 merged the two
    {"libgstvideoconvertscale.so", "libgstvideoscale.so"},
    {"libgstmpegpsdemux.so"},
    {"libgstvideoparsersbad.so"},   // without the parser half the frames are lost
    {"libgstlibav.so", "libgstmpeg2dec.so"},
}};

// A search list from the first of the two variables that is set (even to
// nothing), as GStreamer reads it; nullopt when neither is.
std::optional<QStringList> pathList(const char* name, const char* fallback) {
    for (const char* variable : {name, fallback})
        if (qEnvironmentVariableIsSet(variable))
            return qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::nullopt;
}

QStringList systemFolders() {
    QStringList folders{QDir::homePath() + "/.local/share/gstreamer-1.0/plugins"};
#ifdef LV_MULTIARCH
    folders << QStringLiteral("/usr/lib/" LV_MULTIARCH "/gstreamer-1.0")
            << QStringLiteral("/usr/local/lib/" LV_MULTIARCH "/gstreamer-1.0");
#endif
    folders << "/usr/lib64/gstreamer-1.0" << "/usr/lib/gstreamer-1.0" << "/usr/local/lib/gstreamer-1.0";
    return folders;
}

std::optional<bool> remembered;

}  // namespace

QStringList gstreamerPluginFolders() {
    QStringList folders = pathList("GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH").value_or(QStringList());
    folders << pathList("GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH").value_or(systemFolders());
    return folders;
}

bool mpegDecodersIn(const QStringList& folders) {
    for (const Need& need : mpegNeeds) {
        bool met = false;
        for (const char* file : need)
            for (const QString& folder : folders)
                met = met || QFileInfo(folder + QLatin1Char('/') + QLatin1String(file)).isFile();
        if (!met) return false;
    }
    return true;
}

bool mpegDecodersPresent() {
    if (!remembered) remembered = mpegDecodersIn(gstreamerPluginFolders());
    return *remembered;
}

void forgetMpegDecoderCheck() { remembered.reset(); }

}  // namespace lv
