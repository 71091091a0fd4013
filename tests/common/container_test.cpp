// Enciphered file containers of both formats: round trips, the header as
// written, password checks, damaged and foreign files, output paths, password
// editing and failures that must leave no partial output.

#include "CipherTestSupport.h"
#include "EncryptNewPC1.h"
#include "EncryptPC1.h"

#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <memory>
#include <random>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives tests the stored source name and the header mask.
class C_OpenNewPC1 : public C_EncryptNewPC1 {
public:
    // Writes m_path directly, the field MakeOutputPath() takes the stored name from, so the path
    // rules can be tested without building a container first.
    void SetStoredName(const QString& name) { m_path = name; }
    static constexpr quint16 Mask() { return kHeaderMask; }
};

class C_OpenPC1 : public C_EncryptPC1 {
public:
    static constexpr quint16 Mask() { return kHeaderMask; }
};

// Tests print the value in their traces as an int: 0 is Older, 1 is Current.
enum class E_Format { Older, Current };

// Hands out both engines through the base class, so one test body can run the same calls on either
// format.
std::unique_ptr<C_EncryptPC1> MakeEngine(E_Format format)
{
    if (format == E_Format::Current)
        return std::make_unique<C_EncryptNewPC1>();
    return std::make_unique<C_EncryptPC1>();
}

// Googletest builds a new fixture for each test, so every test starts with an empty folder of its
// own and an m_engine that carries nothing over from another test.
class ContainerTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // An existing file of that name is replaced, which the loops over damaged files rely on. The
    // QFile closes when the method returns, so the bytes are on disk before the caller hands the
    // path to an engine. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened gives an empty array, the same as an empty file. Where the
    // difference matters, test for existence or compare with content that is not empty.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sorted by name, so two snapshots can be compared directly. Hidden files are included to
    // reveal a leftover dot file; folders and FIFOs are not listed and need a check of their own.
    QStringList Entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A current-format container of `plain` named plain.ini, with the passwords
    // "A" then "BC" stored.
    QString MakeProtected(const QByteArray& plain, const QString& name = QStringLiteral("box.cfg"))
    {
        // The source is deleted again below, so the container is the one file this helper leaves
        // for a later Entries() snapshot.
        const QString source = Write(QStringLiteral("plain.ini"), plain);
        C_EncryptNewPC1 engine;
        EXPECT_EQ(engine.EncryptFile(source, PathOf(name), "A", nullptr), ENCRYPT_OK);
        EXPECT_EQ(engine.AddPassword(PathOf(name), "A", "BC"), ENCRYPT_OK);
        QFile::remove(source);
        return PathOf(name);
    }

    // Builds the 8-byte head of a record: check, tag, low and high half of the length, each as a
    // 16-bit word with the low byte first, then enciphered as one block. For tag 0x0300 and length
    // 5 the check is 0x10000 - 0x0305 = 0xFCFB, so the plain bytes are FB FC 00 03 05 00 00 00.
    QByteArray RecordHead(quint16 tag, quint32 length)
    {
        const quint16 low = quint16(length), high = quint16(length >> 16);
        // The check makes the four words add up to 0 modulo 65536. The subtraction starts from 0u
        // so that it wraps as unsigned arithmetic before the cast cuts it to 16 bits.
        const quint16 words[4] = {quint16(0u - tag - low - high), tag, low, high};
        QByteArray head;
        for (quint16 w : words)
            head += char(w & 0xFF), head += char(w >> 8);
        return Block(head);
    }

    // The parameter is a copy, and data() detaches it from any array it shares, so the result can
    // be written over it without changing the caller's bytes. The output is as long as the input.
    QByteArray Block(QByteArray bytes)
    {
        m_engine.EncryptBlock(reinterpret_cast<const quint8*>(bytes.constData()),
                              reinterpret_cast<quint8*>(bytes.data()), int(bytes.size()));
        return bytes;
    }

    // Number fields inside a record body are only XORed with the mask and stored low byte first;
    // they do not go through Block() as record heads, names and passwords do.
    static QByteArray Masked(quint16 value, quint16 mask)
    {
        const quint16 m = value ^ mask;
        return QByteArray(1, char(m & 0xFF)) + char(m >> 8);
    }

    // The name is stored as UTF-16 code units, low byte first and without a terminator. The record
    // length counts bytes, so the 16 characters of "../../escape.ini" give 32. Head and text are
    // enciphered as two separate blocks.
    QByteArray NameRecord(const QString& name)
    {
        QByteArray utf16;
        for (QChar c : name)
            utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
        return RecordHead(C_EncryptNewPC1::TAG_SOURCE_NAME, quint32(utf16.size())) + Block(utf16);
    }

    // The record length covers the masked two-byte length word as well as the password, so "pw"
    // gives 4. A reader can therefore compare both lengths, which the test of damaged headers
    // makes use of.
    QByteArray PasswordRecord(const QByteArray& password)
    {
        return RecordHead(C_EncryptNewPC1::TAG_PASSWORD, quint32(password.size()) + 2)
             + Masked(quint16(password.size()), C_OpenNewPC1::Mask()) + Block(password);
    }

    // A container of plain without password whose stored source name is name.
    QString ContainerNamed(const QString& name, const QByteArray& plain)
    {
        // A real container is written first and only its name record is swapped, so whatever
        // follows that record is exactly what the engine produces.
        const QString source = Write(QStringLiteral("p.ini"), plain);
        const QString path = PathOf(QStringLiteral("named.cfg"));
        C_EncryptNewPC1 writer;
        EXPECT_EQ(writer.EncryptFile(source, path, nullptr, nullptr), ENCRYPT_OK);
        QFile::remove(source);
        // The engine's own name record is an 8-byte head plus two bytes for each of the 5
        // characters of "p.ini", 18 bytes in all. With the 4 bytes of magic, the copy below starts
        // at offset 22; renaming the source above means changing the 5.
        const int ownNameRecord = 8 + 2 * 5;
        // Read() runs while the arguments are being built, before Write() truncates the same file.
        return Write(QStringLiteral("named.cfg"), "WENC" + NameRecord(name) + Read(path).mid(4 + ownNameRecord));
    }

    // Uses lstat, so a symbolic link is reported as a link and not as its target. A failure gives
    // 0, which matches neither S_ISLNK nor S_ISFIFO.
    static mode_t ModeOf(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
    }

    // Deletes the folder and everything in it when the fixture is destroyed, so tests need not
    // clean up after a failed ASSERT.
    QTemporaryDir m_dir;
    // Enciphers the hand-made header blocks and has no password set by the fixture. Some tests
    // also use it as the reader of the files they build.
    C_EncryptNewPC1 m_engine;
};

