#pragma once
// Levelled diagnostic logger. Silent unless "ZyLog.ini" in the module folder
// has a section named after the module (or a tool's --log-level asks for the
// console); then lines go to a log file, the console (standard error here)
// and/or the debugger channel. The log file lies beside the module when that
// folder is writable, else in the user's state folder (KestraStateFolder()),
// and is rotated once when it reaches its cap.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

enum ZyLogLevel {
    ZYLOG_FETAL = 0,
    ZYLOG_ERROR = 1,
    ZYLOG_WARNING = 2,
    ZYLOG_INFO = 3,
    ZYLOG_DEBUG = 4,
    ZYLOG_TRACE = 5
};

// Output bits of the "Type" key.
enum ZyLogOutput {
    ZYLOG_OUT_FILE = 1,
    ZYLOG_OUT_CONSOLE = 2,
    ZYLOG_OUT_DEBUGGER = 4
};

class I_ZyLog {
public:
    virtual ~I_ZyLog();
    // Callers format the message themselves; the logger adds the time stamp,
    // the level prefix and, for LogAt, "(source:line)".
    virtual void Log(const QString& message, int level) = 0;
    virtual void LogAt(const QString& message, int level, const char* source, int line) = 0;
    // Sends a finished line (with its line end) to the enabled outputs.
    virtual void WriteLine(const QString& line) = 0;
    // Reads "ZyLog.ini"; 1 when logging is enabled, else 0.
    virtual int Configure() = 0;
    // Whether a message at level goes anywhere, so that a caller can skip
    // making an expensive one (configured on first use, as Log is).
    virtual bool Wants(int level) = 0;
};

// Where the log file may go and how large it may grow.
struct ZyLogFileRules {
    // The folder used when the module folder is not writable; empty:
    // KestraStateFolder() at configuration time.
    QString stateFolder;
    // Whether files can be made in the module folder (IsWritableFolder).
    std::function<bool(const QString&)> isWritable;
    // Bytes a log file may hold before it is rotated to "<log>.1".
    qint64 sizeCap = 1024 * 1024;
};

class C_ZyLogger : public I_ZyLog {
public:
    // Module folder and section from ModuleFolder() / ModuleName().
    C_ZyLogger();
    // Explicit folder (where "ZyLog.ini" and the log file lie) and section name.
    C_ZyLogger(const QString& moduleFolder, const QString& sectionName);
    C_ZyLogger(const QString& moduleFolder, const QString& sectionName, const ZyLogFileRules& rules);
    ~C_ZyLogger() override;

    void Log(const QString& message, int level) override;
    void LogAt(const QString& message, int level, const char* source, int line) override;
    void WriteLine(const QString& line) override;
    int Configure() override;
    bool Wants(int level) override;

    int Level() const { return m_nLevel; }
    int Type() const { return m_nType; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsConfigured() const { return m_bConfigured.load(); }
    const QString& LogFilePath() const { return m_strLogFile; }

    // For this run, messages up to level are written, and to the console too,
    // with or without "ZyLog.ini"; the file and debugger outputs it names stay.
    void SetConsoleLevel(int level);

    // "FETAL" ... "TRACE" for 0..5, otherwise "Lv<n>".
    static QString LevelName(int level);
    // A level's name (any case) or number; false for anything else.
    static bool LevelFromText(const QString& text, int* level);

protected:
    // Output channels; virtual so a test can capture them.
    virtual void WriteConsole(const QString& line);   // standard error
    virtual void WriteDebugger(const QString& line);  // syslog at LOG_DEBUG on Linux

private:
    int ConfigureLocked();
    void ConfigureOnce();
    void Emit(const QString& message, int level, const char* source, int line);
    void AppendToLogFile(const QString& line);
    QString ChooseLogFile();

    QString m_strFolder;
    QString m_strSection;
    int m_nLevel = ZYLOG_WARNING;
    int m_nType = ZYLOG_OUT_CONSOLE;
    QString m_strLogFile;
    ZyLogFileRules m_rules;
    QString m_strLogFileProblem;  // why there is no log file; said once on the console
    QString m_strBuffer;  // reused for every line, guarded by m_mutex
    std::timed_mutex m_mutex;
    std::mutex m_configMutex;  // one configuration even when threads race on the first line
    std::atomic<bool> m_bConfigured{false};
    bool m_bEnabled = false;
    bool m_bExplicitFolder = false;
};

// The module's shared logger, created on first use and kept until exit.
I_ZyLog& ZyLog();
std::shared_ptr<I_ZyLog> ZyLogShared();

// SetConsoleLevel on the module's shared logger (a tool's --log-level).
void SetZyLogConsoleLevel(int level);

// Test-only: drops the shared logger, so the next message creates a new one
// that reads "ZyLog.ini" again (SetModuleFolderForTesting calls it).
// Production never calls it.
void ResetZyLogForTesting();

#define ZYLOG_AT(level, source, message) ZyLog().LogAt((message), (level), (source), __LINE__)
