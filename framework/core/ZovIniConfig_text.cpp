// The value text of the INI store: one escaped string or a comma-separated
// list of them, with type marks ("@ByteArray(", "@Rect(" ...) for values
// that are not plain text.
#include "ZovIniConfig.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTextCodec>
#include <QtEndian>

#include <limits>
#include <new>

namespace {

// Stream format of "@Variant(": the one of Qt 4.0, kept for existing files.
const int variantStreamVersion = QDataStream::Qt_4_0;

bool isHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

void chopTrailingSpaces(QString &str, int limit)
{
    int n = str.size() - 1;
    QChar ch;
    while (n >= limit && ((ch = str.at(n)) == QLatin1Char(' ') || ch == QLatin1Char('\t')))
        str.truncate(n--);
}

// QRect computes start + length - 1 and gives the length back as
// end - start + 1: each step must stay within int.
bool edgeFits(int start, int length)
{
    const qint64 pastEnd = qint64(start) + length;
    return pastEnd > std::numeric_limits<int>::min() && pastEnd <= std::numeric_limits<int>::max()
            && length != std::numeric_limits<int>::min();
}

// A stored count of n elements of at least 4 bytes each fits in what is left.
bool countFits(QDataStream &s, quint32 n)
{
    return s.device() && qint64(n) <= s.device()->bytesAvailable() / 4;
}

// Walks one variant of a Qt 4.0 stream as QVariant::load reads it, nested
// variants included; false when it holds a type whose reader crashes on a
// damaged length, or nests deeper than any written value does. A stream that ends early is left to
// QVariant::load, which stops there cleanly.
bool variantIsSafe(QDataStream &s, int depth)
{
    if (depth > 32)
        return false;
    quint32 stored = 0;
    s >> stored;
    if (s.status() != QDataStream::Ok)
        return true;
    // The ids of Qt 4, as QVariant::load maps them.
    quint32 typeId = stored;
    if (stored == 127)
        typeId = QMetaType::User;
    else if (stored >= 128 && stored != QMetaType::User)
        typeId = stored - 97;
    else if (stored == 75)
        typeId = QMetaType::QSizePolicy;
    else if (stored > 75 && stored <= 86)
        typeId = stored - 1;
    if (typeId == QMetaType::User) {
        // A named type; an unknown name ends the read there.
        QByteArray name;
        s >> name;
        typeId = quint32(QMetaType::type(name.constData()));
        if (s.status() != QDataStream::Ok || typeId == QMetaType::UnknownType)
            return true;
    }
    // QVariant keeps a type in 30 bits: a larger id is read as another
    // type, created as one and destroyed as the other.
    if (typeId >= (1u << 30))
        return false;
    // Their readers size a list by a length from the stream, in Qt Gui,
    // which is built without exceptions: a damaged length crashes them.
    switch (typeId) {
    case QMetaType::QBrush:
    case QMetaType::QPalette:
    case QMetaType::QPolygon:
    case QMetaType::QRegion:   // may hold a polygon
    case QMetaType::QPen:
    case QMetaType::QTextFormat:
    case QMetaType::QPolygonF:
        return false;
    default:
        break;
    }

    switch (typeId) {
    case QMetaType::QVariant:
        return variantIsSafe(s, depth + 1);
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList: {
        // Their readers reserve the stored count first: each string takes at
        // least its 4-byte length, so a longer count is damage. Peeked, so
        // that the list is then read whole below.
        const QByteArray count = s.device() ? s.device()->peek(4) : QByteArray();
        if (count.size() == 4 && !countFits(s, qFromBigEndian<quint32>(count.constData())))
            return false;
        break;
    }
    case QMetaType::QVariantList: {
        quint32 n = 0;
        s >> n;
        if (s.status() == QDataStream::Ok && !countFits(s, n))
            return false;
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            if (!variantIsSafe(s, depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        quint32 n = 0;
        s >> n;
        if (s.status() == QDataStream::Ok && !countFits(s, n))
            return false;
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            QString key;
            s >> key;
            if (!variantIsSafe(s, depth + 1))
                return false;
        }
        return true;
    }
    default:
        break;
    }
    // What QVariant::load makes of the id: a type it cannot hold (unknown,
    // void) is followed by a string, read and dropped.
    QVariant value(int(typeId), nullptr);
    if (!value.isValid()) {
        QString dropped;
        s >> dropped;
        return true;
    }
    // Any other type is read as QVariant::load reads it (Core readers throw
    // bad_alloc, which the caller catches) to find where the next value starts.
    if (!QMetaType::load(s, value.userType(), value.data()))
        s.setStatus(QDataStream::ReadCorruptData);
    return true;
}

QString streamedText(const QVariant &v)
{
    QByteArray a;
    {
        QDataStream s(&a, QIODevice::WriteOnly);
        s.setVersion(variantStreamVersion);
        s << v;
    }
    return QStringLiteral("@Variant(") + QString::fromLatin1(a.constData(), a.size()) + QLatin1Char(')');
}

} // namespace

QString ZovIniConfig::variantToString(const QVariant &v)
{
    QString result;

    switch (v.userType()) {
    case QMetaType::UnknownType:
        result = QStringLiteral("@Invalid()");
        break;

    case QMetaType::QByteArray: {
        const QByteArray a = v.toByteArray();
        result = QStringLiteral("@ByteArray(") + QString::fromLatin1(a.constData(), a.size())
                + QLatin1Char(')');
        break;
    }

    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QKeySequence:
        result = v.toString();
        if (result.startsWith(QLatin1Char('@')))
            result.prepend(QLatin1Char('@'));
        break;

    case QMetaType::QRect: {
        // A rectangle streamed in with far-apart edges has a length beyond
        // int: it is written streamed, as it came.
        const QRect r = qvariant_cast<QRect>(v);
        const qint64 w = qint64(r.right()) - r.left() + 1;
        const qint64 h = qint64(r.bottom()) - r.top() + 1;
        if (w == int(w) && h == int(h) && edgeFits(r.x(), int(w)) && edgeFits(r.y(), int(h))) {
            result = QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(w).arg(h);
            break;
        }
        result = streamedText(v);
        break;
    }
    case QMetaType::QSize: {
        const QSize s = qvariant_cast<QSize>(v);
        result = QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
        break;
    }
    case QMetaType::QPoint: {
        const QPoint p = qvariant_cast<QPoint>(v);
        result = QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
        break;
    }

    default:
        result = streamedText(v);
        break;
    }

    return result;
}

QStringList ZovIniConfig::variantListToStringList(const QVariantList &l)
{
    QStringList result;
    result.reserve(l.size());
    for (const QVariant &v : l)
        result.append(variantToString(v));
    return result;
}

// "#" and ";" start comments in the file layer, so they are written as hex
// escapes; readers of older files see no difference.
void ZovIniConfig::iniEscapedString(const QString &str, QByteArray &result, QTextCodec *codec)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const int startPos = result.size();

