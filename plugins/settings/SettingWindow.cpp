/*
 * Keeps the settings window's page list, builds its pages on demand and turns keys, notices and
 * app-state changes into volume, mute, backlight and page updates. The constructor opens the store
 * and applies the saved settings at once; the form follows in onLoadUiSkin(), and until then page
 * requests are only remembered. Item names tie everything together: a row maps to a name, the name
 * finds or builds a page under rightPanel, and the page carries it as its object name. Layouts
 * attached by other plugins join the same list and leave it when detached or destroyed.
 */
#include "SettingWindow.h"

#include "SetItemListDelegate.h"
#include "SettingFactory.h"
#include "SettingLogging.h"
#include "Ui_SettingWindow.h"
#include "factory/MCUSettingWindow.h"
#include "factory/ProtocolCaptureWindow.h"
#include "pages/AudioSenderPanel.h"
#include "pages/CarVolumeOverlay.h"
#include "pages/SetCommonPanel.h"
#include "pages/SetDateTimePanel.h"
#include "pages/SetDisplayPanel.h"
#include "pages/SetLanguagePanel.h"
#include "pages/SetSoundPanel.h"
#include "pages/SetSysInfoPanel.h"
#include "pages/SetWallpaper.h"
#include "pages/VolumeOverlay.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "FlickCharm.h"
#include "ZovApplication.h"
#include "ZovChooseDialog.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovPanel.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QStringListModel>

#include <cmath>

Q_LOGGING_CATEGORY(lcSetting, "zov.plugin.setting", QtInfoMsg)

namespace {

// Set in the constructor and cleared in the destructor, so getInstance() gives null outside the
// window's lifetime and callers must allow for that.
SettingWindow *s_instance = nullptr;

const char kBackLightFile[] = "/sys/devices/platform/pwm-backlight/backlight/pwm-backlight/brightness";
const unsigned short kBackLightGpio = 33;
const unsigned short kResistanceGpio = 38;


// Built-in pages and their titles (translated in this window's context).
struct BuiltInPage {
    // The untranslated key: it is the item name in the list, the object name of the page and the
    // string newBuiltInPage() compares.
    const char *name;
    // Source text only; getSetItemTextList() passes it through tr() on each call, so a language
    // change takes effect at the next refresh.
    const char *title;
};
// A new built-in page needs an entry here, a branch in newBuiltInPage() and a place in
// getSetItemNameList(). The order of this table does not matter, as the list order comes from
// getSetItemNameList().
const BuiltInPage kBuiltInPages[] = {
    { "Common", QT_TRANSLATE_NOOP("SettingWindow", "Common") },
    { "AudioSender", QT_TRANSLATE_NOOP("SettingWindow", "Audio Sender") },
    { "Display", QT_TRANSLATE_NOOP("SettingWindow", "Display") },
    { "Sound", QT_TRANSLATE_NOOP("SettingWindow", "Sound") },
    { "DateTime", QT_TRANSLATE_NOOP("SettingWindow", "DateTime") },
    { "Language", QT_TRANSLATE_NOOP("SettingWindow", "Language") },
    { "Wallpaper", QT_TRANSLATE_NOOP("SettingWindow", "Wallpaper") },
    { "SysInfo", QT_TRANSLATE_NOOP("SettingWindow", "SysInfo") },
};

// Gives null for a name that is not built in. Callers use that to tell attached items from
// built-in ones.
const BuiltInPage *builtInPage(const QString &name)
{
    for (const BuiltInPage &page : kBuiltInPages) {
        if (name == QLatin1String(page.name))
            return &page;
    }
    return nullptr;
}

// The page class of a built-in name.
ZovPanel *newBuiltInPage(const QString &name, QWidget *parent)
{
    if (name == QLatin1String("Common"))
        return new SetCommonPanel(parent);
    if (name == QLatin1String("AudioSender"))
        return new AudioSenderPanel(parent);
    if (name == QLatin1String("Display"))
        return new SetDisplayPanel(parent);
    if (name == QLatin1String("Sound"))
        return new SetSoundPanel(parent);
    if (name == QLatin1String("Language"))
        return new SetLanguagePanel(parent);
    if (name == QLatin1String("SysInfo"))
        return new SetSysInfoPanel(parent);
    if (name == QLatin1String("DateTime"))
        return new SetDateTimePanel(parent);
    if (name == QLatin1String("Wallpaper"))
        return new SetWallpaper(parent);
    // Reached for an unknown name; createRightPannel() then falls back to an attached layout, if
    // there is one.
    return nullptr;
}

// Only the number 1 counts as on: a factory value of 2 or a text that is not a number gives false,
// whatever the default.
bool factoryIsOne(const char *key, int defaultValue)
{
    return settingFactory(key, defaultValue).toInt() == 1;
}

// Works without an application object too: the default is returned then, so callers need no null
// check of their own.
QVariant tag(AppTagId id, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(id, defaultValue) : defaultValue;
}

void publishTag(AppTagId id, const QVariant &value)
{
    if (ZovApplication *app = ZovApplication::instance())
        app->setTag(id, value);
}

bool isBox()
{
    return ZovApplication::isBoxProduct();
}

} // namespace

