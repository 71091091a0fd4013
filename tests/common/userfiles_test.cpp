// Every reader of a file the user names: a FIFO, a device, a link to one or
// a folder is refused at once (never waited on, never read without end) and
// left as it was; a text input larger than a few MiB is refused before it is
// read.

#include "CustomerName.h"
#include "IniProfile.h"
#include "ItemProperty.h"
#include "RomImage.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A reader run on one input: true when it refused the input as it should.
struct S_Reader {
    const char* name;
    std::function<bool(const QString& path, std::string* got)> refuses;
};

const std::vector<S_Reader>& Readers()
{
    static const std::vector<S_Reader> readers = {
        {"ProfileGetString",
         [](const QString& path, std::string* got) {
             const QString value = ProfileGetString("Kestra", "Title", "default", path);
             *got = value.toStdString();
             return value == "default";
         }},
        {"ProfileHasSection", [](const QString& path, std::string*) { return !ProfileHasSection("Kestra", path); }},
        {"ProfileWriteString",
         [](const QString& path, std::string*) { return !ProfileWriteString("Kestra", "Title", "x", path); }},
        {"ReadCustomerNameFile",
         [](const QString& path, std::string* got) {
             CustomerNameFileStatus status = CustomerNameFileStatus::Ok;
             const QString name = ReadCustomerNameFile(path, &status);
             *got = name.toStdString();
             return name.isNull() && status == CustomerNameFileStatus::Missing;
         }},
        {"chip property file",
         [](const QString& path, std::string* got) {
             C_ItemProperty root("AureloKestra", path);
             *got = root.GetErrorText().toStdString();
             return root.Document() == nullptr && root.GetErrorText().contains(path);
         }},
        {"LoadLimited",
         [](const QString& path, std::string* got) {
             RomImage image;
             const int result = LoadLimited(image, path, 0xFFFFFFFFu);
             *got = image.strError.toStdString();
             return result == 0 && image.strError == QStringLiteral("Cannot open rom file: %1").arg(path);
         }},
        {"LoadWhole",
         [](const QString& path, std::string* got) {
             RomImage image;
             const int result = LoadWhole(image, path);
             *got = image.strError.toStdString();
             return result == 0 && image.strError == QStringLiteral("Cannot open rom file: %1").arg(path);
         }},
        {"FileSummary",
         [](const QString& path, std::string* got) {
             QString summary;
             FileSummary(path, &summary);
             *got = summary.toStdString();
             return summary.endsWith("checksum:0000, crc32:00000000");
         }},
    };
    return readers;
}

// What a path is, through links and of the link itself, to see that nothing
// was replaced.
std::pair<mode_t, mode_t> KindsOf(const QString& path)
{
    struct stat target {};
    struct stat link {};
    const QByteArray name = QFile::encodeName(path);
    const mode_t targetKind = ::stat(name.constData(), &target) == 0 ? (target.st_mode & S_IFMT) : 0;
    const mode_t linkKind = ::lstat(name.constData(), &link) == 0 ? (link.st_mode & S_IFMT) : 0;
    return {targetKind, linkKind};
}

class UserFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(Path("fifo"), Path("fifo-link")));
        ASSERT_TRUE(QFile::link("/dev/zero", Path("zero-link")));
        ASSERT_EQ(::mkdir(QFile::encodeName(Path("folder")).constData(), 0700), 0);
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Runs the reader; one still waiting after a few seconds (a blocking
    // open of a FIFO) fails, and is released by a writer opening and closing
    // the FIFO, so the test ends either way.
    bool RunUnblocked(const S_Reader& reader, const QString& path, std::string* got)
    {
        auto done = std::async(std::launch::async, [&] { return reader.refuses(path, got); });
        if (done.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on the FIFO after 5 s";
            const QByteArray fifo = QFile::encodeName(Path("fifo"));
            while (done.wait_for(50ms) != std::future_status::ready) {
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        return done.get();
    }

    QTemporaryDir m_dir;
};

TEST_F(UserFiles, EveryReaderRefusesWhatIsNoRegularFile)
{
    const QString inputs[] = {Path("fifo"), Path("fifo-link"), Path("zero-link"), "/dev/zero", Path("folder")};
    for (const QString& input : inputs) {
        const auto kinds = KindsOf(input);
        for (const S_Reader& reader : Readers()) {
            SCOPED_TRACE(input.toStdString() + " read by " + reader.name);
            std::string got;
            EXPECT_TRUE(RunUnblocked(reader, input, &got)) << got;
            EXPECT_EQ(KindsOf(input), kinds) << "the input was replaced";
        }
    }
}

// A text input with what it asks for at its start, then more than any real
// one holds: refused before reading, not read to its end.
TEST_F(UserFiles, TextInputsOverTheLimitAreRefused)
{
    QByteArray text = "[Kestra]\nTitle = big\n[AureloKestra]\nAvailableChips = {A}\n";
    const QByteArray comment = "; " + QByteArray(77, 'x') + "\n";
    while (text.size() <= (qsizetype(5) << 20))
        text += comment;
    const QString path = Path("big.ini");
    ASSERT_TRUE(WriteTestFile(path, text));

    EXPECT_EQ(ProfileGetString("Kestra", "Title", "default", path), "default");
    EXPECT_FALSE(ProfileHasSection("Kestra", path));
    EXPECT_FALSE(ProfileWriteString("Kestra", "Title", "changed", path));
    EXPECT_EQ(ReadTestFile(path), text) << "a refused write changes nothing";

    C_ItemProperty root("AureloKestra", path);
    EXPECT_EQ(root.Document(), nullptr);
    EXPECT_TRUE(root.GetErrorText().contains("too large")) << root.GetErrorText().toStdString();

    // Just within the limit still reads.
    const QByteArray fits = text.left(4 << 20);
    ASSERT_TRUE(WriteTestFile(path, fits));
    EXPECT_EQ(ProfileGetString("Kestra", "Title", "default", path), "big");
}

}  // namespace
