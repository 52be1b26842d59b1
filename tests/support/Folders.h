#pragma once
// Temporary folders for tests of the sound lookup: a current directory and a
// data folder of the test's own, empty, and files put into them.

#include "toolkit/Seams.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fuwapomu::test {

// Writes a file with the given bytes (a wave file's first four by default:
// the lookup goes by name only); fails the test when it cannot.
void putFile(const QString& path, const QByteArray& bytes = "RIFF");

// For its life the program's current directory is an empty temporary one and
// its sound data folder another; the previous current directory and the
// installed data folder come back at the end.
class SoundFolders {
public:
    SoundFolders();
    ~SoundFolders();

    bool isValid() const { return m_current.isValid() && m_data.isValid(); }
    QString currentPath() const { return m_current.path(); }
    QString dataPath() const { return m_data.path(); }
    // The absolute path of a file in either folder, as the sound lookup gives it.
    QString inCurrent(const QString& name) const;
    QString inData(const QString& name) const;

private:
    QTemporaryDir m_current, m_data;
    const QString m_dataFolder = m_data.path();
    StandIn<const QString> m_dataInUse{seams::soundFolder, &m_dataFolder};
    QString m_previousDir;
};

} // namespace fuwapomu::test
