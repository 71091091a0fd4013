#pragma once
// A private folder in the temporary folder (0700, a name no one can guess),
// removed with all it holds when the object goes: what QTemporaryDir gives,
// made by mkdtemp. The random generator a QTemporaryDir seeds on its first
// use costs a process more than the folder itself, and verify makes its
// folder before the archiver can start.

#include <QString>

class PrivateTemporaryFolder
{
public:
    // In QDir::tempPath(), named after the application as QTemporaryDir names it
    // (after the program before there is an application object).
    PrivateTemporaryFolder();
    // In QDir::tempPath(), "<name>-XXXXXX".
    explicit PrivateTemporaryFolder(const QString& name);
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Empty when the folder could not be made.
    QString path() const { return m_path; }
    // Why the folder could not be made.
    QString errorString() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};
