// Lumivexor artwork generator: draws every built-in picture of the window,
// the splash pictures and the two extra skins.
//
// Regenerate (from the top folder; the outputs are committed):
//   cmake --build build --target lv-make-artwork && build/tools/artwork/lv-make-artwork .
// Add `--preview /tmp` to also write the window as a user sees it.
// `--about-frames FOLDER` writes only the frames of the About video there
// (frame0000.png ...); tools/make_about_video.sh encodes them.
// `--app-icon` writes only the application icon, in the sizes of the icon
// theme: packaging/icons/NxN.png.
//
// Writes assets/images/NNN.png (and .ico for the menu icons 73, 74, 75, 78),
// assets/splash/{winter,spring,summer,autumn}.png, Files/Cover/Panel1.png,
// Panel2.png, Files/Pointers/Pointer1.png, Pointer2.png and assets/skins.txt.
// The fonts are read from assets/fonts/ (made by make_fonts.py).
#include "art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdio>

namespace {

QString root;
int failures = 0;

void check(bool ok, const QString& what)
{
    if (!ok) {
        std::fprintf(stderr, "lv-make-artwork: cannot write %s\n", qPrintable(what));
        ++failures;
    }
}

void savePng(const QImage& img, const QString& relative)
{
    const QString path = QDir::isAbsolutePath(relative) ? relative : root + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    check(!img.isNull() && img.save(path, "PNG"), path);
}

void saveIco(const std::vector<QImage>& images, const QString& relative)
{
    const QString path = root + "/" + relative;
    QFile f(path);
    check(f.open(QIODevice::WriteOnly) && f.write(art::icoFile(images)) > 0, path);
    f.close();
    QImageReader reader(path);
    check(reader.canRead() && reader.imageCount() == int(images.size()), path + " (read back)");
}

QString imageName(int n, const char* ext)
{
    return QString("assets/images/%1.%2").arg(n, 3, 10, QChar('0')).arg(ext);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args[1].startsWith("-")) {
        std::fprintf(stderr, "usage: lv-make-artwork SOURCE_FOLDER [--preview FOLDER | --about-frames FOLDER | --app-icon]\n");
        return 2;
    }
    root = args[1];
    const int previewAt = int(args.indexOf("--preview"));
    const QString previewDir = previewAt > 0 && previewAt + 1 < args.size() ? args[previewAt + 1] : "";
    if (!art::loadFonts(root + "/assets/fonts")) {
        std::fprintf(stderr, "lv-make-artwork: fonts missing in %s/assets/fonts\n", qPrintable(root));
        return 1;
    }

    if (args.contains("--app-icon")) {
        for (int s : {16, 22, 24, 32, 48, 64, 128, 256})
            savePng(art::appIcon(s), QString("packaging/icons/%1x%1.png").arg(s));
        return failures == 0 ? 0 : 1;
    }

    const QImage builtIn = art::panel(art::paletteBuiltIn());
    const int framesAt = int(args.indexOf("--about-frames"));
    if (framesAt > 0 && framesAt + 1 < args.size()) {
        const QImage dot = art::knobDot(QColor(230, 250, 255), QColor(40, 190, 255));
        const QString folder = args[framesAt + 1];
        // The built-in skin without labels: the video suits every language.
        art::aboutVideoFrames(art::preview(builtIn, dot, Qt::white, 0, false), builtIn,
                              [&](int n, const QImage& frame) {
                                  savePng(frame, QString("%1/frame%2.png").arg(folder).arg(n, 4, 10, QChar('0')));
                              });
        return failures == 0 ? 0 : 1;
    }
    savePng(builtIn, imageName(81, "png"));
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 90, 91, 92})
        savePng(art::buttonPicture(n), imageName(n, "png"));
    const QImage dot = art::knobDot(QColor(230, 250, 255), QColor(40, 190, 255));
    savePng(dot, imageName(15, "png"));
    for (int n = 20; n <= 71; ++n) savePng(art::sliderPicture(n), imageName(n, "png"));
    for (int n : {86, 87}) savePng(art::displayPicture(n), imageName(n, "png"));
    savePng(art::displayPicture(88).convertToFormat(QImage::Format_RGB888), imageName(88, "png"));
    savePng(art::remotePicture(), imageName(89, "png"));
    for (int n : {76, 77, 79, 82, 83, 110, 111, 112}) savePng(art::menuIcon(n, 16), imageName(n, "png"));
    saveIco({art::menuIcon(73, 16)}, imageName(73, "ico"));
    saveIco({art::menuIcon(74, 16)}, imageName(74, "ico"));
    std::vector<QImage> cross;
    for (int s : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) cross.push_back(art::menuIcon(75, s));
    saveIco(cross, imageName(75, "ico"));
    saveIco({art::menuIcon(78, 32)}, imageName(78, "ico"));

    const char* seasons[4] = {"winter", "spring", "summer", "autumn"};
    for (int s = 0; s < 4; ++s) savePng(art::splash(s), QString("assets/splash/%1.png").arg(seasons[s]));

    // Extra skins: a dark cobalt face for white labels, a silver one for dark.
    const QImage cobalt = art::panel(art::paletteCobalt());
    const QImage silver = art::panel(art::paletteSilver());
    const QImage amber = art::knobDot(QColor(255, 248, 220), QColor(255, 160, 30));
    const QImage ruby = art::knobDot(QColor(255, 230, 220), QColor(255, 40, 30));
    // Each panel carries its label colour in a text field "skincolor", read
    // by the window for a skin whose colour the settings do not give.
    QImage cobaltFile = cobalt, silverFile = silver;
    cobaltFile.setText("skincolor", "255,255,255");
    silverFile.setText("skincolor", "024,028,036");
    savePng(cobaltFile, "Files/Cover/Panel1.png");
    savePng(silverFile, "Files/Cover/Panel2.png");
    savePng(amber, "Files/Pointers/Pointer1.png");
    savePng(ruby, "Files/Pointers/Pointer2.png");
    QFile skins(root + "/assets/skins.txt");
    check(skins.open(QIODevice::WriteOnly | QIODevice::Text), skins.fileName());
    skins.write("# Label colour of each skin in Files/Cover and Files/Pointers, as the\n"
                "# settings file stores it (three digits per component); each panel\n"
                "# picture carries it too, in its PNG text field \"skincolor\".\n"
                "skincolor_1=255,255,255\n"
                "skincolor_2=024,028,036\n");
    skins.close();

    if (!previewDir.isEmpty()) {
        savePng(art::preview(builtIn, dot, Qt::white, 0), previewDir + "/lv-preview.png");
        savePng(art::preview(builtIn, dot, Qt::white, 1), previewDir + "/lv-preview-b.png");
        savePng(art::preview(cobalt, amber, Qt::white, 0), previewDir + "/lv-preview-skin1.png");
        savePng(art::preview(silver, ruby, QColor(24, 28, 36), 1), previewDir + "/lv-preview-skin2.png");
    }
    return failures == 0 ? 0 : 1;
}