SettingWindow::SettingWindow()
    : ZovMainWindow(APP_ID_SETTING)
    , m_curPanelName(QStringLiteral("Common"))
    , m_app(ZovApplication::instance())
    , m_itemListModel(new QStringListModel(this))
    , m_itemListDelegate(new SetItemListDelegate(this))
    , m_backLightGpio(kBackLightGpio)
    , m_backLightFile(ZovPath(QLatin1String(kBackLightFile)))
    , m_resistanceGpio(kResistanceGpio)
{
    // A failed open is only logged, and construction goes on.
    const bool opened = m_backLightFile.open(QIODevice::ReadWrite);
    qDebug() << "Open backlight pwm :" << opened;
    // The store has to exist before onFirstInit(), which reads and writes it from its first steps
    // on.
    m_settingConfig = new ZovIniConfig(
            FileSystemService::GetUserDataAbsolutePath(QStringLiteral("Setting.config")), 3);
    // Set before onFirstInit() so that code called from there can already reach this window
    // through getInstance().
    s_instance = this;
    onFirstInit();
}

SettingWindow::~SettingWindow()
{
    // The overlay's parent is the window manager, not this window, so it would outlive the window
    // if it were not released here. The QPointer is null if the overlay has already gone.
    if (m_volumeOverlay)
        m_volumeOverlay->deleteLater();
    delete ui;
    ui = nullptr;
    delete m_settingConfig;
    m_settingConfig = nullptr;
    // Clears the pointer only if it still refers to this window, so a later instance would stay
    // registered.
    if (s_instance == this)
        s_instance = nullptr;
}

SettingWindow *SettingWindow::getInstance()
{
    return s_instance;
}