// Sets the process umask for one scope.
class C_Umask {
public:
    // umask() sets the new mask and returns the previous one in the same call. Restoring it in the
    // destructor also covers an ASSERT that leaves the test early, which matters because the mask
    // belongs to the whole process.
    explicit C_Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~C_Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Tells whether anything opened a FIFO for reading while it was watched: a
// non-blocking open for writing succeeds only then, and it also releases a
// reader that would otherwise wait for a writer for ever.
class C_FifoWatch {
public:
    // The path is encoded once here, so the thread works on bytes that nobody changes afterwards.
    explicit C_FifoWatch(const QString& path) : m_path(QFile::encodeName(path))
    {
        // Started in the body and not in the initialiser list, when the path and both flags are
        // already constructed; the lambda reads them at once through this.
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Without a reader on the FIFO this open fails at once instead of waiting. Success
                // therefore means that somebody has it open for reading at this moment.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_opened = true;
                    ::close(fd);
                }
                // A reader that opens the FIFO in blocking mode waits for a writer, so it is still
                // there at the next poll and is delayed by a few milliseconds only.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // The flag has to be set before join(), or the loop would not end. The join itself is required
    // because destroying a std::thread that is still joinable terminates the program.
    ~C_FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Opened() const { return m_opened; }

private:
    QByteArray m_path;
    // Both flags are written by one thread and read by another, so they are atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// Runs 18 combinations: two formats, three passwords and three sizes. A null password stores none,
// while an empty string is stored as one password of length zero; the last check of the loop tells
// the two apart.
TEST_F(ContainerTest, RoundTripsThroughBothFormats)
{
    for (E_Format format : {E_Format::Older, E_Format::Current}) {
        // The cast gives all list elements the same type. A bare nullptr next to string literals
        // would leave the type of the list undeducible.
        for (const char* password : {static_cast<const char*>(nullptr), "", "secret"}) {
            // 0 covers a container without data. 70000 is 0x11170, so its size does not fit in 16
            // bits and needs the high word of the length field.
            for (int size : {0, 1, 70000}) {
                SCOPED_TRACE(testing::Message() << int(format) << " " << (password ? password : "(null)") << " "
                                                << size);
                // A folder for each combination keeps a file from an earlier round from passing
                // for the output of this one.
                QTemporaryDir dir;
                const QByteArray plain = RandomBytes(size, unsigned(size));
                const QString source = dir.filePath(QStringLiteral("chips.ini"));
                QFile file(source);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(plain);
                // Closing flushes the buffered bytes; the engine opens the file by path and would
                // otherwise see it short.
                file.close();
                const QString container = dir.filePath(QStringLiteral("chips.box"));
                auto engine = MakeEngine(format);
                ASSERT_EQ(engine->EncryptFile(source, container, password, nullptr), ENCRYPT_OK);
                // With the source gone, the plain text can only come from the container.
                ASSERT_TRUE(QFile::remove(source));

                // A second engine makes sure that nothing the writer remembered, such as the
                // password or the name, helps with reading.
                auto reader = MakeEngine(format);
                QString destination = dir.filePath(QStringLiteral("out.txt"));
                ASSERT_EQ(reader->DecryptFile(container, destination, password, nullptr), ENCRYPT_OK);
                // The older engine ignores the wanted path and swaps the extension of the
                // container, chips.box to chips.wmd. The destination argument is both input and
                // output, so it has to name the file really written.
                const QString expected =
                    format == E_Format::Current ? dir.filePath(QStringLiteral("out.txt"))
                                                : dir.filePath(QStringLiteral("chips.wmd"));
                EXPECT_EQ(destination, expected);
                EXPECT_EQ(reader->Path(), expected);
                EXPECT_EQ(Read(destination), plain);
                EXPECT_EQ(reader->Passwords(), password ? QList<QByteArray>{password} : QList<QByteArray>{});
            }
        }
    }
}

TEST_F(ContainerTest, CurrentHeaderRecordsNamePasswordsAndSize)
{
    const QString container = MakeProtected("x=1\n");
    EXPECT_TRUE(Read(container).startsWith("WENC"));
    C_EncryptNewPC1 engine;
    quint16 count = 0;
    int listSize = 0;
    ASSERT_TRUE(engine.QueryFile(container, &count, &listSize));
    EXPECT_EQ(count, 2);
    // Two bytes, plus length and terminator for each password: 2 for "A" and 3 for "BC", 7 in all.
    // Without a password the two bytes remain.
    EXPECT_EQ(listSize, 2 + 2 + 3);
    // Only the file name is stored, not the folder the source was in.
    EXPECT_EQ(engine.Path(), QStringLiteral("plain.ini"));
    EXPECT_EQ(engine.PlainSize(), 4u);
    char list[16];
    // The filler makes any byte the call did not write recognisable afterwards.
    std::memset(list, 'x', sizeof list);
    ASSERT_EQ(engine.GetPasswordList(container, list, listSize), ENCRYPT_OK);
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(QByteArray(list, 6), QByteArray("A\0BC\0\0", 6));
    // A buffer smaller than the list is never written past its end.
    std::memset(list, 'x', sizeof list);
    // Three bytes hold "A" and its terminator but not "BC", so the call has to report the short
    // buffer.
    EXPECT_EQ(engine.GetPasswordList(container, list, 3), ENCRYPT_DESTINATION_ERROR);
    EXPECT_EQ(QByteArray(list + 3, 4), QByteArray("xxxx"));

    // No password: two zero bytes, list size 2.
    const QString open = Write(QStringLiteral("open.ini"), "y");
    ASSERT_EQ(engine.EncryptFile(open, PathOf(QStringLiteral("open.cfg")), nullptr, nullptr), ENCRYPT_OK);
    ASSERT_TRUE(engine.QueryFile(PathOf(QStringLiteral("open.cfg")), &count, &listSize));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(listSize, 2);
    std::memset(list, 'x', sizeof list);
    ASSERT_EQ(engine.GetPasswordList(PathOf(QStringLiteral("open.cfg")), list, listSize), ENCRYPT_OK);
    EXPECT_EQ(QByteArray(list, 2), QByteArray("\0\0", 2));

    // A null path or a file that cannot be opened answers true, outputs untouched.
    count = 77;
    listSize = 77;
    EXPECT_TRUE(engine.QueryFile(QString(), &count, &listSize));
    EXPECT_TRUE(engine.QueryFile(PathOf(QStringLiteral("missing")), &count, &listSize));
    EXPECT_EQ(count, 77);
    EXPECT_EQ(listSize, 77);
    EXPECT_EQ(engine.GetPasswordList(PathOf(QStringLiteral("missing")), list, int(sizeof list)), ENCRYPT_SOURCE_ERROR);
}

TEST_F(ContainerTest, PasswordCheckBeforeAnythingIsWritten)
{
    const QByteArray plain = RandomBytes(500, 7);
    const QString container = MakeProtected(plain);
    const QStringList before = Entries();
    C_EncryptNewPC1 engine;
    // "B" is the start of a stored password, "BCD" extends it and "a" differs from "A" in case
    // only, so the comparison must cover length and exact bytes.
    for (const char* wrong : {static_cast<const char*>(nullptr), "", "B", "a", "BCD"}) {
        SCOPED_TRACE(wrong ? wrong : "(null)");
        QString destination = PathOf(QStringLiteral("out.ini"));
        EXPECT_EQ(engine.DecryptFile(container, destination, wrong, nullptr), ENCRYPT_WRONG_PASSWORD);
        // A failed call leaves the caller's path as it was, so it can be used again for another
        // attempt.
        EXPECT_EQ(destination, PathOf(QStringLiteral("out.ini")));
        EXPECT_EQ(Entries(), before);
    }
    // Any stored password opens it; the first one is the key.
    for (const char* right : {"A", "BC"}) {
        QString destination = PathOf(QStringLiteral("out.ini"));
        ASSERT_EQ(engine.DecryptFile(container, destination, right, nullptr), ENCRYPT_OK);
        EXPECT_EQ(Read(destination), plain);
    }
}

// A given password must not turn the default key into garbage output.
TEST_F(ContainerTest, ContainerWithoutPasswordDeciphersWithTheDefaultKeyWhateverIsGiven)
{
    const QByteArray plain = RandomBytes(300, 8);
    const QString source = Write(QStringLiteral("p.ini"), plain);
    C_EncryptNewPC1 engine;
    ASSERT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("c.cfg")), nullptr, nullptr), ENCRYPT_OK);
    // The header stores no password to compare with, so even "any" is not a wrong password here;
    // it must be ignored for the key as well.
    for (const char* given : {static_cast<const char*>(nullptr), "", "any"}) {
        SCOPED_TRACE(given ? given : "(null)");
        QString destination = PathOf(QStringLiteral("out.ini"));
        ASSERT_EQ(engine.DecryptFile(PathOf(QStringLiteral("c.cfg")), destination, given, nullptr), ENCRYPT_OK);
        EXPECT_EQ(Read(destination), plain);
    }
}

