#pragma once

#include "I_GenformWizard.h"

// One wizard per request: the application creates it, runs it once and
// releases it. Once an error text is set it stays, so every later Run on
// the same object answers 3.
class C_GenformWizard final : public I_GenformWizard
{
public:
    C_GenformWizard() = default;

    int Reserved(quint32 a, quint32 b, quint32 c, quint32 d, quint32 e) override;
    void Release() override;
    int Run(FormInfo* pFormInfo) override;
    int RunForConfig(const QString& strPartNo, const QString& strProfileFile,
                     quint32* pConfigs, int nCount) override;
    const QString& GetErrorText() const override { return m_strErrorText; }

private:
    ~C_GenformWizard() = default;

    int RunRequest(FormInfo* pFormInfo);
    int RunProfile(const QString& strPartNo, const QString& strProfileFile, quint32* pConfigs, int nCount);
    void SetError(const QString& strText);

    QString m_strErrorText;
};