// Brings the device in line with the saved settings, before any form exists. The order matters:
// the sound type is read before the default volume, and the volume is settled and limited before
// it is sent out or taken as the volume base.
void SettingWindow::onFirstInit()
{
    // 1. Backlight.
    if (isEnableBackLight()) {
        m_backLightCloseType = quint8(settingFactory("BackLightCloseType", 0).toInt());
        // Only close type 0 drives the GPIO here: the pin is made an output first, then set to 1.
        if (m_backLightCloseType == 0) {
            m_backLightGpio.setDir("out");
            m_backLightGpio.setValue(1);
        }
        initBackLightValue();
        bool autoBacklight;
        // A nonzero ForceAutoBacklight overrides the user's choice. Otherwise the stored value
        // counts, with the factory value as its default.
        if (settingFactory("ForceAutoBacklight", 0).toInt() != 0)
            autoBacklight = true;
        else
            autoBacklight = getSettingValue(QStringLiteral("AutoBacklight"),
                                            factoryIsOne("AutoBacklight", 0)).toBool();
        // Written back even when unchanged, so the store holds the value in effect, including a
        // forced one.
        setSettingValue(QStringLiteral("AutoBacklight"), autoBacklight);
        publishTag(0x11019, autoBacklight);
        // 255 stands for "not set": it is the default for a missing key, and a stored 255 is
        // treated alike. Both are replaced by the factory value, or by 30 if there is none.
        if (getSettingValue(QStringLiteral("NightBackLight"), 255).toInt() == 255)
            setSettingValue(QStringLiteral("NightBackLight"), settingFactory("NightBackLight", 30));
        resetConfigBackLightValue();
    }
    // 2. Display colours.
    initDisplayParams();
    // 3. Video while driving; a stored bool reads back as the text "true".
    publishTag(0x11007, isBox() ? 0
                                : getSettingValue(QStringLiteral("HandBreakVideo"),
                                                  factoryIsOne("HandBreakVideo", 1)).toBool() ? 1 : 0);
    // 4. Mute never survives a restart.
    m_settingConfig->setValue(QStringLiteral("Mute"), false);
    // 5, 6. Sound processor and default volume.
    m_hasSoundProcessor = tag(APP_TAG_SOUND_TYPE, 0).toInt() != 0;
    // Cut to one byte first, then capped at 32. A factory value of 300 becomes 300 & 0xFF = 44 and
    // then 32; without a factory value the result is 20 with a sound processor and 30 without.
    m_defaultVolume = qMin(settingFactory("Volume", m_hasSoundProcessor ? 20 : 30).toUInt() & 0xFF, 32u);
    // 7. Current volume; the key always exists afterwards.
    m_currentVolume = quint8(m_settingConfig->value(QStringLiteral("Volume"), m_defaultVolume).toUInt());
    // Compares against the store with a default of 0, so a missing key is written when the volume
    // in use is not 0. A stored 300, cut to 44 by the byte cast above, is corrected here as well.
    if (m_settingConfig->value(QStringLiteral("Volume"), 0).toUInt() != m_currentVolume)
        m_settingConfig->setValue(QStringLiteral("Volume"), unsigned(m_currentVolume));
    // 8. Start-up volume.
    if (m_hasSoundProcessor) {
        if (!isBox()) {
            // Keeps a car product from starting too loud: with a limit of 20, a saved 28 is
            // lowered to 20 in memory and in the store. A limit of 0 switches this off, and a
            // lower saved volume is left alone.
            const unsigned limit = settingFactory("VolumeMaxSave", 20).toUInt();
            if (limit != 0 && limit < m_currentVolume) {
                m_currentVolume = quint8(limit);
                m_settingConfig->setValue(QStringLiteral("Volume"), limit);
            }
        }
        initSoundParams();
    } else {
        // Without a sound processor the volume goes out directly as a single byte.
        const char volume = char(m_currentVolume);
        sendSoundData(17, 88, &volume, 1);
    }
    // 9. Volume base.
    m_volumeBase = m_currentVolume;
    // 10, 11. Network time and speed volume.
    // A stored bool reads back as the text "true"; readers take the tag as 0 or 1.
    publishTag(0x1100F, getSettingValue(QStringLiteral("SyncNetWorkTime"), true).toBool() ? 1 : 0);
    m_speedVolumeOn = getSettingValue(QStringLiteral("VolumeWithSpeed"),
                                      factoryIsOne("VolumeWithSpeed", 0)).toBool();
    publishTag(0x11010, m_speedVolumeOn);
    // 12. Speed volume table.
    m_speedVolumeStart = settingFactory("SpeedVolumeStart", 50).toUInt();
    m_speedVolumeStep = settingFactory("SpeedVolumeStep", 10).toUInt();
    m_speedVolumeValues.clear();
    const QStringList parts =
            ZovSettingList(settingFactory("SpeedVolumeValues", QStringLiteral("10,11,12,13,14,14")));
    for (const QString &part : parts) {
        bool ok = false;
        // Each entry is cut to one byte, and entries that are no number or come out as 0 are
        // dropped. For example "10,x,256,300" leaves 10 and 44, since 256 & 0xFF is 0 and 300 &
        // 0xFF is 44.
        const uint value = part.toUInt(&ok, 10) & 0xFF;
        if (ok && value != 0)
            m_speedVolumeValues << value;
    }
    // 13. MCU setup bytes.
    MCUSettingWindow::loadMCUSetupDatas();
}

// Pages ---------------------------------------------------------------------

ZovPanel *SettingWindow::findChildPanel(const QString &name) const
{
    if (!ui || !ui->rightPanel)
        return nullptr;
    // Looks at direct children only, so a widget deep inside a page that happens to have the same
    // object name is never taken for a page.
    return ui->rightPanel->findChild<ZovPanel *>(name, Qt::FindDirectChildrenOnly);
}

bool SettingWindow::isAttached(const QString &name) const
{
    // An unknown name yields a null QPointer, just as a destroyed layout does, so one test covers
    // both.
    return !m_attachedLayouts.value(name).isNull();
}

// Returns the existing page for a name or builds one, sized and named but not made current; that
// is left to showChildPanel(). Gives null while the form is not loaded, or when the name has
// neither a usable built-in page nor an attached layout.
ZovPanel *SettingWindow::createRightPannel(QString name)
{
    if (!ui || !ui->rightPanel)
        return nullptr;
    QLayout *attached = m_attachedLayouts.value(name);
    if (ZovPanel *page = findChildPanel(name)) {
        // A plain page made for an attached item that now comes with another
        // layout is built anew; the old one is put aside, its layout untouched.
        const bool plain = page->property("attachedPage").toBool();
        // The page is reused if it is a built-in one, if no layout is attached under the name now,
        // or if it already holds the attached layout.
        if (!plain || !attached || page->layout() == attached)
            return page;
        page->hide();
        // Without its name the old page is no longer found by findChildPanel(), so the new one can
        // take the name over. It stays a child of rightPanel and is destroyed with it.
        page->setObjectName(QString());
    }

    ZovPanel *page = nullptr;
    // The Sound page is built only once the sound maximum values are known; with an empty map the
    // name is treated as if it had no built-in page.
    if (builtInPage(name) && !(name == QLatin1String("Sound") && m_soundMaxValues.isEmpty()))
        page = newBuiltInPage(name, ui->rightPanel);
    if (!page) {
        if (!attached)
            return nullptr;
        page = new ZovPanel(ui->rightPanel);
        // Marks the page as a plain container, which is what the reuse test above looks for when
        // the item returns with another layout.
        page->setProperty("attachedPage", true);
        // The page takes over the layout and its widgets. Destroying the page therefore destroys
        // the layout too, which reaches onAttachedLayoutDestroyed().
        page->setLayout(attached);
    }
    // This name is the only link between the item and its page; without it each request would
    // build another page.
    page->setObjectName(name);
    resizeChildPanel(page);
    return page;
}