TEST_F(ContainerTest, ForeignEmptyAndTruncatedFilesAreNotContainers)
{
    const QByteArray whole = Read(MakeProtected(RandomBytes(300, 9)));
    // Removed so that the snapshots below contain just damaged.cfg.
    QFile::remove(PathOf(QStringLiteral("box.cfg")));
    std::vector<QByteArray> damaged = {QByteArray(), "WEN", "WENX" + whole.mid(4), "plain text, no magic"};
    // Every proper prefix is tried, so the cut falls in each record and also in the data. A cut in
    // the data can be noticed because the header stores the plain size.
    for (int length = 0; length < whole.size(); ++length)
        damaged.push_back(whole.left(length));
    // Surplus bytes are refused too: the data must be exactly as long as the stored plain size.
    damaged.push_back(whole + "extra");
    // The seed is fixed so that a failing case comes back on the next run.
    std::mt19937 rng(10);
    for (int i = 0; i < 300; ++i) {
        const QByteArray noise = RandomBytes(int(rng() % 2000), rng());
        // Even rounds put the magic in front, so the noise gets past the first test and reaches
        // the parsing of records.
        damaged.push_back(i % 2 ? noise : "WENC" + noise);
    }

    C_EncryptNewPC1 engine;
    for (size_t i = 0; i < damaged.size(); ++i) {
        // The index identifies the file: 0 to 3 are the hand-made ones, and after them index 4 + n
        // is the prefix of n bytes, so a failure at 12 means the first 8 bytes of the container.
        SCOPED_TRACE(i);
        const QString path = Write(QStringLiteral("damaged.cfg"), damaged[i]);
        const QStringList before = Entries();
        EXPECT_FALSE(engine.QueryFile(path, nullptr, nullptr));
        QString destination = PathOf(QStringLiteral("out.ini"));
        // "A" would be right for the undamaged file, so the answer shows that the format is judged
        // before the password.
        EXPECT_EQ(engine.DecryptFile(path, destination, "A", nullptr), ENCRYPT_NOT_CONTAINER);
        char list[64];
        EXPECT_EQ(engine.GetPasswordList(path, list, int(sizeof list)), ENCRYPT_NOT_CONTAINER);
        EXPECT_EQ(engine.AddPassword(path, "A", "Z"), ENCRYPT_NOT_CONTAINER);
        EXPECT_EQ(engine.RemovePassword(path, "A", "BC"), ENCRYPT_NOT_CONTAINER);
        EXPECT_EQ(Entries(), before);
        // The two editing calls above must fail without rewriting the file.
        EXPECT_EQ(Read(path), damaged[i]);
    }
}

