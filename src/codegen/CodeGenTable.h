#pragma once

#include "CodeGenEngine.h"

#include <QHash>
#include <QString>

// One named set of text values that templates refer to as {{Table.Key}}.
class C_CodeGenTable final : public I_CodeGenTable
{
public:
    C_CodeGenTable() = default;
    ~C_CodeGenTable() override = default;

    void Reserved0() override {}
    void SetValue(const char16_t* key, const char16_t* value) override;

    // False when the table has no value under key.
    bool Lookup(const QString& key, QString* pValue) const;
    const QHash<QString, QString>& Values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
