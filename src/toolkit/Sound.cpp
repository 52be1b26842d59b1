#include "toolkit/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <memory>
#include <optional>

#ifndef FUWAPOMU_BIN_TO_DATA
#define FUWAPOMU_BIN_TO_DATA "../share/fuwapomu"
#endif

namespace fuwapomu {

namespace {
class QtSoundOutput final : public SoundOutput {
public:
    void play(const QString& path) override
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            return;
        if (!m_effect)
            m_effect = new QSoundEffect(qApp); // goes with the application, not after it
        m_effect->setSource(QUrl::fromLocalFile(path));
        m_effect->play();
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    void beep() override { QApplication::beep(); }

private:
    QSoundEffect* m_effect = nullptr;
};

SoundOutput* g_output = nullptr;
std::optional<QString> g_dataDir;

// The installed data folder: beside the program's own folder, as installed.
QString dataDir()
{
    if (g_dataDir)
        return *g_dataDir;
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" FUWAPOMU_BIN_TO_DATA));
}

SoundOutput& output()
{
    static QtSoundOutput real;
    return g_output ? *g_output : real;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QChar(0));
}
} // namespace

QString findSoundFile(const QString& name)
{
    if (!isPlainName(name))
        return {};
    QStringList dirs{QDir::currentPath()};
    if (const QString data = dataDir(); !data.isEmpty())
        dirs << data;
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir), name);
        if (file.isFile() && file.isReadable())
            return file.absoluteFilePath();
    }
    return {};
}

void sndPlaySound(const QString& name, quint32 flags)
{
    output().stop();
    const QString path = findSoundFile(name);
    if (!path.isEmpty())
        output().play(path);
    else if (!(flags & SND_NODEFAULT))
        output().beep();
}

void setSoundOutput(SoundOutput* out) { g_output = out; }

void setSoundDataDir(std::optional<QString> dir) { g_dataDir = std::move(dir); }

} // namespace fuwapomu
