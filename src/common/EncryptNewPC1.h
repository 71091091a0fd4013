#pragma once
// Engine of the current container format: "WENC", checked records (source
// name, password count, passwords, plain size), then the data. Files of the
// older format named "*.wif" are handed to an embedded older engine, for
// every operation on an existing container.

#include "EncryptPC1.h"

class C_EncryptNewPC1 : public C_EncryptPC1 {
public:
    C_EncryptNewPC1();
    explicit C_EncryptNewPC1(const QByteArray& engineKey);
    ~C_EncryptNewPC1() override;

    bool ReadHeader(QFile& file) override;
    bool WriteHeader(QFile& file) override;
    void WriteCount(QFile& file, quint16 count) override;
    void WriteString(QFile& file, const QByteArray& password) override;
    void MakeOutputPath(const QString& source, const QString& wanted, QString* out) override;

    // Record tags of the header.
    enum : quint16 {
        TAG_SOURCE_NAME = 0x0100,
        TAG_PLAIN_SIZE = 0x0101,
        TAG_PASSWORD_COUNT = 0x0200,
        TAG_PASSWORD = 0x0201,
    };

protected:
    // The current header, or for a "*.wif" file that lacks it the embedded
    // older engine, whose output then follows the current naming rules with
    // the source's name and ".wmd" as the stored name.
    C_EncryptPC1* HeaderEngine(QFile& file) override;

private:
    void WriteRecordHead(QFile& file, quint16 tag, quint32 length);
    static bool IsOlderFormatName(const QString& path);

    C_EncryptPC1 m_older;
};
