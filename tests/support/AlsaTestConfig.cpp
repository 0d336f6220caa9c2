/*
 * Sets up ALSA so that playback lands in WAV files and capture reads from a raw file, then loads
 * those WAV files for checking. The path helpers serve both the written configuration and its
 * callers, so the two agree on file names.
 */
#include "AlsaTestConfig.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace AlsaTestConfig {

QString wavPath(const QString &dir, const QString &pcm)
{
    return dir + QLatin1Char('/') + pcm + QStringLiteral(".wav");
}

QString capturePath(const QString &dir)
{
    return dir + QStringLiteral("/capture.raw");
}

bool install(const QString &dir)
{
    return install(dir, { QStringLiteral("softvol1"), QStringLiteral("softvol2"), QStringLiteral("softvol4") });
}

// Overwrites .asoundrc in the home directory. The result is true only if the file opened and the
// write took every byte.
bool install(const QString &dir, const QStringList &playbackPcms)
{
    QByteArray config;
    for (const QString &pcm : playbackPcms) {
        config += "pcm." + pcm.toUtf8() + " {\n    type file\n    slave.pcm \"null\"\n    file \""
                  + wavPath(dir, pcm).toUtf8() + "\"\n    format \"wav\"\n}\n";
    }
    // The ! replaces an existing default definition instead of merging with it. Playback to it is
    // discarded, and capture takes its samples from infile.
    config += "pcm.!default {\n    type file\n    slave.pcm \"null\"\n    file \"/dev/null\"\n    infile \""
              + capturePath(dir).toUtf8() + "\"\n    format \"raw\"\n}\n";
    QFile file(QDir::homePath() + QStringLiteral("/.asoundrc"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(config) == config.size();
}

// Walks the RIFF chunks up to the first data chunk; a missing file or wrong header returns the Wav
// as constructed.
Wav readWav(const QString &path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wav;
    const uchar *p = reinterpret_cast<const uchar *>(bytes.constData());
    int offset = 12;
    bool haveFormat = false;
    while (offset + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(offset, 4);
        const quint32 size = qFromLittleEndian<quint32>(p + offset + 4);
        const int body = offset + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            wav.format = qFromLittleEndian<quint16>(p + body);
            wav.channels = qFromLittleEndian<quint16>(p + body + 2);
            wav.sampleRate = int(qFromLittleEndian<quint32>(p + body + 4));
            wav.bitsPerSample = qFromLittleEndian<quint16>(p + body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // The header's size is exact once the PCM is closed.
            wav.data = bytes.mid(body, int(qMin<quint64>(size, quint64(bytes.size() - body))));
            // Samples count as usable only if a format chunk came first.
            wav.ok = haveFormat;
            return wav;
        }
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26.
        offset = body + int(size) + int(size & 1);
    }
    return wav;
}

} // namespace AlsaTestConfig