TEST_F(ContainerTest, HeaderLengthsBeyondTheLimitsMarkADamagedFile)
{
    const QByteArray data = "z";
    // A correct ending of 9 bytes: the head of the size record, whose length field holds the plain
    // size itself, and one byte of data. Appended to a bad record, it leaves that record as the
    // only reason for refusal.
    const QByteArray tail = RecordHead(C_EncryptNewPC1::TAG_PLAIN_SIZE, 1) + data;
    // Most cases break one limit by a little: 33 bytes where 32 are allowed, 256 characters for
    // 255, a count of 4 bytes for 2. The record of length 9 holds a 3-byte password, which needs
    // only 5, and "xxxx" fills the gap. 0xFFFFFFF0 would be -16 if read as signed. In the last
    // case the head words are 1, 1, 1 and 0, whose sum is 3 and not 0.
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        {"password of 33 bytes", "WENC" + PasswordRecord(QByteArray(33, 'p')) + tail},
        {"password record longer than its password",
         "WENC" + RecordHead(C_EncryptNewPC1::TAG_PASSWORD, 9) + Masked(3, C_OpenNewPC1::Mask()) + Block("abc")
             + "xxxx" + tail},
        {"name of 256 characters", "WENC" + NameRecord(QString(256, QLatin1Char('n'))) + tail},
        {"unknown record past the end", "WENC" + RecordHead(0x0300, 0xFFFFFFF0u) + tail},
        {"name record past the end", "WENC" + RecordHead(C_EncryptNewPC1::TAG_SOURCE_NAME, 400) + tail},
        {"count record of 4 bytes", "WENC" + RecordHead(C_EncryptNewPC1::TAG_PASSWORD_COUNT, 4) + "1234" + tail},
        {"plain size larger than the data",
         "WENC" + RecordHead(C_EncryptNewPC1::TAG_PLAIN_SIZE, 0x7FFFFFFF) + data},
        {"record check off by one", "WENC" + Block(QByteArray::fromHex("0100010001000000")) + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("bad.cfg"), c.file);
        EXPECT_FALSE(m_engine.QueryFile(path, nullptr, nullptr));
        QString destination = PathOf(QStringLiteral("out.ini"));
        EXPECT_EQ(m_engine.DecryptFile(path, destination, nullptr, nullptr), ENCRYPT_NOT_CONTAINER);
        EXPECT_FALSE(QFile::exists(destination));
    }

    // The older format: a stored length over 32 bytes, or past the end.
    C_OpenPC1 older;
    // The older header has no magic: a masked count comes first, then a masked length and the
    // bytes of each password. All 40 bytes are present here, so only the limit of 32 can reject
    // the file.
    const QByteArray longPassword = Masked(1, C_OpenPC1::Mask()) + Masked(40, C_OpenPC1::Mask()) + QByteArray(40, 'q');
    // 30 is an allowed length, but only 5 bytes follow it.
    const QByteArray pastEnd = Masked(1, C_OpenPC1::Mask()) + Masked(30, C_OpenPC1::Mask()) + "short";
    // The single byte "x" is too short even for the two-byte count.
    for (const QByteArray& file : {longPassword, pastEnd, QByteArray("x")}) {
        const QString path = Write(QStringLiteral("old.bin"), file);
        EXPECT_FALSE(older.QueryFile(path, nullptr, nullptr));
        QString destination;
        EXPECT_EQ(older.DecryptFile(path, destination, nullptr, nullptr), ENCRYPT_NOT_CONTAINER);
        // The older engine names its output after the container, so old.wmd is where an unwanted
        // file would turn up, whatever the destination says.
        EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("old.wmd"))));
    }
}

TEST_F(ContainerTest, UnknownRecordsAreSkippedAndTheStoredNameNeverLeavesTheFolder)
{
    // The data part of a real container, behind a hand-made header.
    const QByteArray plain = RandomBytes(200, 11);
    const QString source = Write(QStringLiteral("p.ini"), plain);
    C_EncryptNewPC1 writer;
    ASSERT_EQ(writer.EncryptFile(source, PathOf(QStringLiteral("real.cfg")), "pw", nullptr), ENCRYPT_OK);
    // The data comes last and is exactly as long as the plain text, so the right end of the file
    // is the enciphered content without any header.
    const QByteArray data = Read(PathOf(QStringLiteral("real.cfg"))).right(plain.size());

    // The two unknown records must be stepped over by their length alone: 0x0777 has a body of 5
    // bytes that is not even enciphered, 0x0102 has none. The stored password has to be "pw",
    // because the data copied above was enciphered with it.
    const QByteArray header = "WENC" + NameRecord(QStringLiteral("../../escape.ini")) + RecordHead(0x0777, 5)
                            + "12345" + RecordHead(C_EncryptNewPC1::TAG_PASSWORD_COUNT, 2)
                            + Masked(1, C_OpenNewPC1::Mask()) + PasswordRecord("pw") + RecordHead(0x0102, 0)
                            + RecordHead(C_EncryptNewPC1::TAG_PLAIN_SIZE, quint32(plain.size()));
    const QString crafted = Write(QStringLiteral("crafted.cfg"), header + data);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out")));
    // The closing slash names a folder only, so the file name must come from the container. Of
    // "../../escape.ini" just the last part may be used.
    QString destination = PathOf(QStringLiteral("out/"));
    ASSERT_EQ(m_engine.DecryptFile(crafted, destination, "pw", nullptr), ENCRYPT_OK);
    EXPECT_EQ(destination, PathOf(QStringLiteral("out/escape.ini")));
    EXPECT_EQ(Read(destination), plain);
}

TEST_F(ContainerTest, OutputPathRules)
{
    C_OpenNewPC1 current;
    current.SetStoredName(QStringLiteral("a.cfg"));
    // Whatever the wanted path lacks is filled in: the folder from the container, the name or
    // extension from the stored name. "out" has neither folder nor extension and becomes
    // /d/out.cfg, while "/t/.tmp" has no base name and takes the whole stored name. A relative
    // folder such as "rel/" counts as given and is not resolved.
    const struct {
        const char* wanted;
        const char* expected;
    } currentCases[] = {
        {"out.tmp", "/d/out.tmp"}, {"out", "/d/out.cfg"},       {"/t/", "/t/a.cfg"},
        {"", "/d/a.cfg"},          {"/t/out", "/t/out.cfg"},    {"/t/out.x.y", "/t/out.x.y"},
        {"rel/o.txt", "rel/o.txt"}, {"/t/.tmp", "/t/a.cfg"},
    };
    for (const auto& c : currentCases) {
        QString out;
        current.MakeOutputPath(QStringLiteral("/d/x.dat"), QString::fromLatin1(c.wanted), &out);
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.wanted;
    }
    // Both kinds of slash end a folder part, and an absolute stored path loses its folder like a
    // relative one.
    for (const char* stored : {"../../etc/a.cfg", "/abs/a.cfg", "sub\\a.cfg"}) {
        current.SetStoredName(QString::fromLatin1(stored));
        QString out;
        current.MakeOutputPath(QStringLiteral("/d/x.dat"), QStringLiteral("/t/"), &out);
        EXPECT_EQ(out, QStringLiteral("/t/a.cfg")) << stored;
    }

    C_EncryptPC1 older;
    // Only the last extension of the source is replaced, so x.a.b becomes x.a.wmd. The dot in the
    // folder of "/d.e/x" must not be taken for the start of one. The wanted path passed below has
    // no influence.
    const struct {
        const char* source;
        const char* expected;
    } olderCases[] = {{"/d/x.dat", "/d/x.wmd"}, {"/d/x", "/d/x.wmd"}, {"/d.e/x", "/d.e/x.wmd"}, {"x.a.b", "x.a.wmd"}};
    for (const auto& c : olderCases) {
        QString out;
        older.MakeOutputPath(QString::fromLatin1(c.source), QStringLiteral("/ignored/w.txt"), &out);
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.source;
    }
}

