// Writes the echo-delay calibration's test tone into one folder:
//   tone-maker OUTPUT_DIR
// writes 1K.pcm (10 s of a full-scale 1 kHz square wave, signed 16-bit
// little-endian mono at 16 kHz: 8 samples high, 8 low) and tone.qrc, which
// lists it at ":/1K.pcm".

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>

namespace {

const int kToneRate = 16000;
const int kToneSeconds = 10;
const int kToneHalfWave = 8;   // samples per half wave: 16 kHz / 1 kHz / 2
const qint16 kToneLevel = 32767;

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tone-maker: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tone-maker OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "tone-maker: cannot create %s\n", argv[1]);
        return 1;
    }
    const int samples = kToneRate * kToneSeconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    uchar *out = reinterpret_cast<uchar *>(pcm.data());
    for (int i = 0; i < samples; ++i) {
        const qint16 value = (i / kToneHalfWave) % 2 ? qint16(-kToneLevel) : kToneLevel;
        qToLittleEndian<qint16>(value, out + 2 * i);
    }
    const QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n"
                           "    <file>1K.pcm</file>\n</qresource>\n</RCC>\n";
    if (!writeAll(dir + QStringLiteral("/1K.pcm"), pcm) || !writeAll(dir + QStringLiteral("/tone.qrc"), qrc))
        return 1;
    return 0;
}
