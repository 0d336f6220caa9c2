#pragma once

class QImage;
class QString;

// Writes a drawn picture as PNG. A picture without one transparent pixel is
// stored without its alpha channel: smaller, and read back as an opaque
// image that the unit draws without converting or copying it first. Rows are
// stored unfiltered at the best compression: the unit then only inflates
// them (about twice as fast to read as adaptively filtered rows), and flat
// painted areas come out smaller too.
bool savePicture(const QImage &image, const QString &path);
