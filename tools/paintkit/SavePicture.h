#pragma once

class QImage;
class QString;

// Writes a drawn picture as PNG. A picture without one transparent pixel is
// stored without its alpha channel: smaller, and read back as an opaque
// image that the unit draws without converting or copying it first.
bool savePicture(const QImage &image, const QString &path);