TEST_F(ContainerTest, OlderFilesAreHandedOverOnlyForTheLowerCaseWifExtension)
{
    const QByteArray plain = RandomBytes(100, 12);
    const QString source = Write(QStringLiteral("p.ini"), plain);
    C_EncryptPC1 older;
    // The three files are made the same way and differ in name, so the different answers below
    // depend on the extension alone.
    for (const char* name : {"x.wif", "x.WIF", "x.dat"})
        ASSERT_EQ(older.EncryptFile(source, PathOf(QString::fromLatin1(name)), "pw", nullptr), ENCRYPT_OK);

    // A file beside the source that the older engine alone would overwrite.
    const QString beside = Write(QStringLiteral("x.wmd"), "keep me");
    const QString wif = PathOf(QStringLiteral("x.wif"));
    C_EncryptNewPC1 engine;
    quint16 count = 0;
    EXPECT_TRUE(engine.QueryFile(wif, &count, nullptr));
    EXPECT_EQ(count, 1);
    QString destination = PathOf(QStringLiteral("wanted.ini"));
    // Called directly, the older engine would write x.wmd beside the container; called through the
    // current one, the caller's wanted path decides.
    ASSERT_EQ(engine.DecryptFile(wif, destination, "pw", nullptr), ENCRYPT_OK);
    EXPECT_EQ(destination, PathOf(QStringLiteral("wanted.ini")));
    EXPECT_EQ(engine.Path(), destination);
    EXPECT_EQ(Read(destination), plain);
    EXPECT_EQ(Read(beside), QByteArray("keep me"));

    // Every other operation takes the same way and keeps the older format.
    char list[16];
    ASSERT_EQ(engine.GetPasswordList(wif, list, int(sizeof list)), ENCRYPT_OK);
    EXPECT_EQ(QByteArray(list, 4), QByteArray("pw\0\0", 4));
    ASSERT_EQ(engine.AddPassword(wif, "pw", "second"), ENCRYPT_OK);
    // Reading the result with the older engine itself proves that the edit did not convert the
    // file to the current format.
    C_EncryptPC1 olderReader;
    ASSERT_TRUE(olderReader.QueryFile(wif, &count, nullptr));
    EXPECT_EQ(olderReader.Passwords(), (QList<QByteArray>{"pw", "second"}));
    EXPECT_FALSE(Read(wif).startsWith("WENC"));
    ASSERT_EQ(engine.RemovePassword(wif, "pw", "second"), ENCRYPT_OK);
    ASSERT_TRUE(engine.QueryFile(wif, &count, nullptr));
    EXPECT_EQ(count, 1);
    // Without a file name in the wanted path, the older engine's name in the wanted folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("t")));
    destination = PathOf(QStringLiteral("t/"));
    ASSERT_EQ(engine.DecryptFile(wif, destination, "pw", nullptr), ENCRYPT_OK);
    EXPECT_EQ(destination, PathOf(QStringLiteral("t/x.wmd")));
    EXPECT_EQ(Read(destination), plain);
    EXPECT_EQ(Read(beside), QByteArray("keep me"));

    // The extension is compared with its case. Under other names the file is parsed as the current
    // format and refused for lack of the magic, although the password is right.
    for (const char* name : {"x.WIF", "x.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine.QueryFile(PathOf(QString::fromLatin1(name)), nullptr, nullptr));
        QString wanted = PathOf(QStringLiteral("other.ini"));
        EXPECT_EQ(engine.DecryptFile(PathOf(QString::fromLatin1(name)), wanted, "pw", nullptr),
                  ENCRYPT_NOT_CONTAINER);
        EXPECT_FALSE(QFile::exists(wanted));
    }
}

TEST_F(ContainerTest, EditingPasswordsInBothFormats)
{
    for (E_Format format : {E_Format::Older, E_Format::Current}) {
        SCOPED_TRACE(int(format));
        QTemporaryDir dir;
        const QByteArray plain = RandomBytes(5000, 13);
        const QString source = dir.filePath(QStringLiteral("p.ini"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plain);
        file.close();
        const QString path = dir.filePath(QStringLiteral("box.cfg"));
        auto engine = MakeEngine(format);
        ASSERT_EQ(engine->EncryptFile(source, path, "A", nullptr), ENCRYPT_OK);
        // Kept to show that editing rewrites the header only and copies the enciphered data as it
        // is.
        const QByteArray data = Read(path).right(plain.size());
        // Mode 0640 differs from the usual 0644 of a new file, so a replacement that did not take
        // over the permissions would be noticed.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        EXPECT_EQ(engine->AddPassword(path, "B", "C"), ENCRYPT_WRONG_PASSWORD);
        EXPECT_EQ(engine->AddPassword(path, nullptr, "C"), ENCRYPT_WRONG_PASSWORD);
        // A password that is already stored is refused with the source error code, not with a
        // password error.
        EXPECT_EQ(engine->AddPassword(path, "A", "A"), ENCRYPT_SOURCE_ERROR);
        // 33 bytes is one over the limit, and the answer is the wrong password code. The temporary
        // array lives until the end of the full expression, so its pointer stays valid for the
        // call.
        EXPECT_EQ(engine->AddPassword(path, "A", QByteArray(33, 'l').constData()), ENCRYPT_WRONG_PASSWORD);
        ASSERT_EQ(engine->AddPassword(path, "A", "B"), ENCRYPT_OK);
        EXPECT_EQ(engine->AddPassword(path, "A", "B"), ENCRYPT_SOURCE_ERROR);
        EXPECT_EQ(engine->Passwords(), (QList<QByteArray>{"A", "B"}));
        // The data part stays byte for byte; the file keeps its permissions.
        EXPECT_EQ(Read(path).right(plain.size()), data);
        // Qt keeps four groups of bits: 0x7000 owner, 0x0700 the current user, 0x0070 group and
        // 0x0007 other. The second group is left out because it depends on who runs the test.
        const QFile::Permissions modeBits(0x7077);  // owner, group and other, not the caller's view
        EXPECT_EQ(QFile::permissions(path) & modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

        auto reader = MakeEngine(format);
        QString destination = dir.filePath(QStringLiteral("out.ini"));
        ASSERT_EQ(reader->DecryptFile(path, destination, "B", nullptr), ENCRYPT_OK);
        EXPECT_EQ(Read(destination), plain);
        // For the older format the call has changed destination to box.wmd, so this removes the
        // file really written, and the listing at the end stays valid.
        QFile::remove(destination);

        // The first password is the key of the data, so it cannot be taken out while the data
        // stays as it is; the answer is that it was not found.
        EXPECT_EQ(engine->RemovePassword(path, "A", "A"), ENCRYPT_PASSWORD_NOT_FOUND);
        // "B" is stored and opens the file for reading, but removing a password takes the first
        // one.
        EXPECT_EQ(engine->RemovePassword(path, "B", "A"), ENCRYPT_WRONG_PASSWORD);
        EXPECT_EQ(engine->RemovePassword(path, "A", "Q"), ENCRYPT_PASSWORD_NOT_FOUND);
        EXPECT_EQ(engine->RemovePassword(path, "A", nullptr), ENCRYPT_PASSWORD_NOT_FOUND);
        ASSERT_EQ(engine->RemovePassword(path, "A", "B"), ENCRYPT_OK);
        EXPECT_EQ(engine->Passwords(), QList<QByteArray>{"A"});
        destination = dir.filePath(QStringLiteral("out.ini"));
        // The same reader accepted "B" before, so it must go by the header now on disk and not by
        // what it remembers.
        EXPECT_EQ(reader->DecryptFile(path, destination, "B", nullptr), ENCRYPT_WRONG_PASSWORD);
        EXPECT_EQ(Read(path).right(plain.size()), data);

        // Only the source, the container and (older format) nothing else: no temporaries.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{QStringLiteral("box.cfg"), QStringLiteral("p.ini")}));
    }
}

TEST_F(ContainerTest, AddingToAnUnprotectedFileReenciphersItWithTheNewPassword)
{
    const QByteArray plain = RandomBytes(3000, 14);
    const QString source = Write(QStringLiteral("chips.ini"), plain);
    const QString path = PathOf(QStringLiteral("box.cfg"));
    C_EncryptNewPC1 engine;
    ASSERT_EQ(engine.EncryptFile(source, path, nullptr, nullptr), ENCRYPT_OK);
    ASSERT_TRUE(QFile::remove(source));
    // With no password stored there is nothing to remove, and the call succeeds whatever it is
    // given.
    EXPECT_EQ(engine.RemovePassword(path, "x", "y"), ENCRYPT_OK);

    // The result is the source error code although the file has been converted: the query below
    // finds one password, and the content then opens with "N" only. A caller cannot conclude from
    // this code that the file is unchanged.
    EXPECT_EQ(engine.AddPassword(path, nullptr, "N"), ENCRYPT_SOURCE_ERROR);
    C_EncryptNewPC1 reader;
    quint16 count = 0;
    ASSERT_TRUE(reader.QueryFile(path, &count, nullptr));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(reader.Path(), QStringLiteral("chips.ini"));
    QString destination = PathOf(QStringLiteral("out/"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out")));
    // The refused attempt leaves destination at the folder, so the next call can use the same
    // variable.
    EXPECT_EQ(reader.DecryptFile(path, destination, nullptr, nullptr), ENCRYPT_WRONG_PASSWORD);
    ASSERT_EQ(reader.DecryptFile(path, destination, "N", nullptr), ENCRYPT_OK);
    EXPECT_EQ(destination, PathOf(QStringLiteral("out/chips.ini")));
    EXPECT_EQ(Read(destination), plain);
    // Entries() does not look into out/, so the container must be the only file here, with no
    // deciphered intermediate copy beside it.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("box.cfg")});
}

TEST_F(ContainerTest, MissingFilesAndFolders)
{
    C_EncryptNewPC1 engine;
    const QString missing = PathOf(QStringLiteral("missing.ini"));
    const QString source = Write(QStringLiteral("p.ini"), "abc");
    EXPECT_EQ(engine.EncryptFile(missing, PathOf(QStringLiteral("c.cfg")), "pw", nullptr), ENCRYPT_SOURCE_ERROR);
    EXPECT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("no/such/c.cfg")), "pw", nullptr),
              ENCRYPT_DESTINATION_ERROR);
    EXPECT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("c.cfg")), QByteArray(33, 'l').constData(), nullptr),
              ENCRYPT_WRONG_PASSWORD);
    QString destination = PathOf(QStringLiteral("out.ini"));
    EXPECT_EQ(engine.DecryptFile(missing, destination, "pw", nullptr), ENCRYPT_SOURCE_ERROR);
    EXPECT_EQ(engine.AddPassword(missing, "a", "b"), ENCRYPT_SOURCE_ERROR);
    EXPECT_EQ(engine.RemovePassword(missing, "a", "b"), ENCRYPT_SOURCE_ERROR);
    // Neither the missing source nor the refused password may have created c.cfg.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("p.ini")});

    ASSERT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("c.cfg")), "pw", nullptr), ENCRYPT_OK);
    destination = PathOf(QStringLiteral("no/such/out.ini"));
    EXPECT_EQ(engine.DecryptFile(PathOf(QStringLiteral("c.cfg")), destination, "pw", nullptr),
              ENCRYPT_DESTINATION_ERROR);
    EXPECT_EQ(destination, PathOf(QStringLiteral("no/such/out.ini")));
}

