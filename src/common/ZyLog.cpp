#include "ZyLog.h"

#include "IniProfile.h"
#include "LogFile.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <syslog.h>
#endif

namespace {

constexpr int kMissing = 0x7FFFFFFF;
constexpr auto kLockWait = std::chrono::milliseconds(1000);

// True when a line of "ZyLog.ini" names the section; only blanks outside the
// brackets are ignored, so "[ KestraDesk ]" does not count.
bool HasSectionLine(const QString& iniPath, const QString& section)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString header = QStringLiteral("[%1]").arg(section);
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.compare(header, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TimeStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!now.isValid())
        return QStringLiteral("[0000/00/00 00:00:00] ");
    return now.toString(QStringLiteral("[yyyy/MM/dd HH:mm:ss] "));
}

}  // namespace

I_ZyLog::~I_ZyLog() = default;

C_ZyLogger::C_ZyLogger() = default;

C_ZyLogger::C_ZyLogger(const QString& moduleFolder, const QString& sectionName)
    : C_ZyLogger(moduleFolder, sectionName, ZyLogFileRules())
{
}

C_ZyLogger::C_ZyLogger(const QString& moduleFolder, const QString& sectionName, const ZyLogFileRules& rules)
    : m_strFolder(moduleFolder), m_strSection(sectionName), m_rules(rules), m_bExplicitFolder(true)
{
}

C_ZyLogger::~C_ZyLogger() = default;

QString C_ZyLogger::LevelName(int level)
{
    static const char* const names[] = {"FETAL", "ERROR", "WARNING", "INFO", "DEBUG", "TRACE"};
    if (level >= 0 && level <= ZYLOG_TRACE)
        return QString::fromLatin1(names[level]);
    return QStringLiteral("Lv%1").arg(level);
}

bool C_ZyLogger::LevelFromText(const QString& text, int* level)
{
    for (int named = ZYLOG_FETAL; named <= ZYLOG_TRACE; ++named) {
        if (text.compare(LevelName(named), Qt::CaseInsensitive) == 0) {
            *level = named;
            return true;
        }
    }
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        *level = number;
    return isNumber;
}

int C_ZyLogger::Configure()
{
    std::lock_guard<std::mutex> guard(m_configMutex);
    return ConfigureLocked();
}

int C_ZyLogger::ConfigureLocked()
{
    if (!m_bExplicitFolder) {
        m_strFolder = ModuleFolder();
        m_strSection = ModuleName();
    }
    // Without a known module there is nothing to read yet; try again later.
    if (m_strFolder.isEmpty() || m_strSection.isEmpty())
        return 0;

    const QString iniPath = JoinPath(m_strFolder, {QStringLiteral("ZyLog.ini")});
    if (!QFileInfo(iniPath).isFile() || !HasSectionLine(iniPath, m_strSection)) {
        m_bConfigured.store(true, std::memory_order_release);
        return 0;
    }

    m_nLevel = ProfileGetInt(m_strSection, QStringLiteral("Level"), kMissing, iniPath);
    if (m_nLevel == kMissing)
        m_nLevel = ZYLOG_WARNING;
    m_nType = ProfileGetInt(m_strSection, QStringLiteral("Type"), kMissing, iniPath);
    if (m_nType == kMissing)
        m_nType = ZYLOG_OUT_CONSOLE;
    if (m_nType & ZYLOG_OUT_FILE)
        m_strLogFile = ChooseLogFile();
    // The console is standard error, which every process already has.
    m_bEnabled = true;
    m_bConfigured.store(true, std::memory_order_release);
    return 1;
}

// Beside the module when it may write there (the build tree, a folder
// install); a system install cannot, so the user's state folder takes it.
QString C_ZyLogger::ChooseLogFile()
{
    const QString name = m_strSection + QStringLiteral(".log");
    const std::function<bool(const QString&)> isWritable =
        m_rules.isWritable ? m_rules.isWritable : std::function<bool(const QString&)>(IsWritableFolder);
    if (isWritable(m_strFolder))
        return JoinPath(m_strFolder, {name});
    const QString state = m_rules.stateFolder.isEmpty() ? KestraStateFolder() : m_rules.stateFolder;
    QString error;
    if (state.isEmpty())
        m_strLogFileProblem = QStringLiteral("ZyLog: no log file: %1 is not writable, and there is no home folder\n")
                                  .arg(m_strFolder);
    else if (MakeStateFolder(state, &error))
        return JoinPath(state, {name});
    else
        m_strLogFileProblem = QStringLiteral("ZyLog: no log file: %1 is not writable, and %2 cannot be made (%3)\n")
                                  .arg(m_strFolder, state, error);
    return QString();
}

