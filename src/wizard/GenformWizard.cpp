/*
 * Carries out wizard requests with a generator that KestraFactory builds for the chip. Run and
 * RunForConfig are outer shells: they pass the work through CallGuarded to RunRequest and
 * RunProfile and turn an exception into an error text and a failure result. The inner methods
 * create the module state guard before the generator, so the generator is released while the guard
 * still holds. Both paths share m_strErrorText, which no call clears.
 */
#include "GenformWizard.h"

#include "I_Kestra.h"
#include "KestraFactory.h"
#include "ModuleState.h"
#include "ZyLog.h"

#include <exception>
#include <memory>

namespace
{

const char* const kSource = "GenformWizard";

QString FailToCreateText()
{
    return QStringLiteral("Fail to create Kestra.");
}

// Releases the generator on every way out of a run.
struct KestraReleaser
{
    // unique_ptr calls its deleter only for a non-null pointer, so a null answer from the factory
    // is harmless.
    void operator()(I_Kestra* pKestra) const { pKestra->Release(); }
};
using KestraPtr = std::unique_ptr<I_Kestra, KestraReleaser>;

// Nothing may escape into the application, which knows no exceptions: an
// exception is logged and the call fails. True when fn returned normally.
template <class Fn>
bool CallGuarded(Fn&& fn, int& nResult)
{
    try
    {
        nResult = fn();
        return true;
    }
    catch (const std::exception& e)
    {
        ZYLOG_AT(ZYLOG_ERROR, kSource, QString::fromLocal8Bit(e.what()));
    }
    catch (...)
    {
        ZYLOG_AT(ZYLOG_ERROR, kSource, QStringLiteral("Unknown exception."));
    }
    return false;
}

} // namespace

int C_GenformWizard::Reserved(quint32, quint32, quint32, quint32, quint32)
{
    return 0;
}

void C_GenformWizard::Release()
{
    // Needs an object made with new; no member may be touched afterwards.
    delete this;
}

void C_GenformWizard::SetError(const QString& strText)
{
    // An empty text never clears an earlier error.
    if (!strText.isEmpty())
        m_strErrorText = strText;
}

int C_GenformWizard::Run(FormInfo* pFormInfo)
{
    int nResult = KestraResultError;
    if (!CallGuarded([&] { return RunRequest(pFormInfo); }, nResult))
    {
        SetError(FailToCreateText());
        return KestraResultError;
    }
    return nResult;
}

int C_GenformWizard::RunRequest(FormInfo* pFormInfo)
{
    C_ModuleStateGuard moduleState;
    KestraPtr pGenerator(KestraFactory::CreateKestra(pFormInfo));
    // Never returned when no dialog ran: both branches that skip the run set a text, and the last
    // line then answers KestraResultError.
    int nResult = KestraResultCancelled;
    if (pGenerator)
    {
        if (!pGenerator->GetErrorText().isEmpty())
        {
            SetError(pGenerator->GetErrorText());
        }
        else
        {
            pGenerator->Run(pFormInfo->bShowDialog != 0);
            nResult = pGenerator->GetResult();
        }
    }
    else
    {
        SetError(FailToCreateText());
    }
    return m_strErrorText.isEmpty() ? nResult : KestraResultError;
}

int C_GenformWizard::RunForConfig(const QString& strPartNo, const QString& strProfileFile,
                                  quint32* pConfigs, int nCount)
{
    int nResult = 0;
    if (!CallGuarded([&] { return RunProfile(strPartNo, strProfileFile, pConfigs, nCount); }, nResult))
    {
        SetError(FailToCreateText());
        return 0;
    }
    return nResult;
}

int C_GenformWizard::RunProfile(const QString& strPartNo, const QString& strProfileFile,
                                quint32* pConfigs, int nCount)
{
    C_ModuleStateGuard moduleState;
    KestraPtr pGenerator(KestraFactory::CreateKestra(strPartNo, strProfileFile));
    if (!pGenerator)
    {
        SetError(FailToCreateText());
        return 0;
    }
    if (!pGenerator->Run(true))
    {
        // SetError ignores an empty text, in which case only the 0 tells the caller that there are
        // no words.
        SetError(pGenerator->GetErrorText());
        return 0;
    }
    // The generator's own complaint about too few words stays its own.
    return pGenerator->GetConfigs(pConfigs, nCount) ? 1 : 0;
}
