#pragma once

#include <QString>

// A file written under a temporary name in the folder of its final name and
// moved into place in one step when complete (like QSaveFile, for writers
// that need a path of their own rather than a QIODevice). Until commit()
// nothing is under the final name; an uncommitted file is removed when the
// object goes.
class StagedFile
{
public:
    explicit StagedFile(const QString &fileName);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file; false (with errorString()) when the folder
    // cannot take it.
    bool create();
    // The temporary file's path, for the writer.
    QString temporaryName() const { return m_temporaryName; }
    // Moves the temporary file to the final name, replacing any file there.
    bool commit();
    // Removes the temporary file.
    void discard();
    QString errorString() const { return m_error; }

private:
    QString m_fileName;
    QString m_temporaryName;
    QString m_error;
};
