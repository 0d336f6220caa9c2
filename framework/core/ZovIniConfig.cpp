/*
 * Holds the settings of one INI file in memory and decides when they reach the disk. A typed
 * setValue resolves the key path, stores escaped text, marks the store dirty and restarts a
 * single-shot timer. The timer, the destructor, ACC off or a direct call then leads to flush,
 * which clears the dirty mark only after a successful save. The gate, the product kind and the
 * car-signal flag are process-wide and steer all stores at once.
 */
#include "ZovIniConfig.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

namespace {

bool s_accOn = true;                 // the write gate
bool s_boxProduct = false;           // set by the application object; tools are car products
bool s_accSource = false;            // a car-signal frame came in this run
int s_saveDelayMs = 1000;            // quiet time before a deferred save
QList<ZovIniConfig *> s_stores;      // stores that loaded a file, in load order
QMutex s_storesLock;                 // stores are made on scan threads too

} // namespace

ZovIniConfig::ZovIniConfig()
{
    // As a child the timer follows the store through moveToThread; as a member it is destroyed
    // before the QObject base, so the base does not delete it again.
    m_syncTimer.setParent(this);
    m_syncTimer.setInterval(s_saveDelayMs);
    m_syncTimer.setSingleShot(true);
    connect(&m_syncTimer, &QTimer::timeout, this, &ZovIniConfig::onSyncTimer);
}

ZovIniConfig::ZovIniConfig(const QString &path)
    : ZovIniConfig()
{
    if (!path.isEmpty())
        loadConfig(path);
}

ZovIniConfig::ZovIniConfig(const QString &path, int autoSaveType)
    : ZovIniConfig(path)
{
    m_autoSaveType = autoSaveType;
}

ZovIniConfig::~ZovIniConfig()
{
    m_syncTimer.stop();
    {
        // Taking the lock waits for a running ACC-off pass, which therefore cannot reach a store
        // that is half destroyed.
        QMutexLocker lock(&s_storesLock);
        s_stores.removeAll(this);
    }
    if (m_dirty && m_autoSaveType != 0)
        flush(true);
}

void ZovIniConfig::loadConfig(const QString &path)
{
    load(path.toUtf8().toStdString());
    QMutexLocker lock(&s_storesLock);
    if (!s_stores.contains(this))
        s_stores.append(this);
}

QString ZovIniConfig::fileName() const
{
    return QString::fromStdString(getFileName());
}

void ZovIniConfig::setAutoSaveType(int type)
{
    m_autoSaveType = type;
}

// Groups do not nest: a second beginGroup replaces the first, and endGroup goes back to the empty
// section name.
void ZovIniConfig::beginGroup(const QString &prefix)
{
    m_group = prefix.trimmed();
}

void ZovIniConfig::endGroup()
{
    m_group.clear();
}

QString ZovIniConfig::group() const
{
    return m_group;
}