TEST_F(ContainerTest, FailedWritesLeaveNoPartialOutputAndKeepExistingFiles)
{
    // 512 KiB is eight times the limit set below, so the writes fail in the middle and not at the
    // first byte.
    const QByteArray plain = RandomBytes(512 * 1024, 15);
    const QString source = Write(QStringLiteral("big.ini"), plain);
    const QString container = PathOf(QStringLiteral("big.cfg"));
    C_EncryptNewPC1 engine;
    ASSERT_EQ(engine.EncryptFile(source, container, "A", nullptr), ENCRYPT_OK);
    const QByteArray sealed = Read(container);
    const QString old = Write(QStringLiteral("old.ini"), "previous contents");
    const QStringList before = Entries();
    {
        C_FileSizeLimit limit(64 * 1024);
        // If the limit were not in force, the writes would succeed and the checks below would say
        // nothing about failures.
        ASSERT_TRUE(limit.Active());
        C_RecordingProgress progress;
        EXPECT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("new.cfg")), "A", &progress),
                  ENCRYPT_DESTINATION_ERROR);
        // The progress is closed, never told 100.
        ASSERT_GE(progress.events.size(), 2u);
        EXPECT_EQ(progress.events.front(), -1);
        EXPECT_EQ(progress.events.back(), -2);
        EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), 100), 0);
        EXPECT_EQ(engine.EncryptFile(source, old, "A", nullptr), ENCRYPT_DESTINATION_ERROR);
        // The argument is a reference that the call may change, so a copy is passed and old stays
        // usable for the final check.
        QString destination = old;
        EXPECT_EQ(engine.DecryptFile(container, destination, "A", nullptr), ENCRYPT_DESTINATION_ERROR);
        // Editing builds the new container in a temporary file, so running out of room there has a
        // code of its own and leaves the original complete.
        EXPECT_EQ(engine.AddPassword(container, "A", "B"), ENCRYPT_TEMP_FILE_ERROR);
    }
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(Read(old), QByteArray("previous contents"));
    EXPECT_EQ(Read(container), sealed);
}