void SettingWindow::resizeChildPanel(QWidget *page)
{
    if (!page || !ui || !ui->rightPanel)
        return;
    const int w = ui->rightPanel->width();
    const int h = ui->rightPanel->height();
    // The page fills 98 percent of the area and is centred. An area of 600 x 420 gives 588 x 412
    // at offset (6, 4).
    const int width = int(std::lround(0.98 * w));
    const int height = int(std::lround(0.98 * h));
    page->setGeometry((w - width) / 2, (h - height) / 2, width, height);
}

void SettingWindow::showChildPanel(const QString &name)
{
    // The window gets its object name in onLoadUiSkin(), so an empty one means there is no form
    // yet. The wish is kept in m_curPanelName, and initSettingUi() shows that page later.
    if (objectName().isEmpty()) {
        m_curPanelName = name;
        return;
    }
    if (name != m_curPanelName) {
        if (m_curPanel)
            m_curPanel->setVisible(false);
    } else if (m_curPanel) {
        // The page is already current, so there is nothing to switch. With the same name but no
        // page yet, as at the first call from initSettingUi(), the code goes on and builds it.
        return;
    }
    ZovPanel *page = createRightPannel(name);
    if (!page)
        return;
    m_curPanelName = name;
    m_curPanel = page;
    page->setVisible(true);
    // A name that is not in the list gives -1 and thus an invalid index, so no row is marked.
    const int row = getSetItemNameList().indexOf(name);
    m_itemListDelegate->setSelectedIndex(m_itemListModel->index(row, 0));
    if (ui && ui->setItemListView)
        ui->setItemListView->viewport()->update();
}

// Returns the item names in row order: the built-in ones allowed by product, factory settings and
// tags, with attached items put in after "Common". Rows shift when items are attached or detached,
// so a row number must not be kept across such changes.
QStringList SettingWindow::getSetItemNameList()
{
    // Worked out once, at the first call. Factory values or tags that change later do not alter
    // the built-in items while the program runs, and the tags must be set before that first call.
    static const QStringList names = [] {
        QStringList list;
        list << QStringLiteral("Common");
        if (factoryIsOne("EnableFMTransmiter", 0) || tag(APP_TAG_AIRLUTE_TYPE, 0).toInt() != 0)
            list << QStringLiteral("AudioSender");
        if ((!isBox() && factoryIsOne("EnableBackLight", 1)) || factoryIsOne("EnableDisplayColor", 1))
            list << QStringLiteral("Display");
        if (tag(APP_TAG_SOUND_TYPE, 0).toInt() != 0)
            list << QStringLiteral("Sound");
        if (!isBox() || factoryIsOne("EnableDateTime", 0))
            list << QStringLiteral("DateTime");
        if (factoryIsOne("EnableLanguage", 1))
            list << QStringLiteral("Language");
        if (factoryIsOne("EnableWallpaper", isBox() ? 0 : 1))
            list << QStringLiteral("Wallpaper");
        list << QStringLiteral("SysInfo");
        return list;
    }();
    QStringList list = names;
    // Attached items start at row 1 and follow the key order of the map, not the order of
    // attaching. Attaching "B" and then "A" gives Common, A, B and then the other built-in items.
    int at = 1;
    for (auto it = m_attachedTexts.cbegin(); it != m_attachedTexts.cend(); ++it) {
        if (isAttached(it.key()))
            list.insert(at++, it.key());
    }
    return list;
}

// Keeps one text per name in the same order, so row n of the view belongs to entry n of
// getSetItemNameList(). on_setItemListView_clicked() relies on that.
QStringList SettingWindow::getSetItemTextList()
{
    QStringList texts;
    for (const QString &name : getSetItemNameList()) {
        if (const BuiltInPage *page = builtInPage(name))
            texts << tr(page->title);
        else
            texts << m_attachedTexts.value(name);
    }
    return texts;
}

