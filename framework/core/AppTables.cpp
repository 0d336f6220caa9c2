/*
 * Looks up the plugin name and the display title of an app id in two maps that are filled from
 * constant tables when needed. Names are copied once, at the first lookup. Titles are stored in
 * the language current at that moment, and TranslateGloabText() stores them again after a language
 * change. The functions that set a single title write to the same map, so for a given id the last
 * writer wins.
 */
#include "AppIdDefine.h"

#include <QCoreApplication>
#include <QMap>

namespace {

// The map is created at the first call, so it can be used from static initialisers of other source
// files whatever their order.
QMap<unsigned, QString> &nameMap()
{
    static QMap<unsigned, QString> map;
    return map;
}

// Shared by the title lookup and the functions that store titles, and created at the first call
// like nameMap().
QMap<unsigned, QString> &titleMap()
{
    static QMap<unsigned, QString> map;
    return map;
}

// Plain pointers keep the tables constant data; a QString is made when a row is copied into its
// map.
struct NameRow { unsigned id; const char *name; };
// title is the untranslated source text, which is also the key for finding its translation.
struct TitleRow { unsigned id; const char *title; };

// Several ids may share a plugin: APP_ID_AVIN, APP_ID_AUX and APP_ID_VIDEO_IN all give "Avin", so
// a name does not lead back to one id. An id may also have a title but no row here, such as
// APP_ID_TPMS.
const NameRow kNames[] = {
    { APP_ID_MAIN, "ZovHub" },          { APP_ID_MUSIC, "Melodeck" },
    { APP_ID_BLUETOOTH, "BlueTooth" },  { APP_ID_CARPLAY, "ZovCarPlay" },
    { APP_ID_CARLIFE, "ZovCarLife" },   { APP_ID_RADIO, "Tunerix" },
    { APP_ID_VIDEO, "Cinevra" },        { APP_ID_SETTING, "Setting" },
    { APP_ID_AVIN, "Avin" },            { APP_ID_LAUNCHER, "Launcher" },
    { APP_ID_MIRRORING, "Panelcast" },  { APP_ID_BACKSIGHT, "Backsight" },
    { APP_ID_ANDROID_AUTO, "ZovCarAuto" }, { APP_ID_MONITOR, "Monitor" },
    { APP_ID_DTV, "Gleamtide" },        { APP_ID_DVD, "DVD" },
    { APP_ID_AUX, "Avin" },             { APP_ID_VIDEO_IN, "Avin" },
    { APP_ID_ECLINK, "ZovECLink" },     { APP_ID_DOCUMENT, "Document" },
    { APP_ID_PHOTO, "Photo" },          { APP_ID_DVR, "DVR" },
    { APP_ID_DVR_VIEW, "Roadglass" },   { APP_ID_BT_MUSIC, "BlueTooth" },
    { APP_ID_MIRRORING2, "Panelcast" }, { APP_ID_VEHICLE_INFO, "Axlenote" },
    { APP_ID_HICAR, "Duovane" },        { APP_ID_MCU_UPDATE, "Flashwright" },
    { APP_ID_VERSION, "Version" },      { APP_ID_SCREEN_SAVER, "Idlevale" },
    { APP_ID_MCU_SETUP, "Setting" },    { APP_ID_CAN, "Kanvio" },
    { APP_ID_MCU, "Pelmora" },          { APP_ID_MSG_CENTRE, "Postmere" },
    { APP_ID_SOUND, "ZovSound" },       { APP_ID_BT_SENDER, "Airlute" },
};

// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves it unchanged. Its
// context "QObject" has to match the one passed in TranslateGloabText(), or the translation is not
// found.
const TitleRow kTitles[] = {
    { APP_ID_MUSIC, QT_TRANSLATE_NOOP("QObject", "Music") },
    { APP_ID_BLUETOOTH, QT_TRANSLATE_NOOP("QObject", "BlueTooth") },
    { APP_ID_CARPLAY, QT_TRANSLATE_NOOP("QObject", "CarPlay") },
    { APP_ID_CARLIFE, QT_TRANSLATE_NOOP("QObject", "CarLife") },
    { APP_ID_RADIO, QT_TRANSLATE_NOOP("QObject", "Radio") },
    { APP_ID_VIDEO, QT_TRANSLATE_NOOP("QObject", "Video") },
    { APP_ID_SETTING, QT_TRANSLATE_NOOP("QObject", "Setting") },
    { APP_ID_AVIN, QT_TRANSLATE_NOOP("QObject", "AV in") },
    { APP_ID_LAUNCHER, QT_TRANSLATE_NOOP("QObject", "Launcher") },
    { APP_ID_MIRRORING, QT_TRANSLATE_NOOP("QObject", "Mirroring") },
    { APP_ID_ANDROID_AUTO, QT_TRANSLATE_NOOP("QObject", "Android Auto") },
    { APP_ID_DTV, QT_TRANSLATE_NOOP("QObject", "DTV") },
    { APP_ID_DVD, QT_TRANSLATE_NOOP("QObject", "DVD") },
    { APP_ID_AUX, QT_TRANSLATE_NOOP("QObject", "AUX") },
    { APP_ID_VIDEO_IN, QT_TRANSLATE_NOOP("QObject", "Video in") },
    { APP_ID_ECLINK, QT_TRANSLATE_NOOP("QObject", "ECLink") },
    { APP_ID_TPMS, QT_TRANSLATE_NOOP("QObject", "TPMS") },
    { APP_ID_DOCUMENT, QT_TRANSLATE_NOOP("QObject", "Document") },
    { APP_ID_PHOTO, QT_TRANSLATE_NOOP("QObject", "Photo") },
    { APP_ID_DVR, QT_TRANSLATE_NOOP("QObject", "DVR") },
    { APP_ID_MEDIA, QT_TRANSLATE_NOOP("QObject", "Media") },
    { APP_ID_BT_MUSIC, QT_TRANSLATE_NOOP("QObject", "Bluetooth Music") },
    { APP_ID_MIRRORING2, QT_TRANSLATE_NOOP("QObject", "Mirroring") },
    { APP_ID_VEHICLE_INFO, QT_TRANSLATE_NOOP("QObject", "Vehicle info") },
    { APP_ID_HICAR, QT_TRANSLATE_NOOP("QObject", "HUAWEI HiCar") },
    { APP_ID_VERSION, QT_TRANSLATE_NOOP("QObject", "Version") },
    { APP_ID_EXIT, QT_TRANSLATE_NOOP("QObject", "Exit") },
    { APP_ID_FACTORY_MODE, QT_TRANSLATE_NOOP("QObject", "Factory Mode") },
    { APP_ID_VIRKEY_LEARN, QT_TRANSLATE_NOOP("QObject", "Virtual Key Learning") },
    { APP_ID_FACTORY_SET, QT_TRANSLATE_NOOP("QObject", "Factory Setting") },
    { APP_ID_SWC_LEARN, QT_TRANSLATE_NOOP("QObject", "SWC Learning") },
    { APP_ID_PANEL_LEARN, QT_TRANSLATE_NOOP("QObject", "Panel Key Learning") },
    { APP_ID_ECHO_CANCEL, QT_TRANSLATE_NOOP("QObject", "Echo Cancellation") },
    { APP_ID_IRKEY_LEARN, QT_TRANSLATE_NOOP("QObject", "IR Key Learning") },
    { APP_ID_LINK_SETTING, QT_TRANSLATE_NOOP("QObject", "Phone Link Setting") },
    { APP_ID_CAPTURE, QT_TRANSLATE_NOOP("QObject", "Protocol Capture") },
    { APP_ID_MCU_SETUP, QT_TRANSLATE_NOOP("QObject", "MCU Setup") },
};

} // namespace

