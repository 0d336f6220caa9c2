// Figures for the music metadata reader: texts and cover of 500 tagged MP3
// files read through MusicMetaInfo, beside TagLib's FileRef with the audio
// properties read (what a generic reader does).
//
//   scripts/bench.sh bench_MusicMetaInfo [folder] [files] [rounds]
//
// The files (a 30 s sox-made MP3 each, GBK texts, a 300x300 PNG cover) are made
// in the folder (default: a temporary one). The first round of each way
// reads from a cold page cache only when the folder is new.
#include "BenchWrapper.h"
#include "MusicFixtures.h"
#include "MusicMetaInfo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCodec>

#include <fileref.h>
#include <tag.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The 10-pixel tiles cover the whole image, so no pixel stays uninitialised. The remainders keep
// the colours in range: hue 0 to 359, value 120 to 239. The tile at x = 10, y = 290 gets hue 300
// and value 120 + 2900 % 120 = 140.
QByteArray coverPng()
{
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < 300; y += 10) {
        for (int x = 0; x < 300; x += 10)
            p.fillRect(x, y, 10, 10, QColor::fromHsv((x + y) % 360, 200, 120 + (x * y) % 120));
    }
    p.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Sorts a copy and takes the middle entry: the third of five rounds, or the upper of the two
// middle ones for an even count. ms must not be empty. A median of 250 ms over 500 files prints
// 500 us per file.
void report(const char *what, int files, const std::vector<double> &ms)
{
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("%-44s %8.1f ms per %d files, %7.1f us per file (min %.1f, max %.1f ms)\n", what, median, files,
                median * 1000.0 / files, sorted.front(), sorted.back());
}

// Times each call of work on its own and returns the milliseconds in the order the rounds ran, so
// a slow first round is still one entry among the others.
std::vector<double> rounds(int count, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (!benchInTestWrapper("bench_MusicMetaInfo"))
        return 2;
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable has to
    // be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // atoi() gives 0 for text that is no number. The floor of 1 keeps paths.first() and the
    // division by files valid, and the one on the round count gives report() at least one time.
    const int files = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    const int count = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    QDir().mkpath(folder);

    const QString base = folder + QStringLiteral("/base.mp3");
    if (!QFile::exists(base) && !MusicFixtures::makeAudio(base, 30)) {
        std::fprintf(stderr, "bench_MusicMetaInfo: sox could not make %s\n", qPrintable(base));
        return 1;
    }
    const QByteArray cover = coverPng();
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        const QString path = folder + QStringLiteral("/song%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        paths << path;
        // A song already in the folder is used as it stands, so a second run there skips the
        // tagging.
        if (QFile::exists(path))
            continue;
        QFile::copy(base, path);
        // Title and artist go in as GBK bytes and the album as plain ASCII, so the readers meet
        // both kinds of text.
        MusicFixtures::setLatin1Texts(path, gbk->fromUnicode(QStringLiteral("月亮代表我的心 %1").arg(i)),
                                      gbk->fromUnicode(QStringLiteral("邓丽君")), "Greatest Hits");
        MusicFixtures::addId3Picture(path, cover);
    }
    std::printf("%d files of %lld bytes, cover %d bytes, %d rounds (median shown)\n", files,
                static_cast<long long>(QFileInfo(paths.first()).size()), int(cover.size()), count);

    // Adds up over all rounds of all four measurements and is printed at the end, so the results
    // of the reads are used. It grows with the files and rounds, so compare it only between runs
    // with the same arguments.
    int found = 0;
    report("MusicMetaInfo: texts", files, rounds(count, [&] {
        for (const QString &path : paths) {
            MusicMetaInfo info(path);
            found += info.getMusicTitle().size() + info.getMusicArtist().size() + info.getMusicAlbum().size();
        }
    }));
    // Reads the same texts as the row before, so the difference between the two rows is the cost
    // of fetching and decoding the cover.
    report("MusicMetaInfo: texts and cover (decoded)", files, rounds(count, [&] {
        for (const QString &path : paths) {
            MusicMetaInfo info(path);
            found += info.getMusicTitle().size() + info.getMusicArtist().size() + info.getMusicAlbum().size();
            QImage image;
            found += info.getMusicCover(image) && !image.isNull() ? 1 : 0;
        }
    }));
    report("FileRef, audio properties read: texts", files, rounds(count, [&] {
        for (const QString &path : paths) {
            TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
            // TagLib returns a null tag or null properties for a file it could not open or
            // recognise; such a file adds nothing to the sum.
            if (ref.tag())
                found += int(ref.tag()->title().size() + ref.tag()->artist().size() + ref.tag()->album().size());
            if (ref.audioProperties())
                found += ref.audioProperties()->lengthInSeconds() > 0 ? 1 : 0;
        }
    }));
    // Reads no texts, only the length, so this row shows the properties at the Accurate style and
    // is not a like-for-like match for the text rows.
    report("FileRef, audio properties read (Accurate)", files, rounds(count, [&] {
        for (const QString &path : paths) {
            TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Accurate);
            if (ref.audioProperties())
                found += ref.audioProperties()->lengthInSeconds() > 0 ? 1 : 0;
        }
    }));
    std::printf("(checksum %d)\n", found);
    return 0;
}
