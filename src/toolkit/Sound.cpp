#include "toolkit/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

#ifndef FUWAPOMU_DATADIR
#define FUWAPOMU_DATADIR ""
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
QString g_dataDir = QStringLiteral(FUWAPOMU_DATADIR);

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
    if (!g_dataDir.isEmpty())
        dirs << g_dataDir;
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

void setSoundDataDir(const QString& dir) { g_dataDir = dir; }

} // namespace fuwapomu