void SettingWindow::refreshItemList()
{
    m_itemListModel->setStringList(getSetItemTextList());
    // Rows move when items come and go: the shown page keeps its mark.
    const int row = m_curPanel ? getSetItemNameList().indexOf(m_curPanelName) : -1;
    m_itemListDelegate->setSelectedIndex(m_itemListModel->index(row, 0));
    if (ui && ui->setItemListView)
        ui->setItemListView->viewport()->update();
}

void SettingWindow::initSettingUi()
{
    // The model is filled before showChildPanel(), which needs existing rows to get the index of
    // the selected one.
    m_itemListModel->setStringList(getSetItemTextList());
    ui->setItemListView->setModel(m_itemListModel);
    ui->setItemListView->setItemDelegate(m_itemListDelegate);
    showChildPanel(m_curPanelName);
    // This page is built together with the form rather than at its first click.
    if (getSetItemNameList().contains(QLatin1String("AudioSender")))
        createRightPannel(QStringLiteral("AudioSender"));
}

void SettingWindow::on_setItemListView_clicked(const QModelIndex &index)
{
    const QStringList names = getSetItemNameList();
    if (!index.isValid() || index.row() >= names.size())
        return;
    showChildPanel(names.at(index.row()));
    // Passes the focus on from the list, so that keys reach the next widget after a page is
    // picked.
    focusNextPrevChild(true);
}

// A name whose layout is still alive keeps it, and the second call is ignored. Once that layout
// has been destroyed the name can be used again.
void SettingWindow::attachItem(QString name, QString text, QLayout *layout)
{
    if (!layout || isAttached(name))
        return;
    m_attachedLayouts.insert(name, layout);
    m_attachedTexts.insert(name, text);
    // One layout may be attached under several names. It is still connected only once, since the
    // slot looks up every name that belongs to it.
    connect(layout, &QObject::destroyed, this, &SettingWindow::onAttachedLayoutDestroyed,
            Qt::UniqueConnection);
    refreshItemList();
}

void SettingWindow::translateAttachItemText(QString name, QString text)
{
    if (!isAttached(name))
        return;
    m_attachedTexts.insert(name, text);
    refreshItemList();
}

void SettingWindow::detachItem(QString name)
{
    // Asks the map and not isAttached(), because the entry of a destroyed layout still has to be
    // removed.
    if (!m_attachedLayouts.contains(name))
        return;
    m_attachedLayouts.remove(name);
    m_attachedTexts.remove(name);
    if (m_curPanel && m_curPanel->objectName() == name) {
        // The page of a detached item is hidden, not deleted. If the item comes back,
        // createRightPannel() decides whether that page can be used again.
        showChildPanel(QStringLiteral("Common"));
        // Without a "Common" page the detached page stays current but
        // hidden; forget it, or picking the name again would show nothing.
        if (m_curPanel && m_curPanel->objectName() == name)
            m_curPanel = nullptr;
    }
    refreshItemList();
}

void SettingWindow::onAttachedLayoutDestroyed(QObject *layout)
{
    // The sender's layout is gone: its item is detached.
    QStringList gone;
    // Names are collected first because detachItem() removes entries from this very map, which
    // would break the iteration. The pointer may already be null when the signal arrives, so null
    // entries count as gone too.
    for (auto it = m_attachedLayouts.cbegin(); it != m_attachedLayouts.cend(); ++it) {
        if (it.value().isNull() || it.value().data() == layout)
            gone << it.key();
    }
    for (const QString &name : gone)
        detachItem(name);
}

void SettingWindow::retranslateUi()
{
    if (!ui)
        return;
    refreshItemList();
    const QStringList names = getSetItemNameList();
    for (const QString &name : names) {
        if (ZovPanel *page = findChildPanel(name))
            page->retranslateUi();
    }
}

void SettingWindow::updateCommonPanelDatas()
{
    if (!centralWidget())
        return;
    if (ZovPanel *page = findChildPanel(QStringLiteral("Common")))
        page->updateUiValues();
}

void SettingWindow::showVolumeOverlay(bool show)
{
    // Made at first use and owned by the window manager. As it may be destroyed from there, the
    // QPointer is tested on every call and a new overlay is made when needed.
    if (!m_volumeOverlay)
        m_volumeOverlay = new VolumeOverlay(ZovWindowManager::instance());
    if (!show) {
        m_volumeOverlay->hide();
        return;
    }
    // The two kinds of volume display must not be on screen together.
    CarVolumeOverlay::hideVolumeOverlay();
    m_volumeOverlay->showVolumeOverlay();
}

QString SettingWindow::getResourceName()
{
    return skinPath();
}

