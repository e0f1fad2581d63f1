/*
 * Copies a picked effect file into the working folder unless the same bytes are already there
 * under that name. takeEffectFile first compares canonical paths. Otherwise it reads the source
 * whole through readAll and compares it with any file of the same name, asking through ask before
 * replacing a different one, then writes with QSaveFile. Failures go out through the fail lambda,
 * which fills the caller's error text, while a refused replacement returns empty with no error.
 */
#include "ui/effect_file_take.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "app/extra_texts.h"
#include "app/state.h"
#include "ui/registry.h"

namespace lv {

namespace {

// 16 << 20 is 16,777,216 bytes, and readAll refuses any file larger than that.
constexpr qint64 maxEffectFileBytes = 16 << 20;

bool askWithMessageBox(const QString& title, const QString& text) {
    return QMessageBox::question(window(0), title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QuestionAsker questionAsker = nullptr;

bool ask(const QString& title, const QString& text) {
    // A null questionAsker falls back to the message box, so setQuestionAsker(nullptr) restores
    // the default.
    return (questionAsker ? questionAsker : askWithMessageBox)(title, text);
}

// The whole file, or nothing (with why) when it cannot be read or is too
// big to be an effect file.
bool readAll(const QString& path, QByteArray& bytes, QString& why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    if (file.size() > maxEffectFileBytes) {
        why = QStringLiteral("> 16 MB");
        return false;
    }
    bytes = file.readAll();
    return true;
}

}  // namespace

void setQuestionAsker(QuestionAsker asker) { questionAsker = asker; }

std::string takeEffectFile(const std::string& picked, const std::string& workFolder, std::string* error) {
    const QFileInfo source(QString::fromStdString(picked));
    const QString folder = QDir(QString::fromStdString(workFolder)).absolutePath();
    const QString name = source.fileName();
    // A picked path with no file name part, such as one ending in a separator, gives an empty
    // result with no error.
    if (name.isEmpty()) return {};
    const QString target = QDir(folder).filePath(name);
    // Already in the working folder (by whatever path it was reached).
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == source.canonicalFilePath())
        return name.toStdString();

    const auto fail = [&](const QString& why) {
        if (error)
            *error = fillIn(extraText(ExtraText::effectFileNotCopied), source.absoluteFilePath().toStdString(),
                            folder.toStdString(), why.toStdString());
        return std::string();
    };
    QByteArray bytes;
    QString why;
    if (!readAll(source.absoluteFilePath(), bytes, why)) return fail(why);
    if (QFileInfo::exists(target)) {
        QByteArray present;
        QString ignored;
        // A target that cannot be read counts as different, so the user is asked instead of the
        // copy failing.
        const bool same = readAll(target, present, ignored) && present == bytes;
        if (same) return name.toStdString();
        const QString question =
            QString::fromStdString(fillIn(extraText(ExtraText::effectFileReplace), name.toStdString(),
                                          folder.toStdString()));
        // On No the result is empty and *error is left untouched.
        if (!ask(QString::fromStdString(openFileTitle.get()), question)) return {};
    }
    // Written whole or not at all: a failed copy leaves the old file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(out.errorString());
    return name.toStdString();
}

}  // namespace lv
