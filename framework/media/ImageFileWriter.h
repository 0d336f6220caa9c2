#pragma once

class QImage;
class QString;

// The one way to write a picture to a file. QImage::save(fileName) closes
// its own file and drops the error of the last buffered bytes: on a full
// disk the file is cut short and save() still answers true. Here the
// picture is encoded in memory and written with WriteFileSynced (a
// temporary beside path, each step checked, then renamed over path), so a
// failure or a power cut leaves either the old file or the new one whole,
// never a partial one.
class ImageFileWriter
{
public:
    // format: as QImage::save; null takes it from path's suffix. quality:
    // 0 to 100, -1 the format's default. False, with one warning naming the
    // file and the error, when any step fails; the temporary is removed.
    static bool write(const QImage &image, const QString &path, const char *format = nullptr,
                      int quality = -1);

private:
    ImageFileWriter() = delete;
};
