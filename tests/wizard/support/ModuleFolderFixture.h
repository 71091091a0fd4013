#pragma once
// A private module folder standing in for the folder of the wizard library,
// with a "ZyLog.ini" that sends every level to a log file there, so a test
// can read what was logged, and a work folder for the test's own files.

#include "ModuleInfo.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ModuleFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_moduleDir.isValid());
        ASSERT_TRUE(m_workDir.isValid());
        WriteFile(ModulePath(QStringLiteral("ZyLog.ini")), "[" + ModuleName().toUtf8() + "]\nLevel=5\nType=1\n");
        SetModuleFolderForTesting(m_moduleDir.path());
    }

    void TearDown() override { SetModuleFolderForTesting(QString()); }

    QString ModulePath(const QString& name) const { return m_moduleDir.filePath(name); }
    QString WorkPath(const QString& name) const { return m_workDir.filePath(name); }

    QString LogText() const
    {
        return QString::fromUtf8(ReadFile(ModulePath(ModuleName() + QStringLiteral(".log"))));
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_moduleDir;
    QTemporaryDir m_workDir;
};
