#include "ZovHub.h"

#include "AppIdDefine.h"
#include "ZovEvent.h"
#include "ZovHubLogging.h"
#include "ZovQmFile.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"
#include "ZovWindowManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace {

struct LanguageRow {
    unsigned id;
    const char *file;
    QLocale::Language language;
    QLocale::Country country;
};

// One translation file per language id, and the locale that goes with it.
const LanguageRow kLanguages[] = {
    { 0x1000, "lang_en.qm",         QLocale::English,    QLocale::UnitedStates },
    { 0x1001, "lang_zh-cn.qm",      QLocale::Chinese,    QLocale::China },
    { 0x1002, "lang_zh-tw.qm",      QLocale::Chinese,    QLocale::Taiwan },
    { 0x1003, "lang_brazil.qm",     QLocale::Portuguese, QLocale::Brazil },
    { 0x1004, "lang_korean.qm",     QLocale::Korean,     QLocale::SouthKorea },
    { 0x1005, "lang_spanish.qm",    QLocale::Spanish,    QLocale::Spain },
    { 0x1006, "lang_dansk.qm",      QLocale::Danish,     QLocale::Denmark },
    { 0x1007, "lang_portuguese.qm", QLocale::Portuguese, QLocale::Portugal },
    { 0x1008, "lang_italian.qm",    QLocale::Italian,    QLocale::Italy },
    { 0x1009, "lang_hebrew.qm",     QLocale::Hebrew,     QLocale::Israel },
    { 0x100A, "lang_russian.qm",    QLocale::Russian,    QLocale::Russia },
    { 0x100B, "lang_turkish.qm",    QLocale::Turkish,    QLocale::Turkey },
    { 0x100C, "lang_dutch.qm",      QLocale::Dutch,      QLocale::Netherlands },
    { 0x100D, "lang_german.qm",     QLocale::German,     QLocale::Germany },
    { 0x100E, "lang_french.qm",     QLocale::French,     QLocale::France },
    { 0x100F, "lang_japanese.qm",   QLocale::Japanese,   QLocale::Japan },
};

const LanguageRow *findLanguage(unsigned id)
{
    for (const LanguageRow &row : kLanguages) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace

void ZovHub::setCurLanguage(unsigned language)
{
    // An id outside the table has no file and no locale; nothing is loaded
    // (a file named ".qm" in the folder would load for the bare folder).
    const LanguageRow *row = findLanguage(language);
    if (!row) {
        qDebug() << "setCurLanguage" << " not support language!";
        return;
    }
    const QString path = QStringLiteral("/zovprofile/lng/") + QLatin1String(row->file);
    // The locale follows the id asked for, whatever the load gives.
    QLocale::setDefault(QLocale(row->language, row->country));

    // A load empties the translator before it tries the file, so the file is
    // tried in a translator of its own first: a refused one leaves the
    // installed translation as it was. Qt trusts what is inside a .qm file
    // (a damaged one loads, and its lookups read out of bounds), so the bytes
    // are checked, and the installed translator reads those very bytes.
    QByteArray bytes;
    QTranslator probe;
    if (probe.load(ZovPath(path))) {
        QFile file(probe.filePath());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    const int size = bytes.size();
    const bool sound = ZovQmFileSound(bytes);
    bytes.append(QByteArray(ZovQmFileSlack, '\0'));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    if (!sound || !probe.load(data, size)) {
        qDebug() << "setCurLanguage" << " not support language!";
        return;
    }
    const bool loaded = m_translator.load(data, size);   // as the probe did
    Q_ASSERT(loaded);
    Q_UNUSED(loaded)
    m_translation = bytes;

    m_curLanguage = language;
    m_languageLoaded = true;

    // Installing again sends every widget a language-change event.
    QCoreApplication::removeTranslator(&m_translator);
    QCoreApplication::installTranslator(&m_translator);
    TranslateGloabText();

    static const QString carplayTitle =
            ZovSettingText(getFactorySetting(QStringLiteral("CarPlayTitle"), QString()));
    if (!carplayTitle.isEmpty())
        TranslateAppTitle(APP_ID_CARPLAY, carplayTitle);

    if (getFactorySetting(QStringLiteral("EnableAvin"), 1).toInt() != 0) {
        unsigned avinApp = APP_ID_AVIN;
        switch (getFactorySetting(QStringLiteral("AUXType"), 3).toInt()) {
        case 1: avinApp = APP_ID_AUX; break;
        case 2: avinApp = APP_ID_VIDEO_IN; break;
        default: break;
        }
        const QString auxTitle = ZovSettingText(getFactorySetting(QStringLiteral("AUXTitle"), QString()));
        if (auxTitle == QLatin1String("Front Camera"))
            AppendAppTitle(avinApp, tr("Front Camera"));
        else if (auxTitle == QLatin1String("Right Camera"))
            AppendAppTitle(avinApp, tr("Right Camera"));
    }

    auto *notice = new ZovEvent(APP_ID_MAIN, APP_ID_ALL, ZOV_EVENT_NOTIFY);
    notice->setParams(APP_NOTIFY_RETRANSLATE, 0);
    QCoreApplication::postEvent(this, notice);
}

unsigned ZovHub::getCurLanguage()
{
    return m_curLanguage;
}

void ZovHub::onWallpaperChange(const QString &path)
{
    QString wallpaper = path;
    if (!path.startsWith(QLatin1String(":/")) && !path.contains(QLatin1Char('/'))) {
        // A bare name: the folder of the exact screen size, else that of the
        // nearest screen class.
        const QSize screen = getScreenSize();
        wallpaper = ZovPath(QStringLiteral("/zovprofile/wallpaper/%1x%2/%3")
                                    .arg(screen.width()).arg(screen.height()).arg(path));
        if (!QFileInfo(wallpaper).isFile()) {
            wallpaper = ZovPath(QStringLiteral("/zovprofile/wallpaper/%1/%2")
                                        .arg(getSResolutionName(getMostSimilarSRCCode()), path));
        }
    } else if (path.startsWith(QLatin1Char('/'))) {
        wallpaper = ZovPath(path);
    }
    if (ZovWindowManager *manager = ZovWindowManager::instance())
        manager->setBackground(wallpaper);
}