void C_ZyLogger::SetConsoleLevel(int level)
{
    std::lock_guard<std::mutex> guard(m_configMutex);
    if (!m_bConfigured.load(std::memory_order_relaxed))
        ConfigureLocked();
    m_nLevel = level;
    m_nType |= ZYLOG_OUT_CONSOLE;
    m_bEnabled = true;
    // A logger whose module is not known yet stays as set: configuring it
    // later would put back what "ZyLog.ini" says.
    m_bConfigured.store(true, std::memory_order_release);
}

void C_ZyLogger::Log(const QString& message, int level)
{
    Emit(message, level, nullptr, 0);
}

void C_ZyLogger::LogAt(const QString& message, int level, const char* source, int line)
{
    Emit(message, level, source ? source : "", line);
}

void C_ZyLogger::ConfigureOnce()
{
    if (m_bConfigured.load(std::memory_order_acquire))
        return;
    // Threads racing on the first message wait for one configuration
    // instead of seeing a half-set logger and dropping their lines.
    std::lock_guard<std::mutex> guard(m_configMutex);
    if (!m_bConfigured.load(std::memory_order_relaxed))
        ConfigureLocked();
}

bool C_ZyLogger::Wants(int level)
{
    ConfigureOnce();
    return m_bEnabled && level <= m_nLevel;
}

void C_ZyLogger::Emit(const QString& message, int level, const char* source, int line)
{
    if (!Wants(level))
        return;
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lock.try_lock_for(kLockWait))
        return;
    m_strBuffer = TimeStamp();
    m_strBuffer += LevelName(level);
    m_strBuffer += QStringLiteral(": ");
    m_strBuffer += message;
    if (source)
        m_strBuffer += QStringLiteral("(%1:%2)").arg(FromAnsi(QByteArray(source))).arg(line);
    m_strBuffer += QLatin1Char('\n');
    WriteLine(m_strBuffer);
}

void C_ZyLogger::WriteLine(const QString& line)
{
    if (m_nType & ZYLOG_OUT_FILE)
        AppendToLogFile(line);
    if (m_nType & ZYLOG_OUT_CONSOLE)
        WriteConsole(line);
    if (m_nType & ZYLOG_OUT_DEBUGGER)
        WriteDebugger(line);
}

// Opened and closed per line, so the file can be read or deleted meanwhile.
// Written as UTF-8, which represents every character of the message.
void C_ZyLogger::AppendToLogFile(const QString& line)
{
    if (m_strLogFile.isEmpty()) {
        // Said once, so that a log that cannot be kept is not a silent one.
        if (!m_strLogFileProblem.isEmpty())
            WriteConsole(m_strLogFileProblem);
        m_strLogFileProblem.clear();
        return;
    }
    AppendToCappedFile(m_strLogFile, line.toUtf8(), m_rules.sizeCap);
}

void C_ZyLogger::WriteConsole(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void C_ZyLogger::WriteDebugger(const QString& line)
{
#ifdef Q_OS_WIN
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.utf16()));
#else
    // Nothing like a debugger output channel exists here; the system log at
    // debug priority is the nearest place a developer can watch.
    QString text = line;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    syslog(LOG_USER | LOG_DEBUG, "%s", text.toUtf8().constData());
#endif
}

namespace {

std::mutex g_sharedMutex;
std::shared_ptr<I_ZyLog>* g_pSharedSlot = nullptr;  // guarded by g_sharedMutex

// Frees the logger when the module is unloaded or the process ends: the wizard
// library is loaded and unloaded for every request. The slot lives on the
// heap, so a message from a destructor that runs after this one still gets a
// logger (made anew) instead of a destroyed one.
struct SharedSlotRelease {
    ~SharedSlotRelease()
    {
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        delete g_pSharedSlot;
        g_pSharedSlot = nullptr;
    }
} g_sharedSlotRelease;

std::shared_ptr<I_ZyLog>& SharedSlot()
{
    if (!g_pSharedSlot)
        g_pSharedSlot = new std::shared_ptr<I_ZyLog>();
    return *g_pSharedSlot;
}

}  // namespace

std::shared_ptr<I_ZyLog> ZyLogShared()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    std::shared_ptr<I_ZyLog>& slot = SharedSlot();
    if (!slot)
        slot = std::make_shared<C_ZyLogger>();
    return slot;
}

I_ZyLog& ZyLog()
{
    return *ZyLogShared();
}

void SetZyLogConsoleLevel(int level)
{
    if (auto* logger = dynamic_cast<C_ZyLogger*>(ZyLogShared().get()))
        logger->SetConsoleLevel(level);
}

void ResetZyLogForTesting()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    SharedSlot().reset();
}