TEST_F(ContainerTest, NamesFromTheContainerNeverReplaceFilesAndMustBePlainNames)
{
    const QByteArray plain = "x=1\n";
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("victim")));
    const QString victim = PathOf(QStringLiteral("victim/"));
    // These names would be hidden, taken for options by commands, or disturb a terminal. In the
    // literals, \x reads as many hex digits as follow; it ends correctly here because '[' and '.'
    // are not hex digits.
    const struct {
        const char* what;
        QString stored;
    } refused[] = {
        {"hidden name", QStringLiteral(".bashrc")},
        {"option-like name", QStringLiteral("-rf")},
        {"line feed", QStringLiteral("a\nb.ini")},
        {"escape character", QStringLiteral("a\x1b[2J.ini")},
        {"delete character", QStringLiteral("a\x7f.ini")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const QString container = ContainerNamed(c.stored, plain);
        QString destination = victim;
        C_EncryptNewPC1 engine;
        EXPECT_EQ(engine.DecryptFile(container, destination, nullptr, nullptr), ENCRYPT_DESTINATION_ERROR);
        EXPECT_TRUE(QDir(PathOf(QStringLiteral("victim"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                     | QDir::NoDotAndDotDot).isEmpty());
        // A file name the caller gives is used whatever the stored name is.
        destination = PathOf(QStringLiteral("victim/mine.ini"));
        ASSERT_EQ(engine.DecryptFile(container, destination, nullptr, nullptr), ENCRYPT_OK);
        EXPECT_EQ(Read(destination), plain);
        QFile::remove(destination);
    }

    // An existing file is replaced only when the caller named it or allowed it.
    const QString container = ContainerNamed(QStringLiteral("profile.ini"), plain);
    const QString existing = Write(QStringLiteral("victim/profile.ini"), "the user's own");
    // Both paths depend on the container's name and lead to the existing file: the folder takes
    // all of "profile.ini", and "profile" takes its ".ini". Both therefore count as not named by
    // the caller.
    for (const QString& wanted : {victim, PathOf(QStringLiteral("victim/profile"))}) {
        SCOPED_TRACE(wanted.toStdString());
        QString destination = wanted;
        C_EncryptNewPC1 engine;
        EXPECT_EQ(engine.DecryptFile(container, destination, nullptr, nullptr), ENCRYPT_DESTINATION_ERROR);
        EXPECT_EQ(Read(existing), QByteArray("the user's own"));
        EXPECT_EQ(QDir(PathOf(QStringLiteral("victim"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("profile.ini")});
    }
    QString destination = victim;
    C_EncryptNewPC1 allowing;
    // Lifts the ban on replacing for this engine object only; the one created further down starts
    // without it.
    allowing.AllowReplacingNamedOutput(true);
    ASSERT_EQ(allowing.DecryptFile(container, destination, nullptr, nullptr), ENCRYPT_OK);
    EXPECT_EQ(destination, existing);
    EXPECT_EQ(Read(existing), plain);
    Write(QStringLiteral("victim/profile.ini"), "again");
    destination = existing;
    // The full path comes from the caller, so replacing needs no permission.
    ASSERT_EQ(C_EncryptNewPC1().DecryptFile(container, destination, nullptr, nullptr), ENCRYPT_OK);
    EXPECT_EQ(Read(existing), plain);
}

TEST_F(ContainerTest, TargetsThatAreNotRegularFilesAreRefusedAndLinksWrittenThrough)
{
    const QByteArray plain = RandomBytes(400, 16);
    const QString source = Write(QStringLiteral("p.ini"), plain);
    const QString fifo = PathOf(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    C_EncryptNewPC1 engine;
    const QString container = PathOf(QStringLiteral("c.cfg"));
    ASSERT_EQ(engine.EncryptFile(source, container, "pw", nullptr), ENCRYPT_OK);

    {
        // If the engine did open the FIFO for reading, the watch would release it, so the test
        // fails instead of hanging. The scope ends the watching thread before the later checks.
        C_FifoWatch watch(fifo);
        EXPECT_EQ(engine.EncryptFile(source, fifo, "pw", nullptr), ENCRYPT_DESTINATION_ERROR);
        QString destination = fifo;
        EXPECT_EQ(engine.DecryptFile(container, destination, "pw", nullptr), ENCRYPT_DESTINATION_ERROR);
        EXPECT_FALSE(watch.Opened());
    }
    EXPECT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("folder")), "pw", nullptr), ENCRYPT_DESTINATION_ERROR);
    // Entries() lists neither FIFOs nor folders, so their survival is checked directly.
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("folder"))).isDir());
    // No name is made up beside a target that is not a file ("fifo" + ".ini").
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("c.cfg"), QStringLiteral("p.ini")}));

    // A read-only file is not replaced, even by a caller that could.
    const QString locked = Write(QStringLiteral("locked.cfg"), "locked");
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Replacing a file by renaming needs write permission on the folder only, so the refusal has
    // to come from looking at the mode of the file itself.
    EXPECT_EQ(engine.EncryptFile(source, locked, "pw", nullptr), ENCRYPT_DESTINATION_ERROR);
    QString destination = locked;
    EXPECT_EQ(engine.DecryptFile(container, destination, "pw", nullptr), ENCRYPT_DESTINATION_ERROR);
    EXPECT_EQ(Read(locked), QByteArray("locked"));
    QFile::copy(container, PathOf(QStringLiteral("locked2.cfg")));
    ASSERT_TRUE(QFile::setPermissions(PathOf(QStringLiteral("locked2.cfg")), QFile::ReadOwner));
    EXPECT_EQ(engine.AddPassword(PathOf(QStringLiteral("locked2.cfg")), "pw", "more"), ENCRYPT_TEMP_FILE_ERROR);

    // A link is written through: it stays a link and its target changes.
    const QString link = PathOf(QStringLiteral("link.cfg"));
    ASSERT_TRUE(QFile::link(container, link));
    ASSERT_EQ(engine.AddPassword(link, "pw", "second"), ENCRYPT_OK);
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    quint16 count = 0;
    // Queried through the real path, not the link, to show that the change arrived in the target.
    ASSERT_TRUE(C_EncryptNewPC1().QueryFile(container, &count, nullptr));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(engine.EncryptFile(source, link, nullptr, nullptr), ENCRYPT_OK);
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    ASSERT_TRUE(C_EncryptNewPC1().QueryFile(container, &count, nullptr));
    EXPECT_EQ(count, 0);
}