QString ZovIniConfig::normalizedKey(const QString &key)
{
    // Leading, trailing and doubled slashes vanish: "/Audio//Volume/" becomes "Audio/Volume".
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

// "Section/Key" (middle parts ignored) names its section; a bare key lives
// in the current group's section and is taken as the caller spelled it.
void ZovIniConfig::resolveKey(const QString &key, std::string *section, std::string *name) const
{
    const QStringList parts = normalizedKey(key).split(QLatin1Char('/'));
    // "Audio/Eq/Bass" gives section "Audio" and name "Bass".
    if (parts.size() >= 2) {
        *section = parts.first().toUtf8().toStdString();
        *name = parts.last().toUtf8().toStdString();
    } else {
        *section = m_group.toUtf8().toStdString();
        *name = key.toUtf8().toStdString();
    }
}

// Each change restarts the quiet time, so a burst is saved once. A QTimer can be started only from
// its own thread, so changes must be made there.
void ZovIniConfig::markChanged()
{
    m_dirty = true;
    m_syncTimer.start();
}

void ZovIniConfig::setValue(const QString &key, const QVariant &value)
{
    std::string section;
    std::string name;
    resolveKey(key, &section, &name);

    QByteArray text;
    const int type = value.userType();
    // Text without a comma reads back as a single value. A one-element QVariantList therefore
    // takes the other branch, where variantToString streams it whole as "@Variant(" and it stays a
    // list.
    if (type == QMetaType::QStringList
            || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        iniEscapedStringList(variantListToStringList(value.toList()), text, nullptr);
    } else {
        iniEscapedString(variantToString(value), text, nullptr);
    }

    IniFile::setValue(section, name, text.toStdString(), std::string());
    markChanged();
}

bool ZovIniConfig::rawValue(const QString &key, std::string *text) const
{
    std::string section;
    std::string name;
    resolveKey(key, &section, &name);
    return const_cast<ZovIniConfig *>(this)->getValue(section, name, text) == 0;
}

QVariant ZovIniConfig::value(const QString &key, const QVariant &defaultValue) const
{
    std::string text;
    if (!rawValue(key, &text))
        return defaultValue;

    const QByteArray bytes = QByteArray::fromStdString(text);
    QString single;
    QStringList list;
    // A comma outside quotes makes a list. Plain values carry no type: an int 5 comes back as the
    // string "5", for the caller to convert.
    if (iniUnescapedStringList(bytes, 0, bytes.size(), single, list, nullptr))
        return stringListToVariantList(list);
    return stringToVariant(single);
}

QString ZovIniConfig::text(const QString &key, const QString &defaultValue) const
{
    std::string raw;
    if (!rawValue(key, &raw))
        return defaultValue;
    QString result = QString::fromUtf8(raw.c_str());
    // The size test keeps a lone quote, which is both start and end, from being cut. Escapes stay
    // as written.
    if (result.size() >= 2 && result.startsWith(QLatin1Char('"')) && result.endsWith(QLatin1Char('"')))
        result = result.mid(1, result.size() - 2);
    return result;
}

bool ZovIniConfig::contains(const QString &key) const
{
    std::string section;
    std::string name;
    resolveKey(key, &section, &name);
    return const_cast<ZovIniConfig *>(this)->hasKey(section, name);
}

void ZovIniConfig::remove(const QString &key)
{
    // The key is used as a bare name in the current group, so the group has to be set first.
    deleteKey(m_group.toUtf8().toStdString(), key.toUtf8().toStdString());
    markChanged();
}

QStringList ZovIniConfig::allKeys() const
{
    QStringList keys;
    inifile::IniSection *sect =
            const_cast<ZovIniConfig *>(this)->getSection(m_group.toUtf8().toStdString());
    if (!sect)
        return keys;
    for (const inifile::IniItem &item : sect->items)
        keys.append(QString::fromStdString(item.key));
    return keys;
}

bool ZovIniConfig::flush(bool /*sync*/)
{
    // True also covers a closed gate; m_dirty then stays set and a later flush can still write the
    // change.
    if (!s_accOn || !m_dirty)
        return true;
    if (save(true) != 0)
        return false;
    m_dirty = false;
    return true;
}

bool ZovIniConfig::forceSync()
{
    return flush(true);
}

bool ZovIniConfig::saveFile(const QString &path, bool sync, bool withSectionHeaders)
{
    if (!s_accOn)
        return true;
    const std::string target = path.toUtf8().toStdString();
    // Even a clean store is written when the target is another file.
    if (!m_dirty && target == getFileName())
        return true;
    // Later saves go to the new file too, even if this write fails.
    setFileName(target);
    if (saveas(target, sync, withSectionHeaders) != 0)
        return false;
    m_dirty = false;
    return true;
}

bool ZovIniConfig::clear(bool save)
{
    clearDatas();
    // The parameter hides the inherited save, hence the qualified call.
    if (save && s_accOn)
        return IniFile::save(true) == 0;
    return true;
}

void ZovIniConfig::onSyncTimer()
{
    m_syncTimer.stop();
    // On a car product type 1 passes both tests only until the first car-signal frame, while types
    // 2 and 3 pass regardless. A change held back here stays dirty, with no timer running.
    if (m_autoSaveType == 0 || !s_accOn)
        return;
    // A car product keeps bit-1 stores for ACC off, once a car-signal
    // frame has shown there is an ACC off to wait for.
    if (!(m_autoSaveType & 2) && !s_boxProduct
            && (!(m_autoSaveType & 1) || s_accSource))
        return;
    if (m_dirty)
        flush(true);
}

void ZovIniConfig::setBoxProduct(bool box)
{
    s_boxProduct = box;
}

bool ZovIniConfig::isBoxProduct()
{
    return s_boxProduct;
}

void ZovIniConfig::setAccSourcePresent(bool present)
{
    s_accSource = present;
}

void ZovIniConfig::setAccOn()
{
    // This writes nothing itself: changes held back while the gate was closed wait for the next
    // write occasion.
    s_accOn = true;
}

void ZovIniConfig::setAccOff()
{
    // The save must come first, since flush skips writing once the gate is closed.
    saveAllConfigOnACCOff();
    s_accOn = false;
}

bool ZovIniConfig::isAccOn()
{
    return s_accOn;
}

void ZovIniConfig::setSaveDelay(int milliseconds)
{
    s_saveDelayMs = milliseconds;
}

void ZovIniConfig::saveAllConfigOnACCOff()
{
    {
        // Held through the writes: no store goes away while it is written.
        QMutexLocker lock(&s_storesLock);
        // The lock is not recursive, so nothing called in this loop may load or destroy a store.
        for (ZovIniConfig *store : qAsConst(s_stores)) {
            if (store->m_autoSaveType & 1)
                store->flush(true);
        }
    }
    // The call waits for the command, so the kernel is asked to write out its cached data before
    // setAccOff closes the gate.
    const int rc = std::system("sync");
    Q_UNUSED(rc);
}