    result.reserve(startPos + str.size() * 3 / 2);
    for (int i = 0; i < str.size(); ++i) {
        const uint ch = str.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;

        if (escapeNextIfDigit && isHexDigit(ch)) {
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }

        escapeNextIfDigit = false;

        switch (ch) {
        case '\0':
            result += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': result += "\\a"; break;
        case '\b': result += "\\b"; break;
        case '\f': result += "\\f"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        case '\v': result += "\\v"; break;
        case '"':
        case '\\':
            result += '\\';
            result += char(ch);
            break;
        case '#':
        case ';':
            result += "\\x" + QByteArray::number(ch, 16);
            escapeNextIfDigit = true;
            break;
        default:
            if (ch < 0x20 || (ch > 0x7E && !codec)) {
                result += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (codec) {
                result += codec->fromUnicode(str.constData() + i, 1);
            } else {
                result += char(ch);
            }
        }
    }

    if (needsQuotes
            || (startPos < result.size() && (result.at(startPos) == ' '
                                             || result.at(result.size() - 1) == ' '))) {
        result.insert(startPos, '"');
        result += '"';
    }
}

void ZovIniConfig::iniEscapedStringList(const QStringList &strs, QByteArray &result,
                                        QTextCodec *codec)
{
    if (strs.isEmpty()) {
        result += "@Invalid()";
        return;
    }
    for (int i = 0; i < strs.size(); ++i) {
        if (i != 0)
            result += ", ";
        iniEscapedString(strs.at(i), result, codec);
    }
}

bool ZovIniConfig::iniUnescapedStringList(const QByteArray &str, int from, int to,
                                          QString &stringResult, QStringList &stringListResult,
                                          QTextCodec *codec)
{
    static const char escapeCodes[][2] = {
        { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' }, { 'r', '\r' },
        { 't', '\t' }, { 'v', '\v' }, { '"', '"' }, { '?', '?' }, { '\'', '\'' },
        { '\\', '\\' }
    };

    from = qBound(0, from, str.size());
    to = qBound(from, to, str.size());

    bool isStringList = false;
    bool inQuotedString = false;
    bool currentValueIsQuoted = false;
    int i = from;
    // Escaped characters are never trimmed: trailing blanks are cut back to
    // this position only.
    int chopLimit = stringResult.size();

    auto skipBlanks = [&]() {
        while (i < to && (str.at(i) == ' ' || str.at(i) == '\t'))
            ++i;
        chopLimit = stringResult.size();
    };

    skipBlanks();
    while (i < to) {
        const char ch = str.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= to)
                break;
            const char esc = str.at(i++);
            bool simple = false;
            for (const auto &code : escapeCodes) {
                if (esc == code[0]) {
                    stringResult += QLatin1Char(code[1]);
                    simple = true;
                    break;
                }
            }
            if (!simple) {
                if (esc == 'x') {
                    if (i < to && isHexDigit(uchar(str.at(i)))) {
                        uint value = 0;
                        while (i < to && isHexDigit(uchar(str.at(i)))) {
                            const char d = str.at(i++);
                            const uint digit = d <= '9' ? uint(d - '0')
                                    : d <= 'F' ? uint(d - 'A' + 10) : uint(d - 'a' + 10);
                            value = ((value << 4) + digit) & 0xFFFF;
                        }
                        stringResult += QChar(ushort(value));
                    }
                } else if (esc >= '0' && esc <= '7') {
                    uint value = uint(esc - '0');
                    while (i < to && str.at(i) >= '0' && str.at(i) <= '7')
                        value = ((value << 3) + uint(str.at(i++) - '0')) & 0xFFFF;
                    stringResult += QChar(ushort(value));
                } else if (esc == '\n' || esc == '\r') {
                    if (i < to) {
                        const char next = str.at(i);
                        if ((next == '\n' || next == '\r') && next != esc)
                            ++i;
                    }
                }
                // any other escaped character gives nothing
            }
            chopLimit = stringResult.size();
        } else if (ch == '"') {
            ++i;
            currentValueIsQuoted = true;
            inQuotedString = !inQuotedString;
            if (!inQuotedString)
                skipBlanks();
        } else if (ch == ',' && !inQuotedString) {
            if (!currentValueIsQuoted)
                chopTrailingSpaces(stringResult, chopLimit);
            if (!isStringList) {
                isStringList = true;
                stringListResult.clear();
            }
            stringListResult.append(stringResult);
            stringResult.clear();
            currentValueIsQuoted = false;
            ++i;
            skipBlanks();
        } else {
            int j = i + 1;
            while (j < to) {
                const char c = str.at(j);
                if (c == '\\' || c == '"' || c == ',')
                    break;
                ++j;
            }
            if (codec)
                stringResult += codec->toUnicode(str.constData() + i, j - i);
            else
                stringResult += QString::fromLatin1(str.constData() + i, j - i);
            i = j;
        }
    }