QString SettingWindow::skinPath()
{
    const QString folder = ZovPath(QStringLiteral("/zovprofile/resources/"));
    ZovApplication *app = ZovApplication::instance();
    const QString resource = app ? app->getZovProductValue(QStringLiteral("ResourceName"), QString()).toString()
                                 : QString();
    if (!resource.isEmpty()) {
        const QString path = folder + QStringLiteral("Setting%1.rcc").arg(QLatin1Char('-') + resource);
        // The product's own skin is used only if its file exists; otherwise the common one below
        // is returned.
        if (QFile::exists(path))
            return path;
    }
    return folder + QStringLiteral("Setting.rcc");
}

// Form -----------------------------------------------------------------------

void SettingWindow::onLoadUiSkin()
{
    // The form is built once; a second call must not create the widgets again.
    if (ui)
        return;
    ui = new Ui_SettingWindow;

    // 1, 2. Window and layout.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SettingWindow"));
    setWindowModality(Qt::NonModal);
    // Provisional size, replaced by the real window size in step 6, as is the top margin of 60 set
    // below.
    resize(800, 480);
    setWindowTitle(QStringLiteral("Setting"));
    setStyleSheet(QString());
    ui->centralwidget = new QWidget(this);
    ui->centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui->horizontalLayoutWidget = new QWidget(ui->centralwidget);
    ui->horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    ui->horizontalLayoutWidget->setGeometry(0, 0, 801, 481);
    ui->horizontalLayout = new QHBoxLayout(ui->horizontalLayoutWidget);
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->horizontalLayout->setSpacing(0);
    ui->horizontalLayout->setContentsMargins(0, 60, 0, 0);

    // 3. The page list.
    ui->setItemListView = new QListView(ui->horizontalLayoutWidget);
    ui->setItemListView->setObjectName(QStringLiteral("setItemListView"));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    policy.setHeightForWidth(ui->setItemListView->sizePolicy().hasHeightForWidth());
    ui->setItemListView->setSizePolicy(policy);
    ui->setItemListView->setMinimumWidth(200);
    ui->setItemListView->setMaximumWidth(200);
    ui->setItemListView->setContextMenuPolicy(Qt::NoContextMenu);
    ui->setItemListView->setStyleSheet(QStringLiteral("#setItemListView{border-right:2px solid #555;}"));
    ui->setItemListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->setItemListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->setItemListView->setAutoScroll(true);
    ui->setItemListView->setAutoScrollMargin(60);
    ui->setItemListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->setItemListView->setProperty("showDropIndicator", false);
    ui->setItemListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->setItemListView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->horizontalLayout->addWidget(ui->setItemListView);

    // 4. The page area.
    ui->rightPanel = new QFrame(ui->horizontalLayoutWidget);
    ui->rightPanel->setObjectName(QStringLiteral("rightPanel"));
    ui->rightPanel->setFocusPolicy(Qt::NoFocus);
    ui->rightPanel->setStyleSheet(QString());
    ui->horizontalLayout->addWidget(ui->rightPanel);
    setCentralWidget(ui->centralwidget);
    // Connects the list's clicked signal to on_setItemListView_clicked() by name. It has to run
    // after the list exists and has its object name, and renaming either side breaks the link
    // without a compile error.
    QMetaObject::connectSlotsByName(this);

    // 5. The application's widget styles for the pages.
    if (m_app) {
        // Set on the page area so that pages created later as its children inherit the styles.
        ui->rightPanel->setStyleSheet(m_app->getDefaultButtonStyleSheet()
                                      + m_app->getDefaultCheckBoxStyleSheet()
                                      + m_app->getDefaultRadioBoxStyleSheet()
                                      + m_app->getDefaultScrollBarStyleSheet()
                                      + m_app->getDefaultSliderStyleSheet());
    }

    // 6. Screen size, below the status bar.
    resize(ZovApplication::getAppWindowSize());
    ui->horizontalLayout->setContentsMargins(0, ZovWindowManager::getStatusBarHeight(), 0, 0);

    // 7. List width and row height.
    const int listWidth = qMin(int(width() / 800.0 * 200), 260);
    ui->setItemListView->setMinimumWidth(listWidth);
    ui->setItemListView->setMaximumWidth(listWidth);
    // 56 pixels at scale 1, kept between 36 and 72. A scale of 1.5 would give 84 and is cut to 72.
    const int itemHeight = qBound(36, int(getUIScaleWith800x480() * 56), 72);

    // 8. Kinetic scrolling.
    m_flickCharm = new FlickCharm(this);
    m_flickCharm->activateOn(ui->setItemListView, 0, QPoint(0, itemHeight));

    // 9. Rows.
    m_itemListDelegate->setPixmaps(QPixmap(QStringLiteral(":/images/xuanzhong.png")));
    m_itemListDelegate->setItemSize(QSize(listWidth, itemHeight));

    // 10. Layout, page-area resizes, the list.
    ui->centralwidget->setLayout(ui->horizontalLayout);
    ui->rightPanel->installEventFilter(this);
    initSettingUi();

    // 11. Key beep (car products only).
    if (!isBox()) {
        const bool beepDefault = factoryIsOne("EnableBeep", 1);
        const bool beep = getSettingValue(QStringLiteral("Beep"), beepDefault).toBool();
        setSettingValue(QStringLiteral("Beep"), beep);
        auto *event = new ZovEvent(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event->setParams(APP_NOTIFY_KEY_BEEP, beep ? 1 : 0);
        // The event queue takes ownership of the event, so it must not be deleted or used after
        // this call.
        QCoreApplication::postEvent(ZovApplication::instance(), event);
    }
}

// Keeps the pages fitted to the page area, which has no layout of its own to do it. The event is
// only observed and then handed on to the base class.
bool SettingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->rightPanel && event && event->type() == QEvent::Resize) {
        const QList<QWidget *> pages = ui->rightPanel->findChildren<QWidget *>(
                QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *page : pages)
            resizeChildPanel(page);
    }
    return ZovMainWindow::eventFilter(watched, event);
}

