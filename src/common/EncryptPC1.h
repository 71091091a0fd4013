#pragma once
// PC1 stream cipher (128-bit key, plaintext feedback) and the engine of the
// older container format: masked password count and passwords, then the data.

#include "Encrypt.h"

#include <QList>

// One PC1 stream. Every Setup() starts a new stream; bytes must then be fed
// in order, since each plain byte is mixed into the key.
class C_PC1Stream {
public:
    // Key from a NUL-terminated key text: only the XOR of its bytes matters.
    void Setup(const char* keyText);
    void Setup(const char* keyText, int length);

    quint8 Encipher(quint8 plain);
    quint8 Decipher(quint8 cipher);
    void Encipher(quint8* data, qint64 length);
    void Decipher(quint8* data, qint64 length);

private:
    quint16 Code(int i);
    quint16 Assemble();
    void MixPlain(quint8 plain);

    qint8 m_key[16] = {};
    quint16 m_si = 0;
    quint16 m_x1a2 = 0;
    quint16 m_x1a0[8] = {};
};

class C_EncryptPC1 : public I_Encrypt {
public:
    C_EncryptPC1();
    // Engine key text other than the build's default (first 16 bytes kept).
    explicit C_EncryptPC1(const QByteArray& engineKey);
    ~C_EncryptPC1() override;

    void Release() override;
    bool QueryFile(const QString& path, quint16* count, int* listSize) override;
    int GetPasswordList(const QString& path, char* buffer, int bufferSize) override;
    int EncryptFile(const QString& source, const QString& destination,
                    const char* password, I_CipherProgress* progress) override;
    int DecryptFile(const QString& source, QString& destination,
                    const char* password, I_CipherProgress* progress) override;
    void EncryptBlock(const quint8* src, quint8* dst, int length) override;
    void DecryptBlock(const quint8* src, quint8* dst, int length) override;
    int AddPassword(const QString& path, const char* current, const char* newPassword) override;
    int RemovePassword(const QString& path, const char* current, const char* removed) override;

    bool ReadHeader(QFile& file) override;
    bool WriteHeader(QFile& file) override;
    void WriteCount(QFile& file, quint16 count) override;
    void WriteString(QFile& file, const QByteArray& password) override;
    void MakeOutputPath(const QString& source, const QString& wanted, QString* out) override;

    // DecryptFile never replaces an existing file whose name (or extension)
    // came from the container, unless this allows it.
    void AllowReplacingNamedOutput(bool allow) { m_replaceNamedOutput = allow; }

    // State of the last header read or written.
    const QList<QByteArray>& Passwords() const { return m_passwords; }
    // The source path when enciphering, the stored source name after a read,
    // the path written after deciphering.
    const QString& Path() const { return m_path; }
    quint32 PlainSize() const { return m_plainSize; }

    // Runs a file stream from the current position of source to its end.
    // Returns End()'s result with a progress object, 0xFFFF without, or -1
    // when reading or writing failed.
    static int CipherStream(QFile& source, QFile& destination, const char* password,
                            const QByteArray& defaultKey, bool decipher,
                            I_CipherProgress* progress);

protected:
    // Reads the header of file (at its start) and answers the engine whose
    // format it is, null when it is none: every operation on an existing
    // container goes through here, so a format handed to another engine is
    // handed over for all of them.
    virtual C_EncryptPC1* HeaderEngine(QFile& file);

    // The fixed mask of every 16-bit count and length in a header.
    static constexpr quint16 kHeaderMask = 0xB71D;

    // Folder (with its trailing separator), name and extension (with its dot).
    static void SplitPath(const QString& path, QString* folder, QString* name, QString* extension);

    // Header field helpers shared by both formats.
    QByteArray EncipherBlock(const QByteArray& plain) const;
    QByteArray DecipherBlock(const QByteArray& cipher) const;
    static bool ReadExact(QFile& file, qint64 length, QByteArray* out);
    static bool ReadMasked(QFile& file, quint16* value);
    static void WriteMasked(QFile& file, quint16 value);
    static void WriteBytes(QFile& file, const QByteArray& bytes);

    // Deciphers an already opened container whose header was read.
    int DecryptOpened(QFile& source, const QString& wanted, QString& destination,
                      const char* password, I_CipherProgress* progress);
    void SetState(const C_EncryptPC1& other);

    QList<QByteArray> m_passwords;
    QString m_path;
    quint32 m_plainSize = 0;
    QByteArray m_engineKey;
    bool m_replaceNamedOutput = false;

private:
    friend class C_EncryptNewPC1;

    int ListPasswords(char* buffer, int bufferSize) const;
    int AddToOpened(QFile& file, const QString& path, const char* current, const char* newPassword);
    int RemoveFromOpened(QFile& file, const QString& path, const char* current, const char* removed);
    int RewriteHeader(QFile& file, const QString& path);
    int ReencipherUnprotected(QFile& file, const QString& path, const char* newPassword);
    int FirstPasswordCheck(const char* current) const;
};
