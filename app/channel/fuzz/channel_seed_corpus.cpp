// Writes the codec tests' hand-written messages into a folder, one file each: the decoder fuzz
// run's seed corpus.
#include "channel_vectors.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace kavri::test;

namespace {

// A short write counts as a failure; an existing file of that name is replaced.
bool writeSeed(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Exits with 2 on wrong usage, 1 when the folder or a file cannot be written, and 0 when every
// seed is out.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: channel_seed_corpus <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself along with missing parents, and succeeds if it already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "channel_seed_corpus: cannot create %s\n", argv[1]);
        return 1;
    }
    QByteArrayList seeds;
    for (const ValueVector &vector : valueVectors())
        seeds.append(vector.bytes);
    for (const ValueVector &vector : lenientVectors())
        seeds.append(vector.bytes);
    for (const CallVector &vector : callVectors())
        seeds.append(vector.bytes);
    for (const ReplyVector &vector : replyVectors())
        seeds.append(vector.bytes);
    // Malformed messages are seeds too, so the run also starts from inputs meant to be refused.
    for (const auto &malformed : {malformedValueVectors(), malformedCallVectors(), malformedReplyVectors()}) {
        for (const MalformedVector &vector : malformed)
            seeds.append(vector.bytes);
    }
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        // Numbers are padded to three digits, as in seed-007, and follow the order of collection,
        // so a vector added early shifts the names after it.
        if (!writeSeed(folder, QStringLiteral("seed-%1").arg(i, 3, 10, QLatin1Char('0')), seeds[i])) {
            std::fprintf(stderr, "channel_seed_corpus: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
