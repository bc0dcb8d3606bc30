// The atomic writer: the new file whole with its mode, or the old one untouched and false.
#include <files/atomic_file_writer.h>

#include <temp_folder.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using kavri::files::replaceFileAtomically;
using kavri::test::TempFolder;

namespace {

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one in a comparison.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Makes every write past `bytes` fail as on a full disk, for the life of the object.
class FileSizeLimit
{
public:
    // The limit applies to the whole process, so keep the object's scope as short as possible.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // writer can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
        // again afterwards.
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class AtomicFileWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesTheFileWholeWithItsMode_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::newRow("owner only") << 0600u;
        QTest::newRow("readable by all") << 0644u;
    }

    // The first call creates the file and the second replaces it, so the mode is checked on a
    // replacement.
    void replacesTheFileWholeWithItsMode()
    {
        QFETCH(uint, mode);
        TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("state.json"));
        QVERIFY(replaceFileAtomically(path, "old", mode));
        const QByteArray next(200'000, 'n');
        QVERIFY(replaceFileAtomically(path, next, mode));
        QCOMPARE(contents(path), next);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits, which `st_mode` holds alongside the permissions.
        QCOMPARE(uint(info.st_mode & 07777), mode);
        // The target must be the only file left, with no temporary one beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("state.json")});
    }

    void failureLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("disk full while writing") << QStringLiteral("full");
        QTest::newRow("folder gone") << QStringLiteral("no folder");
        QTest::newRow("cannot rename over the target") << QStringLiteral("folder in the way");
    }

    void failureLeavesTheOldFileWhole()
    {
        QFETCH(QString, failure);
        TempFolder folder;
        QString path = folder.filePath(QStringLiteral("state.json"));
        const QByteArray old = "{\"killSwitch\":true}";
        QVERIFY(replaceFileAtomically(path, old));
        // Starts as true, so a case that never assigns it fails the check below.
        bool written = true;
        if (failure == u"full") {
            // 64 KiB against a limit of 4096 bytes fails partway through. The limit ends with this
            // block, before the results are read.
            const FileSizeLimit limit(4096);
            written = replaceFileAtomically(path, QByteArray(64 * 1024, 'x'));
        } else if (failure == u"no folder") {
            written = replaceFileAtomically(folder.filePath(QStringLiteral("missing/state.json")), old);
        } else {
            // A folder with something in it cannot be replaced by renaming a file over it, so the
            // failure comes at the last step.
            path = folder.filePath(QStringLiteral("busy"));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            written = replaceFileAtomically(path, old);
        }
        QVERIFY(!written);
        // Built afresh because `path` may now point to `busy`.
        QCOMPARE(contents(folder.filePath(QStringLiteral("state.json"))), old);
        // Matches names ending in a dot and six characters, the form of a leftover temporary file;
        // `state.json` has only four after its dot.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.??????")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "atomic_file_writer_test.moc"