void SettingWindow::onVisibleChange(bool visible)
{
    if (!visible || !ui)
        return;
    // With the focus on the list, the arrow keys handled in keyPressEvent() work as soon as the
    // window appears.
    ui->setItemListView->setFocus(Qt::OtherFocusReason);
    if (m_curPanel)
        m_curPanel->setVisible(true);
}

void SettingWindow::onHomeEvent()
{
}

void SettingWindow::onBackEvent()
{
    endFactoryQuestion();
}

// Another app in front: a yes there would not count, so the question goes.
void SettingWindow::hideEvent(QHideEvent *event)
{
    ZovMainWindow::hideEvent(event);
    endFactoryQuestion();
}

// A factory-reset question must not stay over other apps unanswered.
void SettingWindow::endFactoryQuestion()
{
    if (m_factoryQuestion && m_factoryQuestion->isVisible()) {
        m_factoryQuestion->reject();
        m_factoryQuestion->setVisible(false);
    }
}

// Keys -----------------------------------------------------------------------

int SettingWindow::volumeOverlayType()
{
    // Read once and kept for the run of the program. Type 1 selects CarVolumeOverlay, any other
    // value this window's own overlay; boxes default to 1, cars to 0.
    static const int type = settingFactory("VolumeOverlayType", isBox() ? 1 : 0).toInt();
    return type;
}

unsigned SettingWindow::volumeLimit() const
{
    // Falls back to 32 while no maximum for "Volume" is known.
    return getSoundMaxValue(QStringLiteral("Volume"), 32).toUInt() & 0xFF;
}

void SettingWindow::showConfiguredVolumeOverlay(int volume)
{
    if (volumeOverlayType() == 1)
        CarVolumeOverlay::showVolumeOverlay(0, volume, int(volumeLimit()));
    else
        showVolumeOverlay(true);
}

// Handles volume, mute and the arrow keys in item views. Volume and mute also go on to the base
// class afterwards, while arrow keys used for a view end here.
void SettingWindow::keyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    switch (event->key()) {
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeUp: {
        const int v = getSettingValue(QStringLiteral("Volume"), 20).toInt();
        const int m = int(volumeLimit());
        // One step per key press, held between 0 and the limit: at 32 of 32, volume up gives 33
        // and is cut back to 32.
        const int n = qBound(0, event->key() == Qt::Key_VolumeUp ? v + 1 : v - 1, m);
        // The overlay and the Common page are refreshed only if setVolume() reports success.
        if (setVolume(n, true)) {
            showConfiguredVolumeOverlay(n);
            updateCommonPanelDatas();
        }
        break;
    }
    case Qt::Key_VolumeMute:
        // Toggles the mute state the application reports, not the stored "Mute" value.
        setSettingValue(QStringLiteral("Mute"), !(appStates() & APP_STATE_USER_MUTE));
        showConfiguredVolumeOverlay(getSettingValue(QStringLiteral("Volume"), 20).toInt());
        updateCommonPanelDatas();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        auto *view = qobject_cast<QAbstractItemView *>(focusWidget());
        // Arrow keys outside an item view are left to the base class.
        if (!view)
            break;
        const QAbstractItemModel *model = view->model();
        const int rows = model ? model->rowCount(view->rootIndex()) : 0;
        const QModelIndex current = view->currentIndex();
        if (rows < 1 || !current.isValid() || current.row() >= rows)
            return;   // dropped
        const bool back = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up;
        const int r = current.row();
        auto select = [&](int row) {
            view->setCurrentIndex(model->index(row, current.column(), view->rootIndex()));
        };
        if (back) {
            // At the first row, going back keeps row 0 and moves the focus to the previous widget.
            if (r == 0) {
                select(0);
                focusNextPrevChild(false);
            } else {
                select(r - 1);
            }
        } else if (r + 1 < rows) {
            select(r + 1);
        } else {
            // Past the last row the selection returns to row 0 and the focus moves on. In a list
            // of 5 rows, down on row 4 selects row 0, so the view starts from the top when it is
            // entered again.
            select(0);
            focusNextPrevChild(true);
        }
        return;
    }
    default:
        break;
    }
    ZovMainWindow::keyPressEvent(event);
}