TEST_F(ContainerTest, NewFilesFollowTheUmaskAndExistingFilesKeepTheirMode)
{
    const QString source = Write(QStringLiteral("p.ini"), "secret plain text");
    // Leaves out the file type bits that st_mode also carries, but keeps set-user-ID, set-group-ID
    // and sticky.
    const mode_t permissionBits = 07777;
    // New containers start from 0666 and deciphered files from 0600, each less the umask: 027
    // gives 0640 and 0600. With 0277 both end as 0400, so writing must succeed even though the
    // finished file is not writable by its owner.
    const struct {
        mode_t umask;
        mode_t container;
        mode_t plain;
    } cases[] = {{022, 0644, 0600}, {077, 0600, 0600}, {027, 0640, 0600}, {0277, 0400, 0400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.umask);
        // Both outputs must be new in each round, because an existing file keeps its old mode.
        QFile::remove(PathOf(QStringLiteral("c.cfg")));
        QFile::remove(PathOf(QStringLiteral("out.ini")));
        C_Umask mask(c.umask);
        C_EncryptNewPC1 engine;
        ASSERT_EQ(engine.EncryptFile(source, PathOf(QStringLiteral("c.cfg")), nullptr, nullptr), ENCRYPT_OK);
        EXPECT_EQ(ModeOf(PathOf(QStringLiteral("c.cfg"))) & permissionBits, c.container);
        QString destination = PathOf(QStringLiteral("out.ini"));
        ASSERT_EQ(engine.DecryptFile(PathOf(QStringLiteral("c.cfg")), destination, nullptr, nullptr), ENCRYPT_OK);
        EXPECT_EQ(ModeOf(destination) & permissionBits, c.plain);
    }
    C_Umask mask(022);
    const QString existing = Write(QStringLiteral("shared.cfg"), "old");
    // chmod ignores the umask, so the mode is exactly 0660. A new file under 022 would get 0644,
    // which makes the two outcomes distinguishable.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0660), 0);
    ASSERT_EQ(C_EncryptNewPC1().EncryptFile(source, existing, nullptr, nullptr), ENCRYPT_OK);
    EXPECT_EQ(ModeOf(existing) & permissionBits, mode_t(0660));
}

TEST_F(ContainerTest, PipesAndDevicesAreNeverReadAsInput)
{
    // The .wif extension sends the reading calls to the older engine, so the refusal is tested on
    // that way as well.
    const QString fifo = PathOf(QStringLiteral("in.wif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    C_FifoWatch watch(fifo);
    C_EncryptNewPC1 engine;
    EXPECT_EQ(engine.EncryptFile(fifo, PathOf(QStringLiteral("c.cfg")), nullptr, nullptr), ENCRYPT_SOURCE_ERROR);
    QString destination = PathOf(QStringLiteral("out.ini"));
    EXPECT_EQ(engine.DecryptFile(fifo, destination, nullptr, nullptr), ENCRYPT_SOURCE_ERROR);
    quint16 count = 7;
    // A FIFO is answered like a file that cannot be opened: true, with the count left alone.
    EXPECT_TRUE(engine.QueryFile(fifo, &count, nullptr));
    EXPECT_EQ(count, 7);
    char list[8];
    EXPECT_EQ(engine.GetPasswordList(fifo, list, int(sizeof list)), ENCRYPT_SOURCE_ERROR);
    EXPECT_EQ(engine.AddPassword(fifo, nullptr, "n"), ENCRYPT_SOURCE_ERROR);
    EXPECT_EQ(engine.RemovePassword(fifo, nullptr, "n"), ENCRYPT_SOURCE_ERROR);
    // Checked after the last call, so it covers all six operations.
    EXPECT_FALSE(watch.Opened());
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(' ').toStdString();
}

// The file system allows 255 bytes a name; the temporary name must fit too.
TEST_F(ContainerTest, NamesUpToTheFileSystemLimitCanBeWritten)
{
    const QByteArray plain = RandomBytes(100, 17);
    const QString source = Write(QStringLiteral("p.ini"), plain);
    // The limit counts bytes, not characters: 255 and 254 for the first two names, and 127 letters
    // of two bytes in UTF-8 plus "x" make 255 with only 128 characters.
    for (const QString& name : {QString(255, QLatin1Char('c')), QString(250, QLatin1Char('d')) + ".cfg",
                                QString(127, QChar(0x00E9)) + "x"}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(QFile::encodeName(name).size(), 255);
        const QString path = PathOf(name);
        C_EncryptNewPC1 engine;
        ASSERT_EQ(engine.EncryptFile(source, path, "pw", nullptr), ENCRYPT_OK);
        // Adding a password writes a temporary file beside the container, so this step meets the
        // length limit as well.
        ASSERT_EQ(engine.AddPassword(path, "pw", "two"), ENCRYPT_OK);
        // mkpath also succeeds when the folder already exists, as it does from the second round
        // on.
        QDir().mkpath(PathOf(QStringLiteral("out")));
        // 251 letters and ".ini" make 255 bytes, so the deciphered file is at the limit too.
        QString destination = PathOf(QStringLiteral("out/")) + QString(251, QLatin1Char('o')) + ".ini";
        ASSERT_EQ(engine.DecryptFile(path, destination, "two", nullptr), ENCRYPT_OK);
        EXPECT_EQ(Read(destination), plain);
    }
}

} // namespace
