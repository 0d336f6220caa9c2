#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A test ALSA configuration in $HOME/.asoundrc, written before the first PCM
// opens: the head unit's soft-volume PCMs (by default "softvol1", "softvol2"
// and "softvol4") are file PCMs over "null" writing DIR/<name>.wav, and
// "default" captures from the raw file DIR/capture.raw.
namespace AlsaTestConfig {

bool install(const QString &dir);
bool install(const QString &dir, const QStringList &playbackPcms);
QString wavPath(const QString &dir, const QString &pcm);
QString capturePath(const QString &dir);

struct Wav {
    bool ok = false;
    int format = 0;        // 1 = PCM
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    QByteArray data;
};
// Parses a RIFF WAV file; ok is false when it is not one.
Wav readWav(const QString &path);

} // namespace AlsaTestConfig
