#pragma once
// Interface of the enciphered-file engines (PC1 cipher and its container).
//
// Paths are QString; passwords are NUL-terminated byte strings of at most
// kMaxPasswordLength bytes. A null password pointer means "no password" and
// selects the engine's default key; a pointer to "" is a real (empty) password.
//
// Files: only regular files are read (a pipe or device is a source that cannot
// be opened). Outputs are regular files written beside themselves and renamed
// into place: a link is written through to its target; a target that is not a
// regular file or that is read-only is refused. A new file gets the mode the
// umask leaves of 0666 (containers) or 0600 (deciphered text); a replaced file
// keeps its mode.

#include <QtGlobal>
#include <QByteArray>
#include <QString>

class QFile;

// Result codes of the file operations of I_Encrypt.
enum E_EncryptCode : int {
    ENCRYPT_OK = 0,
    // The source cannot be opened or read. AddPassword also answers this when
    // the new password is already stored, or when the file had no password and
    // was re-enciphered with the new one.
    ENCRYPT_SOURCE_ERROR = 1,
    // The destination cannot be created or fully written.
    ENCRYPT_DESTINATION_ERROR = 2,
    // The temporary file used to rewrite a container cannot be created or written.
    ENCRYPT_TEMP_FILE_ERROR = 3,
    // A password is stored and the given one is missing or matches none (for
    // password editing: is not the first stored one). Also a password that
    // is too long to be stored.
    ENCRYPT_WRONG_PASSWORD = 4,
    // The password to remove is not among the secondary passwords.
    ENCRYPT_PASSWORD_NOT_FOUND = 5,
    // The file is not a container of the engine's format, or it is damaged.
    ENCRYPT_NOT_CONTAINER = 6,
};

// Longest password a container stores; longer ones mark a damaged file.
constexpr int kMaxPasswordLength = 32;
// Longest source name (UTF-16 units) a container stores.
constexpr int kMaxSourceNameLength = 255;

// Progress of a file stream: Begin(), then Step() with strictly increasing
// percentages ending with Step(100), then End(), whose result is the stream's.
class I_CipherProgress {
public:
    virtual void Begin() = 0;
    virtual void Step(int percent) = 0;
    virtual int End() = 0;

protected:
    virtual ~I_CipherProgress() = default;
};

class I_Encrypt {
public:
    // Destroys the engine (it must have been created with new).
    virtual void Release() = 0;

    // True with the password count and the byte size GetPasswordList needs when
    // path is a container; false when it is not one. A null path or a file
    // that cannot be opened answers true and leaves the outputs unchanged.
    virtual bool QueryFile(const QString& path, quint16* count, int* listSize) = 0;

    // Writes every stored password followed by a zero byte, then one more zero
    // byte, into buffer of bufferSize bytes (the list size QueryFile reports is
    // enough). A list that does not fit, because the file changed since, is
    // ENCRYPT_DESTINATION_ERROR and nothing is written.
    virtual int GetPasswordList(const QString& path, char* buffer, int bufferSize) = 0;

    // Enciphers source into a container at destination, with password as the
    // only stored password (none when null). The destination is written beside
    // itself and renamed into place only when complete.
    virtual int EncryptFile(const QString& source, const QString& destination,
                            const char* password, I_CipherProgress* progress) = 0;

    // Deciphers the container source. destination holds the wanted path on
    // entry and the path actually written on success. The output is written
    // beside itself and renamed into place when complete, so an existing file
    // at that path is replaced, not rewritten: open it again by its path.
    // A wrong password or a file that is not a container writes nothing.
    // Without a stored password the data part is deciphered with the default
    // key, whatever password is given.
    virtual int DecryptFile(const QString& source, QString& destination,
                            const char* password, I_CipherProgress* progress) = 0;

    // Enciphers / deciphers length bytes with a fresh key setup from the engine
    // key. src and dst may be the same buffer.
    virtual void EncryptBlock(const quint8* src, quint8* dst, int length) = 0;
    virtual void DecryptBlock(const quint8* src, quint8* dst, int length) = 0;

    // Adds newPassword to the container at path; current must be the first
    // stored password. The file is replaced atomically.
    virtual int AddPassword(const QString& path, const char* current, const char* newPassword) = 0;

    // Removes a secondary password; current must be the first stored password.
    virtual int RemovePassword(const QString& path, const char* current, const char* removed) = 0;

    virtual ~I_Encrypt() = default;

    // Format hooks. ReadHeader leaves the file at the first byte of the data
    // part and answers false for a file that is not (or no longer) a valid
    // container. The writers report failures through the file's error state;
    // WriteHeader answers whether everything was written.
    virtual bool ReadHeader(QFile& file) = 0;
    virtual bool WriteHeader(QFile& file) = 0;
    virtual void WriteCount(QFile& file, quint16 count) = 0;
    virtual void WriteString(QFile& file, const QByteArray& password) = 0;
    virtual void MakeOutputPath(const QString& source, const QString& wanted, QString* out) = 0;
};
