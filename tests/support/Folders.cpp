/*
 * Makes each SoundFolders object a scoped change of working directory: the constructor enters the
 * empty temporary current folder and the destructor returns to the directory saved at
 * construction. The path helpers give absolute paths inside either folder.
 */
#include "support/Folders.h"

#include "toolkit/Sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace fuwapomu::test {

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The message names the path, so a failed write says which file could not be made.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

SoundFolders::SoundFolders() : m_previousDir(QDir::currentPath())
{
    // When either temporary folder failed, the working directory is left where it was, though the
    // destructor still sets it back to the saved one.
    if (!isValid())
        return;
    QDir::setCurrent(m_current.path());
}

SoundFolders::~SoundFolders() { QDir::setCurrent(m_previousDir); }

QString SoundFolders::inCurrent(const QString& name) const
{
    return QFileInfo(m_current.filePath(name)).absoluteFilePath();
}

QString SoundFolders::inData(const QString& name) const { return QFileInfo(m_data.filePath(name)).absoluteFilePath(); }

} // namespace fuwapomu::test
