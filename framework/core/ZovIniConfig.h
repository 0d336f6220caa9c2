#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class QTextCodec;

// The metaobject answers casts to "IniFile" for the second base.
using IniFile = inifile::IniFile;

// Configuration store over one INI file: key paths ("Section/Key", or a key
// in the current group), values in the typed value text, and writes either
// on request or 1000 ms after the last change, depending on the auto-save
// type. A process-wide gate follows the car's ACC line: at ACC off the
// stores with auto-save bit 1 are written and nothing is written until ACC
// is on again.
//
// Auto-save type bits: 1 = written at ACC off; 2 = deferred save on every
// product (otherwise on box products only); any non-zero type writes a dirty
// store from its destructor; 0 never writes by itself. A car product keeps
// bit-1 stores for ACC off only once a car-signal frame has come: until
// then it may have no ACC line at all, and they take the deferred save.
class ZovIniConfig : public QObject, public IniFile
{
    Q_OBJECT

public:
    ZovIniConfig();
    explicit ZovIniConfig(const QString &path);
    ZovIniConfig(const QString &path, int autoSaveType);
    ~ZovIniConfig() override;

    void loadConfig(const QString &path);
    QString fileName() const;
    void setAutoSaveType(int type);
    int autoSaveType() const { return m_autoSaveType; }
    bool isDirty() const { return m_dirty; }

    void beginGroup(const QString &prefix);
    void endGroup();
    QString group() const;

    using IniFile::setValue;   // the byte-level form stays available
    void setValue(const QString &key, const QVariant &value);
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // The value as written, without surrounding quotes: a comma list comes
    // back as one text with its blanks and empty parts.
    QString text(const QString &key, const QString &defaultValue = QString()) const;
    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList allKeys() const;

    // Each answers false when a write was due and failed; the changes then
    // stay pending for the next write occasion.
    bool flush(bool sync = true);
    bool forceSync();
    bool saveFile(const QString &path, bool sync = true, bool withSectionHeaders = true);
    bool clear(bool save = false);

    // The ACC write gate, shared by every store of the process.
    // The product kind decides whether stores of auto-save type 1 save on
    // their own: only a box product does. The application object sets it.
    static void setBoxProduct(bool box);
    static bool isBoxProduct();

    // Whether this run has an ACC source: set for every car-signal frame.
    static void setAccSourcePresent(bool present);

    static void setAccOn();
    static void setAccOff();
    static void saveAllConfigOnACCOff();
    static bool isAccOn();

    // Quiet time after the last change before a deferred save (1 s); tests
    // shorten it. Stores made afterwards use it.
    static void setSaveDelay(int milliseconds);

    // Value text format.
    static QString variantToString(const QVariant &v);
    static QStringList variantListToStringList(const QVariantList &l);
    static void iniEscapedString(const QString &str, QByteArray &result, QTextCodec *codec);
    static void iniEscapedStringList(const QStringList &strs, QByteArray &result, QTextCodec *codec);
    static bool iniUnescapedStringList(const QByteArray &str, int from, int to,
                                       QString &stringResult, QStringList &stringListResult,
                                       QTextCodec *codec);
    static QVariant stringToVariant(const QString &s);
    static QVariant stringListToVariantList(const QStringList &l);
    static QStringList splitArgs(const QString &s, int idx);
    static QString normalizedKey(const QString &key);

public slots:
    void onSyncTimer();

private:
    void resolveKey(const QString &key, std::string *section, std::string *name) const;
    bool rawValue(const QString &key, std::string *text) const;   // false: no such key
    void markChanged();

    int m_autoSaveType = 1;
    bool m_dirty = false;
    QString m_group;
    QTimer m_syncTimer;

    Q_DISABLE_COPY(ZovIniConfig)
};