// Notices and app state ------------------------------------------------------

unsigned long long SettingWindow::appStates() const
{
    return tag(APP_TAG_APP_STATE, 0).toULongLong();
}

void SettingWindow::zovAppNotify(ZovEvent *event)
{
    if (!event)
        return;
    const quint64 value = event->getParam2();
    switch (event->getParam()) {
    case 0x500F:
        setWallpaper(event->getStringParams());
        break;
    case 0x5036:
        setResistanceValue(value == 1);
        break;
    case 0x5027:
        // Values are refreshed only if the notice is meant for the MCU setup app and its window
        // exists and is visible.
        if (event->getTargetApp() == APP_ID_MCU_SETUP && MCUSettingWindow::instance()
            && MCUSettingWindow::instance()->isVisible())
            MCUSettingWindow::instance()->updateUIValues();
        break;
    case 0x5020: {
        // Limited before the cast to int, so a large 64-bit value becomes 100 instead of being cut
        // off to something arbitrary.
        const int percent = int(qMin<quint64>(value, 100));
        // The percentage is stored for the current lighting: as the night value with the
        // headlights on, as the day value otherwise.
        if (appStates() & APP_STATE_HEADLIGHT)
            setNightBackLightValue(percent);
        else
            setDayBackLightValue(percent);
        if (ZovPanel *page = findChildPanel(QStringLiteral("Display")))
            page->updateUiValues();
        break;
    }
    case 0x502B:
        initSoundParams();
        break;
    case 0x5031:
        // Only the low 16 bits of the parameter carry the speed.
        onVehicleSpeed(unsigned(value & 0xFFFF));
        break;
    case 0x5039:
    case 0x503A:
        ProtocolCaptureWindow::recvCaptureDatas(event->getSourceApp(), event->getParam(),
                                                event->getByteArrayParam());
        break;
    default:
        break;
    }
}

// "changed" selects which rows run and "states" holds the new values. A row that acts only on
// switching on must test both, as the ACC row does.
void SettingWindow::zovAppStateChange(unsigned long long states, unsigned long long changed)
{
    // The main program broadcasts combined changes: every row whose bit
    // changed runs, in this order.
    if (changed & APP_STATE_BACKSIGHT) {
        resetConfigBackLightValue();
        // Receives the single bit, not the whole mask, so each cause of a volume change is handled
        // on its own even when several arrive together.
        resetVolume(states, APP_STATE_BACKSIGHT);
    }
    if (changed & APP_STATE_HEADLIGHT) {
        resetConfigBackLightValue();
        if (centralWidget()) {
            if (ZovPanel *page = findChildPanel(QStringLiteral("Display")))
                page->updateUiValues();
        }
    }
    if (changed & APP_STATE_UNIT_ON) {
        resetConfigBackLightValue();
        // Mute is lifted only when the unit comes on; the backlight above is reset in both
        // directions.
        if (states & APP_STATE_UNIT_ON)
            setSettingValue(QStringLiteral("Mute"), false);
    }
    if ((changed & APP_STATE_ACC_ON) && (states & APP_STATE_ACC_ON))
        setSettingValue(QStringLiteral("Mute"), false);
    if (changed & APP_STATE_SCREEN_OFF)
        resetConfigBackLightValue();
    for (const quint64 bit : { quint64(0x1000000), quint64(0x2000000) }) {
        if (!(changed & bit))
            continue;
        resetVolume(states, bit);
        if (states & APP_STATE_USER_MUTE) {
            // While the user has muted, the mute byte is sent again at each change of the bit: 0
            // when it becomes set, 1 when it is cleared.
            const char mute = (states & bit) ? 0 : 1;
            sendSoundData(19, 83, &mute, 1);
        }
    }
    for (const quint64 bit : { quint64(0x4000000), quint64(0x8000000) }) {
        if (!(changed & bit))
            continue;
        resetVolume(states, bit);
        // An overlay that is already open is updated in place; a hidden one is not brought up by a
        // state change.
        if (m_volumeOverlay && m_volumeOverlay->isVisible())
            m_volumeOverlay->updateVolumeDatas();
        if (ZovPanel *page = findChildPanel(QStringLiteral("Common")))
            page->updateUiValues();
    }
}