QString AppNameFromAppId(unsigned id)
{
    QMap<unsigned, QString> &map = nameMap();
    // Names do not depend on the language, so one fill is enough.
    if (map.isEmpty()) {
        for (const NameRow &row : kNames)
            map.insert(row.id, QString::fromLatin1(row.name));
    }
    // value() gives an empty string for an unknown id and adds no entry, as operator[] would: 17
    // gives "Avin", 20 gives "".
    return map.value(id);
}

QString AppTitleFromAppId(unsigned id)
{
    if (titleMap().isEmpty())
        TranslateGloabText();
    // Returns the text as stored, so a new language shows only after TranslateGloabText() has run
    // again.
    return titleMap().value(id);
}

void TranslateGloabText()
{
    QMap<unsigned, QString> &map = titleMap();
    // insert() replaces an existing entry, so a title set by hand for id 6 turns back into the
    // translation of "Radio", while one for id 513, which has no row, stays. Without a matching
    // translation translate() returns the source text.
    for (const TitleRow &row : kTitles)
        map.insert(row.id, QCoreApplication::translate("QObject", row.title));
}

void AppendAppTitle(unsigned id, const QString &title)
{
    // For an id that has a row in kTitles, this title lasts until the next TranslateGloabText().
    titleMap().insert(id, title);
}

void TranslateAppTitle(unsigned id, const QString &title)
{
    // Stores the text as given, with the same effect as AppendAppTitle(); no translation is looked
    // up here.
    titleMap().insert(id, title);
}