    if (!currentValueIsQuoted)
        chopTrailingSpaces(stringResult, chopLimit);
    if (isStringList)
        stringListResult.append(stringResult);
    return isStringList;
}

QStringList ZovIniConfig::splitArgs(const QString &s, int idx)
{
    QStringList result;
    QString item;
    for (++idx; idx < s.size(); ++idx) {
        const QChar c = s.at(idx);
        if (c == QLatin1Char(')')) {
            result.append(item);
        } else if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

QVariant ZovIniConfig::stringToVariant(const QString &s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                return QVariant(s.mid(11, s.size() - 12).toLatin1());
            } else if (s.startsWith(QLatin1String("@Variant("))) {
                QByteArray a = s.mid(9).toLatin1();
                QDataStream stream(&a, QIODevice::ReadOnly);
                stream.setVersion(variantStreamVersion);
                QVariant result;
                // A damaged value can claim a list longer than memory holds:
                // Qt Core answers with bad_alloc, which must not end the
                // program; some Gui readers, built without exceptions, crash,
                // so a value that holds one of their types is not read.
                try {
                    QByteArray copy = a;
                    QDataStream check(&copy, QIODevice::ReadOnly);
                    check.setVersion(variantStreamVersion);
                    if (!variantIsSafe(check, 0)) {
                        qWarning("ini value: a @Variant is damaged or holds a type that is not read from files, kept as text");
                        return QVariant(s);
                    }
                    stream >> result;
                } catch (const std::bad_alloc &) {
                    qWarning("ini value: a @Variant claims more than memory holds, kept as text");
                    return QVariant(s);
                }
                return result;
            } else if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 4) {
                    const int x = args[0].toInt();
                    const int y = args[1].toInt();
                    const int w = args[2].toInt();
                    const int h = args[3].toInt();
                    // QRect keeps the right and bottom edges as int: a
                    // rectangle whose edges leave that range stays text.
                    if (edgeFits(x, w) && edgeFits(y, h))
                        return QVariant(QRect(x, y, w, h));
                }
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 2)
                    return QVariant(QSize(args[0].toInt(), args[1].toInt()));
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList args = splitArgs(s, 6);
                if (args.size() == 2)
                    return QVariant(QPoint(args[0].toInt(), args[1].toInt()));
            } else if (s == QLatin1String("@Invalid()")) {
                return QVariant();
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.mid(1));
    }
    return QVariant(s);
}

QVariant ZovIniConfig::stringListToVariantList(const QStringList &l)
{
    QStringList outStringList = l;
    for (int i = 0; i < outStringList.size(); ++i) {
        const QString &str = outStringList.at(i);
        if (str.startsWith(QLatin1Char('@'))) {
            if (str.size() >= 2 && str.at(1) == QLatin1Char('@')) {
                outStringList[i].remove(0, 1);
            } else {
                QVariantList variantList;
                variantList.reserve(l.size());
                for (const QString &s : l)
                    variantList.append(stringToVariant(s));
                return variantList;
            }
        }
    }
    return outStringList;
}
